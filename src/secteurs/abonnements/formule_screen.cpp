#include "secteurs/abonnements/formule_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/abonnements/registre_abonnements.h"
#include "sync/fusion_recue.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/question_confirmation.h"
#include "ui/suivi_reception.h"

namespace formuleScreen {
namespace {
const QString kTache = QStringLiteral("Formules");
constexpr int kDelaiEnvoi = 60000;

// The price as stored: a whole number keeps no decimals, as the cards show it.
QString prixTexte(const QVariant& v) {
  return QString::number(lecteurNombre::valeur(v).value_or(0), 'g', 15);
}

// Built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
Row nouvelleFormule(const QString& description, double prix, const QString& frequence, const QString& devise,
                    const QString& idm, const QString& idSuc, const QString& iu) {
  return {{QStringLiteral("description"), description},
          {QStringLiteral("prix"), prix},
          {QStringLiteral("frequence"), frequence},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

Row changement(const QString& description, double prix, const QString& frequence, const QString& devise) {
  return {{QStringLiteral("description"), description},
          {QStringLiteral("prix"), prix},
          {QStringLiteral("frequence"), frequence},
          {QStringLiteral("devise"), devise}};
}

// A known iu of the firm and branch takes the server's copy unless it still waits to be sent; any other
// is added.
void fusionner(Executor& ex, const QString& idm, const QJsonArray& recues, std::optional<quint64> depuis) {
  FusionRecue fusion(ex, QStringLiteral("formules"),
                     {QStringLiteral("idm"), QStringLiteral("iu"), QStringLiteral("id_suc")}, depuis);
  for (const QJsonValue& v : recues) {
    const QJsonObject f = v.toObject();
    const QString iu = f.value(QStringLiteral("iu")).toVariant().toString();
    const QString idSuc = f.value(QStringLiteral("id_suc")).toVariant().toString();
    const Row valeurs{{QStringLiteral("description"), f.value(QStringLiteral("description")).toVariant()},
                      {QStringLiteral("prix"), f.value(QStringLiteral("prix")).toVariant().toDouble()},
                      {QStringLiteral("frequence"), f.value(QStringLiteral("frequence")).toVariant()},
                      {QStringLiteral("devise"), f.value(QStringLiteral("devise")).toVariant()},
                      {QStringLiteral("status"), f.value(QStringLiteral("status")).toVariant().toString()}};
    fusion.ecrire({idm, iu, idSuc}, valeurs);
  }
}

QString jsonLignes(const Rows& lignes) {
  QJsonArray a;
  for (const Row& r : lignes) a.append(QJsonObject::fromVariantMap(r));
  return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
registreAbonnements::Import import(FormuleScreen* ecran) {
  registreAbonnements::Import i;
  i.cleSuccursale = QStringLiteral("idsuc");
  i.liste = QStringLiteral("formules");
  i.aucun = QStringLiteral("Aucune formule à synchroniser");
  i.fusionner = [](Executor& ex, const QString& idm, const QString&, const QJsonArray& recues,
                   std::optional<quint64> depuis) { formuleScreen::fusionner(ex, idm, recues, depuis); };
  i.recharger = [ecran] { return ecran->_refreshFormules(); };
  i.rechargerAvantAvis = true;
  return i;
}
}  // namespace
}  // namespace formuleScreen

QStringList FormuleScreen::frequences() {
  return {QStringLiteral("Jour"),      QStringLiteral("Semaine"),  QStringLiteral("Mois"),
          QStringLiteral("Trimestre"), QStringLiteral("Semestre"), QStringLiteral("Annuel")};
}

QStringList FormuleScreen::devises() { return devisesEntreprise::toutes(); }

lecteurNombre::MontantSaisi FormuleScreen::lirePrix(const QString& texte) {
  return lecteurNombre::montant(texte, QStringLiteral("Prix"));
}

FormuleScreen::FormuleScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormuleScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(registreAbonnements::barre(
      this, QStringLiteral("Formules Abonnement"), QSize(), QStringLiteral("0 enregistré·s"),
      QStringLiteral("compteFormules"), &_compte, QStringLiteral("menuFormules"), QStringLiteral("Formules"),
      [this] { lancerTache(synchroniserFormules(), formuleScreen::kTache); },
      [this] { lancerTache(envoiFormules(), formuleScreen::kTache); }));

  const cadreRegistre::Liste liste = registreAbonnements::liste(
      this, QStringLiteral("aucuneFormule"), QStringLiteral("Aucune formule enregistrée"), &_messageListe);
  _messageListe->setObjectName(QStringLiteral("messageListe"));
  _messageListe->setWordWrap(true);
  _pile = liste.pile;
  _cartes = liste.cartes;
  racine->addWidget(_pile, 1);

  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("voileFormules"));
  _voile->setAttribute(Qt::WA_StyledBackground);
  _voile->setStyleSheet(QStringLiteral("#voileFormules { background: rgba(0, 0, 0, 110); }"));
  auto* lvoile = new QVBoxLayout(_voile);
  auto* anneau = new Anneau(36, _voile);
  anneau->setCouleur(Qt::white);
  lvoile->addWidget(anneau, 0, Qt::AlignCenter);
  _voile->hide();

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Formule"));
  _ajouter->setObjectName(QStringLiteral("ajouterFormule"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showAddFormuleBottomSheet(); });
  clavier::premierFocus(this, _ajouter);
  clavier::actionPrincipale(this, _ajouter);
  dessiner();
  ouvrir();
  suiviReception::suivre(this, {QStringLiteral("formules")}, [this] { ouvrir(); });
}

void FormuleScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  if (_pile) _voile->setGeometry(_pile->geometry());
}

void FormuleScreen::setOccupe(bool oui) {
  _occupe = oui;
  _voile->setGeometry(_pile->geometry());
  _voile->setVisible(oui);
  if (oui) _voile->raise();
}

void FormuleScreen::ouvrir() {
  _loadUserData();
  lancerTache(_getProductCount(), formuleScreen::kTache);
}

void FormuleScreen::_loadUserData() {
  _idm = preference::renseigne(QStringLiteral("idm"), QStringLiteral("0"));
  _idSuc = preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("0"));
  lancerTache(_refreshFormules(), formuleScreen::kTache);
}

QCoro::Task<> FormuleScreen::_getProductCount() {
  QPointer<FormuleScreen> self(this);
  // Unlike the list, a missing firm or branch counts as empty: such a device counts 0.
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  try {
    Executor* db = co_await DatabaseService::instance().database();
    const Rows n = db->rawQuery(
        QStringLiteral("SELECT COUNT(*) as count FROM formules WHERE  idm = ? AND id_suc = ? AND status = ?"),
        {idm, idSuc, QStringLiteral("0")});
    if (!self || n.isEmpty()) co_return;
    _nombre = n.first().value(QStringLiteral("count")).toInt();
    _compte->setText(QString::number(_nombre) + QStringLiteral(" enregistré·s"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du comptage des produits : ") + texteErreur(e);
  }
}

QCoro::Task<> FormuleScreen::_refreshFormules() {
  QPointer<FormuleScreen> self(this);
  const quint64 demande = ++_demande;
  _chargement = true;
  dessiner();
  Rows liste;
  QString erreur;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    Requete q;
    q.where = QStringLiteral("status = ? AND idm = ? AND id_suc = ?");
    q.whereArgs = {QStringLiteral("0"), preference::renseigne(QStringLiteral("idm"), QStringLiteral("0")),
                   preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("0"))};
    q.orderBy = QStringLiteral("id DESC");
    liste = db->query(QStringLiteral("formules"), q);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self || demande != _demande) co_return;  // a later load shows its own answer
  _formules = liste;
  _erreur = erreur;
  _chargement = false;
  dessiner();
  Q_EMIT charge();
}

void FormuleScreen::dessiner() {
  cadreRegistre::vider(_cartes);
  for (const Row& f : std::as_const(_formules)) {
    const qint64 id = f.value(QStringLiteral("id")).toLongLong();
    auto* c = carte::cadre(nullptr, QStringLiteral("formule_") + QString::number(id));
    auto* lc = disposition::colonne(c, {14, 10, 10, 8});
    auto* haut = new QHBoxLayout;
    auto* desc = libelle::simple(f.value(QStringLiteral("description")).toString(), c);
    desc->setObjectName(QStringLiteral("descriptionFormule"));
    desc->setWordWrap(true);
    desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 2 + 2);
    QFont gras = desc->font();
    gras.setBold(true);
    desc->setFont(gras);
    haut->addWidget(desc, 1);
    QString devise = f.value(QStringLiteral("devise")).toString();
    if (devise.isEmpty()) devise = QStringLiteral("FCFA");
    auto* prix = libelle::simple(
        formuleScreen::prixTexte(f.value(QStringLiteral("prix"))) + QLatin1Char(' ') + devise, c, "lien");
    prix->setObjectName(QStringLiteral("prixFormule"));
    prix->setFont(gras);
    prix->setStyleSheet(QStringLiteral("color: #1E6FD9;"));
    haut->addWidget(prix, 0, Qt::AlignTop);
    lc->addLayout(haut);
    auto* freq = libelle::simple(f.value(QStringLiteral("frequence")).toString(), c, "discret");
    freq->setObjectName(QStringLiteral("frequenceFormule"));
    lc->addWidget(freq);
    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    auto* modifier =
        bouton::simple(QStringLiteral("Modifier"), c, "discret", QStringLiteral("modifierFormule"));
    auto* supprimer =
        bouton::simple(QStringLiteral("Supprimer"), c, "danger", QStringLiteral("supprimerFormule"));
    bas->addWidget(modifier);
    bas->addWidget(supprimer);
    lc->addLayout(bas);
    connect(modifier, &QPushButton::clicked, this, [this, f] { _showEditFormuleDialog(f); });
    connect(supprimer, &QPushButton::clicked, this,
            [this, id] { lancerTache(_confirmDeleteFormule(id), formuleScreen::kTache); });
    _cartes->addWidget(c);
  }
  if (_messageListe)
    _messageListe->setText(_erreur.isEmpty() ? QStringLiteral("Aucune formule enregistrée")
                                             : QStringLiteral("Erreur: ") + _erreur);
  if (auto* vide = _pile->findChild<QWidget*>(QStringLiteral("aucuneFormule")))
    vide->setVisible(_formules.isEmpty());
  _pile->setCurrentIndex(_chargement ? 0 : 1);
}

void FormuleScreen::_clearForm() {
  _description.clear();
  _prix.clear();
  _frequence = QStringLiteral("Mois");
  _devise = QStringLiteral("USD");
  _edition.reset();
}

QWidget* FormuleScreen::formulaire(QWidget* parent, bool edition, const std::function<void()>& valider,
                                   const std::function<void()>& annuler) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("formulaireFormule"));
  auto* l = new QVBoxLayout(w);
  l->addWidget(libelle::simple(
      edition ? QStringLiteral("Modifier la formule") : QStringLiteral("Ajouter une formule"), w, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Description"), w));
  auto* desc = new QLineEdit(_description, w);
  desc->setObjectName(QStringLiteral("description"));
  desc->setAccessibleName(QStringLiteral("Description"));
  l->addWidget(desc);
  l->addWidget(libelle::simple(QStringLiteral("Prix"), w));
  auto* prix = new QLineEdit(_prix, w);
  prix->setObjectName(QStringLiteral("prix"));
  prix->setAccessibleName(QStringLiteral("Prix"));
  prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(prix);
  l->addWidget(libelle::simple(QStringLiteral("Fréquence"), w));
  auto* freq = new QComboBox(w);
  freq->setObjectName(QStringLiteral("frequence"));
  freq->addItems(frequences());
  freq->setCurrentText(_frequence);
  l->addWidget(freq);
  l->addWidget(libelle::simple(QStringLiteral("Devise"), w));
  auto* dev = new QComboBox(w);
  dev->setObjectName(QStringLiteral("devise"));
  dev->addItems(devises());
  dev->setCurrentText(_devise);
  l->addWidget(dev);
  connect(desc, &QLineEdit::textChanged, this, [this](const QString& t) { _description = t; });
  connect(prix, &QLineEdit::textChanged, this, [this](const QString& t) { _prix = t; });
  connect(freq, &QComboBox::currentTextChanged, this, [this](const QString& t) { _frequence = t; });
  connect(dev, &QComboBox::currentTextChanged, this, [this](const QString& t) { _devise = t; });
  auto* rangee = new QHBoxLayout;
  auto* ok = bouton::simple(edition ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"), w, "primaire",
                            QStringLiteral("validerFormule"));
  auto* non = bouton::simple(QStringLiteral("Annuler"), w, "contour", QStringLiteral("annulerFormule"));
  rangee->addWidget(ok, 1);
  rangee->addWidget(non, 1);
  l->addLayout(rangee);
  connect(ok, &QPushButton::clicked, w, valider);
  connect(non, &QPushButton::clicked, w, annuler);
  desc->setFocus();
  return w;
}

void FormuleScreen::_showAddFormuleBottomSheet() {
  _clearForm();
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("feuilleAjoutFormule"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(QStringLiteral("Ajouter une formule"));
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->addWidget(formulaire(
      d, false,
      [this, d] {
        d->accept();
        lancerTache(
            [](FormuleScreen* s) -> QCoro::Task<> {
              co_await s->_addFormule(s->_description, s->_prix, s->_frequence, s->_devise);
            }(this),
            formuleScreen::kTache);
      },
      [d] { d->reject(); }));
  d->open();
}

void FormuleScreen::_showEditFormuleDialog(const Row& formule) {
  _description = formule.value(QStringLiteral("description")).toString();
  _prix = montants::formatFr(lecteurNombre::valeur(formule.value(QStringLiteral("prix"))).value_or(0));
  _frequence = formule.value(QStringLiteral("frequence")).toString();
  _devise = formule.value(QStringLiteral("devise")).toString();
  if (_devise.isEmpty()) _devise = QStringLiteral("USD");
  _edition = formule.value(QStringLiteral("id")).toLongLong();
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueModifierFormule"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(QStringLiteral("Modifier la formule"));
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  auto lancer = [this, d] {
    d->accept();
    lancerTache(
        [](FormuleScreen* s) -> QCoro::Task<> {
          co_await s->_updateFormule(s->_description, s->_prix, s->_frequence, s->_devise);
        }(this),
        formuleScreen::kTache);
  };
  l->addWidget(formulaire(d, true, lancer, [d] { d->reject(); }));
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDialogue"));
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("enregistrerFormule"));
  actions->addWidget(annuler);
  actions->addWidget(enregistrer);
  l->addLayout(actions);
  connect(annuler, &QPushButton::clicked, this, [this, d] {
    d->reject();
    _clearForm();
  });
  connect(enregistrer, &QPushButton::clicked, this, lancer);
  d->open();
}

QCoro::Task<bool> FormuleScreen::_addFormule(QString description, QString prix, QString frequence,
                                             QString devise) {
  return _ecrireFormule(std::move(description), std::move(prix), std::move(frequence), std::move(devise),
                        false);
}

QCoro::Task<bool> FormuleScreen::_updateFormule(QString description, QString prix, QString frequence,
                                                QString devise) {
  return _ecrireFormule(std::move(description), std::move(prix), std::move(frequence), std::move(devise),
                        true);
}

QCoro::Task<bool> FormuleScreen::_ecrireFormule(QString description, QString prix, QString frequence,
                                                QString devise, bool edition) {
  QPointer<FormuleScreen> self(this);
  if (description.isEmpty() || prix.isEmpty()) {
    Avis::erreur(QStringLiteral("Veuillez remplir tous les champs"), 3000, window());
    co_return false;
  }
  const lecteurNombre::MontantSaisi valeur = lirePrix(prix);
  if (!valeur) {
    Avis::erreur(valeur.refus, 3000, window());
    co_return false;
  }
  qint64 id = 0;
  QString iu;
  if (edition) {
    if (!_edition) co_return false;
    id = *_edition;
  } else {
    // The creation time as the shared key, with a random tail: two devices may add in the same ms.
    iu = QString::number(horloge::epochMs()) + queueIu();
  }
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (edition)
      db->update(QStringLiteral("formules"),
                 formuleScreen::changement(description, *valeur, frequence, devise), QStringLiteral("id = ?"),
                 {id});
    else
      db->insert(QStringLiteral("formules"),
                 formuleScreen::nouvelleFormule(
                     description, *valeur, frequence, devise,
                     preference::renseigne(QStringLiteral("idm"), QStringLiteral("0")),
                     preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("0")), iu),
                 Conflit::Replace);
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
    co_return false;
  }
  if (!self) co_return true;
  co_await _refreshFormules();
  if (!self) co_return true;
  _clearForm();
  if (edition) {
    envoyerSansAttendre();
    Avis::succes(QStringLiteral("Formule modifiée avec succès"), 3000, window());
  } else {
    Avis::succes(QStringLiteral("Formule ajoutée avec succès"), 3000, window());
    envoyerSansAttendre();
  }
  co_return true;
}

QCoro::Task<> FormuleScreen::_confirmDeleteFormule(qint64 id) {
  QPointer<FormuleScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationSuppressionFormule"), QStringLiteral("Supprimer la formule"),
      QStringLiteral("Êtes-vous sûr de vouloir supprimer cette formule ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  co_await _softDeleteFormule(id);
}

QCoro::Task<> FormuleScreen::_softDeleteFormule(qint64 id) {
  QPointer<FormuleScreen> self(this);
  try {
    Executor* db = co_await DatabaseService::instance().database();
    db->update(QStringLiteral("formules"), {{QStringLiteral("status"), QStringLiteral("1")}},
               QStringLiteral("id = ?"), {id});
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
    co_return;
  }
  if (!self) co_return;
  co_await _refreshFormules();
  if (!self) co_return;
  envoyerSansAttendre();
  Avis::succes(QStringLiteral("Formule supprimée avec succès"), 3000, window());
}

void FormuleScreen::envoyerSansAttendre() {
  lancerTache(envoiFormules(), QStringLiteral("Envoi des formules"));
}

QCoro::Task<> FormuleScreen::envoiFormules() {
  QPointer<FormuleScreen> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  ++_envoisEnCours;
  setOccupe(true);
  QString message;
  bool erreur = false;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    Requete q;
    q.where = QStringLiteral("idm = ? AND id_suc = ?");
    q.whereArgs = {idm, idSuc};
    q.orderBy = QStringLiteral("id");
    const Rows lignes = db->query(QStringLiteral("formules"), q);
    if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Exception: Aucune formule à synchroniser !"));
    ChampsFormulaire champs{{QStringLiteral("formules"), formuleScreen::jsonLignes(lignes)},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("idsuc"), idSuc}};
    const QJsonObject reponse = co_await registreAbonnements::envoyer(
        QStringLiteral("/meruva/mob/sync_formules.php"), champs, formuleScreen::kDelaiEnvoi);
    const QJsonValue m = reponse.value(QStringLiteral("message"));
    if (!m.isString()) throw ErreurMeruva(QStringLiteral("réponse sans message"));
    message = m.toString();
  } catch (const std::exception& e) {
    erreur = true;
    message = QStringLiteral("Erreur: ") + texteErreur(e);
  }
  if (!self) co_return;
  if (erreur)
    Avis::erreur(message, 4000, window());
  else
    Avis::info(message, 3000, window());
  if (--_envoisEnCours == 0) setOccupe(false);
  Q_EMIT envoiTermine();
}

QCoro::Task<> FormuleScreen::synchroniserFormules() {
  QPointer<FormuleScreen> self(this);
  ++_envoisEnCours;
  setOccupe(true);
  co_await registreAbonnements::importer(this, formuleScreen::import(this));
  if (!self) co_return;
  if (--_envoisEnCours == 0) setOccupe(false);
  Q_EMIT synchronisationTerminee();
}
