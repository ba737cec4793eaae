#include "secteurs/abonnements/zones_abonnes_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/registre_abonnements.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/suivi_reception.h"

namespace zonesAbonnesScreen {
namespace {
const QString kTache = QStringLiteral("Zones des abonnés");

// Built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
Row nouvelleZone(const QString& nom, const QString& idm, const QString& idSuc, const QString& iu,
                 const QString& date) {
  return {{QStringLiteral("nom"), nom},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status_sync"), QStringLiteral("no")},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("id_enligne"), 0},
          {QStringLiteral("date_creation"), date}};
}

// A local change: the new values and the zone marked to send again.
void changerZone(Executor& db, const QString& iu, const QString& colonne, const QString& valeur) {
  db.update(QStringLiteral("zones_abonnes"),
            {{colonne, valeur},
             {QStringLiteral("status_sync"), QStringLiteral("no")},
             {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("iu = ?"), {iu});
}

Rows lignes(const QJsonArray& a) {
  Rows r;
  for (const QJsonValue& v : a) r << v.toObject().toVariantMap();
  return r;
}
}  // namespace
}  // namespace zonesAbonnesScreen

ZonesAbonnesScreen::ZonesAbonnesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ZonesAbonnesScreen"));
  setAutoFillBackground(true);
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  if (_idSuc.isEmpty()) _idSuc = p.texte(QStringLiteral("id_suc"));
  if (_idSuc.isEmpty()) _idSuc = QStringLiteral("inconnu");
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _role = p.texte(QStringLiteral("role"));

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Zones"), &droite));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                                   QStringLiteral("actualiserZones"));
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  actualiser->setAutoRaise(true);
  droite->addWidget(actualiser);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_charger(), zonesAbonnesScreen::kTache); });

  const cadreRegistre::Liste liste = registreAbonnements::liste(
      this, QStringLiteral("aucuneZone"), QStringLiteral("Aucune zone. Ajoutez-en une avec le bouton +."),
      nullptr, QStringLiteral("🗺"));
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Zone"));
  _ajouter->setObjectName(QStringLiteral("ajouterZone"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _ouvrirDialogue({}); });

  clavier::premierFocus(this, _ajouter);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);
  dessiner();
  lancerTache(_charger(), zonesAbonnesScreen::kTache);
  suiviReception::suivre(this, {QStringLiteral("zones_abonnes")}, [this] { return _charger(); });
}

bool ZonesAbonnesScreen::estAdmin() const { return _role.toLower() == QLatin1String("admin"); }

void ZonesAbonnesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

QCoro::Task<> ZonesAbonnesScreen::_charger() {
  QPointer<ZonesAbonnesScreen> self(this);
  const quint64 demande = ++_demande;
  _chargement = true;
  dessiner();
  std::optional<Rows> liste;
  try {
    if (_enLigne) {
      const std::optional<QJsonArray> recues =
          co_await AbonnesService::instance().getZonesOuEchec(_idm, 25000);
      if (recues) liste = zonesAbonnesScreen::lignes(*recues);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      liste = AbonnesService::zonesLocales(*db, _idm);
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Chargement des zones : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (!_enLigne) _syncArrierePlan();
  if (demande != _demande) co_return;  // a later load shows its own answer
  if (liste) _zones = *liste;
  _chargement = false;
  dessiner();
  Q_EMIT charge();
}

void ZonesAbonnesScreen::_syncArrierePlan() {
  lancerTache(AbonnesService::instance().syncZones(_idm, _idSuc), QStringLiteral("Envoi des zones"));
}

void ZonesAbonnesScreen::dessiner() {
  cadreRegistre::vider(_cartes);
  for (const Row& z : _zones) {
    const QString iu = z.value(QStringLiteral("iu")).toString();
    auto* c = carte::cadre(nullptr, QStringLiteral("zone_") + iu);
    auto* lc = disposition::ligne(c, {14, 8, 8, 8});
    lc->addWidget(libelle::simple(QStringLiteral("📍"), c));
    auto* nom = libelle::simple(z.value(QStringLiteral("nom")).toString(), c);
    nom->setObjectName(QStringLiteral("nomZone"));
    police::gras(nom);
    lc->addWidget(nom, 1);
    auto* modifier = bouton::simple(QStringLiteral("✎"), c, "discret", QStringLiteral("modifierZone"));
    modifier->setToolTip(QStringLiteral("Modifier"));
    modifier->setAccessibleName(QStringLiteral("Modifier"));
    modifier->setFixedSize(36, 36);
    lc->addWidget(modifier);
    connect(modifier, &QPushButton::clicked, this, [this, z] { _ouvrirDialogue(z); });
    if (estAdmin()) {
      auto* suppr = bouton::simple(QStringLiteral("🗑"), c, "danger", QStringLiteral("supprimerZone"));
      suppr->setToolTip(QStringLiteral("Supprimer"));
      suppr->setAccessibleName(QStringLiteral("Supprimer"));
      suppr->setFixedSize(36, 36);
      lc->addWidget(suppr);
      connect(suppr, &QPushButton::clicked, this,
              [this, z] { lancerTache(_supprimer(z), zonesAbonnesScreen::kTache); });
    }
    _cartes->addWidget(c);
  }
  _vide->setVisible(_zones.isEmpty());
  _pile->setCurrentIndex(_chargement ? 0 : 1);
}

void ZonesAbonnesScreen::_ouvrirDialogue(const Row& zone) {
  const bool nouvelle = zone.isEmpty();
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueZone"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  const QString titre = nouvelle ? QStringLiteral("Nouvelle zone") : QStringLiteral("Modifier la zone");
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Nom de la zone"), d));
  auto* champ = new QLineEdit(nouvelle ? QString() : zone.value(QStringLiteral("nom")).toString(), d);
  champ->setObjectName(QStringLiteral("nomZone"));
  champ->setAccessibleName(QStringLiteral("Nom de la zone"));
  l->addWidget(champ);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("enregistrerZone"));
  ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, [this, d, champ, zone] {
    const QString nom = champ->text();
    d->accept();
    lancerTache(_enregistrer(zone, nom), zonesAbonnesScreen::kTache);
  });
  d->open();
  champ->setFocus();
}

QCoro::Task<> ZonesAbonnesScreen::_enregistrer(Row zone, QString nom) {
  QPointer<ZonesAbonnesScreen> self(this);
  nom = nom.trimmed();
  if (nom.isEmpty()) co_return;
  // Two zones of one name cannot be told apart in the picker.
  const QString iuZone = zone.value(QStringLiteral("iu")).toString();
  for (const Row& z : _zones)
    if (z.value(QStringLiteral("nom"))
                .toString()
                .simplified()
                .compare(nom.simplified(), Qt::CaseInsensitive) == 0 &&
        z.value(QStringLiteral("iu")).toString() != iuZone) {
      Avis::erreur(QStringLiteral("La zone « ") + nom + QStringLiteral(" » existe déjà."), 4000, window());
      co_return;
    }
  AbonnesService& service = AbonnesService::instance();
  try {
    if (zone.isEmpty()) {
      const QString iu = AbonnesService::nouvelIuZone(_idm);
      const QString date = horloge::maintenant().toString(formatsDate::kMomentIsoMs) + QStringLiteral("000");
      if (_enLigne) {
        co_await service.addZone(_idm, _idSuc, nom, iu, date);
      } else {
        Executor* db = co_await DatabaseService::instance().database();
        db->insert(QStringLiteral("zones_abonnes"),
                   zonesAbonnesScreen::nouvelleZone(nom, _idm, _idSuc, iu, date), Conflit::Replace);
      }
    } else {
      const QString iu = zone.value(QStringLiteral("iu")).toString();
      if (_enLigne) {
        co_await service.updateZone(_idm, iu, nom);
      } else {
        Executor* db = co_await DatabaseService::instance().database();
        zonesAbonnesScreen::changerZone(*db, iu, QStringLiteral("nom"), nom);
      }
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Enregistrement de la zone : ") + texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Enregistrement impossible."), 4000, window());
    co_return;
  }
  if (!self) co_return;
  if (!_enLigne) _syncArrierePlan();
  co_await _charger();
}

QCoro::Task<> ZonesAbonnesScreen::_supprimer(Row zone) {
  QPointer<ZonesAbonnesScreen> self(this);
  if (!estAdmin()) co_return;
  const QString nom = zone.value(QStringLiteral("nom")).toString();
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionZone"), QStringLiteral("Supprimer la zone"),
      QStringLiteral("Supprimer « ") + nom + QStringLiteral(" » ? Les abonnés ne sont pas supprimés."),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  const QString iu = zone.value(QStringLiteral("iu")).toString();
  try {
    if (_enLigne) {
      co_await AbonnesService::instance().deleteZone(_idm, iu);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      zonesAbonnesScreen::changerZone(*db, iu, QStringLiteral("status"), QStringLiteral("1"));
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Suppression de la zone : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (!_enLigne) _syncArrierePlan();
  co_await _charger();
}
