/*
 * Shows the home page of tax collection, with one layout for an Admin and another for the other
 * roles. Loaders ask TaxesTableauService for figures with a filter built from the current fields,
 * store the answers in members, and dessiner() rebuilds the page from them. The first showing
 * starts _initAndLoad(), which reads the preferences before asking for any figure and starts the
 * refresh timer last. Loads may overlap, so generation counters let only the latest request of a
 * kind store its answer. The coroutines keep a QPointer to the screen and test it after waiting,
 * before they touch members again.
 */
#include "secteurs/taxes/dashboard_taxes_screen.h"

#include <QAction>
#include <QButtonGroup>
#include <QCompleter>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "auth/deconnexion_ecran.h"
#include "clients/feuilles_clients.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "impression/rapport_genere.h"
#include "notifications/notification_bell.h"
#include "secteurs/taxes/ecran_taxes.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/rapport_taxes.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/badge_conflits.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/graphiques/graphique_anneau.h"
#include "ui/graphiques/graphique_series.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace dashboardTaxesScreen {
namespace {
const QString kTache = QStringLiteral("Accueil taxes");

const QColor kBleu(0x00, 0x20, 0x60);

// A panel in the home's dark-blue gradient.
QFrame* panneau(QWidget* parent, const QString& nom) {
  auto* f = new QFrame(parent);
  f->setObjectName(nom);
  // The rule selects the frame by its object name, so frames nested in the panel keep their own
  // look. The single arg() fills both %1 markers.
  f->setStyleSheet(
      QStringLiteral("QFrame#%1 { border-radius: 14px; background: qlineargradient(x1:0, y1:0, x2:1, "
                     "y2:1, stop:0 #002060, stop:1 #0057B8); } QFrame#%1 QLabel { color: white; "
                     "background: transparent; }")
          .arg(nom));
  return f;
}

// A card on the theme's surface.
QFrame* nouvelleCarte(QWidget* parent, const QString& nom, const QString& titre = {}) {
  auto* f = carte::cadre(parent, nom);
  // Callers fetch this layout back with layout() and some cast it to QVBoxLayout, so it has to
  // remain a column.
  auto* l = disposition::colonne(f, {14, 12, 14, 12}, 8);
  if (!titre.isEmpty()) {
    auto* t = libelle::simple(titre, f);
    t->setStyleSheet(QStringLiteral("color: palette(link); font-size: 15px; font-weight: bold;"));
    l->addWidget(t);
  }
  return f;
}

// One tile of the quick access grid. cle is both the end of the button's object name and its
// target: "operations", "rapport" and "export" are handled by the screen itself, and other values
// are pushed as page names.
struct Raccourci {
  const char* libelle;
  const char* icone;
  const char* couleur;
  const char* cle;
};

// The firm's logo for the report's head; empty when there is none or it cannot be read.
QByteArray logo() {
  const QString l = rapportTaxes::cheminLogo();
  QFile f(l);
  return !l.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "rapport_taxes_<ms>.pdf" in the documents; throws when it cannot be written.
QString ecrireRapport(const QByteArray& pdf) {
  // Creates the folder and its missing parents, and changes nothing when it is there. A folder
  // that cannot be created shows up as a failed open below.
  QDir().mkpath(chemins::dossierDocuments());
  // The time in milliseconds keeps successive reports apart: at 1700000000000 the file is
  // rapport_taxes_1700000000000.pdf.
  const QString chemin = QDir(chemins::dossierDocuments())
                             .filePath(QStringLiteral("rapport_taxes_") +
                                       QString::number(horloge::epochMs()) + QStringLiteral(".pdf"));
  QFile f(chemin);
  // A write shorter than the data counts as a failure too. The exception is caught in
  // _generateRapportPdf(), which shows its text.
  if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) throw ErreurMeruva(f.errorString());
  return chemin;
}

rapportGenere::Options optionsRapport() {
  rapportGenere::Options o;
  o.boutons = {rapportGenere::Afficher, rapportGenere::Partager, rapportGenere::Sauvegarder};
  o.textePartage = QStringLiteral("Rapport Collecte des Taxes");
  // Turns the empty path that stands for a failed copy into an exception, so this callback either
  // returns a usable path or throws.
  o.sauvegarde = [](const QString& copie) {
    const QString c = rapportGenere::sauvegarder(copie, QStringLiteral("rapport_taxes"));
    if (c.isEmpty()) throw ErreurMeruva(QStringLiteral("copie impossible"));
    return c;
  };
  return o;
}

// The tiles appear in this order. Seven entries fill exactly one row of the wide layout, which
// uses seven columns; an eighth would start a second row there.
const Raccourci kRaccourcis[] = {
    {"Libellés", "🏷", "#1E88E5", "LibellesTaxesScreen"},
    {"Contribuables", "👥", "#00897B", "ContribuablesTaxesScreen"},
    {"Opérations", "🧾", "#EF6C00", "operations"},
    {"Services", "▤", "#8E24AA", "ServicesTaxesScreen"},
    {"Chercher", "▣", "#2E7D32", "ChercherRecuTaxesScreen"},
    {"Rapport", "📄", "#0D47A1", "rapport"},
    {"Exporter", "⇪", "#3949AB", "export"},
};
}  // namespace
}  // namespace dashboardTaxesScreen

// Builds only the fixed frame: the title bar, the scroll area and the veil. The content of the
// scroll area comes from dessiner(), and nothing is loaded before the screen is first shown.
DashboardTaxesScreen::DashboardTaxesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardTaxesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreTaxes"));
  auto* lb = disposition::ligne(barre, {16, 8, 12, 8});
  auto* titres = disposition::colonne(0);
  _titre = libelle::simple(QStringLiteral("Collecte des Taxes"), barre, {}, QStringLiteral("titreTaxes"));
  QFont ft = _titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.2);
  _titre->setFont(ft);
  titres->addWidget(_titre);
  _sousTitre = libelle::simple(QString(), barre, "petit", QStringLiteral("sousTitreTaxes"));
  titres->addWidget(_sousTitre);
  lb->addLayout(titres, 1);
  QPointer<DashboardTaxesScreen> self(this);
  // The callback has no Qt receiver that would disconnect it, so it tests the guarded pointer
  // itself. A switch of branch runs the whole start again, because the branch, the role and the
  // names are all read from the preferences there.
  lb->addWidget(new SuccursaleSwitcher([self](const QString&, const QString&) {
    if (self) lancerTache(self->_initAndLoad(), dashboardTaxesScreen::kTache);
  }));
  lb->addWidget(new NotificationBell(barre, Qt::white));
  lb->addWidget(new BadgeConflits(barre));
  auto* logo = new QLabel(barre);
  logo->setObjectName(QStringLiteral("logoProduit"));
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(120, 40)));
  lb->addWidget(logo);
  _boutonMenu = boutonMenu(barre, QStringLiteral("menuTaxes"));
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  racine->addWidget(barre);

  _defile = defilement::zone(this, QStringLiteral("defileTaxes"));
  _defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  racine->addWidget(_defile, 1);
  // The veil is in no layout: resizeEvent() and setOccupe() must place it over the scroll area
  // themselves.
  _voile = ecranTaxes::voile(this, QStringLiteral("voileAccueilTaxes"));

  // Pull-to-refresh on the desktop: the refresh key.
  auto* actualiser = new QShortcut(QKeySequence::Refresh, this);
  connect(actualiser, &QShortcut::activated, this, [this] {
    // The guarded pointer is a parameter of the coroutine and not a capture. Parameters are copied
    // into the coroutine's frame, while captures would die with the temporary lambda at the end of
    // this statement, before the first wait is over.
    lancerTache(
        [](QPointer<DashboardTaxesScreen> s) -> QCoro::Task<> {
          // Only the Admin page shows the counts, so the others skip this request.
          if (s && s->_isAdmin) co_await s->_loadStats();
          if (s) co_await s->_loadData();
        }(QPointer<DashboardTaxesScreen>(this)),
        dashboardTaxesScreen::kTache);
  });

  // The timer is only set up here; _startRefreshTimer() starts it once the first load is over.
  _refreshTimer.setRepetee(true);
  connect(&_refreshTimer, &Minuterie::ecoulee, this,
          [this] { lancerTache(_rafraichir(), dashboardTaxesScreen::kTache); });
  // Needs the title, the subtitle and the scroll area, so it comes after all three have been made.
  dessiner();
  // Ties these four names to the same refresh as the timer, which does nothing while the screen is
  // busy.
  suiviReception::suivre(this,
                         {QStringLiteral("contribuables"), QStringLiteral("libelles_taxes"),
                          QStringLiteral("operations_paiement_taxes"), QStringLiteral("services_taxes")},
                         [this] { return _rafraichir(); });
}

void DashboardTaxesScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the widget becomes visible again, for instance on return from
  // another page. The flag limits the full start to the first one.
  if (_ouvert) return;
  _ouvert = true;
  lancerTache(_initAndLoad(), dashboardTaxesScreen::kTache);
}

void DashboardTaxesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(_defile->geometry());
  // The layout follows the width: redrawn when it crosses a threshold.
  const int l = _defile->viewport()->width();
  // Both tests compare with the width of the last drawing, which dessiner() records. A resize that
  // changes neither the layout nor the number of shortcut columns therefore rebuilds nothing.
  if (large(l) != large(_largeurDessinee) || colonnesRaccourcis(l) != colonnesRaccourcis(_largeurDessinee))
    dessiner();
}

// Worked out from today's date on each call, so a page left open overnight moves to the new day at
// its next load. _customRange is passed for every period; the key says which one is meant.
QString DashboardTaxesScreen::_dateFrom() const {
  return TaxesTableauService::bornes(_period, horloge::maintenant().date(), _customRange).first;
}

QString DashboardTaxesScreen::_dateTo() const {
  return TaxesTableauService::bornes(_period, horloge::maintenant().date(), _customRange).second;
}

QString DashboardTaxesScreen::_periodLabel() const {
  return TaxesTableauService::libellePeriode(_period, _customRange);
}

// A branch picked on the page comes first. Without one, an Admin gets an empty string, which
// stands for all branches, and another user gets the branch from the preferences.
QString DashboardTaxesScreen::filtreSuccursale() const {
  if (_succursaleId) return *_succursaleId;
  return _isAdmin ? QString() : _idsuc;
}

// The operations sheet's own span; all branches for an Admin, the user's own otherwise.
FiltreTableauTaxes DashboardTaxesScreen::filtreOperations() const {
  const auto bornes = TaxesTableauService::bornesOperations(_opsPeriod, horloge::maintenant().date());
  FiltreTableauTaxes f;
  f.enLigne = _online;
  f.idm = _idm;
  // The branch picked on the home page plays no part in this list.
  f.branche = _isAdmin ? QString() : _idsuc;
  f.du = bornes.first;
  f.au = bornes.second;
  return f;
}

// With periode false, du and au stay unset. The counts, the collectors and the trend use it that
// way, and _loadTotauxUser() then sets its own day. The result is a copy, so changing the period
// later does not alter a request already under way.
FiltreTableauTaxes DashboardTaxesScreen::filtre(bool periode) const {
  FiltreTableauTaxes f;
  f.enLigne = _online;
  f.idm = _idm;
  f.branche = filtreSuccursale();
  if (periode) {
    f.du = _dateFrom();
    f.au = _dateTo();
  }
  return f;
}

// _busy has to be set before dessiner(), because the new buttons take their enabled state from it.
// _rafraichir() also stands aside while it is true, so each call with true needs a later call with
// false.
void DashboardTaxesScreen::setOccupe(bool oui) {
  _busy = oui;
  _voile->setGeometry(_defile->geometry());
  _voile->setVisible(oui);
  // Brought to the front so that it covers the scroll area.
  if (oui) _voile->raise();
  dessiner();
}

QCoro::Task<> DashboardTaxesScreen::_initAndLoad() {
  QPointer<DashboardTaxesScreen> self(this);
  // The preferences are read only after this hook has ended, so anything it stores is taken into
  // account below.
  co_await DashboardEntryHook::run(this);
  if (!self) co_return;
  const PreferencesStore& p = PreferencesStore::instance();
  _online = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  _role = p.texte(QStringLiteral("role"));
  _isAdmin = _role == QLatin1String("Admin");
  _nomSuccursale = preference::nomSuccursale();
  _nom = p.texte(QStringLiteral("nom"));
  _email = p.texte(QStringLiteral("email"));
  // The role is known from here on, so the right page can appear before its figures arrive.
  dessiner();
  // A QCoro task starts running when it is created. All three loads are therefore under way before
  // the first wait, and the total time is about that of the slowest one.
  QCoro::Task<> stats = _loadStats();
  QCoro::Task<> users = _loadUsers();
  QCoro::Task<> data = _loadData();
  co_await stats;
  co_await users;
  co_await data;
  if (!self) co_return;
  // Comes last, so the first tick cannot compete with the opening loads. A later run after a
  // switch of branch simply restarts the interval.
  _startRefreshTimer();
}

// Loads what depends on the period: totals, split and trend for an Admin, today's own totals for
// the others. The counts are left to _loadStats().
QCoro::Task<> DashboardTaxesScreen::_loadData() {
  QPointer<DashboardTaxesScreen> self(this);
  // While this is set the page shows a ring in place of the figures, even when dessiner() is
  // called by a loader that finishes before the others.
  _loading = true;
  dessiner();
  if (_isAdmin) {
    QCoro::Task<> totaux = _loadTotaux();
    QCoro::Task<> pie = _loadPieData();
    QCoro::Task<> ligne = _loadLineData();
    co_await totaux;
    co_await pie;
    co_await ligne;
  } else {
    co_await _loadTotauxUser();
  }
  if (!self) co_return;
  // The loaders log their own standard exceptions and return normally, so a failed read still gets
  // here and the ring goes away.
  _loading = false;
  dessiner();
}

QCoro::Task<> DashboardTaxesScreen::_loadTotaux() {
  QPointer<DashboardTaxesScreen> self(this);
  // Each request takes a new number. If two quick period changes take 4 and 5 and the answer to 4
  // arrives last, 4 differs from the current 5 and is dropped. _loadTotauxUser() and _rafraichir()
  // use the same counter because they also write _totaux.
  const int g = ++_genTotaux;
  try {
    const auto t = co_await TaxesTableauService::totauxPeriode(filtre());
    // An answer without a value leaves the previous totals on the page.
    if (!self || g != _genTotaux || !t) co_return;
    _totaux = *t;
    dessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Totaux erreur: ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_loadTotauxUser() {
  QPointer<DashboardTaxesScreen> self(this);
  const int g = ++_genTotaux;
  FiltreTableauTaxes f = filtre(false);
  // The collector's page covers the current day: the start is today in the stored date format, and
  // the end stays unset. The email and the name go with the filter to tell whose payments are
  // wanted.
  f.du = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  try {
    const auto t = co_await TaxesTableauService::totauxCollecteur(f, _email, _nom);
    if (!self || g != _genTotaux || !t) co_return;
    _totaux = *t;
    dessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("TotauxUser erreur: ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_loadStats() {
  QPointer<DashboardTaxesScreen> self(this);
  const int g = ++_genComptes;
  try {
    const auto c = co_await TaxesTableauService::comptes(filtre(false));
    if (!self || g != _genComptes || !c) co_return;
    // Each count is optional. One that is missing from the answer keeps its last known value and
    // does not fall back to zero.
    _nbServices = c->services.value_or(_nbServices);
    _nbLibelles = c->libelles.value_or(_nbLibelles);
    _nbContribuables = c->contribuables.value_or(_nbContribuables);
    dessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Comptes du tableau des taxes non lus : ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_loadUsers() {
  QPointer<DashboardTaxesScreen> self(this);
  try {
    const auto u = co_await TaxesTableauService::collecteurs(filtre(false));
    // No redraw follows, since these names are not drawn on the page: they feed the suggestions of
    // the report dialog when it opens.
    if (self && u) _users = *u;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Collecteurs non lus : ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_loadPieData() {
  QPointer<DashboardTaxesScreen> self(this);
  const int g = ++_genPie;
  try {
    // Uses the chosen period, unlike the trend, so the ring and the list of services change with
    // the period chips.
    const auto r = co_await TaxesTableauService::parService(filtre());
    if (!self || g != _genPie || !r) co_return;
    _pieData = *r;
    dessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Pie data erreur: ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_loadLineData() {
  QPointer<DashboardTaxesScreen> self(this);
  const int g = ++_genLigne;
  try {
    // Asked without a period: the monthly curve stays the same whichever period chip is selected.
    const auto r = co_await TaxesTableauService::tendance(filtre(false));
    if (!self || g != _genLigne || !r) co_return;
    _lineData = *r;
    dessiner();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Line data erreur: ") + texteErreur(e);
  }
}

// The quiet refresh. It never sets _loading, so the present figures stay visible until the new
// ones replace them.
QCoro::Task<> DashboardTaxesScreen::_rafraichir() {
  // A pass that falls during a report or a logo download is dropped; a later tick of the timer
  // makes up for it.
  if (_busy) co_return;
  ++_ticks;
  if (!_isAdmin) {
    // The collector's page has no counts, split or trend, so the totals are all it needs.
    co_await _loadTotauxUser();
    co_return;
  }
  QPointer<DashboardTaxesScreen> self(this);
  // One request brings both the totals and the counts, so both numbers are taken together. If only
  // the totals are asked for again meanwhile, the counts of this answer are still stored.
  const int gt = ++_genTotaux, gc = ++_genComptes;
  FiltreTableauTaxes f = filtre();
  f.branche = _succursaleId.value_or(QString());
  try {
    const auto r = co_await TaxesTableauService::rafraichir(f);
    if (!self || !r) co_return;
    if (gt == _genTotaux) _totaux = r->totaux;
    if (gc == _genComptes) {
      _nbServices = r->comptes.services.value_or(_nbServices);
      _nbLibelles = r->comptes.libelles.value_or(_nbLibelles);
      _nbContribuables = r->comptes.contribuables.value_or(_nbContribuables);
    }
    dessiner();
  } catch (const std::exception&) {
    // A failed refresh is silent: the page keeps its figures and the timer comes round again. The
    // split and the trend are skipped as well on this pass.
    co_return;
  }
  // The split and the trend follow the totals: a payment or a deletion changes them all.
  if (!self) co_return;
  // Each of these has its own counter, so a period change during the wait wins over this refresh.
  co_await _loadPieData();
  if (!self) co_return;
  co_await _loadLineData();
}

void DashboardTaxesScreen::_startRefreshTimer() {
  // _initAndLoad() can run more than once, and stopping first makes the interval count again from
  // now.
  _refreshTimer.arreter();
  _refreshTimer.demarrer(kIntervalleMs);
}

void DashboardTaxesScreen::choisirPeriode(const QString& cle) {
  // The custom period is not selected yet. _pickCustomRange() sets it once two dates are chosen,
  // so a cancelled dialog leaves the present period in place.
  if (cle == QLatin1String("custom")) {
    lancerTache(_pickCustomRange(), dashboardTaxesScreen::kTache);
    return;
  }
  _period = cle;
  dessiner();
  lancerTache(_loadData(), dashboardTaxesScreen::kTache);
}

QCoro::Task<> DashboardTaxesScreen::_pickCustomRange() {
  QPointer<DashboardTaxesScreen> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  // The choice runs from 1 January 2020 to today, so a range cannot be picked in the future.
  const auto plage = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Choisir une période"),
                                                           QDate(2020, 1, 1), aujourdhui);
  if (!self || !plage) co_return;
  _period = QStringLiteral("custom");
  _customRange = QPair<QDate, QDate>(plage->first, plage->second);
  // Shows the new label and chip at once, before the figures for the range are read.
  dessiner();
  co_await _loadData();
}

QCoro::Task<> DashboardTaxesScreen::_chooseSuccursale() {
  QPointer<DashboardTaxesScreen> self(this);
  const auto choix = co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _idm, _online);
  if (!self || !choix) co_return;
  // An empty id is the choice of all branches and is stored as no choice at all.
  // filtreSuccursale() then gives an Admin an empty branch, and the branch button loses its
  // highlight.
  _succursaleId = choix->id.isEmpty() ? std::nullopt : std::optional<QString>(choix->id);
  _succursaleNom = choix->nom;
  dessiner();
  co_await _loadData();
}

// Opens the shared data page on a given tab: the menu passes 0 for its export entry and 1 for its
// import entry.
void DashboardTaxesScreen::_showExportDialog(int onglet) {
  ouvrirPage(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
}

void DashboardTaxesScreen::ouvrirPage(const QString& page, const QVariantMap& args) {
  // Does nothing when the screen is not inside a Navigateur.
  if (Navigateur* nav = Navigateur::de(this)) nav->push(page, args);
}

// Reloads the collector's figures once the pushed screen has gone.
void DashboardTaxesScreen::pousserPuisRecharger(const QString& page) {
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  // The slot must know its own connection to undo it, yet the connection exists only after
  // connect() has returned. The shared pointer is captured first and filled afterwards, and the
  // capture keeps it alive.
  auto lien = std::make_shared<QMetaObject::Connection>();
  *lien = connect(nav, &Navigateur::pageChangee, this, [this, lien](QWidget* p) {
    // Changes to other pages are ignored; only the return to this screen counts. The connection is
    // then removed, so repeated visits do not each add one more reload.
    if (p != this) return;
    disconnect(*lien);
    lancerTache(_loadTotauxUser(), dashboardTaxesScreen::kTache);
  });
  nav->push(page);
}

// --- drawing -----------------------------------------------------------------------------------

void DashboardTaxesScreen::dessiner() {
  // Rebuilds the whole page from the members and does no loading. Any loader may call it as soon
  // as its own part has arrived.
  _titre->setText(_nomSuccursale.isEmpty() ? QStringLiteral("Collecte des Taxes") : _nomSuccursale);
  const QString sous = _isAdmin ? _succursaleNom : QStringLiteral("Collecte des Taxes");
  // Cut to 260 pixels with an ellipsis, so a long branch name cannot push the buttons out of the
  // bar.
  _sousTitre->setText(_sousTitre->fontMetrics().elidedText(sous, Qt::ElideRight, 260));
  const int largeur = _defile->viewport()->width();
  // Kept for resizeEvent(), which decides from it whether a new width calls for another drawing.
  _largeurDessinee = largeur;
  QWidget* corps = _isAdmin ? corpsAdmin(large(largeur)) : corpsCollecteur(large(largeur));
  corps->setProperty("role", "transparent");
  // A refresh redraws the page under the reader: it stays where it was scrolled.
  const int defilement = _defile->verticalScrollBar()->value();
  // takeWidget() hands the old page back to the caller, which must delete it. Its widgets go with
  // it, so a pointer to one of them must not be kept across a redraw.
  delete _defile->takeWidget();
  _defile->setWidget(corps);
  if (defilement > 0) {
    // Gives the new page its height now. Without it the scroll bar could still have too short a
    // range and would cut the value set next.
    corps->adjustSize();
    _defile->verticalScrollBar()->setValue(defilement);
    QPointer<QScrollArea> zone(_defile);
    // The final range may be known only after the event loop has laid out the page, so the
    // position is set a second time if it has moved. The scroll area can be gone by then, hence
    // the guarded pointer.
    QTimer::singleShot(0, this, [zone, defilement] {
      if (zone && zone->verticalScrollBar()->value() != defilement)
        zone->verticalScrollBar()->setValue(defilement);
    });
  }
}

// One card per currency, in a row that scrolls sideways.
QWidget* DashboardTaxesScreen::carteTotaux(QWidget* parent) {
  auto* defile = defilement::zone(parent, QStringLiteral("totauxTaxes"));
  defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A fixed height, since the row only scrolls sideways and its vertical bar is off.
  defile->setFixedHeight(96);
  auto* rangee = surface::fond(defile, "transparent");
  auto* l = disposition::ligne(rangee, {}, 12);
  for (const auto& [devise, montant] : _totaux) {
    QFrame* c = dashboardTaxesScreen::panneau(rangee, QStringLiteral("carteTotal"));
    c->setMinimumWidth(170);
    auto* lc = disposition::colonne(c, {16, 10, 16, 10});
    lc->addWidget(libelle::simple(devise, c, {}, QStringLiteral("deviseTotal")));
    auto* m = libelle::simple(montants::formatFr(montant), c, {}, QStringLiteral("montantTotal"));
    m->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: white;"));
    lc->addWidget(m);
    l->addWidget(c);
  }
  // Keeps a few cards at the left, where they would otherwise spread over the full width.
  l->addStretch(1);
  defile->setWidget(rangee);
  return defile;
}

QWidget* DashboardTaxesScreen::corpsCollecteur(bool estLarge) {
  // Created without a parent: dessiner() passes it to the scroll area, which then owns it.
  auto* corps = new QWidget;
  // Every other child is made with this widget or one of its panels as parent, so one delete
  // removes the whole page.
  auto* col = disposition::colonne(corps, {estLarge ? 24 : 16, 16, estLarge ? 24 : 16, 24}, 14);
  const QString bonjour = _nom.isEmpty() ? QStringLiteral("Bonjour") : QStringLiteral("Bonjour, ") + _nom;
  const QString date = QLocale(QLocale::French, QLocale::France)
                           .toString(horloge::maintenant().date(), formatsDate::kJourNomme);
  // Both buttons are made first and placed later, because their place depends on the width: beside
  // the panel when wide, below the totals when narrow.
  auto* enregistrer = bouton::simple(QStringLiteral("⊕  Enregistrer un paiement"), corps, "primaire",
                                     QStringLiteral("enregistrerPaiementAccueil"), 50);
  // setOccupe() redraws the page, so the buttons are disabled and enabled again with it.
  enregistrer->setEnabled(!_busy);
  // The visit may add a payment, so the day's totals are read again on the return.
  connect(enregistrer, &QPushButton::clicked, this,
          [this] { pousserPuisRecharger(QStringLiteral("LibellesTaxesScreen")); });
  auto* exporter = bouton::simple(QStringLiteral("⇪  Exporter les opérations"), corps, "secondaire",
                                  QStringLiteral("exporterOperations"), 44);
  exporter->setEnabled(!_busy);
  connect(exporter, &QPushButton::clicked, this, [this] { _showExportDialog(0); });

  QFrame* panneau = dashboardTaxesScreen::panneau(corps, QStringLiteral("panneauCollecteur"));
  auto* lp = disposition::colonne(panneau, {20, 18, 20, 18});
  auto* salut = libelle::simple(bonjour, panneau, {}, QStringLiteral("salutation"));
  salut->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
  lp->addWidget(salut);
  lp->addWidget(libelle::simple(date, panneau, {}, QStringLiteral("dateDuJour")));
  if (estLarge) {
    lp->addSpacing(8);
    lp->addWidget(libelle::simple(QStringLiteral("Collectes du jour"), panneau));
    // Three states are told apart: still loading, nothing collected today, and one tile per
    // currency. Testing the loading first avoids announcing an empty day before the answer is
    // there.
    if (_loading) {
      lp->addWidget(new Anneau(28, panneau), 0, Qt::AlignLeft);
    } else if (_totaux.isEmpty()) {
      lp->addWidget(libelle::simple(QStringLiteral("Aucune collecte aujourd'hui"), panneau, {},
                                    QStringLiteral("aucuneCollecte")));
    } else {
      auto* tuiles = new QGridLayout;
      int i = 0;
      for (const auto& [devise, montant] : _totaux) {
        auto* t = new QFrame(panneau);
        t->setObjectName(QStringLiteral("tuileDevise"));
        t->setStyleSheet(
            QStringLiteral("QFrame#tuileDevise { background: rgba(255, 255, 255, 0.14); "
                           "border-radius: 10px; }"));
        auto* lt = new QVBoxLayout(t);
        lt->addWidget(libelle::simple(devise, t));
        auto* m = libelle::simple(montants::formatFr(montant), t, {}, QStringLiteral("montantTotal"));
        m->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
        lt->addWidget(m);
        // Three tiles to a row: the fifth one has i = 4 and lands in row 1, column 1.
        tuiles->addWidget(t, i / 3, i % 3);
        ++i;
      }
      lp->addLayout(tuiles);
    }
    auto* rangee = disposition::ligne(16);
    // The panel takes three fifths of the width and the column of buttons two fifths.
    rangee->addWidget(panneau, 3);
    auto* droite = new QVBoxLayout;
    droite->addWidget(enregistrer);
    droite->addWidget(exporter);
    droite->addStretch(1);
    rangee->addLayout(droite, 2);
    col->addLayout(rangee);
  } else {
    col->addWidget(panneau);
    auto* titre = libelle::simple(QStringLiteral("Vos collectes du jour"), corps);
    titre->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    col->addWidget(titre);
    if (_loading) {
      col->addWidget(new Anneau(28, corps), 0, Qt::AlignHCenter);
    } else if (_totaux.isEmpty()) {
      auto* vide = libelle::simple(QStringLiteral("Aucune collecte enregistrée aujourd'hui"), corps,
                                   "encadre", QStringLiteral("aucuneCollecte"));
      vide->setAlignment(Qt::AlignCenter);
      col->addWidget(vide);
    } else {
      col->addWidget(carteTotaux(corps));
    }
    col->addWidget(enregistrer);
    col->addWidget(exporter);
  }
  col->addStretch(1);
  return corps;
}

// Builds the Admin page from top to bottom out of the stored figures. The same cards serve both
// widths; only their order and alignment differ.
QWidget* DashboardTaxesScreen::corpsAdmin(bool estLarge) {
  auto* corps = new QWidget;
  auto* col = disposition::colonne(corps, {estLarge ? 24 : 16, 16, estLarge ? 24 : 16, 24}, 12);

  // The chips scroll sideways when the screen is narrow.
  auto* defilePuces = defilement::zone(corps, QStringLiteral("barrePeriodes"));
  defilePuces->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilePuces->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  defilePuces->setFixedHeight(52);
  auto* rangeePuces = surface::fond(defilePuces, "transparent");
  auto* puces = disposition::ligne(rangeePuces, {}, 8);
  defilePuces->setWidget(rangeePuces);
  auto* barre = new QHBoxLayout;
  barre->addWidget(defilePuces, 1);
  for (const auto& [cle, libelle] :
       {std::pair{"day", "Auj."}, std::pair{"week", "Semaine"}, std::pair{"month", "Mois"},
        std::pair{"year", "Année"}, std::pair{"custom", "Personnalisé"}}) {
    auto* puce = bouton::simple(QString::fromUtf8(libelle), rangeePuces, {},
                                QStringLiteral("periode_") + QLatin1String(cle));
    puce->setCheckable(true);
    // The selected chip follows _period at each drawing, so nothing has to uncheck the previous
    // one.
    puce->setChecked(_period == QLatin1String(cle));
    puce->setProperty("role", puce->isChecked() ? "primaire" : "secondaire");
    const QString k = QString::fromLatin1(cle);
    connect(puce, &QPushButton::clicked, this, [this, k] { choisirPeriode(k); });
    puces->addWidget(puce);
  }
  puces->addStretch(1);
  // The button stands out only while a single branch is chosen, which shows at a glance that the
  // figures are limited.
  auto* succ = bouton::simple(QStringLiteral("🏬  ") + _succursaleNom + QStringLiteral("  ▾"), corps,
                              _succursaleId ? "primaire" : "secondaire", QStringLiteral("boutonSuccursale"));
  connect(succ, &QPushButton::clicked, this,
          [this] { lancerTache(_chooseSuccursale(), dashboardTaxesScreen::kTache); });
  if (estLarge) {
    barre->addSpacing(16);
    barre->addWidget(succ);
    col->addLayout(barre);
  } else {
    col->addLayout(barre);
    col->addWidget(succ, 0, Qt::AlignLeft);
  }
  col->addWidget(libelle::simple(_periodLabel(), corps, "discret", QStringLiteral("libellePeriode")));
  // The page stops here until all the loads are in, so figures of the previous period never stand
  // under the new label. The period and branch buttons above stay usable.
  if (_loading) {
    col->addWidget(new Anneau(36, corps), 0, Qt::AlignHCenter);
    col->addStretch(1);
    return corps;
  }

  struct CompteTaxes {
    const char* libelle;
    int valeur;
    const char* icone;
    const char* couleur;
  };
  const CompteTaxes comptes[] = {{"Services", _nbServices, "▤", "#1E88E5"},
                                 {"Libellés", _nbLibelles, "🏷", "#8E24AA"},
                                 {"Contribuables", _nbContribuables, "👥", "#00897B"}};
  auto* grille = new QGridLayout;
  grille->setSpacing(12);
  int i = 0;
  for (const CompteTaxes& c : comptes) {
    QFrame* carte =
        dashboardTaxesScreen::nouvelleCarte(corps, QStringLiteral("compte_") + QString::fromUtf8(c.libelle));
    // Valid because nouvelleCarte() always gives its frame a column layout.
    auto* l = static_cast<QVBoxLayout*>(carte->layout());
    auto* icone = libelle::simple(QString::fromUtf8(c.icone), carte);
    icone->setStyleSheet(QStringLiteral("font-size: 22px; color: %1;").arg(QLatin1String(c.couleur)));
    auto* valeur = libelle::simple(QString::number(c.valeur), carte, {}, QStringLiteral("valeurCompte"));
    valeur->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(QLatin1String(c.couleur)));
    auto* libelle = ::libelle::simple(QString::fromUtf8(c.libelle), carte, "discret");
    l->addWidget(icone, 0, estLarge ? Qt::AlignLeft : Qt::AlignHCenter);
    // A wide card reads label first and then value; a narrow one puts the value first and centres
    // both.
    l->addWidget(estLarge ? libelle : valeur, 0, estLarge ? Qt::AlignLeft : Qt::AlignHCenter);
    l->addWidget(estLarge ? valeur : libelle, 0, estLarge ? Qt::AlignLeft : Qt::AlignHCenter);
    grille->addWidget(carte, 0, i++);
  }
  // The wide page starts with the counts and leaves the totals out when there are none. The narrow
  // page starts with the totals and says so when the period is empty.
  if (estLarge) {
    col->addLayout(grille);
    if (!_totaux.isEmpty()) col->addWidget(carteTotaux(corps));
  } else {
    if (_totaux.isEmpty()) {
      auto* vide = libelle::simple(QStringLiteral("Aucune opération sur cette période"), corps, "discret",
                                   QStringLiteral("aucuneOperation"));
      vide->setAlignment(Qt::AlignCenter);
      col->addWidget(vide);
    } else {
      col->addWidget(carteTotaux(corps));
    }
    col->addLayout(grille);
  }
  QFrame* repartition = dashboardTaxesScreen::nouvelleCarte(corps, QStringLiteral("carteRepartition"),
                                                            QStringLiteral("Répartition par service"));
  repartition->layout()->addWidget(_buildPieChart(repartition));
  QWidget* tendance = _buildLineChartCard(corps);
  if (estLarge) {
    auto* rangee = disposition::ligne(12);
    // Aligned at the top, so the shorter of the two cards keeps its own height.
    rangee->addWidget(repartition, 1, Qt::AlignTop);
    rangee->addWidget(tendance, 1, Qt::AlignTop);
    col->addLayout(rangee);
  } else {
    col->addWidget(repartition);
    col->addWidget(tendance);
  }
  QFrame* detail = dashboardTaxesScreen::nouvelleCarte(corps, QStringLiteral("carteDetailService"),
                                                       QStringLiteral("Détail par service"));
  auto* regle = new QFrame(detail);
  regle->setFrameShape(QFrame::HLine);
  detail->layout()->addWidget(regle);
  detail->layout()->addWidget(detailParService(detail));
  col->addWidget(detail);
  auto* acces = libelle::simple(QStringLiteral("Accès rapide"), corps);
  acces->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
  col->addWidget(acces);
  col->addWidget(raccourcis(corps, estLarge));
  col->addStretch(1);
  return corps;
}

// The ten first service totals, currencies mixed, in their order.
QWidget* DashboardTaxesScreen::detailParService(QWidget* parent) {
  auto* w = surface::fond(parent, "transparent", QStringLiteral("detailParService"));
  auto* l = disposition::colonne(w, {});
  // The bound is the smaller of ten and the number of rows, so a short or empty list is not read
  // past its end.
  for (int i = 0; i < std::min<qsizetype>(10, _pieData.size()); ++i) {
    const Row& r = _pieData.at(i);
    auto* ligne = new QHBoxLayout;
    const QVariant nom = r.value(QStringLiteral("nom_service"));
    // A row whose service name is absent or null is shown under the plain word "Service".
    ligne->addWidget(
        libelle::simple(!nom.isValid() || nom.isNull() ? QStringLiteral("Service") : nom.toString(), w, {},
                        QStringLiteral("nomDetail")),
        1);
    ligne->addWidget(
        libelle::simple(libellesTaxes::deviseDe(r.value(QStringLiteral("devise"))), w, "discret"));
    auto* m = libelle::simple(montants::formatFr(libellesTaxes::montantDe(r.value(QStringLiteral("total")))),
                              w, {}, QStringLiteral("montantDetail"));
    m->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(link);"));
    ligne->addWidget(m);
    l->addLayout(ligne);
  }
  return w;
}

// One block per currency: its ring of services and their legend.
QWidget* DashboardTaxesScreen::_buildPieChart(QWidget* parent) {
  auto* w = surface::fond(parent, "transparent", QStringLiteral("repartitionServices"));
  auto* l = disposition::colonne(w, {});
  // The rows mix currencies; this groups them, because a ring can only compare shares of the same
  // currency.
  const QList<RepartitionTaxes> blocs = TaxesTableauService::repartition(_pieData);
  if (blocs.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("Aucune donnée"), w, "discret",
                                 QStringLiteral("aucuneDonneeRepartition"));
    vide->setAlignment(Qt::AlignCenter);
    vide->setFixedHeight(200);
    l->addWidget(vide);
    return w;
  }
  for (int b = 0; b < blocs.size(); ++b) {
    const RepartitionTaxes& r = blocs.at(b);
    // The rule goes between blocks and not before the first: three currencies give two rules.
    if (b > 0) {
      auto* regle = new QFrame(w);
      regle->setFrameShape(QFrame::HLine);
      l->addWidget(regle);
    }
    auto* titre =
        libelle::simple(QStringLiteral("Repartition ") + r.devise, w, {}, QStringLiteral("titreRepartition"));
    titre->setStyleSheet(QStringLiteral("color: palette(link); font-size: 13px; font-weight: 600;"));
    l->addWidget(titre);
    auto* rangee = new QHBoxLayout;
    auto* anneau = new GraphiqueAnneau(w);
    anneau->setObjectName(QStringLiteral("anneauServices"));
    anneau->setFixedHeight(180);
    QList<graphiques::Part> parts;
    auto* legende = new QVBoxLayout;
    for (int i = 0; i < r.services.size(); ++i) {
      // The colour depends on the position in the block. The same value goes to the part of the
      // ring and to the legend square, which is what makes them match.
      const QColor c = TaxesTableauService::couleur(i);
      parts << graphiques::Part{r.services[i].second, c};
      auto* ligne = new QHBoxLayout;
      auto* carre = new QLabel(w);
      carre->setFixedSize(10, 10);
      carre->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(c.name()));
      ligne->addWidget(carre, 0, Qt::AlignTop);
      auto* texte = libelle::simple(r.services[i].first + QLatin1Char('\n') +
                                        montants::formatMontantDocument(r.services[i].second, r.devise),
                                    w, {}, QStringLiteral("legendeService"));
      texte->setStyleSheet(QStringLiteral("font-size: 10px;"));
      ligne->addWidget(texte, 1);
      legende->addLayout(ligne);
    }
    // Pushes the legend to the top when it is shorter than the ring.
    legende->addStretch(1);
    anneau->setParts(parts);
    rangee->addWidget(anneau, 2);
    rangee->addLayout(legende, 3);
    l->addLayout(rangee);
  }
  return w;
}

QWidget* DashboardTaxesScreen::_buildLineChartCard(QWidget* parent) {
  QFrame* carte = dashboardTaxesScreen::nouvelleCarte(parent, QStringLiteral("carteTendance"),
                                                      QStringLiteral("Tendance mensuelle"));
  // The cast relies on the column layout that nouvelleCarte() sets.
  auto* l = static_cast<QVBoxLayout*>(carte->layout());
  const TendanceTaxes t = TaxesTableauService::tendanceDe(_lineData);
  // Without any month there is no axis to draw, so the card holds a message of fixed height.
  if (t.mois.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("Aucune donnée"), carte, "discret",
                                 QStringLiteral("aucuneDonneeTendance"));
    vide->setAlignment(Qt::AlignCenter);
    vide->setFixedHeight(180);
    l->addWidget(vide);
    return carte;
  }
  // One chart per currency, each on its own axis: francs and dollars never share a scale.
  QStringList etiquettes;
  // The labels are made once and given to every chart, so the charts of several currencies show
  // the same months.
  for (const QString& m : t.mois) etiquettes << TaxesTableauService::etiquetteMois(m);
  for (int i = 0; i < t.series.size(); ++i) {
    const QString devise = t.series[i].first;
    const QColor c = TaxesTableauService::couleur(i);
    // A single currency needs no legend and gets a chart 200 pixels high. With two or more, each
    // chart has its code above it and is 150 pixels high.
    if (t.series.size() > 1) {
      auto* legende = disposition::ligne(6);
      auto* carre = new QLabel(carte);
      carre->setFixedSize(10, 10);
      carre->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(c.name()));
      legende->addWidget(carre);
      auto* code = libelle::simple(devise, carte, {}, QStringLiteral("legendeDevise"));
      code->setStyleSheet(QStringLiteral("font-size: 11px;"));
      legende->addWidget(code);
      legende->addStretch(1);
      l->addLayout(legende);
    }
    graphiques::DonneesSeries d;
    d.type = graphiques::TypeTrace::Courbe;
    d.etiquettesX = etiquettes;
    d.series << graphiques::Serie{devise, c, t.series[i].second};
    auto* graphique = new GraphiqueSeries(carte);
    graphique->setObjectName(QStringLiteral("tendanceMensuelle_") + devise);
    graphique->setFixedHeight(t.series.size() > 1 ? 150 : 200);
    // The currency is captured by copy, because the chart calls this formatter long after the loop
    // has moved on.
    graphique->setFormat([devise](double v) { return montants::formatMontant(v, devise); });
    graphique->setDonnees(d);
    l->addWidget(graphique);
  }
  return carte;
}

QWidget* DashboardTaxesScreen::raccourcis(QWidget* parent, bool estLarge) {
  auto* w = surface::fond(parent, "transparent", QStringLiteral("raccourcisTaxes"));
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(10);
  // On a narrow page the number of columns comes from the current width, which is why
  // resizeEvent() also watches colonnesRaccourcis().
  const int colonnes = estLarge ? 7 : colonnesRaccourcis(_defile->viewport()->width());
  int i = 0;
  for (const dashboardTaxesScreen::Raccourci& r : dashboardTaxesScreen::kRaccourcis) {
    auto* b = new QToolButton(w);
    b->setObjectName(QStringLiteral("raccourci_") + QLatin1String(r.cle));
    b->setText(QString::fromUtf8(r.icone) + QLatin1Char('\n') + QString::fromUtf8(r.libelle));
    // The icon is a character on the first line of the text, so the button has no image to show.
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(estLarge ? 64 : 76);
    b->setEnabled(!_busy);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; border-radius: 12px; "
                                    "background: palette(base); border: 1px solid palette(mid); }")
                         .arg(QLatin1String(r.couleur)));
    // A copy for the click, which comes after this loop is over.
    const QString cle = QString::fromLatin1(r.cle);
    // Three keys lead to actions of this screen; the rest are page names and go to ouvrirPage() as
    // they are.
    connect(b, &QToolButton::clicked, this, [this, cle] {
      if (cle == QLatin1String("operations"))
        lancerTache(_showOpsSheet(), dashboardTaxesScreen::kTache);
      else if (cle == QLatin1String("rapport"))
        _showRapportDialog();
      else if (cle == QLatin1String("export"))
        _showExportDialog(0);
      else
        ouvrirPage(cle);
    });
    // With four columns the sixth tile, i = 5, goes to row 1, column 1.
    g->addWidget(b, i / colonnes, i % colonnes);
    ++i;
  }
  return w;
}

// --- operations --------------------------------------------------------------------------------

QCoro::Task<> DashboardTaxesScreen::_loadOps() {
  // Only refills _ops. Drawing is left to the callers, since the first load takes place before the
  // sheet exists.
  QPointer<DashboardTaxesScreen> self(this);
  const int g = ++_genOps;
  const FiltreTableauTaxes f = filtreOperations();
  try {
    const auto r = co_await TaxesTableauService::operations(f);
    // After two quick period choices, only the answer to the second one may replace the list.
    if (self && g == _genOps && r) _ops = *r;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Opérations des taxes non lues : ") + texteErreur(e);
  }
}

QCoro::Task<> DashboardTaxesScreen::_showOpsSheet() {
  QPointer<DashboardTaxesScreen> self(this);
  // Reads the operations before the sheet is built, so it opens with its list already filled. A
  // failed read is only logged, and the sheet then shows what _ops held before.
  co_await _loadOps();
  if (!self) co_return;
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("feuilleOperations"), &corps);
  // Kept with _listeOps below so that dessinerOperations() can find the sheet again after a change
  // of period or a deletion.
  _feuilleOps = f;
  QWidget* p = corps->parentWidget();
  auto* titre = libelle::simple(QStringLiteral("Opérations"), p);
  titre->setStyleSheet(QStringLiteral("color: palette(link); font-size: 18px; font-weight: bold;"));
  corps->addWidget(titre);
  auto* puces = new QHBoxLayout;
  for (const auto& [cle, libelle] : {std::pair{"today", "Auj."}, std::pair{"week", "Semaine"},
                                     std::pair{"month", "Mois"}, std::pair{"year", "Année"}}) {
    auto* b = bouton::simple(QString::fromUtf8(libelle), p, {}, QStringLiteral("ops_") + QLatin1String(cle));
    const QString k = QString::fromLatin1(cle);
    connect(b, &QPushButton::clicked, this, [this, k] { choisirPeriodeOperations(k); });
    puces->addWidget(b);
  }
  // The period buttons stay together at the left.
  puces->addStretch(1);
  corps->addLayout(puces);
  // The operations have a layout of their own, which dessinerOperations() can empty without
  // touching the title and the period buttons.
  auto* liste = disposition::colonne(8);
  corps->addLayout(liste);
  corps->addStretch(1);
  _listeOps = liste;
  // Also marks the chosen period button, so it has to come after the buttons and the list layout
  // are in place.
  dessinerOperations();
  poserVoile(f);
  feuillesClients::montrer(f, this);
  if (QWidget* fen = window()) {
    // The sheet rests on the bottom edge of the window, centred, at 85% of its height and at most
    // 720 wide. In a window of 1000 by 800 it measures 720 by 680 and starts 140 from the left and
    // 120 from the top.
    const int largeur = std::min(fen->width(), 720), hauteur = fen->height() * 85 / 100;
    f->setGeometry(QRect(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)),
                         QSize(largeur, hauteur)));
  }
}

void DashboardTaxesScreen::choisirPeriodeOperations(const QString& cle) {
  // Set before the load, because filtreOperations() reads it to work out the dates.
  _opsPeriod = cle;
  // As with the refresh key, the pointer is passed as a parameter so that it lives in the
  // coroutine's frame. The list is redrawn only once its rows have been read.
  lancerTache(
      [](QPointer<DashboardTaxesScreen> s) -> QCoro::Task<> {
        if (!s) co_return;
        co_await s->_loadOps();
        if (s) s->dessinerOperations();
      }(QPointer<DashboardTaxesScreen>(this)),
      dashboardTaxesScreen::kTache);
}

void DashboardTaxesScreen::dessinerOperations() {
  // A load can end when there is no sheet to draw on, so both pointers are tested first.
  if (!_feuilleOps || !_listeOps) return;
  for (const char* cle : {"today", "week", "month", "year"})
    if (auto* b = _feuilleOps->findChild<QPushButton*>(QStringLiteral("ops_") + QLatin1String(cle))) {
      b->setProperty("role", _opsPeriod == QLatin1String(cle) ? "primaire" : "secondaire");
      // Changing a property does not restyle a widget that is already shown; polishing it applies
      // the style sheet for the new role.
      b->style()->polish(b);
    }
  // takeAt() removes only the layout item. Its widget would stay visible in the sheet, so both are
  // deleted.
  while (QLayoutItem* item = _listeOps->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The new cards need the widget inside the sheet's scroll area as their parent. This relies on
  // the sheet containing such an area.
  QWidget* p = _feuilleOps->findChild<QScrollArea*>()->widget();
  if (_ops.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("🧾\nAucune opération"), p, "discret",
                                 QStringLiteral("aucuneOperationListe"));
    vide->setAlignment(Qt::AlignCenter);
    _listeOps->addWidget(vide);
    return;
  }
  for (const Row& r : _ops) {
    QFrame* c = dashboardTaxesScreen::nouvelleCarte(p, QStringLiteral("ligneOperation"));
    auto* lc = new QHBoxLayout;
    // The card comes with a column layout; the icon, the texts and the amount need a row, which is
    // nested in it.
    static_cast<QVBoxLayout*>(c->layout())->addLayout(lc);
    auto* icone = libelle::simple(QStringLiteral("🧾"), c);
    icone->setFixedSize(36, 36);
    icone->setAlignment(Qt::AlignCenter);
    icone->setStyleSheet(QStringLiteral("background: rgba(90, 130, 220, 0.18); border-radius: 8px;"));
    lc->addWidget(icone);
    auto* textes = new QVBoxLayout;
    auto* libelle =
        ::libelle::simple(enTexte::champ(r, "libelle_taxes"), c, {}, QStringLiteral("libelleOperation"));
    libelle->setStyleSheet(QStringLiteral("font-weight: 600;"));
    textes->addWidget(libelle);
    QString l1 = enTexte::champ(r, "nom_service");
    // The separator is added only with a taxpayer's name, so a payment without one shows the
    // service alone.
    if (!enTexte::champ(r, "nom_contribuable").isEmpty())
      l1 += QStringLiteral(" • ") + enTexte::champ(r, "nom_contribuable");
    textes->addWidget(libelle::simple(l1, c, "petit", QStringLiteral("detailOperation")));
    textes->addWidget(libelle::simple(enTexte::champ(r, "date_operation") + QLatin1Char(' ') +
                                          enTexte::champ(r, "heure") + QStringLiteral(" — ") +
                                          enTexte::champ(r, "mode_paiement"),
                                      c, "petit"));
    lc->addLayout(textes, 1);
    auto* droite = new QVBoxLayout;
    auto* m =
        libelle::simple(montants::formatFr(libellesTaxes::montantDe(r.value(QStringLiteral("montant")))), c,
                        {}, QStringLiteral("montantOperation"));
    m->setStyleSheet(QStringLiteral("font-weight: bold; color: palette(link);"));
    droite->addWidget(m, 0, Qt::AlignRight);
    droite->addWidget(
        libelle::simple(libellesTaxes::deviseDe(r.value(QStringLiteral("devise"))), c, "discret"), 0,
        Qt::AlignRight);
    // Only an Admin gets the delete button; a collector's list is for reading.
    if (_isAdmin) {
      auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), c,
                                  QStringLiteral("supprimerOperation"));
      suppr->setStyleSheet(QStringLiteral("color: #d32f2f;"));
      // The click needs only this identifier. Keeping a reference to the row would fail once _ops
      // has been replaced by a new load.
      const QString iu = enTexte::champ(r, "iu");
      connect(suppr, &QToolButton::clicked, this,
              [this, iu] { lancerTache(_deleteOp(iu), dashboardTaxesScreen::kTache); });
      droite->addWidget(suppr, 0, Qt::AlignRight);
    }
    lc->addLayout(droite);
    _listeOps->addWidget(c);
  }
}

QCoro::Task<> DashboardTaxesScreen::_deleteOp(QString iu) {
  QPointer<DashboardTaxesScreen> self(this);
  // Nothing is deleted until the user has agreed, and the screen may have closed during the
  // question.
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("dialogueSupprimerOperation"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer cette opération ?"), QStringLiteral("Annuler"), QStringLiteral("Supprimer"),
      "danger");
  if (!oui || !self) co_return;
  try {
    // The filter carries the connection mode, the firm and the branch but no dates, since the iu
    // names the operation.
    co_await TaxesTableauService::annuler(filtre(false), iu);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Opération non supprimée : ") + texteErreur(e);
  }
  if (!self) co_return;
  // Runs after a failure as well as after a success, so the list shows what is really stored and
  // not what the click was meant to do.
  co_await _loadOps();
  if (self) dessinerOperations();
}

// --- menu --------------------------------------------------------------------------------------

QMenu* DashboardTaxesScreen::ouvrirMenu() {
  // A new menu is built at each opening, so its entries follow the role and the mode of the
  // moment.
  auto* menu = new QMenu(this);
  defilement::menu(menu, this);
  menu->setObjectName(QStringLiteral("menuTaxesOuvert"));
  // Closing the menu deletes it; without this each opening would leave one more child on the
  // screen.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // valeur travels with the menu action and comes back in _onMenu(). The texts are UTF-8 literals,
  // and montree says whether the entry is added.
  struct EntreeTaxes {
    const char* valeur;
    const char* libelle;
    const char* description;
    const char* icone;
    bool montree;
  };
  // Management entries are for an Admin, the receipt search is hidden from the "User" role, and
  // the two transfer entries appear only when the screen does not work online. A new entry also
  // needs a branch or a table row in _onMenu(), otherwise choosing it does nothing.
  const EntreeTaxes entrees[] = {
      {"logo", "Télécharger logo", "Récupère le logo de l'entreprise pour vos documents.", "⇪", _isAdmin},
      {"succursale", "Succursale", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬", _isAdmin},
      {"succursale_filter", "Choisir une succursale", "Limite les chiffres affichés à une seule succursale.",
       "⛛", _isAdmin},
      {"tresor", "Compte de trésorerie", "Caisses et comptes bancaires de l'entreprise.", "🏦", _isAdmin},
      {"depenses", "Dépenses", "Charges payées, par catégorie et par période.", "💸", _isAdmin},
      {"travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥", _isAdmin},
      {"mobilemoney", "Transactions Mobile Money", "Paiements reçus par Mobile Money et leur statut.", "📱",
       _isAdmin},
      {"chercher", "Chercher reçu", "Retrouve un reçu par son numéro ou par scan du code.", "▣",
       _role != QLatin1String("User")},
      {"export", "Exporter les données en ligne", "Envoie vos données locales vers le serveur.", "⇪",
       !_online},
      {"import", "Importer les données en local", "Récupère les données du serveur sur cet appareil.", "⇩",
       !_online},
      {"profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", true},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", true},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", true},
  };
  for (const EntreeTaxes& e : entrees)
    if (e.montree)
      itemMenuDecrit(menu, QString::fromUtf8(e.description), QString::fromUtf8(e.icone),
                     QString::fromUtf8(e.libelle), QString::fromUtf8(e.valeur));
  itemsCommunsDashboard(menu);
  OptionsItemMenu rouge;
  rouge.couleurIcone = QColor(0xD3, 0x2F, 0x2F);
  itemMenuDecrit(menu, QStringLiteral("Ferme la session sur cet appareil."), QStringLiteral("⎋"),
                 QStringLiteral("Déconnexion"), QStringLiteral("logout"), rouge);
  connect(menu, &QMenu::triggered, this, [this](QAction* a) {
    // The action's data holds the entry's value. An action without one is ignored.
    const QString v = a->data().toString();
    if (!v.isEmpty()) _onMenu(v);
  });
  // The menu opens under the button with their right edges in line: if the button ends at x = 900
  // and the menu is 300 wide, it starts at x = 600.
  const QPoint bas = _boutonMenu->mapToGlobal(QPoint(_boutonMenu->width(), _boutonMenu->height()));
  // popup() returns at once and does not wait for a choice, so the open menu can be returned to
  // the caller.
  menu->popup(QPoint(bas.x() - menu->sizeHint().width(), bas.y()));
  return menu;
}

void DashboardTaxesScreen::_onMenu(const QString& v) {
  // The entries that merely open a page. The values must match those of ouvrirMenu() letter for
  // letter, accents included, which is why they are compared as UTF-8.
  static const QList<std::pair<const char*, const char*>> pages = {
      {"succursale", "SuccursalPage"},
      {"tresor", "ApprovisionCaissePage"},
      {"depenses", "DepensesScreen"},
      {"travailleurs", "GestionPersonnel"},
      {"mobilemoney", "TransactionMobileMoneyScreen"},
      {"chercher", "ChercherRecuTaxesScreen"},
      {"profil", "ProfileScreen"},
      {"Annonces", "AnnoncesScreen"},
      {"Fichiers Sauvegardés", "MesFichiers"}};
  if (v == QLatin1String("logo")) {
    lancerTache(_downloadLogo(), dashboardTaxesScreen::kTache);
  } else if (v == QLatin1String("succursale_filter")) {
    lancerTache(_chooseSuccursale(), dashboardTaxesScreen::kTache);
  } else if (v == QLatin1String("export")) {
    _showExportDialog(0);
  } else if (v == QLatin1String("import")) {
    _showExportDialog(1);
  } else if (v == QLatin1String("logout")) {
    deconnexionEcran::deconnecter(this, &PreferencesStore::instance());
  } else if (v == QLatin1String("BoutiqueVorsa")) {
    lancerTache(LiensMeruva::ouvrir(this), dashboardTaxesScreen::kTache);
  } else if (v == QLatin1String("ManuelSecteur")) {
    lancerTache(LiensMeruva::ouvrirManuel(this), dashboardTaxesScreen::kTache);
  } else if (v == QLatin1String("DemandeAssistance")) {
    lancerTache(LiensMeruva::ouvrirDemande(this), dashboardTaxesScreen::kTache);
  } else if (v == QLatin1String("NotreEquipe")) {
    lancerTache(LiensMeruva::ouvrirEquipe(this), dashboardTaxesScreen::kTache);
  } else {
    // A value found nowhere in the table opens nothing.
    for (const auto& [valeur, page] : pages)
      if (v == QString::fromUtf8(valeur)) ouvrirPage(QString::fromLatin1(page));
  }
}

// --- report and logo ---------------------------------------------------------------------------

void DashboardTaxesScreen::_showRapportDialog() {
  // The tile sits on the Admin page only, and this test holds for any other caller.
  if (!_isAdmin) return;
  QPointer<DashboardTaxesScreen> self(this);
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueRapport"));
  d->setWindowTitle(QStringLiteral("Generer un rapport"));
  // The dialog is deleted when it closes, so its fields cannot be used after that.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {22, 18, 22, 16});
  l->addWidget(libelle::simple(QStringLiteral("Generer un rapport"), d, "titre"));
  // Adds a label and its field, and repeats the label as the accessible name, because the two
  // widgets are not otherwise linked.
  const auto champ = [&](const QString& libelle, const QString& nom, const QString& valeur) {
    l->addWidget(libelle::simple(libelle, d));
    auto* e = new QLineEdit(valeur, d);
    e->setObjectName(nom);
    e->setAccessibleName(libelle);
    l->addWidget(e);
    return e;
  };
  // Both dates start from the period shown on the home page and can be changed freely.
  QLineEdit* du = champ(QStringLiteral("Date debut (YYYY-MM-DD)"), QStringLiteral("rapportDu"), _dateFrom());
  QLineEdit* au = champ(QStringLiteral("Date fin (YYYY-MM-DD)"), QStringLiteral("rapportAu"), _dateTo());
  QLineEdit* qui = champ(QStringLiteral("Utilisateur (optionnel)"), QStringLiteral("rapportUtilisateur"), {});
  qui->setPlaceholderText(QStringLiteral("email ou nom"));
  qui->setClearButtonEnabled(true);
  // Takes the names as they are now; collectors loaded later appear the next time the dialog is
  // opened.
  auto* suggestions = new QCompleter(_users, qui);
  suggestions->setCaseSensitivity(Qt::CaseInsensitive);
  suggestions->setFilterMode(Qt::MatchContains);
  // The popup keeps the whole list open and moves to the match, so any name can still be picked
  // with the mouse.
  suggestions->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  qui->setCompleter(suggestions);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerRapport"));
  auto* generer = bouton::simple(QStringLiteral("Generer"), d, "primaire", QStringLiteral("genererRapport"));
  boutons->addWidget(annuler);
  boutons->addWidget(generer);
  l->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // Checks the two dates in turn and stops at the first problem. The dialog stays open with the
  // field marked, and closes only once both dates are valid.
  connect(generer, &QPushButton::clicked, d, [d, du, au, qui, self] {
    // Removes the marks of the previous try, so a corrected date is no longer shown as wrong.
    erreurChamp::effacer(du);
    erreurChamp::effacer(au);
    // A date that is not read would give an empty period, shown as no operation: it is refused.
    const std::optional<QDate> a = dialogueDate::lireSaisie(du->text()),
                               b = dialogueDate::lireSaisie(au->text());
    QString refus;
    if (!a) {
      refus =
          QStringLiteral("Date debut : « ") + du->text().trimmed() + QStringLiteral(" » n'est pas une date.");
      erreurChamp::montrer(du, refus);
    } else if (!b) {
      refus =
          QStringLiteral("Date fin : « ") + au->text().trimmed() + QStringLiteral(" » n'est pas une date.");
      erreurChamp::montrer(au, refus);
    } else if (*a > *b) {
      // Equal dates pass and give a report of one day; from 2024-05-10 to 2024-05-09 is refused.
      refus = QStringLiteral("La date de début est après la date de fin.");
      erreurChamp::montrer(du, refus);
    }
    if (!refus.isEmpty()) {
      BarreMessage::montrer(d, refus, 4000, QColor(0xC6, 0x28, 0x28));
      return;
    }
    // Read before accept(), because closing the dialog leads to the deletion of its fields.
    const QString c = qui->text().trimmed();
    d->accept();
    // The dates are written again in the stored format, whatever form the user typed. The screen
    // is tested because the dialog belongs to the window and may outlive it.
    if (self)
      lancerTache(self->_generateRapportPdf(a->toString(formatsDate::kJourStocke),
                                            b->toString(formatsDate::kJourStocke), c),
                  dashboardTaxesScreen::kTache);
  });
  poserVoile(d);
  // open() shows the dialog as modal to its window and returns at once, so the event loop and the
  // running tasks go on.
  d->open();
}

QCoro::Task<> DashboardTaxesScreen::_generateRapportPdf(QString dateFrom, QString dateTo,
                                                        QString userFilter) {
  // The texts are received by value: they must last through the wait, long after the dialog that
  // supplied them has closed.
  QPointer<DashboardTaxesScreen> self(this);
  setOccupe(true);
  QString chemin, echec;
  try {
    const QByteArray logo = dashboardTaxesScreen::logo();
    const QByteArray pdf = co_await rapportTaxes::produire(_online, _idm, dateFrom, dateTo, userFilter, logo);
    chemin = dashboardTaxesScreen::ecrireRapport(pdf);
  } catch (const std::exception& e) {
    // Gathers failures of both the making of the PDF and the writing of the file. The catch does
    // not return, so the veil is still taken away below.
    echec = texteErreur(e);
    chemin.clear();
  }
  if (!self) co_return;
  if (!echec.isEmpty())
    BarreMessage::montrer(this, QStringLiteral("Erreur PDF: ") + echec, 4000, QColor(0xC6, 0x28, 0x28));
  // Reached after a success and after a failure. The veil is lifted before the dialog is offered,
  // so the page can be used behind it.
  setOccupe(false);
  // An empty path means that no file was written, so there is nothing to offer.
  if (chemin.isEmpty()) co_return;
  _dernierRapport = chemin;
  // Not awaited: the report is done once the dialog is offered.
  lancerTache(rapportGenere::proposer(this, chemin, dashboardTaxesScreen::optionsRapport()),
              dashboardTaxesScreen::kTache);
}

QCoro::Task<> DashboardTaxesScreen::_downloadLogo() {
  QPointer<DashboardTaxesScreen> self(this);
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo"));
  // An address made only of spaces counts as missing. This test comes before the veil, so leaving
  // here has nothing to undo.
  if (adresse.trimmed().isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Aucune URL de logo configurée"), 4000);
    co_return;
  }
  setOccupe(true);
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  if (!self) co_return;
  // Three outcomes: success, an HTTP status other than 200 shown by its number (404 gives "Erreur
  // téléchargement logo: 404"), and any remaining failure shown by its text. A status of 0 goes to
  // the last case, since its number would tell the user nothing.
  if (t.ok())
    BarreMessage::montrer(this, QStringLiteral("Logo téléchargé avec succès"), 4000);
  else if (t.statutHttp != 0 && t.statutHttp != 200)
    BarreMessage::montrer(this,
                          QStringLiteral("Erreur téléchargement logo: ") + QString::number(t.statutHttp),
                          4000, QColor(0xC6, 0x28, 0x28));
  else
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + t.erreur, 4000, QColor(0xC6, 0x28, 0x28));
  // All three outcomes end here, so the veil goes away whatever the result.
  setOccupe(false);
}
