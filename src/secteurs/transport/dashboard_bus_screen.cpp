/*
 * Builds the bus rental home screen, with five figure cards, a main menu, and two bottom sheets
 * for new operations and invoices. The constructor reads the firm and role from the preferences,
 * draws the cards, then starts a reload; a shortcut, a wheel pull at the top or a finished sheet
 * action starts it again. A reload runs five coroutines side by side, each of which raises a
 * loading flag, awaits its data, stores the result in members and calls afficher(), which redraws
 * every card from those members. A generation number per figure makes an answer count only if no
 * newer request was started meanwhile. The order of the cards ties together their construction,
 * the states in afficher() and the taps in eventFilter().
 */
#include "secteurs/transport/dashboard_bus_screen.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "accueil/dashboard_entry_hook.h"
#include "accueil/menu_accueil.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/entree_form.h"
#include "secteurs/transport/factures_location_onglets.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace dashboardBusScreen {
namespace {
// Built once on the first call and shared by clesMenu(), pageMenu() and ouvrirMenu(), so the keys
// shown and the pages opened come from the same list. The fifth field is the page name that ends
// up in the navigator's push.
const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"Profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true},
      {"Dépenses", "Dépenses", "Charges payées, par catégorie et par période.", "🗂", "DepensesScreen",
       false},
      {"Travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", false},
      {"Comptes de Trésorerie", "Comptes de Trésorerie", "Caisses et comptes bancaires de l'entreprise.", "💼",
       "GestionCompteScreen", false},
      {"Entree", "Entrées / Sorties Stock", "Entrées, sorties, transferts et inventaires.", "💱",
       "EntreesScreen", false},
      {"Transactions Mobile Money", "Transactions Mobile Money",
       "Paiements reçus par Mobile Money et leur statut.", "📱", "TransactionMobileMoneyScreen", true},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false},
  };
  return e;
}

// Case does not matter, "Admin" and "ADMIN" both pass, but surrounding spaces do: " admin" is an
// ordinary user. A role absent from the preferences becomes "User", hence not admin.
bool estAdmin(const QString& role) { return role.toLower() == QLatin1String("admin"); }

// The same constant goes to clesMenu(), ouvrirMenu() and _onMenu(), because the key must match to
// the letter in all three.
const QString kDeconnexion = QStringLiteral("Déconnexion");

// The pixels of a pull past the top that reload the figures.
constexpr int kTirage = 240;
}  // namespace
}  // namespace dashboardBusScreen

// ---------------------------------------------------------------------------------------------

FeuilleLocationBus::FeuilleLocationBus(QWidget* ecran, const QString& nom, const QString& titre)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog) {
  // The sheet's parent is the screen's top-level window, not the screen itself; placer() and
  // eventFilter() measure against that window. Callers fill corps(), which takes all the height
  // left under the handle and the title.
  setObjectName(nom);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  setWindowTitle(titre);
  setModal(true);
  auto* col = disposition::colonne(this, {18, 4, 18, 14}, 8);
  _poignee = new QWidget(this);
  _poignee->setObjectName(QStringLiteral("poigneeFeuille"));
  _poignee->setFixedHeight(18);
  _poignee->setCursor(Qt::SizeVerCursor);
  // Dragging is handled in eventFilter() of this class, which looks at events of the handle alone.
  _poignee->installEventFilter(this);
  auto* lp = disposition::ligne(_poignee, {0, 6, 0, 6});
  auto* barrette = surface::cadre(_poignee, "poignee");
  barrette->setFixedSize(44, 5);
  // Without this, a press on the small bar would go to the bar rather than to the handle, and the
  // drag would not start there.
  barrette->setAttribute(Qt::WA_TransparentForMouseEvents);
  lp->addWidget(barrette, 0, Qt::AlignCenter);
  col->addWidget(_poignee);
  QLabel* t = elementsTransport::libelleNomme(titre, this, QStringLiteral("titreFeuille"));
  t->setProperty("role", "titre");
  col->addWidget(t);
  _corps = surface::fond(this, "transparent");
  col->addWidget(_corps, 1);
  placer(0.85);
}

// Sizes the sheet as a share of the window's height and sets it at the bottom. The share is held
// between 0.5 and 0.95 and the width stops at 720: in a window 1000 wide and 800 high, 0.85 gives
// 720 by 680. Without a parent window the share is kept but nothing moves.
void FeuilleLocationBus::placer(double fraction) {
  _fraction = std::clamp(fraction, 0.5, 0.95);
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  if (!fenetre) return;
  const int h = int(fenetre->height() * _fraction);
  const int w = std::min(fenetre->width(), 720);
  poserEnBas(this, fenetre, QSize(w, h));
}

// Turns a drag of the handle into a new height share. Each move is computed from the press point
// and the share at that moment, not from the previous move, so rounding does not pile up: from
// 0.85 in a window 800 high, 80 pixels down gives 0.85 - 0.1 = 0.75. A negative _debut means no
// drag is running.
bool FeuilleLocationBus::eventFilter(QObject* o, QEvent* e) {
  if (o != _poignee) return QDialog::eventFilter(o, e);
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  if (e->type() == QEvent::MouseButtonPress) {
    // Global coordinates are needed because the handle itself moves with the sheet during the
    // drag; a position local to it would shift under the pointer.
    _debut = static_cast<QMouseEvent*>(e)->globalPosition().toPoint().y();
    _fractionDebut = _fraction;
    return true;
  }
  if (e->type() == QEvent::MouseMove && _debut >= 0 && fenetre && fenetre->height() > 0) {
    const int dy = static_cast<QMouseEvent*>(e)->globalPosition().toPoint().y() - _debut;
    placer(_fractionDebut - double(dy) / fenetre->height());
    return true;
  }
  if (e->type() == QEvent::MouseButtonRelease) {
    _debut = -1;
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------

QString DashboardBusScreen::_formatMap(const TotauxDevises& m) {
  // No currency at all reads "0", so the flow card and its dialog do not show a label with nothing
  // behind it. Otherwise the currencies keep the order of the list, separated by commas.
  if (m.isEmpty()) return QStringLiteral("0");
  QStringList parts;
  for (const auto& [devise, montant] : m)
    parts << devise + QStringLiteral(": ") + montants::formatFixe(montant, 2);
  return parts.join(QStringLiteral(", "));
}

// Shorter form for the cards: no decimals asked for, two spaces between currencies. An empty list
// gives an empty string here, unlike _formatMap(); afficher() tests for that case first and hides
// the line.
QString DashboardBusScreen::formatCarte(const TotauxDevises& m) {
  QStringList parts;
  for (const auto& [devise, montant] : m)
    parts << devise + QStringLiteral(": ") + montants::formatFixe(montant, 0);
  return parts.join(QStringLiteral("  "));
}

// The last day is found by going to the first of the next month and back one day, which settles
// month lengths, leap years and December: for 10 February 2024, 1 March less one day is 29
// February. Both bounds are days of the month itself.
QPair<QString, QString> DashboardBusScreen::bornesMois(const QDate& jour) {
  const QDate debut(jour.year(), jour.month(), 1);
  const QDate fin = debut.addMonths(1).addDays(-1);
  return {debut.toString(formatsDate::kJourStocke), fin.toString(formatsDate::kJourStocke)};
}

// Balance per currency, with no conversion between them. Entries USD 100 and CDF 5000 against
// outflows USD 30 and EUR 20 give USD 70, CDF 5000, EUR -20. Each currency is expected once per
// list, since the lookup stops at the first match.
TotauxDevises DashboardBusScreen::solde(const TotauxDevises& entrees, const TotauxDevises& sorties) {
  auto montantDe = [](const TotauxDevises& m, const QString& d) {
    for (const auto& [devise, montant] : m)
      if (devise == d) return montant;
    return 0.0;
  };
  TotauxDevises s;
  for (const auto& [devise, montant] : entrees) s.append({devise, montant - montantDe(sorties, devise)});
  // Currencies that were spent but not received would be missed by the first loop; they are added
  // here as negative amounts.
  for (const auto& [devise, montant] : sorties) {
    const bool vu =
        std::any_of(entrees.cbegin(), entrees.cend(), [&](const auto& p) { return p.first == devise; });
    if (!vu) s.append({devise, -montant});
  }
  return s;
}

// The bounds belong to the wider layout: 900 gives four columns, 899 three, 600 three, 599 two.
int DashboardBusScreen::colonnes(int largeur) {
  if (largeur >= 900) return 4;
  if (largeur >= 600) return 3;
  return 2;
}

// Width divided by height of a card. placerCartes() divides the cell's width by it, so a larger
// value makes a flatter card.
double DashboardBusScreen::rapport(int colonnes) { return colonnes == 4 ? 1.45 : colonnes == 3 ? 1.3 : 1.2; }

// Serves also as the permission list: _onMenu() opens a page only if its key is in what this
// returns for the current role.
QStringList DashboardBusScreen::clesMenu(const QString& role) {
  return menuAccueil::cles(dashboardBusScreen::entrees(), dashboardBusScreen::estAdmin(role),
                           dashboardBusScreen::kDeconnexion);
}

QString DashboardBusScreen::pageMenu(const QString& cle) {
  return menuAccueil::page(dashboardBusScreen::entrees(), cle, true);
}

// The order of the steps matters. The frame supplies the title that _loadUserData() writes to, the
// grid must exist before _buildModernCard() uses its parent, and the cards must exist before
// afficher() goes through them.
DashboardBusScreen::DashboardBusScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardBusScreen"));
  const elementsTransport::CadreAccueil cadre = elementsTransport::cadreAccueil(
      this, QStringLiteral("LocationBus"), [this] { relancer(); }, 80);
  _titre = cadre.titre;
  _boutonMenu = cadre.menu;
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  _defile = cadre.defile;
  QWidget* contenu = cadre.contenu;
  QVBoxLayout* col = cadre.colonne;

  QLabel* entete = elementsTransport::libelleNomme(QStringLiteral("Location de bus"), contenu,
                                                   QStringLiteral("enteteLocationBus"));
  entete->setProperty("role", QStringLiteral("sous-titre"));
  col->addWidget(entete);
  auto* grille = new QWidget(contenu);
  grille->setObjectName(QStringLiteral("grilleLocationBus"));
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setSpacing(16);
  // These positions, 0 to 4, are a contract: the states array in afficher() and the switch in
  // eventFilter() use the same indices. A card inserted or moved here must be moved there too.
  _cartes << _buildModernCard(QStringLiteral("carteServices"), QColor(0x1E, 0x88, 0xE5), QStringLiteral("🔧"),
                              QStringLiteral("Services"))
          << _buildModernCard(QStringLiteral("carteBus"), QColor(0xEF, 0x6C, 0x00), QStringLiteral("🚌"),
                              QStringLiteral("Bus"))
          << _buildModernCard(QStringLiteral("carteFactures"), QColor(0xC6, 0x28, 0x28),
                              QStringLiteral("🧾"), QStringLiteral("Total facturé"))
          << _buildModernCard(QStringLiteral("carteClients"), QColor(0x2E, 0x7D, 0x32), QStringLiteral("👥"),
                              QStringLiteral("Clients"))
          << _buildModernCard(QStringLiteral("carteFlux"), QColor(0x8E, 0x24, 0xAA), QStringLiteral("👛"),
                              QStringLiteral("Flux du mois"));
  col->addWidget(grille);
  col->addStretch();

  auto* nouvelle = bouton::simple(QStringLiteral("+  Nouvelle opération"), this, "succes",
                                  QStringLiteral("boutonNouvelleOperation"), 48);
  connect(nouvelle, &QPushButton::clicked, this, [this] { _showNewOperationSheet(); });
  auto* basLigne = disposition::ligne(nullptr, {16, 8, 16, 12});
  basLigne->addStretch();
  basLigne->addWidget(nouvelle);
  cadre.racine->addLayout(basLigne);

  auto* actualiser = new QShortcut(QKeySequence::Refresh, this);
  connect(actualiser, &QShortcut::activated, this, [this] { relancer(); });

  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  // Comes before relancer(), because the loaders read _idm, _idSuc and _mode as soon as they
  // start; with _idm still empty the screen would announce a missing firm.
  _loadUserData();
  afficher();
  relancer();
  // The callback returns the coroutine itself, so its completion can be awaited; relancer()
  // returns nothing to wait on.
  suiviReception::suivre(this,
                         {QStringLiteral("bus"), QStringLiteral("clients"), QStringLiteral("depenses"),
                          QStringLiteral("produits"), QStringLiteral("ventes")},
                         [this] { return _loadAllData(); });
}

DashboardBusScreen::~DashboardBusScreen() = default;

// The firm and branch ids have no fallback: an empty _idm is what _loadAllData() takes as "no
// firm". relancer() does not read the preferences again, so reloads keep the values taken here.
void DashboardBusScreen::_loadUserData() {
  const PreferencesStore& p = PreferencesStore::instance();
  _mode = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _entreprise = p.texte(QStringLiteral("entreprise"), QStringLiteral("Location de bus"));
  _role = p.texte(QStringLiteral("role"), QStringLiteral("User"));
  _titre->setText(_entreprise);
}

// Makes a new data source at each call. Every loader keeps its own in its coroutine frame, so the
// source lives through the suspensions and does not depend on the screen staying alive.
std::unique_ptr<LocationBusDonnees> DashboardBusScreen::donnees() const {
  return LocationBusDonnees::creer(_mode, {_idm, _idSuc});
}

// Starts a reload without waiting for it. Calling it while another runs is allowed: both go on,
// and the generation numbers discard the older answers.
void DashboardBusScreen::relancer() {
  lancerTache(_loadAllData(), QStringLiteral("Accueil location de bus"));
}

// Reloads all the figures and emits chargementTermine() when the five loaders have ended, whether
// they succeeded or failed, since they log their read errors instead of passing them on. Two
// overlapping reloads each emit the signal.
QCoro::Task<> DashboardBusScreen::_loadAllData() {
  QPointer<DashboardBusScreen> self(this);
  ++_refreshs;
  if (_idm.isEmpty()) {
    // Without the firm nothing can be read: the cards stop waiting and say so.
    _chServices = _chBus = _chClients = _chVentes = _chDepenses = false;
    // Makes afficher() put a dash in place of the numbers, so that an unknown figure is not taken
    // for a real zero.
    _sansFirme = true;
    afficher();
    // Built in the constructor: the message waits for the screen to show.
    QTimer::singleShot(0, this, [this] {
      elementsTransport::message(
          this, QStringLiteral("Entreprise introuvable : reconnectez-vous pour voir les chiffres."),
          elementsTransport::Ton::Echec);
    });
    Q_EMIT chargementTermine();
    co_return;
  }
  // Each starts at once; waiting on them in turn leaves them running side by side.
  QCoro::Task<> a = _countServices();
  QCoro::Task<> b = _countBus();
  QCoro::Task<> c = _loadVentesMois();
  QCoro::Task<> d = _countClients();
  QCoro::Task<> e = _loadDepensesMois();
  co_await a;
  co_await b;
  co_await c;
  co_await d;
  co_await e;
  // The user may have left the screen during the waits. The pointer lives in the coroutine frame,
  // so it can still be tested once the screen is gone.
  if (self) Q_EMIT chargementTermine();
}

// Common body of the three counters: `quoi` is 0 for services, 1 for buses, 2 for clients and
// indexes every table below. It is not range-checked, so a new counter needs an entry in each
// table and a branch in the query.
QCoro::Task<> DashboardBusScreen::compter(int quoi) {
  if (_idm.isEmpty()) co_return;
  QPointer<DashboardBusScreen> self(this);
  std::unique_ptr<LocationBusDonnees> d = donnees();
  bool* marques[] = {&_chServices, &_chBus, &_chClients};
  int* generations[] = {&_gServices, &_gBus, &_gClients};
  int* cibles[] = {&_services, &_bus, &_clients};
  static const char* const prefixes[] = {
      "Erreur comptage services: ", "Erreur comptage bus: ", "Erreur comptage clients: "};
  *marques[quoi] = true;
  // Takes a number for this request. If a second refresh starts while request 1 is waiting, the
  // counter becomes 2; when answer 1 comes it finds 1 != 2 and leaves without touching the figure
  // or the ring, which request 2 will settle.
  const int g = ++*generations[quoi];
  afficher();
  // An optional keeps a failed read apart from a true count of zero.
  std::optional<int> n;
  QString echec;
  try {
    if (quoi == 0)
      n = co_await d->compterServices();
    else if (quoi == 1)
      n = co_await d->compterBus();
    else
      n = co_await d->compterClients();
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // The screen must be tested first: the tables hold addresses of its members, and reading the
  // generation after its destruction would touch freed memory.
  if (!self || g != *generations[quoi]) co_return;
  // After a failure the previous figure stays on the card and the error goes to the log; the ring
  // stops in both cases.
  if (n)
    *cibles[quoi] = *n;
  else
    qInfo().noquote() << QString::fromUtf8(prefixes[quoi]) + echec;
  *marques[quoi] = false;
  afficher();
}

QCoro::Task<> DashboardBusScreen::_countServices() { return compter(0); }
QCoro::Task<> DashboardBusScreen::_countBus() { return compter(1); }
QCoro::Task<> DashboardBusScreen::_countClients() { return compter(2); }

// Loads the month's entries and the unpaid totals as one unit. The month bounds go to the entries
// query only; the invoices are asked for without dates.
QCoro::Task<> DashboardBusScreen::_loadVentesMois() {
  if (_idm.isEmpty()) co_return;
  QPointer<DashboardBusScreen> self(this);
  std::unique_ptr<LocationBusDonnees> d = donnees();
  _chVentes = true;
  const int g = ++_gVentes;
  afficher();
  const auto [debut, fin] = bornesMois(horloge::maintenant().date());
  std::optional<TotauxDevises> entrees, impayes;
  QString echec;
  try {
    // Both answers wait in locals until the second has arrived. If factures() throws, `entrees` is
    // still empty, so the test on it below also guarantees that `impayes` is set, and the members
    // never mix a new value with an old one.
    TotauxDevises e = co_await d->entreesMois(debut, fin);
    FacturesLocation f = co_await d->factures();
    entrees = std::move(e);
    impayes = std::move(f.totaux);
  } catch (const std::exception& ex) {
    echec = texteErreur(ex);
  }
  if (!self || g != _gVentes) co_return;
  if (entrees) {
    _entrees = std::move(*entrees);
    _impayes = std::move(*impayes);
    // The balance needs figures from two independent loaders, so each recomputes it with what the
    // other has left so far. On a first load, entries of 100 give 100, then outflows of 30 bring
    // it to 70; in the reverse order it goes from -30 to 70.
    _solde = solde(_entrees, _sorties);
  } else {
    qInfo().noquote() << QStringLiteral("Erreur chargement ventes: ") + echec;
  }
  _chVentes = false;
  afficher();
}

// Counterpart of _loadVentesMois() for the outflows, with its own flag and generation, so that a
// slow or failed read on one side does not hold back the other.
QCoro::Task<> DashboardBusScreen::_loadDepensesMois() {
  if (_idm.isEmpty()) co_return;
  QPointer<DashboardBusScreen> self(this);
  std::unique_ptr<LocationBusDonnees> d = donnees();
  _chDepenses = true;
  const int g = ++_gDepenses;
  afficher();
  const auto [debut, fin] = bornesMois(horloge::maintenant().date());
  std::optional<TotauxDevises> sorties;
  QString echec;
  try {
    sorties = co_await d->depensesMois(debut, fin);
  } catch (const std::exception& ex) {
    echec = texteErreur(ex);
  }
  if (!self || g != _gDepenses) co_return;
  if (sorties) {
    _sorties = std::move(*sorties);
    _solde = solde(_entrees, _sorties);
  } else {
    qInfo().noquote() << QStringLiteral("Erreur chargement dépenses: ") + echec;
  }
  _chDepenses = false;
  afficher();
}

// Makes one card with its ring, value and extra line, the last two left empty for afficher() to
// fill. The card is only parented here; placerCartes() puts it in the grid. The names
// "anneauCarte", "valeur" and "extra" are how afficher() finds the children again, so they must
// change in both places.
QFrame* DashboardBusScreen::_buildModernCard(const QString& nom, const QColor& couleur, const QString& icone,
                                             const QString& titre) {
  QFrame* carte = elementsTransport::carteAccent(_grille->parentWidget(), nom, titre, couleur, "top");
  auto* l = disposition::colonne(carte, {14, 12, 14, 12}, 4);
  auto* haut = new QHBoxLayout;
  QLabel* i = elementsTransport::iconeCarte(carte, icone, couleur, QStringLiteral("icone"));
  haut->addWidget(i);
  auto* anneau = new Anneau(20, carte);
  anneau->setObjectName(QStringLiteral("anneauCarte"));
  haut->addWidget(anneau);
  haut->addStretch();
  l->addLayout(haut);
  l->addStretch();
  QLabel* t = elementsTransport::libelleNomme(titre, carte, QStringLiteral("titreCarte"));
  t->setProperty("role", QStringLiteral("discret"));
  l->addWidget(t);
  QLabel* v = elementsTransport::libelleNomme({}, carte, QStringLiteral("valeur"));
  QFont f = v->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.8);
  v->setFont(f);
  l->addWidget(v);
  QLabel* extra = elementsTransport::libelleNomme({}, carte, QStringLiteral("extra"));
  extra->setWordWrap(true);
  l->addWidget(extra);
  // Makes the whole card react to taps, through the switch in eventFilter().
  carte->installEventFilter(this);
  return carte;
}

// Redraws every card from the members, without loading anything, so it can be called at any time
// once the cards exist. The loaders call it when they start, to show the wait, and again when
// their result is stored.
void DashboardBusScreen::afficher() {
  struct Etat {
    bool charge;
    QString valeur;
    std::optional<QString> extra;
  };
  // The flow card combines entries and outflows, so it stays in waiting until both loaders are
  // done.
  const bool chFlux = _chVentes || _chDepenses;
  const QString tiret = QStringLiteral("—");
  const auto nombre = [this, &tiret](int n) { return _sansFirme ? tiret : QString::number(n); };
  // One state per card, in the order of _cartes. The invoice and flow cards have no main number:
  // their value is empty once loaded and their amounts go to the extra line. A missing extra hides
  // that line.
  const Etat etats[] = {
      {_chServices, nombre(_services), std::nullopt},
      {_chBus, nombre(_bus), std::nullopt},
      {_chVentes, _sansFirme ? tiret : QString(),
       _sansFirme || _impayes.isEmpty() ? std::nullopt : std::optional<QString>(formatCarte(_impayes))},
      {_chClients, nombre(_clients), std::nullopt},
      {chFlux, _sansFirme ? tiret : QString(),
       _sansFirme ? std::nullopt
                  : std::optional<QString>(QStringLiteral("Entrées: ") + _formatMap(_entrees) +
                                           QStringLiteral("\nSorties: ") + _formatMap(_sorties) +
                                           QStringLiteral("\nSolde: ") + _formatMap(_solde))},
  };
  for (int i = 0; i < _cartes.size(); ++i) {
    QFrame* c = _cartes.at(i);
    const Etat& e = etats[i];
    c->findChild<Anneau*>(QStringLiteral("anneauCarte"))->setVisible(e.charge);
    auto* v = c->findChild<QLabel*>(QStringLiteral("valeur"));
    v->setText(e.charge ? QStringLiteral("...") : e.valeur);
    // Hides the empty value label so it leaves no gap above the extra line; the "..." of a load
    // makes it visible again.
    v->setVisible(!v->text().isEmpty());
    auto* x = c->findChild<QLabel*>(QStringLiteral("extra"));
    x->setText(e.extra.value_or(QString()));
    x->setVisible(e.extra.has_value());
  }
}

// Works out card sizes from the grid's real width. At 1000 there are 4 columns, cells of (1000 -
// 48) / 4 = 238 and a height of 164; at 320, 2 columns, cells of 152 and a height of 126, raised
// to the floor of 130.
void DashboardBusScreen::placerCartes() {
  const int largeur = _grille->parentWidget()->width();
  const int n = colonnes(largeur);
  // The 16 is the grid spacing set in the constructor; the two must stay equal for the cells to be
  // measured correctly.
  const int cellule = (largeur - 16 * (n - 1)) / n;
  const int hauteur = std::max(int(cellule / rapport(n)), 130);
  for (QFrame* c : _cartes) c->setMinimumHeight(hauteur);
  elementsTransport::placerGrille(_grille, _cartes, n, &_colonnes);
}

// Handles two sources: the scroll area's viewport, for resizing and the pull to reload, and the
// cards, for taps. Viewport events are watched but passed on, so scrolling goes on as usual; a tap
// on a card is consumed.
bool DashboardBusScreen::eventFilter(QObject* o, QEvent* e) {
  if (o == _defile->viewport()) {
    if (e->type() == QEvent::Resize) {
      // The grid's own width is known only after the layout ran.
      QMetaObject::invokeMethod(
          this, [this] { placerCartes(); }, Qt::QueuedConnection);
    } else if (e->type() == QEvent::Wheel) {
      const auto* w = static_cast<QWheelEvent*>(e);
      if (_defile->verticalScrollBar()->value() == _defile->verticalScrollBar()->minimum() &&
          w->angleDelta().y() > 0) {
        // Adds up upward wheel movement while already at the top. A common mouse sends 120 per
        // notch, so two notches reach the threshold of 240. The filter runs before the scroll, so
        // the notch that arrives at the top does not count.
        _tirage += w->angleDelta().y();
        if (_tirage >= dashboardBusScreen::kTirage) {
          _tirage = 0;
          relancer();
        }
      } else {
        // Scrolling down, or turning the wheel away from the top, cancels a pull that was begun.
        _tirage = 0;
      }
    }
    return QWidget::eventFilter(o, e);
  }
  auto* carte = qobject_cast<QFrame*>(o);
  if (carte && _cartes.contains(carte) && elementsTransport::appuiCarte(e)) {
    // The cases follow the order in which the constructor filled _cartes; the default is the fifth
    // card, the month's flow.
    switch (_cartes.indexOf(carte)) {
      case 0:
        ouvrirPage(QStringLiteral("ProduitsScreen"));
        break;
      case 1:
        ouvrirPage(QStringLiteral("BusScreen"));
        break;
      case 2:
        _showFacturesBottomSheet();
        break;
      case 3:
        ouvrirPage(QStringLiteral("GestionClients"));
        break;
      default:
        _showFluxDetailDialog();
        break;
    }
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Does nothing without a navigator around the screen or with an empty name, so callers may pass on
// the result of pageMenu() unchecked.
void DashboardBusScreen::ouvrirPage(const QString& nom) {
  if (Navigateur* nav = Navigateur::de(this); nav && !nom.isEmpty()) nav->push(nom);
}

// Shows the amounts as they are at the opening; a reload that ends while the dialog is open does
// not change its texts. open() returns at once, and the returned pointer is valid until the dialog
// is closed, which deletes it.
QDialog* DashboardBusScreen::_showFluxDetailDialog() {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueFlux"));
  d->setWindowTitle(QStringLiteral("Détail des flux du mois"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(380);
  auto* col = new QVBoxLayout(d);
  QLabel* titre = elementsTransport::libelleNomme(QStringLiteral("Détail des flux du mois"), d,
                                                  QStringLiteral("titreFlux"));
  titre->setProperty("role", QStringLiteral("titre"));
  col->addWidget(titre);
  auto* defile = defilement::zone(d);
  auto* corps = surface::fond(nullptr, "transparent");
  auto* lc = new QVBoxLayout(corps);
  const QList<QPair<QString, QString>> blocs{{QStringLiteral("Entrées par devise:"), _formatMap(_entrees)},
                                             {QStringLiteral("Sorties par devise:"), _formatMap(_sorties)},
                                             {QStringLiteral("Solde par devise:"), _formatMap(_solde)}};
  const QStringList noms{QStringLiteral("fluxEntrees"), QStringLiteral("fluxSorties"),
                         QStringLiteral("fluxSolde")};
  for (int i = 0; i < blocs.size(); ++i) {
    QLabel* h = elementsTransport::libelleNomme(blocs.at(i).first, corps);
    police::gras(h);
    lc->addWidget(h);
    QLabel* v = elementsTransport::libelleNomme(blocs.at(i).second, corps, noms.at(i));
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lc->addWidget(v);
    lc->addSpacing(8);
  }
  lc->addStretch();
  defile->setWidget(corps);
  col->addWidget(defile, 1);
  auto* boutons = new QHBoxLayout;
  auto bouton = [&](const QString& texte, const QString& nom, const QString& page) {
    // The lambda has the same name as the namespace, but a name before `::` is looked up among
    // namespaces and types only, so this still reaches bouton::simple.
    auto* b = bouton::simple(texte, d, {}, nom);
    connect(b, &QPushButton::clicked, this, [this, d, page] {
      // Closes first so the dialog does not stay over the new page. Deletion on close is deferred
      // to the event loop, so the captured page name is still there for the next line.
      d->close();
      if (!page.isEmpty()) ouvrirPage(page);
    });
    boutons->addWidget(b);
  };
  bouton(QStringLiteral("Fermer"), QStringLiteral("boutonFermerFlux"), {});
  bouton(QStringLiteral("Gérer Solde"), QStringLiteral("boutonGererSolde"),
         QStringLiteral("ApprovisionCaissePage"));
  bouton(QStringLiteral("Rapport de Trésorerie"), QStringLiteral("boutonRapportTresorerie"),
         QStringLiteral("RapportCaisseScreen"));
  col->addLayout(boutons);
  d->open();
  return d;
}

// Opens the entry form in a sheet. When the form calls back, the sheet closes and the figures are
// reloaded to take in the new operation.
FeuilleLocationBus* DashboardBusScreen::_showNewOperationSheet() {
  auto* f = new FeuilleLocationBus(this, QStringLiteral("feuilleNouvelleOperation"),
                                   QStringLiteral("Nouvelle opération"));
  f->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(f->corps(), {});
  QPointer<FeuilleLocationBus> feuille(f);
  QPointer<DashboardBusScreen> self(this);
  l->addWidget(new EntreeForm(
      [feuille, self] {
        // Sheet and screen are tested separately, as either may be gone by the time the form calls
        // back.
        if (feuille) feuille->close();
        if (self) self->relancer();
      },
      _mode, QString::fromLatin1(locationBus::kChemin), f->corps()));
  f->open();
  return f;
}

// Opens the invoices sheet with its three tabs. The tabs receive a callback that reloads the home
// figures, which does nothing if the screen has been destroyed.
FeuilleLocationBus* DashboardBusScreen::_showFacturesBottomSheet() {
  auto* f =
      new FeuilleLocationBus(this, QStringLiteral("feuilleFactures"), QStringLiteral("Gestion des factures"));
  f->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = disposition::colonne(f->corps(), {});
  auto* onglets = new QTabWidget(f->corps());
  onglets->setObjectName(QStringLiteral("ongletsFactures"));
  QPointer<DashboardBusScreen> self(this);
  const std::function<void()> recharger = [self] {
    if (self) self->relancer();
  };
  const QString chemin = QString::fromLatin1(locationBus::kChemin);
  // Copies for the builder lambda, which outlives this function inside the signal connection; it
  // thus has no need to reach into the screen for them.
  const QString mode = _mode, idm = _idm, idSuc = _idSuc, role = _role;
  QPointer<FeuilleLocationBus> feuille(f);
  // A tab is built when the user comes to it, and built again on each coming.
  auto construire = [=](int i) -> QWidget* {
    if (i == 0) return new UnpaidFacturesTab(recharger, mode, chemin, idm, idSuc);
    if (i == 1) {
      auto* t = new ClientFacturesTab(recharger, mode, chemin, idm, idSuc);
      t->setFermerFeuille([feuille] {
        if (feuille) feuille->close();
      });
      t->setEcranHote(QPointer<QWidget>(self.data()));
      return t;
    }
    return new PaidFacturesTab(role, recharger, mode, chemin, idm, idSuc);
  };
  const QStringList titres{QStringLiteral("Non payées"), QStringLiteral("Par client"),
                           QStringLiteral("Payées")};
  // The tabs hold empty hosts, each with a layout that montrer() fills and clears. The titles must
  // stay in the order of the indices tested in construire().
  for (int i = 0; i < 3; ++i) {
    auto* hote = new QWidget;
    hote->setObjectName(QStringLiteral("hoteOnglet%1").arg(i));
    disposition::colonne(hote, {0, 6, 0, 0});
    onglets->addTab(hote, titres.at(i));
  }
  // Empties every host before filling the chosen one, so the content of one tab at most is kept
  // and coming back to a tab builds it afresh.
  auto montrer = [onglets, construire](int i) {
    for (int j = 0; j < onglets->count(); ++j) {
      QLayout* lh = onglets->widget(j)->layout();
      while (QLayoutItem* it = lh->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both have to be released. The
        // widget goes through deleteLater() so that one still handling an event is not destroyed
        // in the middle of it.
        if (it->widget()) it->widget()->deleteLater();
        delete it;
      }
    }
    onglets->widget(i)->layout()->addWidget(construire(i));
  };
  // Connected after the tabs are added, because adding the first one already emits currentChanged
  // and would build its content twice. Hence the explicit call for tab 0 that follows.
  connect(onglets, &QTabWidget::currentChanged, f, montrer);
  montrer(0);
  l->addWidget(onglets);
  f->open();
  return f;
}

QMenu* DashboardBusScreen::ouvrirMenu() {
  return menuAccueil::ouvrir(this, _boutonMenu,
                             {.nom = QStringLiteral("menuLocationBusOuvert"),
                              .entrees = dashboardBusScreen::entrees(),
                              .admin = dashboardBusScreen::estAdmin(_role),
                              .cleDeconnexion = dashboardBusScreen::kDeconnexion},
                             [this](const QString& cle) { _onMenu(cle); });
}

// The entries common to the home screens are tried first, and a true result ends the matter. For
// the rest, the key is checked again against the role's list, so one that the role does not have
// opens nothing.
void DashboardBusScreen::_onMenu(const QString& cle) {
  if (menuAccueil::commune(this, cle, {}, dashboardBusScreen::kDeconnexion)) return;
  if (clesMenu(_role).contains(cle)) ouvrirPage(pageMenu(cle));
}
