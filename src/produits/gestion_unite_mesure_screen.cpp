#include "produits/gestion_unite_mesure_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/cle_ligne.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"
#include "core/taches.h"
#include "core/unites_mesure.h"
#include "produits/vue_produits.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace gestionUniteMesureScreen {
namespace {

const QString kTable = QStringLiteral("unite_mesure");

// A refusal raised by this screen or by the server reads "Exception: " and its message.
ErreurMeruva refus(const QString& message) { return ErreurMeruva(QStringLiteral("Exception: ") + message); }

ChampsFormulaire champ(const char* cle, const QString& valeur) {
  return {{QString::fromLatin1(cle), valeur}};
}

QDialog* dialogue(QWidget* parent, const QString& titre, QVBoxLayout*& corps) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialogueUnite"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(380);
  corps = disposition::colonne(d, {24, 20, 24, 16}, 10);
  corps->addWidget(libelle::enveloppe(titre, d, "titre"));
  poserVoile(d);
  return d;
}

QDialog* progression(QWidget* parent) {
  auto* d = new QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(QStringLiteral("progressionUnites"));
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "carte");
  auto* l = disposition::colonne(d, {28, 28, 28, 28});
  l->addWidget(new Anneau(36, d), 0, Qt::AlignCenter);
  poserVoile(d);
  d->open();
  return d;
}
}  // namespace
}  // namespace gestionUniteMesureScreen

const QStringList& GestionUniteMesureScreen::unitesSysteme() {
  static const QStringList u{QStringLiteral("PIECES"), QStringLiteral("KG")};
  return u;
}

bool GestionUniteMesureScreen::_isDefaultUnite(const QString& nom) { return unitesSysteme().contains(nom); }

GestionUniteMesureScreen::GestionUniteMesureScreen(QWidget* parent) : QWidget(parent) {
  auto* racine = vueProduits::racine(this, QStringLiteral("GestionUniteMesureScreen"));
  const vueProduits::Barre barre = vueProduits::ouvrirBarre(this, QStringLiteral("retourUnites"),
                                                            [this] { Navigateur::de(this)->back(); });
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::enveloppe(QStringLiteral("Unités de Mesure"), barre.widget, "titre"));
  _sousTitre = libelle::enveloppe(QStringLiteral("0 unités"), barre.widget);
  _sousTitre->setObjectName(QStringLiteral("compteUnites"));
  titres->addWidget(_sousTitre);
  barre.rangee->addLayout(titres, 1);
  vueProduits::fermerBarre(this, barre, racine);
  QMenu* m = vueProduits::menuBarre(barre, QStringLiteral("menuUnites"), QStringLiteral("menuUnitesListe"));
  m->addAction(QStringLiteral("Importer les Unités"), this, [this] {
     lancerTache(_importerUnites(), QStringLiteral("Import des unités"));
   })->setData(QStringLiteral("Importer"));
  m->addAction(QStringLiteral("Exporter les Unités"), this, [this] {
     lancerTache(_exporterUnites(), QStringLiteral("Export des unités"));
   })->setData(QStringLiteral("Exporter"));

  _pile = new QStackedWidget(this);
  auto* chargement = new QWidget(_pile);
  auto* lc = new QVBoxLayout(chargement);
  lc->addStretch();
  lc->addWidget(new Anneau(36, chargement), 0, Qt::AlignCenter);
  lc->addWidget(libelle::enveloppe(QStringLiteral("Chargement des unités..."), chargement, "discret"), 0,
                Qt::AlignCenter);
  lc->addStretch();
  _pile->addWidget(chargement);

  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("videUnites"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* regle = libelle::enveloppe(QStringLiteral("📏"), vide);
  QFont fr = regle->font();
  fr.setPixelSize(48);
  regle->setFont(fr);
  lv->addWidget(regle, 0, Qt::AlignCenter);
  auto* aucune = libelle::enveloppe(QStringLiteral("Aucune unité trouvée"), vide, "sous-titre");
  lv->addWidget(aucune, 0, Qt::AlignCenter);
  lv->addWidget(libelle::enveloppe(QStringLiteral("Ajoutez votre première unité !"), vide, "discret"), 0,
                Qt::AlignCenter);
  lv->addStretch();
  _pile->addWidget(vide);

  auto* defilement = defilement::zone(_pile);
  _liste = surface::fond(defilement, "transparent", QStringLiteral("listeUnites"));
  _listeLayout = disposition::colonne(_liste, {16, 12, 16, 88}, 8);
  defilement->setWidget(_liste);
  _pile->addWidget(defilement);
  racine->addWidget(_pile, 1);

  auto* plus =
      vueProduits::boutonRond(this, QStringLiteral("ajouterUnite"), QStringLiteral("Ajouter une unité"));
  connect(plus, &QPushButton::clicked, this, &GestionUniteMesureScreen::_showAddUniteDialog);

  // The refresh a pull gives on a touch screen.
  auto* recharger = new QShortcut(QKeySequence::Refresh, this);
  connect(recharger, &QShortcut::activated, this,
          [this] { lancerTache(_loadUnites(), QStringLiteral("Chargement des unités")); });

  clavier::premierFocus(this, plus);
  clavier::actionPrincipale(this, plus);
  clavier::retour(this);
  afficher();
  lancerTache(_loadSettings(), QStringLiteral("Ouverture des unités"));
  suiviReception::suivre(this, {QStringLiteral("unite_mesure")}, [this] { return relireListe(); });
}

QCoro::Task<> GestionUniteMesureScreen::relireListe() {
  QPointer<GestionUniteMesureScreen> self(this);
  co_await _loadUnites();
  if (!self) co_return;
  co_await _getUniteCount();
}

void GestionUniteMesureScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  vueProduits::placerBoutonRond(this, QStringLiteral("ajouterUnite"));
}

QCoro::Task<> GestionUniteMesureScreen::_loadSettings() {
  QPointer<GestionUniteMesureScreen> self(this);
  auto& p = PreferencesStore::instance();
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));
  if (!_online) {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    try {
      _insertDefaultUnitesIfNeeded();
    } catch (const std::exception& e) {
      // The list still loads: the firm may add its units by hand.
      qWarning().noquote() << QStringLiteral("❌ Erreur insertion unités système: ") + texteErreur(e);
    }
  }
  co_await _loadUnites();
  if (!self) co_return;
  co_await _getUniteCount();
  if (!self) co_return;
  _pret = true;
  Q_EMIT chargementTermine();
}

void GestionUniteMesureScreen::_insertDefaultUnitesIfNeeded() {
  auto& db = DatabaseService::instance();
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) as count FROM unite_mesure WHERE idm = ? AND status = 0"), {_idm});
  if (!r.isEmpty() && r.first().value(QStringLiteral("count")).toInt() > 0) return;
  for (const QString& u : unitesSysteme())
    db.insert(gestionUniteMesureScreen::kTable, unitesMesure::ligne(u, QStringLiteral("Cartons"), _idm),
              Conflit::Ignore);
}

QCoro::Task<QJsonObject> GestionUniteMesureScreen::appelerLeServeur(QString action, ChampsFormulaire champs) {
  champs.prepend({QStringLiteral("action"), action});
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_unites.php"), champs, kDelaiApiMs);
  co_return reponseApi::exiger(rep, QStringLiteral("Exception: "));
}

QCoro::Task<> GestionUniteMesureScreen::_loadUnites() {
  QPointer<GestionUniteMesureScreen> self(this);
  _loading = true;
  afficher();
  try {
    Rows lignes;
    if (_online) {
      const QJsonObject rep =
          co_await appelerLeServeur(QStringLiteral("get"), gestionUniteMesureScreen::champ("idm", _idm));
      if (!self) co_return;
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray())
        lignes.append(v.toObject().toVariantMap());
    } else {
      Requete r;
      r.where = QStringLiteral("idm = ? AND status = ?");
      r.whereArgs = {_idm, 0};
      r.orderBy = QStringLiteral("unite ASC");
      lignes = DatabaseService::instance().query(gestionUniteMesureScreen::kTable, r);
    }
    _rows = lignes;
  } catch (const std::exception& e) {
    if (!self) co_return;
    montrerMessageErreur(QStringLiteral("Erreur chargement: ") + texteErreur(e));
  }
  _loading = false;
  afficher();
}

QCoro::Task<> GestionUniteMesureScreen::_getUniteCount() {
  QPointer<GestionUniteMesureScreen> self(this);
  try {
    int n = 0;
    if (_online) {
      const QJsonObject rep =
          co_await appelerLeServeur(QStringLiteral("count"), gestionUniteMesureScreen::champ("idm", _idm));
      if (!self) co_return;
      n = rep.value(QStringLiteral("count")).toVariant().toInt();
    } else {
      const Rows r = DatabaseService::instance().rawQuery(
          QStringLiteral("SELECT COUNT(*) as count FROM unite_mesure WHERE idm = ? AND status = ?"),
          {_idm, 0});
      n = r.isEmpty() ? 0 : r.first().value(QStringLiteral("count")).toInt();
    }
    _count = n;
    _sousTitre->setText(QString::number(_count) + QStringLiteral(" unités"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur comptage: ") + texteErreur(e);
  }
}

void GestionUniteMesureScreen::afficher() {
  if (vueProduits::pageAttenteOuVide(_pile, _loading, _rows.isEmpty())) return;
  while (QLayoutItem* it = _listeLayout->takeAt(0)) {
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  for (const Row& r : _rows) _listeLayout->addWidget(carte(r));
  _listeLayout->addStretch();
  _pile->setCurrentIndex(2);
}

QWidget* GestionUniteMesureScreen::carte(const Row& u) {
  auto* c = carte::cadre(_liste, QStringLiteral("carteUnite"));
  auto* l = disposition::ligne(c, {14, 10, 10, 10}, 12);
  auto* icone = libelle::enveloppe(QStringLiteral("📏"), c, "accent");
  QFont fi = icone->font();
  fi.setPixelSize(22);
  icone->setFont(fi);
  icone->setWordWrap(false);
  l->addWidget(icone);
  auto* textes = disposition::colonne(2);
  const QString nom = u.value(QStringLiteral("unite")).toString();
  auto* titre = libelle::enveloppe(nom, c);
  titre->setObjectName(QStringLiteral("nomUnite"));
  police::gras(titre);
  textes->addWidget(titre);
  textes->addWidget(libelle::enveloppe(
      QStringLiteral("Contenant: ") + u.value(QStringLiteral("contenant")).toString(), c, "discret"));
  l->addLayout(textes, 1);
  auto* bouton = new QToolButton(c);
  bouton->setProperty("role", "icone-accent");
  if (_isDefaultUnite(nom)) {
    bouton->setObjectName(QStringLiteral("infoUnite"));
    bouton->setText(QStringLiteral("i"));
    QFont fb = bouton->font();
    fb.setBold(true);
    fb.setItalic(true);
    bouton->setFont(fb);
    bouton->setToolTip(QStringLiteral("Unité système"));
    connect(bouton, &QToolButton::clicked, this, [this, nom] { _showInfoDialog(nom); });
  } else {
    bouton->setObjectName(QStringLiteral("supprimerUnite"));
    bouton->setText(QStringLiteral("🗑"));
    bouton->setToolTip(QStringLiteral("Supprimer"));
    const qint64 id = u.value(QStringLiteral("id")).toLongLong();
    connect(bouton, &QToolButton::clicked, this,
            [this, id, nom] { demanderConfirmationSuppression(id, nom); });
  }
  l->addWidget(bouton);
  return c;
}

void GestionUniteMesureScreen::_showAddUniteDialog() {
  QVBoxLayout* corps = nullptr;
  QDialog* d = gestionUniteMesureScreen::dialogue(this, QStringLiteral("Nouvelle Unité de Mesure"), corps);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Nom de l'unité"), d));
  auto* nom = saisie::champ(d, QStringLiteral("nomUniteChamp"), QStringLiteral("Ex: Kg, L, pièce, ..."));
  corps->addWidget(nom);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Contenant"), d));
  auto* contenant =
      saisie::champ(d, QStringLiteral("contenantChamp"), QStringLiteral("Ex : carton, sac, ..."));
  corps->addWidget(contenant);
  const vueProduits::Boutons boutons =
      vueProduits::boutonsDialogue(d, corps, QStringLiteral("annulerUnite"), QStringLiteral("Enregistrer"),
                                   QStringLiteral("enregistrerUnite"), "primaire");
  QPushButton* annuler = boutons.annuler;
  QPushButton* enregistrer = boutons.action;
  auto* attente = new Anneau(22, d);
  attente->hide();
  boutons.rangee->addWidget(attente);
  connect(enregistrer, &QPushButton::clicked, this, [this, d, nom, contenant, annuler, enregistrer, attente] {
    const QString n = nom->text().trimmed();
    if (n.isEmpty()) {
      montrerMessageErreur(QStringLiteral("Veuillez saisir un nom d'unité"));
      return;
    }
    nom->setEnabled(false);
    contenant->setEnabled(false);
    annuler->setEnabled(false);
    enregistrer->hide();
    attente->show();
    auto tache = [](QPointer<GestionUniteMesureScreen> ecran, QPointer<QDialog> dialogue, QString n,
                    QString c) -> QCoro::Task<> {
      co_await ecran->_addUnite(n, c);
      if (ecran && dialogue) dialogue->accept();
    };
    lancerTache(tache(this, d, n, contenant->text().trimmed()), QStringLiteral("Ajout d'une unité"));
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::retour(d);
  clavier::premierFocus(d, nom);
  d->open();
}

QCoro::Task<> GestionUniteMesureScreen::_addUnite(QString nom, QString contenant) {
  return _operation([this, nom, contenant] { return _ecrireUnite(nom, contenant); },
                    QStringLiteral("Unité ajoutée avec succès"), true, false);
}

QCoro::Task<> GestionUniteMesureScreen::_ecrireUnite(QString nom, QString contenant) {
  if (_online) {
    const ChampsFormulaire champs = gestionUniteMesureScreen::champ("idm", _idm) +
                                    gestionUniteMesureScreen::champ("unite", nom) +
                                    gestionUniteMesureScreen::champ("contenant", contenant) +
                                    gestionUniteMesureScreen::champ("iu", unitesMesure::cle(_idm, nom));
    co_await appelerLeServeur(QStringLiteral("add"), champs);
    co_return;
  }
  auto& db = DatabaseService::instance();
  if (!db.rawQuery(QStringLiteral("SELECT id FROM unite_mesure WHERE unite = ? AND idm = ? LIMIT 1"),
                   {nom, _idm})
           .isEmpty())
    throw gestionUniteMesureScreen::refus(QStringLiteral("Cette unité existe déjà"));
  db.insert(gestionUniteMesureScreen::kTable, unitesMesure::ligne(nom, contenant, _idm));
}

QCoro::Task<> GestionUniteMesureScreen::_operation(std::function<QCoro::Task<>()> changement, QString succes,
                                                   bool relire, bool progression) {
  if (_busy) co_return;
  QPointer<GestionUniteMesureScreen> self(this);
  _busy = true;
  QPointer<QDialog> attente = progression ? gestionUniteMesureScreen::progression(this) : nullptr;
  try {
    co_await changement();
    if (!self) co_return;
    if (relire) {
      co_await _loadUnites();
      if (!self) co_return;
      co_await _getUniteCount();
      if (!self) co_return;
    }
    _showSuccess(succes);
  } catch (const std::exception& e) {
    if (!self) co_return;
    montrerMessageErreur(texteErreur(e));
  }
  if (attente) attente->deleteLater();
  _busy = false;
  Q_EMIT operationTerminee();
}

void GestionUniteMesureScreen::demanderConfirmationSuppression(qint64 id, const QString& nom) {
  QVBoxLayout* corps = nullptr;
  QDialog* d = gestionUniteMesureScreen::dialogue(this, QStringLiteral("Confirmation"), corps);
  corps->addWidget(libelle::enveloppe(
      QStringLiteral("Voulez-vous vraiment supprimer l'unité \"") + nom + QStringLiteral("\" ?"), d));
  const vueProduits::Boutons boutons =
      vueProduits::boutonsDialogue(d, corps, QStringLiteral("annulerUnite"), QStringLiteral("Supprimer"),
                                   QStringLiteral("confirmerSuppressionUnite"), "danger");
  connect(boutons.action, &QPushButton::clicked, d, &QDialog::accept);
  connect(d, &QDialog::accepted, this,
          [this, id] { lancerTache(_deleteUnite(id), QStringLiteral("Suppression d'une unité")); });
  clavier::retour(d);
  clavier::premierFocus(d, boutons.annuler);
  d->open();
}

QCoro::Task<> GestionUniteMesureScreen::_deleteUnite(qint64 id) {
  return _operation([this, id] { return _retirerUnite(id); }, QStringLiteral("Unité supprimée"), true, false);
}

QCoro::Task<> GestionUniteMesureScreen::_retirerUnite(qint64 id) {
  if (_online) {
    // The firm too: a route changes only the sender's rows.
    co_await appelerLeServeur(QStringLiteral("delete"),
                              gestionUniteMesureScreen::champ("id", QString::number(id)) +
                                  gestionUniteMesureScreen::champ("idm", _idm));
    co_return;
  }
  DatabaseService::instance().update(gestionUniteMesureScreen::kTable, {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
}

void GestionUniteMesureScreen::_showInfoDialog(const QString& nom) {
  QVBoxLayout* corps = nullptr;
  QDialog* d = gestionUniteMesureScreen::dialogue(this, QStringLiteral("Information"), corps);
  corps->addWidget(libelle::enveloppe(
      QStringLiteral("\"") + nom + QStringLiteral("\" est une unité système et ne peut pas être supprimée."),
      d));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okUnite"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  corps->addWidget(ok, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, ok);
  clavier::retour(d);
  d->open();
}

QCoro::Task<> GestionUniteMesureScreen::_exporterUnites() {
  return _operation([this] { return _envoyerUnites(); }, QStringLiteral("Export réussi"), false, true);
}

QCoro::Task<> GestionUniteMesureScreen::_envoyerUnites() {
  QPointer<GestionUniteMesureScreen> self(this);
  Requete r;
  r.where = QStringLiteral("idm = ?");
  r.whereArgs = {_idm};
  const Rows lignes = DatabaseService::instance().query(gestionUniteMesureScreen::kTable, r);
  if (lignes.isEmpty()) throw gestionUniteMesureScreen::refus(QStringLiteral("Aucune donnée"));
  for (const Row& l : lignes) {
    const ChampsFormulaire champs =
        gestionUniteMesureScreen::champ("idm", _idm) +
        gestionUniteMesureScreen::champ("unite", l.value(QStringLiteral("unite")).toString()) +
        gestionUniteMesureScreen::champ("contenant", l.value(QStringLiteral("contenant")).toString()) +
        gestionUniteMesureScreen::champ("iu", l.value(QStringLiteral("iu")).toString());
    co_await appelerLeServeur(QStringLiteral("add"), champs);
    if (!self) co_return;
  }
}

QCoro::Task<> GestionUniteMesureScreen::_importerUnites() {
  return _operation([this] { return _recevoirUnites(); }, QStringLiteral("Synchronisation terminée"), true,
                    true);
}

QCoro::Task<> GestionUniteMesureScreen::_recevoirUnites() {
  QPointer<GestionUniteMesureScreen> self(this);
  const QJsonObject rep =
      co_await appelerLeServeur(QStringLiteral("sync"), gestionUniteMesureScreen::champ("idm", _idm));
  if (!self) co_return;
  auto& db = DatabaseService::instance();
  const QJsonArray donnees = rep.value(QStringLiteral("data")).toArray();
  // One import is one change of the list: all of it or nothing.
  db.transaction([&](Executor& ex) {
    for (const QJsonValue& v : donnees) {
      const QJsonObject o = v.toObject();
      const QString unite = serveur::texte(o.value(QStringLiteral("unite")));
      const QString contenant = serveur::texte(o.value(QStringLiteral("contenant")));
      const QJsonValue st = o.value(QStringLiteral("status"));
      const int status = st.isUndefined() || st.isNull() ? 0 : serveur::texte(st).toInt();
      const Rows locales = ex.rawQuery(
          QStringLiteral("SELECT id FROM unite_mesure WHERE idm = ? AND unite = ? LIMIT 1"), {_idm, unite});
      if (!locales.isEmpty())
        ex.rawUpdate(QStringLiteral("UPDATE unite_mesure SET contenant = ?, status = ? WHERE id = ?"),
                     {contenant, status, locales.first().value(QStringLiteral("id"))});
      else {
        Row ligne = unitesMesure::ligne(unite, contenant, _idm, status);
        // The server's own key where it has one, so that the row is not sent back as a second unit.
        if (const QJsonValue iu = o.value(QStringLiteral("iu")); cleLigne::reelle(serveur::texte(iu)))
          ligne.insert(QStringLiteral("iu"), serveur::texte(iu));
        ex.insert(gestionUniteMesureScreen::kTable, ligne);
      }
    }
  });
}

void GestionUniteMesureScreen::_showSuccess(const QString& message) {
  BarreMessage::montrer(this, message, 2000, theme::kVertSucces);
}

void GestionUniteMesureScreen::montrerMessageErreur(const QString& message) {
  BarreMessage::montrer(this, message, 3000, theme::kRougeErreur);
}
