/*
 * Runs the home screen: it builds its widgets once, reads the preferences into _reglages, loads
 * the day's figures in a coroutine and draws the cards from both. Imports, stock and currency
 * changes and received rows lead back to _refreshStats, where a counter lets only the latest load
 * draw. The user leaves through the Navigateur, by a card, the menu or the cloud button; a branch
 * switch or a sector with a home of its own replaces the screen. Coroutines may outlive the
 * widget, so they hold a QPointer and look at it after a wait before they use members.
 */
#include "accueil/dashboard.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "accueil/carte_chiffre.h"
#include "accueil/dashboard_demarrage.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/dashboard_stats_service.h"
#include "accueil/dialogue_texte.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_dashboard.h"
#include "accueil/vue_succursale.h"
#include "auth/deconnexion_ecran.h"
#include "auth/email_verification_service.h"
#include "core/autorisations.h"
#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/reglages_entreprise.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "impression/ticket_en_attente_rappel.h"
#include "notifications/notification_bell.h"
#include "sync/auto_sync_service.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/badge_conflits.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// Used for the body's margins and again by _placerCartes to work out the width left for the cards;
// the two must agree or the column count is taken from a wrong width.
constexpr int kMargeCorps = 16;
constexpr int kAppuiLongMs = 600;

// Where the Admin's sales analytics go until their panel is registered.
QWidget* panneauAnalyticsProvisoire() {
  // Created without a parent, like a page from the registry, since _construire gives either one
  // its parent afterwards.
  auto* carte = carte::cadre(nullptr, QStringLiteral("DashboardVentesAnalytics"));
  auto* l = disposition::colonne(carte, {16, 14, 16, 14});
  auto* titre = libelle::simple(QStringLiteral("Analyse des ventes"), carte, "sous-titre");
  auto* texte =
      libelle::enveloppe(QStringLiteral("Les graphiques de vos ventes s'afficheront ici."), carte, "discret");
  l->addWidget(titre);
  l->addWidget(texte);
  return carte;
}

// The QPointer is taken by value so that the coroutine's frame holds its own copy, which turns
// null if the screen goes while the dialog is open.
QCoro::Task<> dialogueSynchronisationNuage(QPointer<QWidget> ecran) {
  const QStringList ok{QString::fromUtf8("OK")};
  co_await dialogueTexte(
      ecran, QString::fromUtf8("DialogueSynchronisationNuage"), QString::fromUtf8("☁ Données sécurisées"),
      QString::fromUtf8("Vos données sont synchronisées dans le cloud.\n\n• Menu ⋮ > Exporter : "
                        "envoyer les données locales vers le serveur\n• Menu ⋮ > Importer : "
                        "récupérer les données depuis le serveur\n\nLa synchronisation se fait "
                        "automatiquement à chaque opération en mode tout-en-ligne."),
      ok);
}

// The branch name, cut with an ellipsis when the bar is too narrow for it.
class TitreElideDashboard : public QLabel {
 public:
  using QLabel::QLabel;
  // The whole name is kept apart from the label's text, which only holds the cut version; without
  // it a wider bar could not bring the missing letters back. The layout is told because sizeHint
  // depends on this name.
  void setComplet(const QString& texte) {
    _complet = texte;
    setToolTip(texte);
    updateGeometry();
    elider();
  }
  // Measured on the whole name. QLabel's own hint would follow the cut text, and the label would
  // then have no reason to grow again.
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(_complet) + 4, QLabel::sizeHint().height()};
  }
  // Lets the bar squeeze the label down to 40 px instead of the text setting the minimum width of
  // the window.
  QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    elider();
  }

 private:
  // The floor of 40 matches the minimum width above, so a label not laid out yet still gets a
  // usable cut.
  void elider() { setText(fontMetrics().elidedText(_complet, Qt::ElideRight, std::max(width(), 40))); }
  QString _complet;
};

QCoro::Task<> dialogueDonneesSecurisees(QPointer<QWidget> ecran) {
  const QStringList ok{QString::fromUtf8("OK")};
  co_await dialogueTexte(ecran, QString::fromUtf8("DialogueDonneesSecurisees"),
                         QString::fromUtf8("Données sécurisées"),
                         QString::fromUtf8("Vos données sont synchronisées dans le cloud.\nContactez votre "
                                           "administrateur pour plus d'informations."),
                         ok);
}
}  // namespace

// _construire comes first because the calls after it write into its widgets. The figures are asked
// for before the settings are read, which is harmless: no card is drawn while _enAttente is set,
// and chargerNomEntreprise redraws at its end, so the last of the two to finish draws with both.
Dashboard::Dashboard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Dashboard"));
  _construire();
  _refreshStats();
  chargerNomEntreprise();
  lancerTache(checkAndAccessStorage(), QStringLiteral("Permission de stockage"));
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  lancerTache(inittt(), QStringLiteral("Démarrage du tableau de bord"));
  // A finished import brings new data and maybe new settings; the connection goes with the screen.
  connect(&AutoSyncService::instance(), &AutoSyncService::importProgressChange, this,
          [this] { _onImportProgress(); });
  // So do the rows the firm's other devices sent, pulled in the background: on a device's first
  // sign-in they land after the home has read its empty figures.
  connect(&SignalStock::instance(), &SignalStock::change, this, [this] { _refreshStats(); });
  // The figures are shown in the working currency, which another device of the firm may change.
  connect(&ReglagesEntreprise::instance(), &ReglagesEntreprise::change, this, [this] { _refreshStats(); });
  suiviReception::suivre(this, DashboardStatsService::tablesLues(), [this] { _refreshStats(); });
}

void Dashboard::_onImportProgress() {
  const auto& p = AutoSyncService::instance().importProgress();
  // Progress may be absent or still under way; both are ignored, so the screen reloads when the
  // import is finished and not at each step.
  if (!p || !p->termine) return;
  chargerNomEntreprise();
  _refreshStats();
}

Dashboard::~Dashboard() = default;

// Creates and connects the widgets once. The banner and the analytics stay hidden until
// chargerNomEntreprise has read the mode and the role that decide on them.
void Dashboard::_construire() {
  auto* l = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreDashboard"));
  auto* lb = disposition::ligne(barre, {16, 8, 12, 8});
  auto* titres = disposition::colonne(0);
  _titreSuccursale = new TitreElideDashboard(barre);
  _titreSuccursale->setObjectName(QStringLiteral("nomSuccursale"));
  // The name is data: in the label's automatic mode a name that looks like markup would be
  // rendered as rich text.
  _titreSuccursale->setTextFormat(Qt::PlainText);
  QFont f = _titreSuccursale->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  _titreSuccursale->setFont(f);
  // QLabel has no clicked signal, so eventFilter watches for the mouse release that opens the
  // branch list.
  _titreSuccursale->installEventFilter(this);
  auto* fleche = bouton::outil(QStringLiteral("▾"), QStringLiteral("Choisir une succursale"), barre,
                               QStringLiteral("choixSuccursale"));
  fleche->setAutoRaise(true);
  connect(fleche, &QToolButton::clicked, this,
          [this] { lancerTache(_showSuccursaleSelector(), QStringLiteral("Choix de la succursale")); });
  _flecheSuccursale = fleche;
  auto* ligneTitre = disposition::ligne(2);
  ligneTitre->addWidget(_titreSuccursale);
  ligneTitre->addWidget(fleche);
  ligneTitre->addStretch(1);
  auto* sous = libelle::simple(QStringLiteral("Tableau de bord"), barre, "petit");
  titres->addLayout(ligneTitre);
  titres->addWidget(sous);
  lb->addLayout(titres, 1);
  lb->addWidget(new NotificationBell(barre));
  lb->addWidget(new BadgeConflits(barre));
  auto* logo = new QLabel(barre);
  logo->setObjectName(QStringLiteral("logoProduit"));
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(96, 32)));
  lb->addWidget(logo);
  _boutonMenu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuDashboard"));
  _boutonMenu->setAutoRaise(true);
  QFont fm = _boutonMenu->font();
  fm.setPointSizeF(fm.pointSizeF() * 1.5);
  fm.setBold(true);
  _boutonMenu->setFont(fm);
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  l->addWidget(barre);

  auto* defile = defilement::zone(this, QStringLiteral("corpsDashboard"));
  auto* corps = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(corps, {kMargeCorps, kMargeCorps, kMargeCorps, kMargeCorps}, 14);

  auto* rangee = new QHBoxLayout;
  _bienvenue = new QLabel(corps);
  _bienvenue->setObjectName(QStringLiteral("bienvenue"));
  _bienvenue->setTextFormat(Qt::PlainText);
  _bienvenue->setProperty("role", QStringLiteral("titre"));
  rangee->addWidget(_bienvenue, 1);
  auto* nuage =
      bouton::simple(QStringLiteral("☁"), corps, QStringLiteral("succes"), QStringLiteral("boutonNuage"));
  nuage->setToolTip(QStringLiteral("Données sécurisées"));
  // The button tells a short press from a long one by a timer and a flag. Released after 300 ms,
  // the timer is stopped before it fires and the click acts. Held for 700 ms, the timer fires at
  // 600, sets the flag and shows the explanation, and the click that follows the release is
  // ignored.
  nuage->setFixedSize(44, 40);
  // A long press explains the synchronisation instead of acting.
  _appuiNuage = new QTimer(this);
  _appuiNuage->setSingleShot(true);
  _appuiNuage->setInterval(kAppuiLongMs);
  connect(_appuiNuage, &QTimer::timeout, this, [this] {
    _appuiLongNuage = true;
    _onCloudAppuiLong();
  });
  // The flag is cleared at each press and not at the click, so a long press that ended without a
  // click does not swallow the next one.
  connect(nuage, &QPushButton::pressed, this, [this] {
    _appuiLongNuage = false;
    _appuiNuage->start();
  });
  // QAbstractButton emits released before clicked, so the timer is already stopped when the click
  // is judged.
  connect(nuage, &QPushButton::released, _appuiNuage, &QTimer::stop);
  connect(nuage, &QPushButton::clicked, this, [this] {
    if (!_appuiLongNuage) _onCloud();
  });
  rangee->addWidget(nuage, 0, Qt::AlignTop);
  lc->addLayout(rangee);

  _bandeau = surface::cadre(corps, "etat", QStringLiteral("bandeauEnLigne"));
  _bandeau->setProperty("genre", QStringLiteral("info"));
  auto* lbd = new QHBoxLayout(_bandeau);
  auto* texteBandeau =
      new QLabel(QStringLiteral("☁  Mode tout-en-ligne — Cliquez ici pour actualiser"), _bandeau);
  texteBandeau->setProperty("role", QStringLiteral("etat-texte"));
  texteBandeau->setWordWrap(true);
  lbd->addWidget(texteBandeau, 1);
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), _bandeau,
                                   QStringLiteral("actualiserChiffres"));
  connect(actualiser, &QToolButton::clicked, this, [this] { _refreshStats(); });
  lbd->addWidget(actualiser);
  _bandeau->hide();
  lc->addWidget(_bandeau);

  _chargement = barreAttente::creer(corps, QStringLiteral("chargementChiffres"));
  _chargement->setMaximumWidth(220);
  lc->addWidget(_chargement, 0, Qt::AlignHCenter);

  _grille = surface::fond(corps, "transparent", QStringLiteral("grilleCartes"));
  _grilleLayout = new QGridLayout(_grille);
  _grilleLayout->setContentsMargins(0, 0, 0, 0);
  _grilleLayout->setSpacing(10);
  lc->addWidget(_grille);
  // The registry is asked when the screen is built: a panel registered later shows up with the
  // next Dashboard, not in this one.
  _analytics = Pages::existe(QStringLiteral("DashboardVentesAnalytics"))
                   ? Pages::creer(QStringLiteral("DashboardVentesAnalytics"))
                   : panneauAnalyticsProvisoire();
  _analytics->setParent(corps);
  _analytics->hide();
  lc->addWidget(_analytics);
  lc->addStretch(1);
  defile->setWidget(corps);
  l->addWidget(defile, 1);
}

// Reads the settings again from the preferences and applies them to the title, the greeting, the
// banner, the analytics and the cards. It runs at construction and after a finished import, which
// may have changed them, so it must stay repeatable.
void Dashboard::chargerNomEntreprise() {
  _reglages.secteur = preference::texte("secteur", QStringLiteral("secteur"));
  _reglages.role = preference::texte("role", QStringLiteral("role"));
  _reglages.caissier = preference::texte("caissier");
  _reglages.voirVenteJour = preference::texte("voir_vente_jour");
  _reglages.ajouterStock = preference::texte("ajouter_stock");
  _reglages.ajouterProduit = preference::texte("ajouter_produit");
  _reglages.accesCaisse = preference::texte("acces_caisse");
  _reglages.faireVente = preference::texte("faire_vente");
  _reglages.reservationFacture = preference::texte("reservation_facture");
  _reglages.fideliteReseau = preference::texte("fidelite_reseau_active") == QStringLiteral("oui");
  _reglages.idm = preference::texte("idm");
  _reglages.scillageBois = preference::texte("scillage_bois", QStringLiteral("non"));
  _reglages.serviceAbonnement = preference::texte("service_abonnement");
  _reglages.colonneEmplacement = preference::texte("colonne_emplacement_produit");
  _reglages.ecoleCommerce = preference::texte("ecole_commerce", QStringLiteral("non"));
  _nomSuccursale = preference::nomSuccursale();
  _internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  _nom = preference::texte("nom");
  // Shared by the whole program and read by cartesDashboard for titles such as those of students
  // and classes, so it is set before _dessinerCartes below.
  TermesSecteur::setSecteur(_reglages.secteur);

  _majTitre();
  _bienvenue->setText(QStringLiteral("Bienvenue,\n") + _nom);
  // The banner follows the online-only mode, and the analytics are for the Admin alone.
  _bandeau->setVisible(_internetOnly == QStringLiteral("oui"));
  _analytics->setVisible(_reglages.role == QStringLiteral("Admin"));
  _dessinerCartes();
}

void Dashboard::_refreshStats() {
  // The branch in view is handed over by value: the load keeps the one that was chosen when it
  // started, even if the user picks another meanwhile.
  lancerTache(_chargerChiffres(_vueIdSuc), QStringLiteral("Chiffres du jour"));
}

// Loads the figures of one branch and redraws. The cards give way to the progress bar at once, and
// come back when the latest load ends, whether it succeeded or not.
QCoro::Task<> Dashboard::_chargerChiffres(std::optional<QString> idSuc) {
  QPointer<Dashboard> self(this);
  // Numbers the load. If loads 4 and 5 overlap and 5 ends first, 5 draws; when 4 ends it finds
  // _demande at 5 and stops, so old figures cannot cover newer ones.
  const int demande = ++_demande;
  _enAttente = true;
  _dessinerCartes();
  DashboardStats s;
  try {
    s = co_await _stats.loadAll(idSuc);
  } catch (const std::exception& e) {
    // After a failure `s` keeps its default values and the cards are drawn with them, so the
    // screen does not stay on the progress bar.
    qWarning().noquote() << "Dashboard: chiffres" << e.what();
  }
  // The pointer is tested first, because the counter belongs to the widget that may be gone.
  if (!self || demande != self->_demande) co_return;  // a newer load replaced this one
  self->_chiffres = s;
  self->_enAttente = false;
  self->_dessinerCartes();
  // The invite was asked on the empty database of a first sign-in; the firm's categories came since.
  QPointer<QDialog> invite = self->window()->findChild<QDialog*>(QStringLiteral("DialogueCategories"));
  if (!invite || !invite->isVisible()) co_return;
  Executor* db = co_await DatabaseService::instance().database();
  // The invite is tested again, since the user may have closed it while the database was awaited.
  if (invite && !dashboardDemarrage::categoriesVides(*db)) invite->reject();
}

// Rebuilds the cards from _reglages and _chiffres, or leaves the grid empty while a load is
// running. The cards hold copies of their figures, so each change makes new widgets.
void Dashboard::_dessinerCartes() {
  // Deleting a child widget also takes it out of the layout, so the grid holds nothing when the
  // new cards come.
  qDeleteAll(_cartes);
  _cartes.clear();
  _chargement->setVisible(_enAttente);
  if (!_enAttente) {
    for (const CarteDashboard& c : cartesDashboard::construire(_reglages, _chiffres)) {
      auto* w = new CarteChiffre(c, _grille);
      // The card is captured by value: the list it comes from is a temporary that ends with the
      // loop, long before the click.
      connect(w, &QAbstractButton::clicked, this, [this, c] { naviguerVers(c); });
      _cartes << w;
    }
    if (!_cartes.isEmpty()) clavier::premierFocus(this, _cartes.first());
  }
  // colonnes gives at least 1, so 0 matches no result and makes _placerCartes lay out the new
  // cards even when the column count has not changed.
  _colonnes = 0;
  _placerCartes();
}

// Puts the cards in rows by the usable width. At 1000 px, 968 remain, which gives 4 columns, and
// the card of index 5 goes to row 1, column 1; at 931 px, 899 remain, which gives 3 columns.
void Dashboard::_placerCartes() {
  const int largeur = width() - 2 * kMargeCorps;
  const int n = cartesDashboard::colonnes(largeur, _reglages.caissier == QStringLiteral("oui"));
  // Called for each resize, it stops here as long as the column count holds and the cards are all
  // in place.
  if (n == _colonnes && _grilleLayout->count() == _cartes.size()) return;
  _colonnes = n;
  for (QWidget* w : _cartes) _grilleLayout->removeWidget(w);
  // Goes over the four possible columns, not just those in use: after a change from 4 to 2,
  // columns 2 and 3 would otherwise keep their share of the width.
  for (int c = 0; c < 4; ++c) _grilleLayout->setColumnStretch(c, c < n ? 1 : 0);
  for (int i = 0; i < _cartes.size(); ++i) {
    _grilleLayout->addWidget(_cartes[i], i / n, i % n);
    // A child created under a parent that is already visible stays hidden until it is shown.
    _cartes[i]->show();
  }
}

void Dashboard::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placerCartes();
}

// Only the Admin may switch branch, so the arrow and the hand cursor are for that role. The name
// of a branch chosen on this screen comes before the stored one.
void Dashboard::_majTitre() {
  const bool admin = _reglages.role == QStringLiteral("Admin");
  _flecheSuccursale->setVisible(admin);
  _titreSuccursale->setCursor(admin ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The cast holds because _construire puts a TitreElideDashboard in this member; setText would
  // lose the whole name kept for the ellipsis.
  static_cast<TitreElideDashboard*>(_titreSuccursale)
      ->setComplet(_vueNom.isEmpty() ? _nomSuccursale : _vueNom);
}

bool Dashboard::eventFilter(QObject* o, QEvent* e) {
  // The filter is installed whatever the role, hence the test here: for the others the release
  // goes on to the label as usual.
  if (o == _titreSuccursale && e->type() == QEvent::MouseButtonRelease &&
      _reglages.role == QStringLiteral("Admin")) {
    lancerTache(_showSuccursaleSelector(), QStringLiteral("Choix de la succursale"));
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Shows the list of branches and applies the choice. The screen may go during either wait, so
// `self` is looked at after both; no choice leaves everything as it was.
QCoro::Task<> Dashboard::_showSuccursaleSelector() {
  QPointer<Dashboard> self(this);
  const QString idsuc = preference::texte("idsuc");
  const auto lignes =
      co_await _loadSuccursalesList(&DatabaseService::instance(), preference::texte("idm"), _internetOnly);
  if (!self) co_return;
  // Marks the branch already chosen on this screen, or the stored one when none was.
  const QString courant = _vueIdSuc.value_or(idsuc);
  const auto choix = co_await succursales::feuille(this, lignes, courant);
  if (!self || !choix) co_return;
  co_await self->_applySuccursaleView(choix->id, choix->nom, choix->secteur);
}

// Changes the branch in two stages: the title and the figures follow at once, then the choice is
// stored and the home is replaced, so that a new Dashboard reads the settings afresh. The strings
// are taken by value, as a coroutine must not rely on its caller's.
QCoro::Task<> Dashboard::_applySuccursaleView(QString id, QString nom, QString secteur) {
  _vueIdSuc = id;
  _vueNom = nom;
  _majTitre();
  _refreshStats();
  // An empty id changes the view only: the stored branch stays, and neither the import nor the
  // synchronisation is started.
  if (id.isEmpty()) co_return;
  auto& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("idsuc"), id);
    // An empty name or sector leaves the stored value in place instead of wiping it.
    if (!nom.isEmpty()) p.setString(QStringLiteral("nomsuccursale"), nom);
    if (!secteur.isEmpty()) p.setString(QStringLiteral("secteur"), secteur);
  });
  // Started after the preferences are written, so what it reads of the branch is the new one.
  lancerTache(AutoSyncService::instance().evaluerImportInitial(),
              QStringLiteral("Évaluation de l'import initial"));
  AutoSyncService::instance().kick();
  auto* nav = Navigateur::de(this);
  // Done last, because this screen may not survive it, and only when it is the current page:
  // otherwise the page that covers it would be the one replaced.
  if (nav && nav->courant() == this) nav->replace(QStringLiteral("Dashboard"));
}

void Dashboard::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The event comes at each return to the screen; the flag limits what follows to the first time.
  if (_premiereImage) return;
  _premiereImage = true;
  // After the first frame: the router, then the offer of a receipt a crash left unprinted.
  QPointer<Dashboard> self(this);
  // A zero delay puts the work off to the next turn of the event loop, so that navigation does not
  // start in the middle of the show event.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->_checkNetworkPreferenceAndRedirect();
    // The redirect just before may have destroyed or hidden this screen, so both are checked
    // before the receipt is offered.
    if (self && self->isVisible())
      lancerTache(proposerTicketEnAttente(self), QStringLiteral("Ticket en attente"));
  });
}

// Some roles and sectors have a home of their own. An empty target means this one is right;
// otherwise it is replaced, not covered, so that going back does not return here.
void Dashboard::_checkNetworkPreferenceAndRedirect() {
  const QString cible = dashboardDemarrage::cibleSecteur(
      preference::texte("role"), preference::texte("secteur"), preference::texte("hotel_ancienne_config"));
  if (cible.isEmpty()) return;
  auto* nav = Navigateur::de(this);
  if (nav && nav->courant() == this) nav->replace(cible);
}

QCoro::Task<> Dashboard::checkAndAccessStorage() {
  QPointer<Dashboard> self(this);
  const bool accorde = co_await Autorisations::accesFichiers();
  if (self && !accorde) Avis::info(QStringLiteral("Permission refusée"), 2000, self->window());
}

// Fills in the firm's default payment accounts and units, then may invite the user to create
// categories. The first two need no widget and go on even if the screen has closed during the
// wait; only the invite depends on it.
QCoro::Task<> Dashboard::inittt() {
  QPointer<Dashboard> self(this);
  const QString idm = preference::texte("idm");
  Executor* db = co_await DatabaseService::instance().database();
  try {
    comptesPaiement::semerDefauts(idm);
  } catch (const std::exception& e) {
    // A failure here is only logged, so the units and the invite still get their turn.
    qWarning().noquote() << QStringLiteral("Comptes de paiement par défaut non ajoutés : ") + texteErreur(e);
  }
  dashboardDemarrage::insertDefaultUnites(*db, idm);
  // Once on the device: a firm that chose "Annuler" is not asked again at every return home.
  if (self &&
      !PreferencesStore::instance().getBool(QStringLiteral("invite_categories_vue")).value_or(false) &&
      dashboardDemarrage::inviteCategoriesPour(preference::texte("role"), preference::texte("secteur"),
                                               preference::texte("hotel_ancienne_config")) &&
      dashboardDemarrage::categoriesVides(*db))
    lancerTache(self->showCategoriesAlertDialog(), QStringLiteral("Invite des catégories"));
}

// Invites a firm without categories to create some. The dialog's object name matters:
// _chargerChiffres looks it up to close the invite when categories have arrived meanwhile.
QCoro::Task<> Dashboard::showCategoriesAlertDialog() {
  QPointer<Dashboard> self(this);
  // The start-up may get here before the navigator has shown the home.
  const bool vivant = co_await attendreTantQueVit(this, std::chrono::milliseconds(0));
  if (!vivant || !self || !isVisible()) co_return;
  // Written before the dialog opens, so an invite left open when the program ends counts as seen.
  // It comes after the visibility test, so a home that was never shown does not use up the only
  // invite.
  PreferencesStore::instance().setBool(QStringLiteral("invite_categories_vue"), true);
  const QStringList boutons{QString::fromUtf8("Annuler"), QString::fromUtf8("Ajouter catégories")};
  const int choix = co_await dialogueTexte(
      this, QStringLiteral("DialogueCategories"),
      QStringLiteral("Bienvenue, ") + preference::texte("nom") + QStringLiteral(" !"),
      QStringLiteral("Veuillez commencer par catégoriser vos produits ou services.\nContact: ") +
          EmailVerificationService::telephoneSupport() + QStringLiteral(" ou ") +
          EmailVerificationService::emailSupport(),
      boutons, false);
  // The choice is the button's index in `boutons`: 1 is "Ajouter catégories", and other results
  // end here.
  if (choix != 1 || !self) co_return;
  if (auto* nav = Navigateur::de(self)) nav->push(QStringLiteral("CategoriesScreen"));
}

// With `dessus` the page is pushed and the home waits beneath it, as for "Réservations"; without
// it the page takes the home's place, as for "Produits".
void Dashboard::naviguerVers(const CarteDashboard& carte) {
  auto* nav = Navigateur::de(this);
  if (!nav) return;
  if (carte.dessus)
    nav->push(carte.cible);
  else
    nav->replace(carte.cible);
}

void Dashboard::_onCloudAppuiLong() {
  lancerTache(dialogueSynchronisationNuage(this), QStringLiteral("Synchronisation dans le cloud"));
}

// The Admin gets the state of the branches, while the others only read that their data are
// synchronised.
void Dashboard::_onCloud() {
  if (_reglages.role == QStringLiteral("Admin")) {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("SuccursalesStatusModal"));
    return;
  }
  lancerTache(dialogueDonneesSecurisees(this), QStringLiteral("Données sécurisées"));
}

// Builds the menu anew at each opening, since its entries depend on _reglages, which an import can
// change. It deletes itself when closed, so a caller must not keep the pointer.
QMenu* Dashboard::ouvrirMenu() {
  auto* menu = new QMenu(this);
  defilement::menu(menu, this);
  menu->setObjectName(QStringLiteral("menuPrincipal"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  _buildMenuItems(menu);
  connect(menu, &QMenu::triggered, this, [this](QAction* a) {
    const QString cle = a->data().toString();
    // The key is copied out of the action because the task may run on after the menu and its
    // actions are deleted. An action without a key does nothing.
    if (!cle.isEmpty()) lancerTache(_onMenuSelected(cle), QStringLiteral("Menu du tableau de bord"));
  });
  const QPoint bas = _boutonMenu->mapToGlobal(QPoint(_boutonMenu->width(), _boutonMenu->height()));
  // Lines up the menu's right edge with the button's: if the button ends at x = 1200 and the menu
  // is 300 wide, it opens at 900.
  menu->popup(QPoint(bas.x() - menu->sizeHint().width(), bas.y()));
  return menu;
}

void Dashboard::_buildMenuItems(QMenu* menu) {
  // The header: the sector, not choosable.
  auto* entete = new QWidgetAction(menu);
  auto* we = new QWidget(menu);
  auto* le = disposition::ligne(we, {14, 8, 16, 8});
  auto* maison = new QLabel(QStringLiteral("⌂"), we);
  auto* secteur = new QLabel(we);
  secteur->setObjectName(QStringLiteral("secteurMenu"));
  secteur->setTextFormat(Qt::PlainText);
  for (QLabel* x : {maison, secteur}) {
    QFont f = x->font();
    f.setPixelSize(16);
    f.setBold(true);
    x->setFont(f);
    x->setProperty("role", QStringLiteral("accent"));
  }
  // Cut after the loop above has set the font, because the 300 px are measured with it.
  secteur->setText(secteur->fontMetrics().elidedText(_reglages.secteur, Qt::ElideRight, 300));
  le->addWidget(maison);
  le->addWidget(secteur, 1);
  entete->setDefaultWidget(we);
  entete->setEnabled(false);
  menu->addAction(entete);
  menu->addSeparator();
  // The entries for this firm come first, then the common ones, and the sign-out closes the list.
  for (const EntreeMenuDashboard& e : menuDashboard::entrees(_reglages))
    itemMenuDecrit(menu, e.description, e.icone, e.label, e.cle);
  itemsCommunsDashboard(menu);
  itemMenuDecrit(menu, QStringLiteral("Ferme la session sur cet appareil."), QStringLiteral("⎋"),
                 QStringLiteral("Déconnexion"), QStringLiteral("Déconnexion"));
}

// Turns the key of a menu entry into an action. The keys with an action of their own are tested
// first; the rest are looked up as pages, and a key without a page does nothing.
QCoro::Task<> Dashboard::_onMenuSelected(QString cle) {
  PreferencesStore& prefs = PreferencesStore::instance();
  auto* nav = Navigateur::de(this);
  if (cle == QStringLiteral("Telecharger")) {
    lancerTache(checkAndDownloadLogo(this), QStringLiteral("Logo de l'entreprise"));
  } else if (cle == QStringLiteral("palletes")) {
    _ouvrirCommandesPalettes();
  } else if (cle == QStringLiteral("Administration des soins")) {
    menuDashboard::_openBonsdeSortie(this);
  } else if (cle == QStringLiteral("Actualiser")) {
    // Mind the two close keys: "Actualiser" exports and "Actualiser1" imports. Neither is the
    // banner's refresh button, which only reloads the figures.
    co_await _doExport();
  } else if (cle == QStringLiteral("Actualiser1")) {
    co_await _doImport();
  } else if (cle == QStringLiteral("Déconnexion")) {
    _doLogout(&prefs);
  } else if (cle == QStringLiteral("BoutiqueVorsa")) {
    LiensMeruva::ouvrir(this);
  } else if (cle == QStringLiteral("ManuelSecteur")) {
    LiensMeruva::ouvrirManuel(this, _reglages.secteur);
  } else if (cle == QStringLiteral("NotreEquipe")) {
    LiensMeruva::ouvrirEquipe(this);
  } else if (cle == QStringLiteral("DemandeAssistance")) {
    LiensMeruva::ouvrirDemande(this);
  } else if (const QString page = menuDashboard::pagePour(cle, _reglages.secteur); !page.isEmpty() && nav) {
    nav->push(page);
  }
}

// Hands the orders page its account and branch as arguments read from the preferences; a missing
// value is passed as an empty string. An exception is shown as a message on the screen.
void Dashboard::_ouvrirCommandesPalettes() {
  try {
    const auto& prefs = PreferencesStore::instance();
    const auto lire = [&prefs](const char* k) {
      return prefs.getString(QString::fromLatin1(k)).value_or(QString());
    };
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("GererCommandesPage"), {{QStringLiteral("email"), lire("email")},
                                                       {QStringLiteral("idm"), lire("idm")},
                                                       {QStringLiteral("idsuc"), lire("idsuc")}});
  } catch (const std::exception& e) {
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
  }
}

// Opens the synchronisation page on tab 0 and reloads the figures after the wait, if the home is
// still there.
QCoro::Task<> Dashboard::_doExport() {
  QPointer<Dashboard> self(this);
  const QVariantMap args{{QStringLiteral("initialTab"), 0}};
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("SyncStatsScreen"), args);
  if (self) self->_refreshStats();
}

// Same course as _doExport, on tab 1; the reload matters more here, since imported rows change the
// figures.
QCoro::Task<> Dashboard::_doImport() {
  QPointer<Dashboard> self(this);
  const QVariantMap args{{QStringLiteral("initialTab"), 1}};
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("SyncStatsScreen"), args);
  if (self) self->_refreshStats();
}

void Dashboard::_doLogout(PreferencesStore* prefs) { deconnexionEcran::deconnecter(this, prefs); }
