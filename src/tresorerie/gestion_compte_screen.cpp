/*
 * Shows the firm's treasury accounts and lets the user add, delete, import and export them. Every
 * load goes through _loadComptes, which fills _comptes; afficher then turns _comptes and
 * _chargement into one of three pages: waiting, empty or list. With the "internet_only" preference
 * set to "oui", PaymentModeService is asked to work online, and the import, the export and the
 * local duplicate cleanup are left out. The work runs in coroutines that may outlive the screen,
 * so each keeps a QPointer to it and tests that after a wait before touching a member.
 */
#include "tresorerie/gestion_compte_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"
#include "tresorerie/compte_tresorerie_entretien.h"
#include "tresorerie/dialogues_caisse.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace {

// Reads the id through its text form, so an integer and a numeric string give the same value. A
// missing, empty or non-numeric id gives 0: "12" gives 12, "abc" gives 0.
qint64 idCompte(const Row& r) {
  bool ok = false;
  const qint64 id = r.value(QStringLiteral("id")).toString().toLongLong(&ok);
  return ok ? id : 0;
}

// The export body: the firm's rows with the four columns the server keeps.
ChampsFormulaire champsEnvoiCompte(const Rows& rows, const QString& idm) {
  // The accounts travel as one compact JSON text inside a form field, not as a JSON body. "id" and
  // "status" keep the type they have in the row, while "compte" and "idm" are always sent as text.
  QJsonArray comptes;
  for (const Row& r : rows)
    comptes.append(
        QJsonObject{{QStringLiteral("id"), QJsonValue::fromVariant(r.value(QStringLiteral("id")))},
                    {QStringLiteral("compte"), r.value(QStringLiteral("compte")).toString()},
                    {QStringLiteral("idm"), r.value(QStringLiteral("idm")).toString()},
                    {QStringLiteral("status"), QJsonValue::fromVariant(r.value(QStringLiteral("status")))}});
  return {
      {QStringLiteral("comptes"), QString::fromUtf8(QJsonDocument(comptes).toJson(QJsonDocument::Compact))},
      {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsImportCompte(const QString& idm) { return {{QStringLiteral("idm"), idm}}; }

// One received account: its status on every local row of that name and firm, or a new row.
void appliquerCompteRecu(FusionRecue& fusion, const QJsonObject& o) {
  const QString compte = serveur::texte(o.value(QStringLiteral("compte")));
  const QString idm = serveur::texte(o.value(QStringLiteral("idm")));
  // Only a missing "status" becomes "0"; one that is present, even null, goes through
  // serveur::texte.
  const QString statut = o.contains(QStringLiteral("status"))
                             ? serveur::texte(o.value(QStringLiteral("status")))
                             : QStringLiteral("0");
  // The key values must follow the column order given to FusionRecue in
  // synchroniserComptesTresorerie: compte, then idm. Swapping them in one place only would match
  // the firm against the account name.
  fusion.ecrire({compte, idm}, {{QStringLiteral("status"), statut}},
                comptesPaiement::ligne(compte, idm, statut));
}

// Binds the firm as a parameter, so quotes in it cannot alter the query. Rows whose idm is NULL do
// not match and are therefore not exported.
Rows lignesFirmeCompte(const QString& idm) {
  return DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM compte_tresorerie WHERE idm = ?"),
                                              {idm});
}

}  // namespace

// Compares the name exactly, case included, unlike the duplicate test in _addCompte. The result
// decides whether a card offers deletion or only an explanation.
bool GestionCompteScreen::estDefaut(const QString& nom) {
  return PaymentModeService::defauts().contains(nom);
}

GestionCompteScreen::GestionCompteScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GestionCompteScreen"));
  auto& p = PreferencesStore::instance();
  // Read once: a later change of this preference reaches only a screen built afterwards.
  _enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));

  auto* racine = disposition::colonne(this, {}, 0);
  auto* barre = surface::cadre(this, "barre");
  barre->setFixedHeight(64);
  auto* lb = new QHBoxLayout(barre);
  auto* fleche = new QToolButton(barre);
  fleche->setObjectName(QStringLiteral("retourComptes"));
  fleche->setProperty("role", "retour");
  fleche->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  // Navigateur::de is asked at the click and not in the constructor, when the screen may not yet
  // have its place in the window.
  connect(fleche, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  lb->addWidget(fleche);
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::simple(QStringLiteral("Comptes de Trésorerie"), barre, "titre"));
  _nombre = libelle::simple({}, barre, "petit");
  _nombre->setObjectName(QStringLiteral("nombreComptes"));
  titres->addWidget(_nombre);
  lb->addLayout(titres, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 36), barre));
  _actualiser = new QToolButton(barre);
  _actualiser->setObjectName(QStringLiteral("actualiser"));
  _actualiser->setToolTip(QStringLiteral("Actualiser"));
  _actualiser->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  connect(_actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_loadComptes(), QStringLiteral("comptes")); });
  lb->addWidget(_actualiser);
  auto* menuBouton = new QToolButton(barre);
  menuBouton->setObjectName(QStringLiteral("menuComptes"));
  menuBouton->setText(QStringLiteral("⋮"));
  menuBouton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(menuBouton);
  menu->setObjectName(QStringLiteral("menuActionsComptes"));
  // Import and export move rows between the server and the local table, so they are offered only
  // when the screen works on that table. The report stays available in both modes.
  if (!_enLigne) {
    menu->addAction(QStringLiteral("Importer les Comptes"), this, [this] {
      lancerTache(synchroniserComptesTresorerie(), QStringLiteral("import des comptes"));
    });
    menu->addAction(QStringLiteral("Exporter les Comptes"), this,
                    [this] { lancerTache(envoiComptes(), QStringLiteral("export des comptes")); });
  }
  menu->addAction(QStringLiteral("Rapport de Tresorerie"), this, [this] { ouvrirRapport(); });
  menuBouton->setMenu(menu);
  lb->addWidget(menuBouton);
  racine->addWidget(barre);

  // The order in which pages are added is a contract with afficher, which selects them by number:
  // 0 waiting, 1 empty, 2 list.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  auto* barreProgres = new QProgressBar(attente);
  // A range of 0 to 0 makes Qt show a busy indicator, as the length of the load is unknown.
  barreProgres->setRange(0, 0);
  barreProgres->setMaximumWidth(240);
  la->addWidget(barreProgres, 0, Qt::AlignHCenter);
  la->addWidget(libelle::simple(QStringLiteral("Chargement des comptes..."), attente, "discret"), 0,
                Qt::AlignHCenter);
  la->addStretch();
  _pile->addWidget(attente);

  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("aucunCompte"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* icone = new QLabel(vide);
  icone->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(64, 64));
  lv->addWidget(icone, 0, Qt::AlignHCenter);
  lv->addWidget(libelle::simple(QStringLiteral("Aucun compte trouvé"), vide, "sous-titre"), 0,
                Qt::AlignHCenter);
  lv->addWidget(libelle::simple(QStringLiteral("Ajoutez votre premier compte !"), vide, "discret"), 0,
                Qt::AlignHCenter);
  lv->addStretch();
  _pile->addWidget(vide);

  auto* zone = defilement::zone(_pile);
  _liste = new QWidget(zone);
  _liste->setObjectName(QStringLiteral("listeComptes"));
  _listeLayout = disposition::colonne(_liste, {20, 16, 20, 16});
  zone->setWidget(_liste);
  _pile->addWidget(zone);
  racine->addWidget(_pile, 1);

  auto* bas = disposition::ligne(nullptr, {16, 8, 20, 16});
  bas->addStretch();
  auto* ajouter = bouton::simple(QStringLiteral("+"), this, "primaire", QStringLiteral("ajouterCompte"));
  ajouter->setToolTip(QStringLiteral("Ajouter un compte"));
  ajouter->setProperty("forme", "rond");
  ajouter->setFixedSize(52, 52);
  connect(ajouter, &QPushButton::clicked, this, [this] { dialogueAjout(); });
  bas->addWidget(ajouter);
  racine->addLayout(bas);

  clavier::premierFocus(this, ajouter);
  clavier::retour(this);
  // Comes after the widgets are built, since it uses _actualiser, _nombre and _pile. It also
  // raises _chargement before the first task starts, so demarrage cannot mistake a screen that has
  // not loaded yet for one that has finished.
  setChargement(true);
  lancerTache(_demarrer(), QStringLiteral("comptes de trésorerie"));
  // Registers the screen for the compte_tresorerie table, with the same load as the refresh button
  // as its callback.
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")}, [this] { return _loadComptes(); });
}

// Checks the flag about every 10 ms rather than awaiting the load itself, which was launched
// separately. `self` is tested before _chargement, so the member is not read once the screen is
// destroyed.
QCoro::Task<> GestionCompteScreen::demarrage() {
  // The constructor started the work; wait for its first load to end.
  QPointer<GestionCompteScreen> self(this);
  while (self && _chargement) co_await attendreTantQueVit(this, std::chrono::milliseconds(10));
}

QCoro::Task<> GestionCompteScreen::_demarrer() {
  if (!_enLigne) {
    // Runs before the first load so that the list is read after the cleanup. It concerns local
    // rows, hence the test on _enLigne.
    compteTresorerieEntretien::removeDuplicateComptes();
  }
  co_await _loadComptes();
}

// The one place that changes _chargement, so the flag, the refresh button and the visible page
// stay in step. The flag has to be set before afficher, which reads it to choose the page.
void GestionCompteScreen::setChargement(bool oui) {
  _chargement = oui;
  _actualiser->setEnabled(!oui);
  afficher();
}

void GestionCompteScreen::afficher() {
  // Written before the page is chosen, so the count is refreshed in all three states; during a
  // reload it still shows the rows of the previous load.
  _nombre->setText(QString::number(_comptes.size()) +
                   (_enLigne ? QStringLiteral(" comptes · toute l'entreprise") : QStringLiteral(" comptes")));
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_comptes.isEmpty()) {
    _pile->setCurrentIndex(1);
    return;
  }
  // Empties the layout before refilling it, otherwise each call would add the cards a second time.
  // takeAt passes ownership of the item, so the widget and the item are both deleted here; the
  // closing stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* it = _listeLayout->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (const Row& r : _comptes) {
    const QString nom = r.value(QStringLiteral("compte")).toString();
    const qint64 id = idCompte(r);
    auto* carte = carte::cadre(_liste);
    auto* l = new QHBoxLayout(carte);
    auto* icone = new QLabel(carte);
    icone->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(28, 28));
    l->addWidget(icone);
    l->addWidget(libelle::simple(nom, carte), 1);
    auto* b = new QToolButton(carte);
    // A default account gets an information button in place of the delete button, so this list
    // offers no way to remove one. The object name includes the account name, which tells the
    // cards' buttons apart.
    if (estDefaut(nom)) {
      b->setObjectName(QStringLiteral("info_") + nom);
      b->setToolTip(QStringLiteral("Compte système"));
      b->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
      connect(b, &QToolButton::clicked, this, [this, nom] { informerSysteme(nom); });
    } else {
      b->setObjectName(QStringLiteral("supprimer_") + nom);
      b->setToolTip(QStringLiteral("Supprimer"));
      b->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
      // Captures the id and name by value: `r` refers to an element of _comptes, which a later
      // load replaces while the button may still exist.
      connect(b, &QToolButton::clicked, this, [this, id, nom] { confirmerSuppression(id, nom); });
    }
    l->addWidget(b);
    _listeLayout->addWidget(carte);
  }
  // Keeps the cards at the top when they do not fill the height.
  _listeLayout->addStretch();
  _pile->setCurrentIndex(2);
}

// Shows the waiting page, fetches the rows and replaces _comptes only on success. After a failure
// the previous rows are still there, so the old list comes back with an error notice over it; if
// nothing had been loaded, the empty page shows.
QCoro::Task<> GestionCompteScreen::_loadComptes() {
  QPointer<GestionCompteScreen> self(this);
  setChargement(true);
  try {
    Rows rows = co_await PaymentModeService::instance().comptes(_idm, _enLigne);
    // The screen may have been closed during the wait. This test must precede any use of a member,
    // and the catch block repeats it because an exception can also arrive after the screen is
    // gone.
    if (!self) co_return;
    _comptes = rows;
    setChargement(false);
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur chargement comptes: ") + texteErreur(e);
    setChargement(false);
    Avis::erreur((_enLigne ? QStringLiteral("Comptes indisponibles : ")
                           : QStringLiteral("Erreur de lecture locale : ")) +
                     texteErreur(e),
                 4000, window());
  }
}

void GestionCompteScreen::dialogueAjout() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueNouveauCompte"));
  d->setWindowTitle(QStringLiteral("Nouveau Compte"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Nouveau Compte"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Nom du compte"), d, "sous-titre"));
  auto* champ = saisie::champ(d, QStringLiteral("nomCompte"), QStringLiteral("Entrez le nom du compte"));
  l->addWidget(champ);
  auto* r = new QHBoxLayout;
  r->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("enregistrer"));
  r->addWidget(annuler);
  r->addWidget(ok);
  l->addLayout(r);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QPointer<GestionCompteScreen> self(this);
  connect(ok, &QPushButton::clicked, d, [self, d, champ, ok] {
    const QString nom = champ->text().trimmed();
    // A name made only of spaces is empty after trimming; the dialogue then stays open and nothing
    // is sent.
    if (nom.isEmpty() || !self) return;
    // Blocks a second click while the first creation is still running.
    ok->setEnabled(false);
    // The lambda captures nothing and receives its data as arguments. Arguments are copied into
    // the coroutine frame, whereas captures belong to the temporary lambda object and would be
    // gone when the coroutine resumes.
    lancerTache(
        [](QPointer<GestionCompteScreen> self, QPointer<QDialog> d, QString nom) -> QCoro::Task<> {
          co_await self->_addCompte(nom);
          // The dialogue closes once _addCompte returns, also after a duplicate or a refusal,
          // which are reported by a notice on the window. `d` is tested because it may have been
          // cancelled and destroyed meanwhile.
          if (d) d->accept();
        }(self, d, nom),
        QStringLiteral("ajout de compte"));
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, ok);
  // Waits for the dialogue in a separate task, so dialogueAjout itself returns without blocking.
  // The result is ignored because the button's own handler does the saving.
  lancerTache([](QDialog* d) -> QCoro::Task<> { co_await dialoguesCaisse::attendre(d); }(d),
              QStringLiteral("nouveau compte"));
}

QCoro::Task<> GestionCompteScreen::_addCompte(QString nom) {
  QPointer<GestionCompteScreen> self(this);
  // Looks for the name in the rows already loaded, ignoring case, before asking for any write:
  // with "Caisse" in the list, "caisse" is turned down. An account created elsewhere since the
  // last load is not seen by this test.
  for (const Row& r : _comptes)
    if (r.value(QStringLiteral("compte")).toString().compare(nom, Qt::CaseInsensitive) == 0) {
      Avis::attention(QStringLiteral("Ce compte existe déjà !"), 4000, window());
      co_return;
    }
  const auto refus = co_await PaymentModeService::instance().ajouterCompte(nom, _idm, _enLigne);
  if (!self) co_return;
  // A filled `refus` holds the reason for the refusal, and an empty one means the account was
  // created.
  if (refus) {
    Avis::erreur(QStringLiteral("Création impossible : ") + *refus, 4000, window());
    co_return;
  }
  Avis::succes(
      _enLigne ? QStringLiteral("Compte créé pour toute l'entreprise.") : QStringLiteral("Compte créé."),
      4000, window());
  // Reloads instead of appending the name, since the new row's id comes from storage and a later
  // deletion needs it.
  co_await _loadComptes();
}

void GestionCompteScreen::informerSysteme(const QString& nom) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueInformation"));
  d->setWindowTitle(QStringLiteral("Information"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Information"), d, "titre"));
  auto* t = libelle::simple(
      QStringLiteral("\"") + nom + QStringLiteral("\" est un compte système et ne peut pas être supprimé."),
      d);
  t->setObjectName(QStringLiteral("texteInformation"));
  t->setWordWrap(true);
  l->addWidget(t);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::premierFocus(d, ok);
  // The dialogue only informs, so its result code is dropped.
  lancerTache([](QDialog* d) -> QCoro::Task<> { co_await dialoguesCaisse::attendre(d); }(d),
              QStringLiteral("info"));
}

void GestionCompteScreen::confirmerSuppression(qint64 id, const QString& nom) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueConfirmation"));
  d->setWindowTitle(QStringLiteral("Confirmation"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(QStringLiteral("Confirmation"), d, "titre"));
  auto* t = libelle::simple(
      QStringLiteral("Voulez-vous vraiment supprimer le compte \"") + nom + QStringLiteral("\" ?"), d);
  t->setWordWrap(true);
  l->addWidget(t);
  auto* r = new QHBoxLayout;
  r->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* sup = bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("supprimer"));
  r->addWidget(annuler);
  r->addWidget(sup);
  l->addLayout(r);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The button only accepts the dialogue; the deletion itself starts in the task below, after the
  // dialogue has ended.
  connect(sup, &QPushButton::clicked, d, &QDialog::accept);
  // The first focus goes to Annuler and not to the destructive button, so a key pressed too
  // quickly does not confirm.
  clavier::premierFocus(d, annuler);
  QPointer<GestionCompteScreen> self(this);
  lancerTache(
      [](QPointer<GestionCompteScreen> self, QDialog* d, qint64 id, QString nom) -> QCoro::Task<> {
        const int code = co_await dialoguesCaisse::attendre(d);
        // Closing the window or pressing Annuler gives a code other than Accepted and leaves the
        // account alone. `self` is tested as well, because the screen can disappear while the
        // question is open.
        if (code == QDialog::Accepted && self) co_await self->_deleteCompte(id, nom);
      }(self, d, id, nom),
      QStringLiteral("suppression de compte"));
}

QCoro::Task<> GestionCompteScreen::_deleteCompte(qint64 id, QString nom) {
  QPointer<GestionCompteScreen> self(this);
  // The name goes along with the id. Both arrived by value, so they stay valid across the wait
  // even if the cards are rebuilt.
  const auto refus = co_await PaymentModeService::instance().supprimerCompte(id, _idm, _enLigne, nom);
  if (!self) co_return;
  if (refus) {
    Avis::erreur(QStringLiteral("Suppression impossible : ") + *refus, 4000, window());
    co_return;
  }
  // Drops the row from the loaded list without a new query: with ids 3, 5 and 8, deleting 5 leaves
  // 3 and 8. A refusal returns earlier, so the list changes only after a confirmed deletion.
  // afficher then updates the count and moves to the empty page if nothing is left.
  Rows restants;
  for (const Row& r : _comptes)
    if (idCompte(r) != id) restants.append(r);
  _comptes = restants;
  afficher();
  Avis::succes(QStringLiteral("Compte supprimé."), 4000, window());
}

// Sends all the firm's local rows in one request. Every failure, from an empty table to an
// unreadable answer, is thrown to the single catch below, which shows one fixed text; the messages
// given to ErreurMeruva here are therefore not displayed.
QCoro::Task<> GestionCompteScreen::envoiComptes() {
  QPointer<GestionCompteScreen> self(this);
  setChargement(true);
  try {
    // Read again from the preferences rather than taken from _idm, which dates from construction
    // or from the last import.
    const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
    const Rows rows = lignesFirmeCompte(idm);
    if (rows.isEmpty()) throw ErreurMeruva(QStringLiteral("aucun compte"));
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(kCheminEnvoi), champsEnvoiCompte(rows, idm), kDelaiEnvoiMs);
    if (!self) co_return;
    if (rep.statutHttp != 200 || !rep.lireJson()) throw ErreurMeruva(QStringLiteral("échec"));
    // A well-formed answer with a false status is not treated as an exception: the server's own
    // message is shown as information. A true status shows no notice.
    if (!serveur::status(rep.json)) {
      const QJsonValue m = rep.json.value(QStringLiteral("message"));
      if (!m.isString()) throw ErreurMeruva(QStringLiteral("message absent"));
      Avis::info(m.toString(), 4000, window());
    }
  } catch (const std::exception&) {
    if (self) Avis::erreur(QStringLiteral("Erreur Exception"), 4000, window());
  }
  // Reached after success and failure alike, so the waiting page cannot remain once the request
  // has ended.
  if (self) setChargement(false);
}

// Asks the server for the firm's accounts, merges them into the local table and reloads the list
// if the merge went through. Exceptions are written to the log without a notice, while a bad HTTP
// status or an answer without accounts is told to the user.
QCoro::Task<> GestionCompteScreen::synchroniserComptesTresorerie() {
  QPointer<GestionCompteScreen> self(this);
  setChargement(true);
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur : ID utilisateur manquant !");
    // The waiting page was already raised above, so this early exit has to lower it itself.
    setChargement(false);
    co_return;
  }
  bool recharger = false;
  try {
    // Taken before the request leaves, so the value given to FusionRecue dates from before the
    // server's answer. Reading it after the wait would include whatever was acknowledged in
    // between.
    const quint64 depuis = pull::sequenceAcquittements();
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(kCheminImport), champsImportCompte(idm), kDelaiImportMs);
    if (!self) co_return;
    if (rep.statutHttp != 200) {
      // Status 0 stands apart from a real HTTP error: it goes to leverSiEchec, and what that
      // throws ends in the catch below. Other codes, such as 500, get the "Erreur serveur" notice.
      if (rep.statutHttp == 0) rep.leverSiEchec();
      Avis::erreur(QStringLiteral("Erreur serveur"), 4000, window());
    } else {
      if (!rep.lireJson()) rep.leverSiEchec();
      // The key is tested by presence, so an empty "comptesTreso" array still counts as a
      // successful import: the loop does nothing and the list is reloaded.
      if (!serveur::status(rep.json) || !rep.json.contains(QStringLiteral("comptesTreso"))) {
        Avis::info(QStringLiteral("Aucune donnée de comptes à synchroniser."), 4000, window());
      } else {
        const QJsonArray recus = rep.json.value(QStringLiteral("comptesTreso")).toArray();
        // Each row on its own: those written before a failure stay.
        Executor* db = co_await DatabaseService::instance().database();
        if (!self) co_return;
        FusionRecue fusion(*db, QStringLiteral("compte_tresorerie"),
                           {QStringLiteral("compte"), QStringLiteral("idm")}, depuis);
        for (const QJsonValue& v : recus) appliquerCompteRecu(fusion, v.toObject());
        Avis::succes(QStringLiteral("Synchronisation des comptes terminée avec succès !"), 4000, window());
        _idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
        // Set only after the whole loop has run. The reload waits until the try block is over
        // because _loadComptes handles its own errors and waiting page.
        recharger = true;
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la synchronisation des comptes : ") +
                                texteErreur(e);
  }
  if (!self) co_return;
  // Lowered first in every outcome; when a reload follows, _loadComptes raises it again for its
  // own duration.
  setChargement(false);
  if (recharger) co_await _loadComptes();
}

void GestionCompteScreen::ouvrirRapport() {
  // The sector is read at each call, so a change made since the screen was built is taken into
  // account. "ONG" leads to RapportCaisseScreenFinances, and a sector outside the two listed leads
  // to RapportCaisseScreen; without a navigator nothing is opened.
  const QString secteur = PreferencesStore::instance().texte(QStringLiteral("secteur"));
  const bool finances = secteurParmi(secteur, {u"EPARGNE ET CREDIT", u"ONG"});
  if (auto* nav = Navigateur::de(this))
    nav->push(Pages::creer(finances ? QStringLiteral("RapportCaisseScreenFinances")
                                    : QStringLiteral("RapportCaisseScreen")));
}
