/*
 * Home page of the subscription sector: four cards (subscribers, income, expenses, balance), a
 * title bar and a menu that lead to the other pages. _refresh() starts two independent loads, one
 * for the treasury figures and one for the subscriber count, each carrying a ticket so that a late
 * answer from an older refresh is dropped. Each load stores its result and calls afficher(), which
 * redraws the cards from the members. Cards and menu entries both open pages through _go(), which
 * refreshes the figures on return. The user, branch and online mode are read from the preferences
 * once, in the constructor.
 */
#include "secteurs/abonnements/dashboard_service_abonnement.h"

#include <QAction>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/clic_relache.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace dashboardServiceAbonnement {
namespace {
const QString kTache = QStringLiteral("Accueil abonnements");

// The first field is the key that travels through the menu and comes back in _onMenuSelected.
// "Télécharger" has no page because its key is handled there before any page lookup; an entry
// added with a null page needs the same treatment.
const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"Profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false},
      {"Travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", false},
      {"Transactions Mobile Money", "Transactions Mobile Money",
       "Paiements reçus par Mobile Money et leur statut.", "📱", "TransactionMobileMoneyScreen", true},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true},
      {"Comptes de Trésorerie", "Comptes de Trésorerie", "Caisses et comptes bancaires de l'entreprise.", "🏦",
       "GestionCompteScreen", false},
      {"Exporter", "Exporter les abonnés en ligne", "Envoie vos données locales vers le serveur.", "☁",
       "SyncStatsScreen", false},
      {"Importer", "Importer les abonnés en local", "Récupère les données du serveur sur cet appareil.", "⬇",
       "SyncStatsScreen", false},
      {"Télécharger", "Télécharger le logo", "Récupère le logo de l'entreprise pour vos documents.", "🖼",
       nullptr, false},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false},
  };
  return e;
}

// The entries of the menu on that device: an online-only one has nothing to send or fetch.
QList<EntreeMenuAccueil> menu(bool enLigne) {
  // An entry is dropped when the device is online-only and ongletSynchro gives its key a tab, that
  // is, a number of 0 or more. Otherwise the order of entrees() is kept.
  QList<EntreeMenuAccueil> l;
  for (const EntreeMenuAccueil& e : dashboardServiceAbonnement::entrees())
    if (!enLigne || menuAccueil::ongletSynchro(QString::fromUtf8(e.cle)) < 0) l << e;
  return l;
}

const QString kDeconnexion = QStringLiteral("Déconnexion");

// The page a menu key opens for that user, with the synchronisation screen's tab (-1: none).
std::optional<std::pair<QString, int>> pageDeCle(const QString& cle, bool admin, bool enLigne) {
  // The lookup uses the same filtered list that the menu displays, so the device's mode weighs
  // equally on what is shown and on what can be opened.
  const QString page = menuAccueil::page(dashboardServiceAbonnement::menu(enLigne), cle, admin);
  if (page.isEmpty()) return std::nullopt;
  return std::make_pair(page, menuAccueil::ongletSynchro(cle));
}

// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
abonnes::Contexte contexte(const QString& idm, const QString& idSuc) { return {idm, idSuc}; }

// Counts the rows of this firm and branch whose status is the text "0"; rows with another status
// are left out. An empty result set counts as 0.
int compteLocal(Executor& db, const QString& idm, const QString& idSuc) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT COUNT(*) as t FROM abonnes_service WHERE idm=? AND id_suc=? AND status=?"),
      {idm, idSuc, QStringLiteral("0")});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("t")).toInt();
}
}  // namespace
}  // namespace dashboardServiceAbonnement

// Width left for the cards: the page is capped at 1100, then the 16-pixel margins on both sides
// are taken off. A page of 1300 gives 1068 and one of 700 gives 668. The cap and margins must
// match those set on the content in the constructor.
int DashboardServiceAbonnement::largeurGrille(int largeurPage) { return std::min(largeurPage, 1100) - 32; }

// The bounds apply to the grid's width, not the page's: 599 gives 2 columns, 600 gives 3, 900
// gives 4. In page widths, the third column therefore appears at 632 and the fourth at 932.
int DashboardServiceAbonnement::colonnes(int largeur) { return largeur < 600 ? 2 : largeur < 900 ? 3 : 4; }

QStringList DashboardServiceAbonnement::clesMenu(bool admin, bool enLigne) {
  return menuAccueil::cles(dashboardServiceAbonnement::menu(enLigne), admin,
                           dashboardServiceAbonnement::kDeconnexion);
}

// Builds the whole page before starting any load, because afficher() and the loads' continuations
// use the stack, the welcome label and the cards.
DashboardServiceAbonnement::DashboardServiceAbonnement(QWidget* parent)
    : QWidget(parent), _service(std::make_unique<DashboardStatsService>()) {
  setObjectName(QStringLiteral("DashboardServiceAbonnement"));
  const PreferencesStore& p = PreferencesStore::instance();
  _nomSuccursale = preference::nomSuccursale();
  _nom = p.texte(QStringLiteral("nom"));
  _secteur = p.texte(QStringLiteral("secteur"), QStringLiteral("SERVICE ABONNEMENT"));
  // The default passed to texte is repeated here so that a preference stored as an empty text also
  // ends up with the sector's name.
  if (_secteur.isEmpty()) _secteur = QStringLiteral("SERVICE ABONNEMENT");
  // Exactly "oui" turns the online mode on; a missing preference or another text means the local
  // database is used.
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _role = p.texte(QStringLiteral("role"));

  auto* racine = disposition::colonne(this, {}, 0);
  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreAbonnements"));
  barre->setMinimumHeight(56);
  auto* lb = disposition::ligne(barre, {16, 6, 12, 6});
  auto* titres = disposition::colonne(0);
  auto* titre = libelle::simple(_nomSuccursale, barre);
  titre->setObjectName(QStringLiteral("titreEcran"));
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSize(ft.pointSize() + 3);
  titre->setFont(ft);
  titres->addWidget(titre);
  titres->addWidget(libelle::simple(QStringLiteral("Tableau de bord"), barre));
  lb->addLayout(titres, 1);
  lb->addWidget(new SuccursaleSwitcher(
      [this](const QString&, const QString&) {
        // _refresh() on its own would count again with the _idSuc read at construction, so the
        // dashboard is also reopened through the navigator, when there is one, to take up the
        // newly chosen branch.
        _refresh();
        if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("DashboardServiceAbonnement"));
      },
      barre));
  lb->addWidget(new NotificationBell(barre, Qt::white));
  lb->addWidget(new BadgeConflits(barre));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), barre,
                                   QStringLiteral("actualiser"), "icone");
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this, [this] { _refresh(); });
  lb->addWidget(actualiser);
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  if (images::existe(logo)) lb->addWidget(new ImageTheme(logo, QSize(90, 32), barre));
  _boutonMenu = boutonMenu(barre, QStringLiteral("menuAbonnements"));
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  racine->addWidget(barre);

  // The order of insertion matters: afficher() selects index 0 for the waiting ring and index 1
  // for the content.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  auto* anneau = new Anneau(36, attente);
  anneau->setObjectName(QStringLiteral("chargementAccueil"));
  la->addWidget(anneau, 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* defile = defilement::zone(_pile, QStringLiteral("defileAccueil"));
  auto* fond = surface::fond(nullptr, "transparent");
  auto* centre = disposition::ligne(fond, {16, 16, 16, 16});
  auto* contenu = surface::fond(fond, "transparent");
  contenu->setMaximumWidth(1100 - 32);
  centre->addWidget(contenu);
  auto* col = disposition::colonne(contenu, {}, 16);
  _bienvenue = libelle::simple({}, contenu);
  _bienvenue->setObjectName(QStringLiteral("bienvenue"));
  QFont fb = _bienvenue->font();
  fb.setBold(true);
  fb.setPointSize(fb.pointSize() + 8);
  _bienvenue->setFont(fb);
  col->addWidget(_bienvenue);
  auto* grille = surface::fond(contenu, "transparent");
  // Must exist before the calls to carte(), which takes the parent of each card from this layout.
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setSpacing(10);
  // The order of the cards is the order of the values in afficher(), which pairs them by index.
  // They are created here without a cell; placerCartes() puts them in the grid.
  _cartes << carte(QStringLiteral("carteAbonnes"), QStringLiteral("Abonnés"), QStringLiteral("⚇"),
                   QColor(0x1E, 0x6F, 0xD9), QStringLiteral("AbonnesServiceScreen"))
          << carte(QStringLiteral("carteEntrees"), QStringLiteral("Total Entrées"), QStringLiteral("⬇"),
                   QColor(0x1B, 0x5E, 0x20), QStringLiteral("ApprovisionCaissePage"))
          << carte(QStringLiteral("carteDepenses"), QStringLiteral("Dépenses"), QStringLiteral("⬆"),
                   QColor(0xC6, 0x28, 0x28), QStringLiteral("DepensesScreen"))
          << carte(QStringLiteral("carteSolde"), QStringLiteral("Solde"), QStringLiteral("⚖"),
                   QColor(0x2E, 0x7D, 0x32), QStringLiteral("RapportCaisseScreen"));
  col->addWidget(grille);
  col->addStretch(1);
  defile->setWidget(fond);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  clavier::premierFocus(this, _boutonMenu);

  // The entry hook runs as its own task and is not awaited, so the page draws and loads without
  // waiting for it to finish.
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  afficher();
  _refresh();
  // Refreshes again when the followed tables change: those the statistics read, plus the two
  // subscription tables. A card fed from another table needs that table added here to stay
  // current.
  suiviReception::suivre(
      this,
      DashboardStatsService::tablesLues() +
          QStringList{QStringLiteral("abonnes_service"), QStringLiteral("prestation_abonnes")},
      [this] { _refresh(); });
}

DashboardServiceAbonnement::~DashboardServiceAbonnement() = default;

// The comparison ignores case, so "Admin" and "ADMIN" count as well.
bool DashboardServiceAbonnement::admin() const { return _role.toLower() == QLatin1String("admin"); }

// Makes one clickable card. Its value label starts empty and is named "valeurCarte" because
// afficher() finds it by that name and dereferences it without a test: renaming it on one side
// alone would crash the page.
QFrame* DashboardServiceAbonnement::carte(const QString& nom, const QString& titre, const QString& icone,
                                          const QColor& couleur, const QString& page) {
  auto* c = new QFrame(_grille->parentWidget());
  // The name is also the selector of the style sheet below, which confines the background and the
  // focus border to this card, so it must be unique and valid after a "#".
  c->setObjectName(nom);
  c->setFixedHeight(90);
  c->setCursor(Qt::PointingHandCursor);
  c->setFocusPolicy(Qt::StrongFocus);
  c->setAccessibleName(titre);
  // White on the card's own colour, the icon a faint mark in its corner.
  c->setStyleSheet(
      QStringLiteral("#%1 { background: %2; border-radius: 12px; } #%1:focus { border: 3px solid "
                     "#FFC107; } #%1 QLabel { color: white; background: transparent; }")
          .arg(nom, couleur.name()));
  auto* g = new QGridLayout(c);
  g->setContentsMargins(12, 8, 8, 6);
  auto* t = libelle::simple(titre.toUpper(), c);
  t->setObjectName(QStringLiteral("titreCarte"));
  police::gras(t);
  g->addWidget(t, 0, 0, 1, 2, Qt::AlignTop);
  auto* v = libelle::simple({}, c);
  v->setObjectName(QStringLiteral("valeurCarte"));
  v->setWordWrap(true);
  QFont fv = v->font();
  fv.setBold(true);
  fv.setPointSize(fv.pointSize() + 3);
  v->setFont(fv);
  // Leaves room for two lines of text: a long amount may wrap once without outgrowing the fixed
  // height of the card.
  v->setMaximumHeight(QFontMetrics(fv).lineSpacing() * 2 + 2);
  g->addWidget(v, 1, 0, Qt::AlignTop);
  auto* i = libelle::simple(icone, c);
  QFont fi = i->font();
  fi.setPointSize(fi.pointSize() + 14);
  i->setFont(fi);
  i->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 70);"));
  g->addWidget(i, 1, 1, Qt::AlignRight | Qt::AlignBottom);
  g->setColumnStretch(0, 1);
  // One action serves both mouse and keyboard. The page name is captured by copy because the
  // handler outlives this call.
  auto ouvrir = [this, page] { lancerTache(_go(page), dashboardServiceAbonnement::kTache); };
  clicRelache::installer(c, ouvrir);
  clavier::actionPrincipale(c, ouvrir);
  return c;
}

void DashboardServiceAbonnement::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerCartes();
}

// Lays the cards out again when the column count changes; resizes that keep the same count return
// at once. Row and column come from the index: with 3 columns the fourth card (index 3) goes to
// row 1, column 0, and with 2 columns to row 1, column 1.
void DashboardServiceAbonnement::placerCartes() {
  const int n = colonnes(largeurGrille(width()));
  if (n == _colonnes) return;
  _colonnes = n;
  // removeWidget takes a card out of the layout without deleting it, so the same widgets are
  // placed again just after.
  for (QFrame* c : _cartes) _grille->removeWidget(c);
  for (int i = 0; i < _cartes.size(); ++i) _grille->addWidget(_cartes.at(i), i / n, i % n);
}

// Redraws from the members alone, so it can be called at any moment after construction. The ring
// gives way to the content after the first statistics arrive; later refreshes leave the previous
// amounts visible while new ones load.
void DashboardServiceAbonnement::afficher() {
  _pile->setCurrentIndex(_statsChargees ? 1 : 0);
  _bienvenue->setText(QStringLiteral("Bienvenue,\n") + _nom);
  // A negative count means "not known yet" and shows as "...", which keeps it distinct from a real
  // 0.
  const QString valeurs[] = {_abonnes < 0 ? QStringLiteral("...") : QString::number(_abonnes),
                             _stats.totaux_tresorerie, _stats.total_depenses, _stats.solde_tresorerie};
  for (int i = 0; i < _cartes.size(); ++i)
    _cartes.at(i)->findChild<QLabel*>(QStringLiteral("valeurCarte"))->setText(valeurs[i]);
}

// Both tickets are raised before the tasks start. If two refreshes follow each other, the first
// holds 1 and the second 2; when the answer to 1 arrives late it no longer matches the member and
// is discarded, whatever the order of arrival.
void DashboardServiceAbonnement::_refresh() {
  const int demandeStats = ++_demandeStats;
  const int demandeCompte = ++_demandeCompte;
  _abonnes = -1;
  afficher();
  lancerTache(chargerStats(demandeStats), dashboardServiceAbonnement::kTache);
  lancerTache(compter(demandeCompte), dashboardServiceAbonnement::kTache);
}

// Loads the treasury figures. The widget may be destroyed during the wait, hence the guarded
// pointer, which is tested before the ticket because the ticket is a member.
QCoro::Task<> DashboardServiceAbonnement::chargerStats(int demande) {
  QPointer<DashboardServiceAbonnement> self(this);
  // Never fails: figures it cannot read stay "0.00".
  const DashboardStats s = co_await _service->loadAll();
  if (!self || demande != _demandeStats) co_return;  // a later refresh shows its own figures
  _stats = s;
  _statsChargees = true;
  afficher();
  // On the first load, whichever of the two tasks ends second finds the other's result in place
  // and emits the signal, so listeners see a page with both its figures and its count.
  if (_abonnes >= 0) Q_EMIT actualise();
}

// Counterpart of chargerStats() for the subscriber count, with a ticket of its own so that neither
// load can invalidate the other.
QCoro::Task<> DashboardServiceAbonnement::compter(int demande) {
  QPointer<DashboardServiceAbonnement> self(this);
  const int n = co_await _loadAbonnesCount();
  if (!self || demande != _demandeCompte) co_return;
  _abonnes = n;
  afficher();
  if (_statsChargees) Q_EMIT actualise();
}

// Asks the service when the device is online-only, the local database otherwise. A failure is
// logged and becomes 0, not -1, so that the card leaves its "..." state and the count is treated
// as arrived.
QCoro::Task<int> DashboardServiceAbonnement::_loadAbonnesCount() {
  // Local copies belong to the coroutine, so the query can still use them if the widget is
  // destroyed while the database is awaited.
  const QString idm = _idm, idSuc = _idSuc;
  try {
    if (_enLigne)
      co_return co_await AbonnesService::instance().compterAbonnes(
          dashboardServiceAbonnement::contexte(idm, idSuc));
    Executor* db = co_await DatabaseService::instance().database();
    co_return dashboardServiceAbonnement::compteLocal(*db, idm, idSuc);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Nombre d'abonnés : ") + texteErreur(e);
  }
  co_return 0;
}

// Opens a page, then reloads the figures, since the user may have changed them there. The
// arguments are taken by value because references could dangle once the coroutine is suspended.
QCoro::Task<> DashboardServiceAbonnement::_go(QString page, QVariantMap args) {
  QPointer<DashboardServiceAbonnement> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page, args);
  if (self) _refresh();
}

// Builds the menu with the same mode and role that _onMenuSelected() uses to resolve the chosen
// key; the two must stay in step, or an entry could be shown that opens nothing.
QMenu* DashboardServiceAbonnement::ouvrirMenu() {
  return menuAccueil::ouvrir(
      this, _boutonMenu,
      {.nom = QStringLiteral("menuAbonnementsOuvert"),
       .tete = QStringLiteral("🏠  ") + _secteur,
       .entrees = dashboardServiceAbonnement::menu(_enLigne),
       .admin = admin(),
       .cleDeconnexion = dashboardServiceAbonnement::kDeconnexion},
      [this](const QString& cle) { lancerTache(_onMenuSelected(cle), dashboardServiceAbonnement::kTache); });
}

// Keys are tried in order: those menuAccueil::commune handles, including its share of the sign-out
// key passed to it, then the logo download, then the entries with a page. A key that matches none
// of them does nothing.
QCoro::Task<> DashboardServiceAbonnement::_onMenuSelected(QString cle) {
  if (menuAccueil::commune(this, cle, _secteur, dashboardServiceAbonnement::kDeconnexion)) co_return;
  if (cle == QStringLiteral("Télécharger")) {
    co_await checkAndDownloadLogo();
  } else if (const auto page = dashboardServiceAbonnement::pageDeCle(cle, admin(), _enLigne)) {
    QVariantMap args;
    // The tab is passed for synchronisation entries alone; for the others the number is -1 and the
    // page receives no argument.
    if (page->second >= 0) args.insert(QStringLiteral("initialTab"), page->second);
    co_await _go(page->first, args);
  }
}

// Fetches the logo from the configured address and tells the user the outcome. logoTermine is
// emitted on success, on failure and when no address is set, so a listener can rely on it as the
// end of the operation as long as the widget lives.
QCoro::Task<> DashboardServiceAbonnement::checkAndDownloadLogo() {
  QPointer<DashboardServiceAbonnement> self(this);
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo")).trimmed();
  if (adresse.isEmpty()) {
    Avis::info(QStringLiteral("Aucun logo configuré"), 4000, window());
    Q_EMIT logoTermine();
    co_return;
  }
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  // window() and the signal both need the widget, so nothing is reported if it was destroyed
  // during the download.
  if (!self) co_return;
  if (t.ok()) {
    Avis::succes(QStringLiteral("Logo mis à jour avec succès"), 4000, window());
  } else {
    const QString erreur = t.echec();
    qInfo().noquote() << QStringLiteral("Erreur checkAndDownloadLogo: ") + erreur;
    Avis::erreur(QStringLiteral("Erreur: ") + erreur, 4000, window());
  }
  Q_EMIT logoTermine();
}
