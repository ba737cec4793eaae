/*
 * Builds the hotel home page: a title bar, a hidden error banner and a scrolling grid of tiles,
 * all made in the constructor before any data is there. _load then reads the rooms and the stored
 * preferences into members, and _afficher writes the title and the room count from them. Tiles go
 * through _open and menu entries through _onMenu; both wait for the page they push and then load
 * again, because the figures may have changed meanwhile. Loads may overlap, so a request number
 * decides which one may touch the screen. The menu is built anew at each opening from the role and
 * online flag of the last load that succeeded.
 */
#include "secteurs/hotel/hotel_dashboard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/dashboard_entry_hook.h"
#include "auth/deconnexion_ecran.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "guide/liens_meruva.h"
#include "guide/menu_decrit.h"
#include "secteurs/hotel/tables_hotel.h"
#include "succursales/succursale_switcher.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/attente_page.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace hotelDashboard {
namespace {
// The label, description and icon are read back as UTF-8, while valeur and page are read as
// Latin-1, so these two must stay plain ASCII.
struct EntreeMenu {
  const char* label;
  const char* description;
  const char* valeur;
  const char* icone;
  const char* page;
};

// One table serves three readers: valeursMenu filters it, ouvrirMenu draws it and pageMenu looks
// up the page. A new entry added here therefore needs no other change to be shown and opened,
// unless it depends on the role or the online flag.
const QList<EntreeMenu>& entreesMenu() {
  static const QList<EntreeMenu> e{
      {"Profil", "Informations de l'entreprise, réglages et options.", "Profil", "👤", "ProfileScreen"},
      {"Configuration & tarifs", "Paramètres et tarifs de l'établissement.", "Config", "⚙",
       "HotelConfigScreen"},
      {"Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "Succursales", "🏬",
       "SuccursalPage"},
      {"Comptes de trésorerie", "Caisses et comptes bancaires de l'entreprise.", "Tresorerie", "🏦",
       "GestionCompteScreen"},
      {"Importer les données", "Récupère les données du serveur sur cet appareil.", "Importer", "⬇",
       "SyncStatsScreen"},
      {"Exporter les données", "Envoie vos données locales vers le serveur.", "Exporter", "⬆",
       "SyncStatsScreen"},
  };
  return e;
}

// The page a menu value opens and its arguments; empty for a value with no page.
QString pageMenu(const QString& valeur, QVariantMap& args) {
  // The first entry with that value wins, so the values must stay unique even where two entries
  // share a page.
  for (const EntreeMenu& e : entreesMenu()) {
    if (valeur != QLatin1String(e.valeur)) continue;
    // Import and export open the same page, and only this argument tells them apart: 1 for import,
    // 0 for export. For the other values args is left as it came.
    if (valeur == QLatin1String("Importer")) args.insert(QStringLiteral("initialTab"), 1);
    if (valeur == QLatin1String("Exporter")) args.insert(QStringLiteral("initialTab"), 0);
    return QString::fromLatin1(e.page);
  }
  return {};
}
}  // namespace
}  // namespace hotelDashboard

// The order here is the order on screen and also gives each button its object name, so a tile
// inserted in the middle renumbers those after it. The rooms tile has an empty subtitle because
// _afficher writes the count there. Two tiles may open the same page, as the stays and the
// consumptions do.
const QList<HotelDashboard::Tuile>& HotelDashboard::tuiles() {
  static const QList<Tuile> t{
      {QStringLiteral("Tableau de bord"), QStringLiteral("Occupation & alertes"),
       QStringLiteral("HotelTableauBordScreen"), QStringLiteral("📈")},
      {QStringLiteral("Planning"), QStringLiteral("Occupation par jour"),
       QStringLiteral("HotelPlanningScreen"), QStringLiteral("📅")},
      {QStringLiteral("Chambres"), QString(), QStringLiteral("HotelChambresScreen"), QStringLiteral("🛏")},
      {QStringLiteral("État des chambres"), QStringLiteral("Rapport PDF et Excel"),
       QStringLiteral("HotelRapportChambresScreen"), QStringLiteral("📄")},
      {QStringLiteral("Configuration & tarifs"), QStringLiteral("Nuitée, grille de prix"),
       QStringLiteral("HotelConfigScreen"), QStringLiteral("⚙")},
      {QStringLiteral("Réservations"), QStringLiteral("Bloquer une chambre"),
       QStringLiteral("HotelReservationsScreen"), QStringLiteral("🔖")},
      {QStringLiteral("Séjours / Check-in"), QStringLiteral("Arrivées & départs"),
       QStringLiteral("HotelSejoursScreen"), QStringLiteral("🛎")},
      {QStringLiteral("Consommations"), QStringLiteral("Sur un séjour en cours"),
       QStringLiteral("HotelSejoursScreen"), QStringLiteral("🍽")},
      {QStringLiteral("Historique clients"), QStringLiteral("Rechercher & fiche PDF"),
       QStringLiteral("HotelClientsScreen"), QStringLiteral("🔎")},
      {QStringLiteral("Factures"), QStringLiteral("Émettre & encaisser"),
       QStringLiteral("HotelFacturesScreen"), QStringLiteral("🧾")},
      {QStringLiteral("Locataires"), QStringLiteral("Loyers & garanties"),
       QStringLiteral("HotelLocatairesScreen"), QStringLiteral("🏠")},
      {QStringLiteral("Clients / Sociétés"), QStringLiteral("Facturation société"),
       QStringLiteral("GestionClients"), QStringLiteral("👥")},
      {QStringLiteral("Dépenses"), QStringLiteral("Charges & sorties"), QStringLiteral("DepensesScreen"),
       QStringLiteral("💸")},
      {QStringLiteral("Ventes"), QStringLiteral("Encaisser (ancien flux)"), QStringLiteral("VentesScreen"),
       QStringLiteral("🛒")},
      {QStringLiteral("Produits / Stock"), QStringLiteral("Catalogue & stock"),
       QStringLiteral("ProduitsScreen"), QStringLiteral("📦")},
      {QStringLiteral("Rapport de caisse"), QStringLiteral("Trésorerie & recettes"),
       QStringLiteral("RapportCaisseScreen"), QStringLiteral("💰")},
  };
  return t;
}

// The result must stay between 1 and 4: _placerTuiles divides by it and sets the stretch of four
// columns only.
int HotelDashboard::colonnes(int largeur) {
  if (largeur >= 1100) return 4;
  if (largeur >= 760) return 3;
  return 2;
}

// The role must be exactly "Admin" for the branches entry, so it is absent while the role is still
// empty, before the first load. The flag "oui" removes import and export together. An Admin with
// "non" gets all 6 table entries plus the 6 fixed ones, 12 values; another role with "oui" gets 3
// + 6 = 9.
QStringList HotelDashboard::valeursMenu(const QString& role, const QString& internetOnly) {
  QStringList v;
  for (const hotelDashboard::EntreeMenu& e : hotelDashboard::entreesMenu()) {
    const QString valeur = QString::fromLatin1(e.valeur);
    if (valeur == QLatin1String("Succursales") && role != QLatin1String("Admin")) continue;
    if ((valeur == QLatin1String("Importer") || valeur == QLatin1String("Exporter")) &&
        internetOnly == QLatin1String("oui"))
      continue;
    v << valeur;
  }
  // These values are returned for every role and flag. ouvrirMenu does not draw them from this
  // list: it adds its common items and the sign-out itself.
  v << QStringLiteral("Theme") << QStringLiteral("BoutiqueVorsa") << QStringLiteral("ManuelSecteur")
    << QStringLiteral("DemandeAssistance") << QStringLiteral("NotreEquipe") << QStringLiteral("Deconnexion");
  return v;
}

// The widgets come first and the tasks last, since _load writes to the title, the banner and the
// rooms subtitle as soon as it has an answer.
HotelDashboard::HotelDashboard(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HotelDashboard"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreHotel"));
  auto* lb = disposition::ligne(barre, {16, 8, 12, 8});
  _titre = new QLabel(barre);
  _titre->setObjectName(QStringLiteral("titreHotel"));
  _titre->setTextFormat(Qt::PlainText);
  _titre->setProperty("role", QStringLiteral("titre"));
  lb->addWidget(_titre, 1);
  // The two strings handed to the callback are ignored, because _load reads the branch name again
  // from the preferences. The switcher gets its parent when the layout of the bar takes it.
  lb->addWidget(new SuccursaleSwitcher(
      [this](const QString&, const QString&) { lancerTache(_load(), QStringLiteral("Accueil hôtel")); }));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), barre,
                                   QStringLiteral("boutonActualiser"));
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("Accueil hôtel")); });
  lb->addWidget(actualiser);
  lb->addWidget(new BadgeConflits(barre));
  auto* logo = new QLabel(barre);
  logo->setObjectName(QStringLiteral("logoProduit"));
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(96, 32)));
  lb->addWidget(logo);
  _boutonMenu = boutonMenu(barre, QStringLiteral("menuHotel"));
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  racine->addWidget(barre);

  // The banner sits between the bar and the grid, so a failure leaves the tiles visible and
  // usable. _load alone shows it, and hides it again on the next success.
  _bandeauErreur = surface::cadre(this, "message", QStringLiteral("bandeauErreur"));
  _bandeauErreur->setProperty("genre", QStringLiteral("erreur"));
  auto* le = disposition::ligne(_bandeauErreur, {16, 8, 16, 8});
  _texteErreur = new QLabel(_bandeauErreur);
  _texteErreur->setObjectName(QStringLiteral("texteErreurChargement"));
  _texteErreur->setTextFormat(Qt::PlainText);
  _texteErreur->setWordWrap(true);
  le->addWidget(_texteErreur, 1);
  auto* reessayer = bouton::simple(QStringLiteral("Réessayer"), _bandeauErreur, "secondaire",
                                   QStringLiteral("boutonReessayer"));
  connect(reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("Accueil hôtel")); });
  le->addWidget(reessayer);
  _bandeauErreur->hide();
  racine->addWidget(_bandeauErreur);

  auto* defile = defilement::zone(this);
  auto* grille = surface::fond(nullptr, "transparent");
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(16, 16, 16, 16);
  _grille->setSpacing(12);
  defile->setWidget(grille);
  racine->addWidget(defile, 1);

  // The buttons are created here but not yet put in the grid. The first resize event does that, as
  // _colonnes starts at 0 and so differs from any real column count.
  for (int i = 0; i < tuiles().size(); ++i) {
    const Tuile& t = tuiles().at(i);
    auto* b = new QPushButton(grille);
    b->setObjectName(QStringLiteral("tuile%1").arg(i + 1));
    b->setProperty("role", QStringLiteral("carte"));
    b->setProperty("page", t.page);
    b->setAccessibleName(t.titre);
    b->setMinimumHeight(120);
    auto* l = disposition::colonne(b, {12, 12, 12, 12});
    auto* icone = new QLabel(t.icone, b);
    icone->setAlignment(Qt::AlignCenter);
    icone->setFixedSize(48, 48);
    icone->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 32, 96, 30); border-radius: 24px; "
                       "font-size: 22px; }"));
    auto* titre = new QLabel(t.titre, b);
    titre->setObjectName(QStringLiteral("titreTuile"));
    titre->setAlignment(Qt::AlignCenter);
    titre->setWordWrap(true);
    police::gras(titre);
    auto* sous = new QLabel(t.sousTitre, b);
    sous->setObjectName(QStringLiteral("sousTitreTuile"));
    sous->setAlignment(Qt::AlignCenter);
    sous->setWordWrap(true);
    sous->setProperty("role", QStringLiteral("petit"));
    // The label is kept so that _afficher can rewrite it after each load without searching for it.
    if (t.page == QLatin1String("HotelChambresScreen")) _sousTitreChambres = sous;
    // The labels cover most of the button; with this attribute the mouse events over them go to
    // the button itself.
    for (QLabel* x : {icone, titre, sous}) x->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addStretch();
    l->addWidget(icone, 0, Qt::AlignHCenter);
    l->addWidget(titre);
    l->addWidget(sous);
    l->addStretch();
    const QString page = t.page;
    connect(b, &QPushButton::clicked, this,
            [this, page] { lancerTache(_open(page), QStringLiteral("Accueil hôtel")); });
    _tuiles << b;
  }
  // first() needs a list that is not empty, so this has to follow the loop above.
  clavier::premierFocus(this, _tuiles.first());
  // Until the first load ends, this shows the general title and "0 libres / 0".
  _afficher();

  // None of the three waits for another; the home is drawn at once.
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  lancerTache(PaymentModeService::instance().seedDefaults(), QStringLiteral("Comptes par défaut"));
  lancerTache(_load(), QStringLiteral("Accueil hôtel"));
  // A reload started from here takes a request number like the others, so it may overlap with a
  // manual refresh.
  suiviReception::suivre(this,
                         {tablesHotel::kChambres, tablesHotel::kReservations, tablesHotel::kSejours,
                          tablesHotel::kVentes, tablesHotel::kPaiements, tablesHotel::kFactures},
                         [this] { return _load(); });
}

QString HotelDashboard::titre() const { return _titre->text(); }

void HotelDashboard::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placerTuiles();
}

// Lays the tiles out row by row, and does nothing while the column count is unchanged, which
// spares the work on most steps of a window drag. At a width of 800 there are 3 columns, so the
// tile at index 7 goes to row 7 / 3 = 2, column 7 % 3 = 1.
void HotelDashboard::_placerTuiles() {
  const int n = colonnes(width());
  if (n == _colonnes) return;
  _colonnes = n;
  // Taking a button out of the layout neither deletes nor hides it; it keeps its parent and is
  // added again just below.
  for (QPushButton* b : _tuiles) _grille->removeWidget(b);
  for (int i = 0; i < _tuiles.size(); ++i) _grille->addWidget(_tuiles.at(i), i / n, i % n);
  // The loop covers all four possible columns, not just n. Going from 4 to 2, columns 2 and 3 must
  // return to 0 or they would keep a share of the width while empty.
  for (int c = 0; c < 4; ++c) _grille->setColumnStretch(c, c < n ? 1 : 0);
}

void HotelDashboard::_afficher() {
  _titre->setText(_nomSuccursale.isEmpty() ? QStringLiteral("Hôtel — Tableau de bord")
                                           : _nomSuccursale + QStringLiteral(" — Hôtel"));
  if (_sousTitreChambres)
    _sousTitreChambres->setText(QString::number(_nbLibres) + QStringLiteral(" libres / ") +
                                QString::number(_nbChambres));
}

// Each call takes the next number and goes on after the wait only if it still holds the latest. If
// load 1 answers after load 2 has started, 1 differs from 2 and its result is dropped, be it rooms
// or an error.
QCoro::Task<> HotelDashboard::_load() {
  QPointer<HotelDashboard> self(this);
  const int demande = ++_demande;
  // Counts the loads started, including those that fail or are dropped later.
  ++_chargements;
  try {
    const Rows chambres = co_await _service.getChambres();
    // The pointer is tested first because _demande is a member and can't be read once the widget
    // is gone.
    if (!self || demande != _demande) co_return;
    // Read after the wait, so that the name, role and flag are the current ones when they are
    // shown with the rooms.
    const PreferencesStore& p = PreferencesStore::instance();
    _nomSuccursale = p.texte(QStringLiteral("nomsuccursale"));
    _role = p.texte(QStringLiteral("role"));
    _internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
    _nbChambres = int(chambres.size());
    _nbLibres = 0;
    for (const Row& c : chambres) {
      const QVariant s = c.value(QStringLiteral("statut"));
      // A room with no status counts as free. Three rooms, one without status, one "libre" and one
      // with another status, give "2 libres / 3".
      if (s.isNull() || s.toString() == QLatin1String("libre")) ++_nbLibres;
    }
    _bandeauErreur->hide();
    _afficher();
  } catch (const std::exception& e) {
    // A late failure must not cover the result of a newer load, hence the same test as on success.
    if (!self || demande != _demande) co_return;
    // The previous figures stay; the failure shows with a way to try again.
    _texteErreur->setText(QStringLiteral("Erreur : ") + texteErreur(e));
    _bandeauErreur->show();
  }
}

// The page name is taken by value, as the coroutine still needs it after the caller's own string
// may be gone.
QCoro::Task<> HotelDashboard::_open(QString page) {
  QPointer<HotelDashboard> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page);
  if (self) co_await _load();
}

// The pointer returned is valid only while the menu is open.
QMenu* HotelDashboard::ouvrirMenu() {
  auto* menu = new QMenu(this);
  defilement::menu(menu, this);
  menu->setObjectName(QStringLiteral("menuHotelOuvert"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QStringList valeurs = valeursMenu(_role, _internetOnly);
  for (const hotelDashboard::EntreeMenu& e : hotelDashboard::entreesMenu())
    if (valeurs.contains(QString::fromLatin1(e.valeur)))
      itemMenuDecrit(menu, QString::fromUtf8(e.description), QString::fromUtf8(e.icone),
                     QString::fromUtf8(e.label), QString::fromLatin1(e.valeur));
  // The common items come after the sector's own, which leaves the sign-out in last place.
  itemsCommunsDashboard(menu);
  itemMenuDecrit(menu, QStringLiteral("Ferme la session sur cet appareil."), QStringLiteral("⎋"),
                 QStringLiteral("Déconnexion"), QStringLiteral("Deconnexion"));
  // One handler serves the whole menu: each item carries its value as data, and an item without
  // one is ignored here. The value is copied out first, since the menu may be deleted while the
  // task still runs.
  connect(menu, &QMenu::triggered, this, [this](QAction* a) {
    const QString v = a->data().toString();
    if (!v.isEmpty()) lancerTache(_onMenu(v), QStringLiteral("Menu hôtel"));
  });
  // The right edges of menu and button are aligned: with the button's right edge at 1180 and a
  // menu 260 wide, the menu starts at 920. The size hint is used because the menu has not been
  // shown yet and has no final width.
  const QPoint bas = _boutonMenu->mapToGlobal(QPoint(_boutonMenu->width(), _boutonMenu->height()));
  menu->popup(QPoint(bas.x() - menu->sizeHint().width(), bas.y()));
  return menu;
}

// The five values named here are handled by a direct call, with no reload afterwards. Any other is
// looked up as a page, and the home is loaded again when the wait on that page ends.
QCoro::Task<> HotelDashboard::_onMenu(QString valeur) {
  QPointer<HotelDashboard> self(this);
  if (valeur == QLatin1String("BoutiqueVorsa")) {
    LiensMeruva::ouvrir(this);
  } else if (valeur == QLatin1String("ManuelSecteur")) {
    LiensMeruva::ouvrirManuel(this, PreferencesStore::instance().texte(QStringLiteral("secteur")));
  } else if (valeur == QLatin1String("DemandeAssistance")) {
    LiensMeruva::ouvrirDemande(this);
  } else if (valeur == QLatin1String("NotreEquipe")) {
    LiensMeruva::ouvrirEquipe(this);
  } else if (valeur == QLatin1String("Deconnexion")) {
    deconnexionEcran::deconnecter(this);
  } else {
    QVariantMap args;
    const QString page = hotelDashboard::pageMenu(valeur, args);
    // A value without a page, such as "Theme", ends here with nothing opened or reloaded.
    if (page.isEmpty()) co_return;
    co_await attentePage::pousserEtAttendre(Navigateur::de(this), page, args);
    if (self) co_await _load();
  }
}
