/*
 * Builds the parking home page once, then refills its labels and charts from three service reads.
 * _loadAll numbers each request, awaits the reads and stores their results together in _stats,
 * _jours and _repartition; _afficher then turns that state into text, bars, ring and legend. The
 * chart helpers only read this state, filtered by one currency, _devise, which _afficher replaces
 * when it no longer occurs in the rows. Shortcuts, the menu and the floating button all end in
 * _go, which waits for the opened page and then loads again. Coroutines check a QPointer after
 * waiting, since the screen may be destroyed meanwhile.
 */
#include "secteurs/parking/dashboard_parking_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/lecteur_nombre.h"
#include "core/preference.h"

#include "accueil/dashboard_entry_hook.h"
#include "accueil/menu_accueil.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/parking/elements_parking.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/graphiques/graphique_anneau.h"
#include "ui/graphiques/graphique_series.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace dashboardParkingScreen {
namespace {

const auto kTache = "Accueil parking";
// Shared by the counters, the slice colours and the bars. _countsGrid also compares against kBleu
// to pick another text colour, so changing this value changes which counter is matched.
const QColor kBleu(0x00, 0x20, 0x60);
const QColor kCiel(0x0E, 0xA5, 0xE9);
const QColor kVert(0x22, 0xC5, 0x5E);

// Built once and used both to open the menu and to resolve the chosen key, so the two can't
// disagree. The first string of an entry is the key that comes back to _onMenu; changing it
// changes what the lookup has to find.
const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"live", "Parking en direct", "Véhicules présents, entrées et sorties en cours.", "🚗",
       "ParkingLiveScreen", false, false},
      {"tarifs", "Grille tarifaire", "Tarifs appliqués selon la durée et le type de véhicule.", "🏷",
       "ParkingTarifsScreen", false, false},
      {"abonnes", "Abonnés", "Clients au forfait, échéances et renouvellements.", "🪪",
       "ParkingAbonnesScreen", false, false},
      {"places", "Emplacements", "Emplacements du parking et leur occupation.", "🅿", "ParkingPlacesScreen",
       false, false},
      {"rapport", "Rapport de caisse", "Recettes encaissées sur une période, en PDF.", "🧾",
       "ParkingRapportCaisseScreen", false, true},
      {"depenses", "Dépenses", "Charges payées, par catégorie et par période.", "💸", "DepensesScreen", false,
       false},
      {"comptes", "Comptes de trésorerie", "Caisses et comptes bancaires de l'entreprise.", "🏦",
       "GestionCompteScreen", false, false},
      {"travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", false, false},
      {"transactions_mm", "Transactions Mobile Money", "Paiements reçus par Mobile Money et leur statut.",
       "📱", "TransactionMobileMoneyScreen", true, false},
      {"succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true, false},
      {"profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false,
       true},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false,
       false},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false, false},
  };
  return e;
}

}  // namespace
}  // namespace dashboardParkingScreen

// Colours repeat after six slices: index 6 gives the first one again. The index must not be
// negative, because % keeps the sign and would read before the array.
QColor DashboardParkingScreen::couleurSection(int i) {
  static const QColor c[] = {dashboardParkingScreen::kBleu, dashboardParkingScreen::kCiel,
                             dashboardParkingScreen::kVert, QColor(0xF5, 0x9E, 0x0B),
                             QColor(0xEF, 0x44, 0x44),      QColor(0x8B, 0x5C, 0xF6)};
  return c[i % 6];
}

// A kind without a label here comes back unchanged, so a new kind still shows in the legend under
// its stored name.
QString DashboardParkingScreen::libelleType(const QString& type) {
  if (type == QLatin1String("ticket")) return QStringLiteral("Tickets");
  if (type == QLatin1String("abonnement")) return QStringLiteral("Abonnements");
  if (type == QLatin1String("penalite")) return QStringLiteral("Pénalités");
  return type;
}

DashboardParkingScreen::DashboardParkingScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardParkingScreen"));
  // The service is refreshed before its user name and branch are read. Both texts must be set
  // before _header runs, because it copies them into its labels.
  _service.refresh();
  _nomUtilisateur = _service.nom();
  _sousTitre = _service.idSuc().isEmpty() ? QStringLiteral("Parking") : preference::nomSuccursale();
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreParking"));
  barre->setMinimumHeight(56);
  auto* lb = disposition::ligne(barre, {16, 6, 12, 6});
  auto* titre = elementsParking::texte(QStringLiteral("Parking"), barre, 0, true);
  titre->setObjectName(QStringLiteral("titreEcran"));
  titre->setProperty("role", "titre");
  lb->addWidget(titre, 1);
  // Changing branch reloads the figures through _loadAll; its request number makes any load still
  // running for the former branch drop its results.
  auto* switcher = new SuccursaleSwitcher(
      [this](const QString&, const QString&) {
        lancerTache(_loadAll(), QString::fromUtf8(dashboardParkingScreen::kTache));
      },
      barre);
  lb->addWidget(switcher);
  lb->addWidget(new NotificationBell(barre, Qt::white));
  lb->addWidget(new BadgeConflits(barre));
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  if (images::existe(logo)) lb->addWidget(new ImageTheme(logo, QSize(90, 32), barre));
  _menu = boutonMenu(barre, QStringLiteral("menuParking"));
  connect(_menu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_menu);
  racine->addWidget(barre);

  // The order of the pages matters: _afficher selects them by index, 0 for the waiting ring and 1
  // for the scrolled content.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* defile = defilement::zone(_pile, QStringLiteral("defileParking"));
  auto* contenu = surface::fond(nullptr, "transparent");
  // The bottom margin of 90 lets the last card scroll clear of the floating button, which lies
  // over the page instead of taking a place in the layout.
  auto* col = disposition::colonne(contenu, {16, 16, 16, 90}, 14);
  col->addWidget(_header(contenu));
  col->addWidget(_countsGrid(contenu));

  _banniere = carte::cadre(contenu, QStringLiteral("banniereRecette"));
  _banniere->setStyleSheet(
      QStringLiteral("#banniereRecette { background: rgba(34,197,94,0.14); border: 1px solid "
                     "rgba(34,197,94,0.45); border-radius: 12px; }"));
  auto* lban = disposition::ligne(_banniere, {14, 10, 14, 10});
  lban->addWidget(elementsParking::texte(QStringLiteral("💵"), _banniere, 20));
  auto* vban = new QVBoxLayout;
  auto* petit = elementsParking::texte(QStringLiteral("Recette du jour"), _banniere, 9);
  petit->setProperty("role", "discret");
  vban->addWidget(petit);
  _recette = elementsParking::texte({}, _banniere, 0, true);
  _recette->setObjectName(QStringLiteral("recetteJour"));
  vban->addWidget(_recette);
  lban->addLayout(vban, 1);
  col->addWidget(_banniere);
  col->addWidget(_quickActions(contenu));

  // Francs and dollars never share an axis nor a ring: one currency at a time.
  _choixDevise = new QComboBox(contenu);
  _choixDevise->setObjectName(QStringLiteral("choixDeviseGraphiques"));
  _choixDevise->setAccessibleName(QStringLiteral("Devise des graphiques"));
  _choixDevise->setFocusPolicy(Qt::StrongFocus);
  connect(_choixDevise, &QComboBox::currentTextChanged, this, [this](const QString& d) {
    // An empty text is what a combo without items reports, and the shown currency needs no second
    // redraw, so both are ignored.
    if (!d.isEmpty() && d != _devise) choisirDeviseGraphiques(d);
  });
  auto* t1 = elementsParking::texte(QStringLiteral("Recette des 7 derniers jours"), contenu, 0, true);
  auto* rangT1 = new QHBoxLayout;
  rangT1->addWidget(t1, 1);
  rangT1->addWidget(_choixDevise);
  col->addLayout(rangT1);
  QWidget* carteBarres = _carteGraphique(contenu, QStringLiteral("carteBarres"));
  // Page 0 is the "Aucune donnée" text and page 1 the chart; _afficher relies on this order, here
  // and in the ring's stack below.
  _pileBarres = new QStackedWidget(carteBarres);
  auto* videB = elementsParking::texte(QStringLiteral("Aucune donnée"), _pileBarres);
  videB->setObjectName(QStringLiteral("aucuneDonneeBarres"));
  videB->setAlignment(Qt::AlignCenter);
  _pileBarres->addWidget(videB);
  _barres = new GraphiqueSeries(_pileBarres);
  _barres->setObjectName(QStringLiteral("graphiqueBarres"));
  _barres->setFormat([](double v) { return montants::formatFr(v); });
  _pileBarres->addWidget(_barres);
  carteBarres->layout()->addWidget(_pileBarres);
  col->addWidget(carteBarres);

  auto* t2 =
      elementsParking::texte(QStringLiteral("Répartition des encaissements (aujourd'hui)"), contenu, 0, true);
  col->addWidget(t2);
  QWidget* carteAnneau = _carteGraphique(contenu, QStringLiteral("carteAnneau"));
  _pileAnneau = new QStackedWidget(carteAnneau);
  auto* videA = elementsParking::texte(QStringLiteral("Aucune donnée"), _pileAnneau);
  videA->setObjectName(QStringLiteral("aucuneDonneeAnneau"));
  videA->setAlignment(Qt::AlignCenter);
  _pileAnneau->addWidget(videA);
  auto* deux = surface::fond(_pileAnneau, "transparent");
  auto* ld = new QHBoxLayout(deux);
  _anneau = new GraphiqueAnneau(deux);
  _anneau->setObjectName(QStringLiteral("graphiqueAnneau"));
  ld->addWidget(_anneau, 1);
  auto* legende = surface::fond(deux, "transparent", QStringLiteral("legendeAnneau"));
  _legende = new QVBoxLayout(legende);
  // This stretch stays the last item for good: _afficher clears the legend down to one item and
  // inserts the new lines before it, which keeps them packed at the top.
  _legende->addStretch();
  ld->addWidget(legende, 1);
  _pileAnneau->addWidget(deux);
  carteAnneau->layout()->addWidget(_pileAnneau);
  col->addWidget(carteAnneau);
  col->addStretch();
  // The content was created without a parent; setWidget gives it to the scroll area, which then
  // owns it and everything inside.
  defile->setWidget(contenu);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  auto* flottant = bouton::simple(QStringLiteral("🚗  Entrée / Sortie"), this, "primaire",
                                  QStringLiteral("boutonEntreeSortie"), 48);
  flottant->adjustSize();
  connect(flottant, &QPushButton::clicked, this, [this] {
    lancerTache(_go(QStringLiteral("ParkingLiveScreen")), QString::fromUtf8(dashboardParkingScreen::kTache));
  });
  // resizeEvent uses this pointer directly, so it has to be set before the screen is shown and
  // gets its first size.
  _flottant = flottant;
  clavier::premierFocus(this, flottant);

  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  // _loading starts as true, so this first call only selects the waiting ring; the figures appear
  // when the load below ends.
  _afficher();
  lancerTache(_loadAll(), QString::fromUtf8(dashboardParkingScreen::kTache));
  suiviReception::suivre(this,
                         {QStringLiteral("parking_abonnes"), QStringLiteral("parking_encaissements"),
                          QStringLiteral("parking_tickets")},
                         [this] { return _loadAll(); });
}

// The floating button belongs to no layout, so it is placed by hand, 20 pixels from the right and
// bottom edges: in a page 800 wide, a button 180 wide starts at x = 600. raise keeps it above the
// page stack.
void DashboardParkingScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _flottant->adjustSize();
  _flottant->move(width() - _flottant->width() - 20, height() - _flottant->height() - 20);
  _flottant->raise();
}

// The card comes back with an empty column layout already installed; the constructor adds each
// chart stack through layout(). The fixed height stops the page from jumping when a stack switches
// between its text and its chart.
QWidget* DashboardParkingScreen::_carteGraphique(QWidget* parent, const QString& nom) {
  QFrame* c = carte::cadre(parent, nom);
  c->setFixedHeight(220);
  disposition::colonne(c, {12, 12, 12, 8});
  return c;
}

QWidget* DashboardParkingScreen::_header(QWidget* parent) {
  auto* c = new QFrame(parent);
  c->setObjectName(QStringLiteral("enteteParking"));
  c->setStyleSheet(
      QStringLiteral("#enteteParking { border-radius: 16px; background: qlineargradient(x1:0, y1:0, "
                     "x2:1, y2:1, stop:0 #002060, stop:1 #0EA5E9); } #enteteParking QLabel { color: "
                     "white; background: transparent; }"));
  auto* l = disposition::ligne(c, {16, 14, 16, 14});
  auto* icone = elementsParking::texte(QStringLiteral("🅿"), c, 22, true);
  icone->setFixedSize(48, 48);
  icone->setAlignment(Qt::AlignCenter);
  // The radius is half of the fixed 48-pixel side, which makes the square label a disc; change
  // both together.
  icone->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,0.2); border-radius: 24px; }"));
  l->addWidget(icone);
  auto* v = new QVBoxLayout;
  auto* bonjour = elementsParking::texte(
      QStringLiteral("Bonjour") +
          (_nomUtilisateur.isEmpty() ? QString() : QStringLiteral(", ") + _nomUtilisateur),
      c, 15, true);
  bonjour->setObjectName(QStringLiteral("bonjour"));
  v->addWidget(bonjour);
  auto* sous = elementsParking::texte(_sousTitre, c);
  sous->setObjectName(QStringLiteral("sousTitre"));
  v->addWidget(sous);
  l->addLayout(v, 1);
  return c;
}

// Each pass appends its value label to _valeurs, and _afficher fills that list by position. The
// order here must therefore match its keys: presents, ticketsJour, abonnesActifs.
QWidget* DashboardParkingScreen::_countsGrid(QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* g = disposition::ligne(w, {}, 10);
  const struct {
    const char* nom;
    const char* label;
    const char* icone;
    QColor couleur;
  } cartes[] = {{"cartePresents", "Présents", "🚗", dashboardParkingScreen::kBleu},
                {"carteTicketsJour", "Tickets/jour", "🎫", dashboardParkingScreen::kCiel},
                {"carteAbonnes", "Abonnés", "🪪", dashboardParkingScreen::kVert}};
  for (const auto& k : cartes) {
    QFrame* c = carte::cadre(w, QLatin1String(k.nom));
    c->setMinimumHeight(88);
    auto* v = disposition::colonne(c, {8, 10, 8, 10}, 2);
    auto* icone = elementsParking::texte(QString::fromUtf8(k.icone), c, 18);
    icone->setAlignment(Qt::AlignCenter);
    v->addWidget(icone);
    auto* valeur = elementsParking::texte(QStringLiteral("0"), c, 18, true);
    valeur->setObjectName(QStringLiteral("valeurCompteur"));
    valeur->setAlignment(Qt::AlignCenter);
    // The number uses the card's colour, except that the dark navy is replaced by a lighter blue.
    valeur->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(k.couleur == dashboardParkingScreen::kBleu ? QStringLiteral("#3B82F6") : k.couleur.name()));
    v->addWidget(valeur);
    auto* label = elementsParking::texte(QString::fromUtf8(k.label), c, 9);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("role", "discret");
    v->addWidget(label);
    _valeurs << valeur;
    g->addWidget(c, 1);
  }
  return w;
}

QWidget* DashboardParkingScreen::_quickActions(QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setSpacing(10);
  const struct {
    const char* nom;
    const char* label;
    const char* icone;
    QColor couleur;
    const char* page;
  } actions[] = {
      {"qaLive", "Entrée / Sortie", "🚗", QColor(0x25, 0x63, 0xEB), "ParkingLiveScreen"},
      {"qaTarifs", "Tarifs", "🏷", dashboardParkingScreen::kCiel, "ParkingTarifsScreen"},
      {"qaAbonnes", "Abonnés", "🪪", dashboardParkingScreen::kVert, "ParkingAbonnesScreen"},
      {"qaPlaces", "Emplacements", "🅿", QColor(0xF5, 0x9E, 0x0B), "ParkingPlacesScreen"},
      {"qaRapport", "Rapport caisse", "🧾", QColor(0x8B, 0x5C, 0xF6), "ParkingRapportCaisseScreen"},
      {"qaDepenses", "Dépenses", "💸", QColor(0xEF, 0x44, 0x44), "DepensesScreen"}};
  int i = 0;
  for (const auto& a : actions) {
    auto* b =
        new QPushButton(QString::fromUtf8(a.icone) + QStringLiteral("\n") + QString::fromUtf8(a.label), w);
    b->setObjectName(QLatin1String(a.nom));
    b->setMinimumHeight(84);
    const QColor c = a.couleur;
    // Each arg call replaces every occurrence of the lowest remaining marker, so three calls fill
    // both the background and the border. For QColor(0x25, 0x63, 0xEB) both become
    // rgba(37,99,235,...), with opacities 0.12 and 0.45.
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: rgba(%1,%2,%3,0.12); border: 1px solid "
                       "rgba(%1,%2,%3,0.45); border-radius: 12px; font-weight: 600; padding: 6px; }")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue()));
    // The lambda outlives this function and its local table, so it captures its own QString rather
    // than the table entry.
    const QString page = QLatin1String(a.page);
    connect(b, &QPushButton::clicked, this,
            [this, page] { lancerTache(_go(page), QString::fromUtf8(dashboardParkingScreen::kTache)); });
    // Three buttons to a row: the fourth, i = 3, goes to row 1, column 0.
    g->addWidget(b, i / 3, i % 3);
    ++i;
  }
  return w;
}

// Several loads can overlap, from the branch switcher, a closed page or received data. Each takes
// the next number, and only the latest may store results and end the waiting state.
QCoro::Task<> DashboardParkingScreen::_loadAll() {
  QPointer<DashboardParkingScreen> self(this);
  const int demande = ++_demande;
  _loading = true;
  _afficher();
  // All three reads are requested before the first is awaited, so none has to wait for another's
  // result before being asked for.
  auto stats = _service.statsDashboard();
  auto jours = _service.recette7Jours();
  auto repartition = _service.repartitionJour();
  bool ok = true;
  // Results stay in locals until all three have arrived. If one read fails, none of them is
  // stored, so the counters, bars and ring never mix an old load with a new one.
  Row s;
  Rows j, r;
  // Each read is awaited even when another failed; a failure keeps the figures silently.
  try {
    s = co_await std::move(stats);
  } catch (const std::exception&) {
    ok = false;
  }
  try {
    j = co_await std::move(jours);
  } catch (const std::exception&) {
    ok = false;
  }
  try {
    r = co_await std::move(repartition);
  } catch (const std::exception&) {
    ok = false;
  }
  // self is tested first because _demande is a member and can't be read once the screen is gone.
  // If load 1 ends while load 2 runs, it finds 1 against 2 and leaves; _loading stays true until
  // load 2 clears it.
  if (!self || demande != _demande) co_return;
  if (ok) {
    _stats = std::move(s);
    _jours = std::move(j);
    _repartition = std::move(r);
  }
  _loading = false;
  _afficher();
}

// Sums are kept in whole cents, so adding many amounts gathers no floating-point error. Two keys
// that normalise to the same currency are merged: 100.50 and 50.00 become 10050 + 5000 = 15050
// cents, shown as 150.50.
QString DashboardParkingScreen::texteRecetteJour() const {
  const QVariantMap recette = _stats.value(QStringLiteral("recetteJour")).toMap();
  QStringList devises;
  QHash<QString, qint64> centimes;
  for (auto it = recette.cbegin(); it != recette.cend(); ++it) {
    const QString d = devisesEntreprise::normaliser(it.key());
    // contains must be tested before the += below, which creates the entry. The separate list
    // keeps the currencies in the order they were met, which QHash doesn't do.
    if (!centimes.contains(d)) devises << d;
    // A value that can't be read as a number counts as zero and doesn't stop the sum.
    centimes[d] += montants::centimes(lecteurNombre::valeur(it.value()).value_or(0));
  }
  QList<QPair<QString, double>> sommes;
  for (const QString& d : devises) sommes.append({d, double(centimes.value(d)) / 100});
  return montants::parDevise(sommes, QStringLiteral("   •   "));
}

// Looks through both the seven-day rows and today's split, so a currency found in just one of them
// can still be chosen. Rows whose total is zero cents are skipped, so they offer no empty chart.
QStringList DashboardParkingScreen::devisesGraphiques() const {
  QStringList l;
  const QString firme = devisesEntreprise::normaliser(_service.devise());
  bool firmeVue = false;
  for (const Rows* lignes : {&_jours, &_repartition})
    for (const Row& r : *lignes) {
      if (montants::centimes(lecteurNombre::champ(r, "total")) == 0) continue;
      const QString d = devisesEntreprise::normaliser(enTexte::lisible(r.value(QStringLiteral("devise"))));
      if (d == firme)
        firmeVue = true;
      else if (!l.contains(d))
        l << d;
    }
  // The firm's currency goes first only if some row uses it. With FC as the firm's currency and
  // rows in USD then FC, the result is FC, USD; with USD alone, FC isn't added.
  if (firmeVue) l.prepend(firme);
  return l;
}

// A currency missing from the rows doesn't last: _afficher falls back to the first one available.
void DashboardParkingScreen::choisirDeviseGraphiques(const QString& devise) {
  _devise = devisesEntreprise::normaliser(devise);
  _afficher();
}

// The result is empty only when no row was loaded for any currency. If rows exist but none matches
// the requested one, seven zeros come back and the chart still draws its axis of days. Labels are
// appended to etiquettes, which the caller must pass in empty.
QList<double> DashboardParkingScreen::_barChart(QStringList* etiquettes, const QString& devise) const {
  if (_jours.isEmpty()) return {};
  const QString dv = devisesEntreprise::normaliser(devise.isEmpty() ? _devise : devise);
  QHash<QString, double> parJour;
  // Several rows of the same day and currency add up under their stored date text. That text must
  // have the form of kJourStocke, or the lookup below misses it and the day shows zero.
  for (const Row& r : _jours)
    if (devisesEntreprise::normaliser(enTexte::lisible(r.value(QStringLiteral("devise")))) == dv)
      parJour[enTexte::lisible(r.value(QStringLiteral("date_operation")))] +=
          lecteurNombre::champ(r, "total");
  QList<double> sommes;
  // The clock is read once, so all seven days are counted from the same date even if midnight
  // passes during the loop.
  const QDate aujourdhui = horloge::maintenant().date();
  // Runs from i = 6, six days ago, down to i = 0, today, so sums and labels come out oldest first
  // and at matching positions.
  for (int i = 6; i >= 0; --i) {
    const QDate d = aujourdhui.addDays(-i);
    sommes << parJour.value(d.toString(formatsDate::kJourStocke), 0);
    if (etiquettes) *etiquettes << d.toString(formatsDate::kJourMois);
  }
  return sommes;
}

// Rows of the same kind are merged into one slice. Tickets 100, subscriptions 50 and tickets 25
// give two sections: Tickets 125 with colour 0 and Abonnements 50 with colour 1.
QList<DashboardParkingScreen::Section> DashboardParkingScreen::_pieChart(const QString& devise) const {
  const QString dv = devisesEntreprise::normaliser(devise.isEmpty() ? _devise : devise);
  QList<Section> sections;
  QStringList cles;
  for (const Row& r : _repartition) {
    const double total = lecteurNombre::champ(r, "total");
    // A slice needs a positive share, so zero and negative rows are left out. _barChart does count
    // negative rows, so its bar for today can differ from the sum of the slices.
    if (montants::centimes(total) <= 0) continue;
    if (devisesEntreprise::normaliser(enTexte::lisible(r.value(QStringLiteral("devise")))) != dv) continue;
    QString type = enTexte::lisible(r.value(QStringLiteral("type_operation")));
    if (type.isEmpty()) type = QStringLiteral("autre");
    const QString libelle = libelleType(type);
    const QString cle = type;
    // cles and sections grow together, so a kind's position in one is its position in the other.
    // Matching uses the stored kind, not its label.
    const qsizetype i = cles.indexOf(cle);
    if (i >= 0) {
      sections[i].total += total;
      continue;
    }
    cles << cle;
    // The size is read before the new section is added, so the first slice gets colour 0. Colours
    // follow the order of the rows, not the kind, and may change from one load to the next.
    sections << Section{libelle, total, couleurSection(int(sections.size()))};
  }
  return sections;
}

// Redraws everything from the stored state and can be called at any time after construction. While
// a load runs it only shows the waiting ring and leaves the rest untouched.
void DashboardParkingScreen::_afficher() {
  if (_loading) {
    _pile->setCurrentIndex(0);
    return;
  }
  _pile->setCurrentIndex(1);
  const char* cles[] = {"presents", "ticketsJour", "abonnesActifs"};
  for (int i = 0; i < 3; ++i) {
    const QVariant v = _stats.value(QLatin1String(cles[i]));
    _valeurs[i]->setText(v.isValid() ? enTexte::lisible(v) : QStringLiteral("0"));
  }
  const QString recette = texteRecetteJour();
  _banniere->setVisible(!recette.isEmpty());
  _recette->setText(recette);

  const QStringList devises = devisesGraphiques();
  // The chosen currency survives a reload as long as some row still uses it. Otherwise the first
  // one is taken; value(0) gives an empty string when the list is empty.
  if (!devises.contains(_devise)) _devise = devises.value(0);
  {
    // Refilling the combo emits currentTextChanged. With USD chosen and the list FC, USD, addItems
    // would make FC current and the handler would overwrite _devise, then call back into this
    // method. The blocker ends with these braces, so the user's own choices still get through.
    const QSignalBlocker bloque(_choixDevise);
    _choixDevise->clear();
    _choixDevise->addItems(devises);
    _choixDevise->setCurrentText(_devise);
  }
  _choixDevise->setVisible(devises.size() > 1);
  // The chart keeps the formatter after this method returns, so the lambda holds its own copy of
  // the currency.
  const QString devise = _devise;
  _barres->setFormat([devise](double v) { return montants::formatMontant(v, devise); });
  QStringList etiquettes;
  const QList<double> sommes = _barChart(&etiquettes);
  _pileBarres->setCurrentIndex(sommes.isEmpty() ? 0 : 1);
  if (!sommes.isEmpty()) {
    graphiques::DonneesSeries d;
    d.type = graphiques::TypeTrace::Barres;
    d.etiquettesX = etiquettes;
    d.series << graphiques::Serie{
        QStringLiteral("Recette (") + _devise + QLatin1Char(')'),
        theme::estSombre() ? dashboardParkingScreen::kCiel : dashboardParkingScreen::kBleu, sommes};
    _barres->setDonnees(d);
  }

  const QList<Section> sections = _pieChart();
  _pileAnneau->setCurrentIndex(sections.isEmpty() ? 0 : 1);
  QList<graphiques::Part> parts;
  for (const Section& s : sections) parts << graphiques::Part{s.total, s.couleur};
  _anneau->setParts(parts);
  // Stops at one item, the final stretch. takeAt hands the layout item over to the caller, so it
  // is deleted here, while its label is left to the event loop through deleteLater.
  while (_legende->count() > 1) {
    QLayoutItem* item = _legende->takeAt(0);
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  int i = 0;
  for (const Section& s : sections) {
    auto* ligne = elementsParking::texte(QStringLiteral("■  ") + s.libelle, _legende->parentWidget());
    ligne->setObjectName(QStringLiteral("legende"));
    ligne->setTextFormat(Qt::RichText);
    // The label is rich text so that only the square takes the slice's colour. The name is escaped
    // because an unknown kind comes straight from the data and could contain markup characters.
    ligne->setText(QStringLiteral("<span style='color:%1'>■</span>&nbsp;&nbsp;%2")
                       .arg(s.couleur.name(), s.libelle.toHtmlEscaped()));
    // The accessible name holds the plain label, without the square and the markup.
    ligne->setAccessibleName(s.libelle);
    _legende->insertWidget(i++, ligne);
  }
}

// page is taken by value because the coroutine stays suspended while the other page is open,
// longer than a caller's string may live. The figures are loaded again on return, since that page
// may have changed them.
QCoro::Task<> DashboardParkingScreen::_go(QString page) {
  QPointer<DashboardParkingScreen> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page);
  if (self) co_await _loadAll();
}

QMenu* DashboardParkingScreen::ouvrirMenu() {
  return menuAccueil::ouvrir(this, _menu,
                             {.nom = QStringLiteral("menuParkingOuvert"),
                              .entrees = dashboardParkingScreen::entrees(),
                              .admin = _service.isAdmin()},
                             [this](const QString& cle) {
                               lancerTache(_onMenu(cle), QString::fromUtf8(dashboardParkingScreen::kTache));
                             });
}

// Entries handled by menuAccueil::commune end here. Any other key is looked up in entrees() with
// the user's admin status, and an empty page name opens nothing.
QCoro::Task<> DashboardParkingScreen::_onMenu(QString cle) {
  if (menuAccueil::commune(this, cle)) co_return;
  const QString page = menuAccueil::page(dashboardParkingScreen::entrees(), cle, _service.isAdmin());
  if (!page.isEmpty()) co_await _go(page);
}
