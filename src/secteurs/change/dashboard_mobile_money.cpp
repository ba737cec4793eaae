/*
 * Builds the exchange home: a title bar above a two-column grid of tiles. The constructor turns
 * the rows of a constant table into buttons, and a row's key ties its tile to the page that ouvrir
 * shows. The role preference is read while the grid is built, so the set of tiles stays fixed for
 * the life of the widget. The menu follows a second route: the picked key goes to surMenu, which
 * offers it to the shared home menu before handling its own entry.
 */
#include "secteurs/change/dashboard_mobile_money.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/menu_accueil.h"
#include "core/preferences_store.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace dashboardMobileMoney {
namespace {
// One row of the tile table. cle must match a branch of ouvrir, since a key without one opens
// nothing; it also ends the button's object name. A row with admin set gets no tile unless the
// role is Admin.
struct Tuile {
  const char* cle;
  const char* icone;
  const char* libelle;
  const char* description;
  bool admin;
};
const Tuile kTuiles[] = {
    {"services", "💱", "Services de change", "Couples de devises, opérations et reçus.", false},
    {"devises", "💲", "Devises", "Les devises de l'entreprise et leurs taux.", false},
    {"solde", "🏦", "Solde de caisse", "Soldes des caisses, mouvements et rapports.", false},
    {"transactions", "📱", "Transactions Mobile Money", "Paiements reçus par Mobile Money.", true},
};
}  // namespace
}  // namespace dashboardMobileMoney

DashboardMobileMoney::DashboardMobileMoney(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardMobileMoney"));
  auto& p = PreferencesStore::instance();
  // The exchange cash ledger is on by default in this sector; a choice already made stays.
  if (p.texte(QStringLiteral("gestion_solde_caisse")).isEmpty())
    p.setString(QStringLiteral("gestion_solde_caisse"), QStringLiteral("oui"));
  // The comparison is exact and case-sensitive, so an empty role counts as a non-administrator.
  const bool admin = p.texte(QStringLiteral("role")) == QLatin1String("Admin");

  auto* racine = disposition::colonne(this, {}, 0);
  auto* barre = surface::cadre(this, "barre");
  auto* lb = disposition::ligne(barre, {16, 10, 8, 10});
  const QString entreprise = p.texte(QStringLiteral("entreprise"));
  auto* titre =
      new QLabel(entreprise.isEmpty() ? QStringLiteral("Change et Mobile Money") : entreprise, barre);
  titre->setObjectName(QStringLiteral("titreAccueil"));
  titre->setProperty("role", QStringLiteral("titre"));
  lb->addWidget(titre, 1);
  lb->addWidget(new BadgeConflits(barre));
  _boutonMenu = boutonMenu(barre, QStringLiteral("menuChange"));
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* grille = new QGridLayout(corps);
  grille->setContentsMargins(20, 20, 20, 20);
  grille->setSpacing(14);
  // Counts the tiles placed, not the table rows, so a skipped tile leaves no hole in the grid.
  int n = 0;
  for (const dashboardMobileMoney::Tuile& t : dashboardMobileMoney::kTuiles) {
    if (t.admin && !admin) continue;
    auto* tuile = new QPushButton(corps);
    tuile->setObjectName(QStringLiteral("tuile_") + QString::fromLatin1(t.cle));
    tuile->setProperty("role", QStringLiteral("carte"));
    tuile->setAccessibleName(QString::fromUtf8(t.libelle));
    tuile->setToolTip(QString::fromUtf8(t.description));
    tuile->setMinimumSize(200, 120);
    tuile->setCursor(Qt::PointingHandCursor);
    auto* lt = disposition::colonne(tuile, {14, 12, 14, 12});
    auto* icone = new QLabel(QString::fromUtf8(t.icone), tuile);
    icone->setStyleSheet(QStringLiteral("font-size: 30px; background: transparent;"));
    auto* libelle = new QLabel(QString::fromUtf8(t.libelle), tuile);
    libelle->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; background: transparent;"));
    auto* description = new QLabel(QString::fromUtf8(t.description), tuile);
    description->setProperty("role", QStringLiteral("discret"));
    description->setWordWrap(true);
    // Mouse events pass through the labels to the button beneath, so the whole tile reacts as one
    // target.
    for (auto* l : {icone, libelle, description}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    lt->addWidget(icone);
    lt->addWidget(libelle);
    lt->addWidget(description);
    lt->addStretch();
    connect(tuile, &QPushButton::clicked, this, [this, cle = QString::fromLatin1(t.cle)] { ouvrir(cle); });
    // Two tiles per row: the third has n = 2 and lands at row 2 / 2 = 1, column 2 % 2 = 0.
    grille->addWidget(tuile, n / 2, n % 2);
    ++n;
  }
  // Rounding up gives the first row below the tiles: with 3 or 4 of them, rows 0 and 1 are used
  // and the result is 2. That empty row takes the spare height and keeps the tiles at the top.
  grille->setRowStretch((n + 1) / 2, 1);
  racine->addWidget(corps, 1);
}

QMenu* DashboardMobileMoney::ouvrirMenu() {
  return menuAccueil::ouvrir(
      this, _boutonMenu,
      {.nom = QStringLiteral("menuChangeOuvert"),
       .entrees = {{"profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤"}},
       .separateurCommuns = true},
      [this](const QString& cle) { surMenu(cle); });
}

void DashboardMobileMoney::surMenu(const QString& cle) {
  // A true result ends the handling here, so the page's own entry is tested only for keys the
  // shared menu did not take.
  if (menuAccueil::commune(this, cle)) return;
  if (cle == QLatin1String("profil"))
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ProfileScreen"));
}

// Does nothing when no navigator is found for the widget, or when the key matches no branch.
void DashboardMobileMoney::ouvrir(const QString& cle) {
  auto* nav = Navigateur::de(this);
  if (!nav) return;
  // The exchange pages take the home's place; their back arrow brings a new home.
  if (cle == QLatin1String("services"))
    nav->replace(QStringLiteral("ChangeServicesPage"));
  else if (cle == QLatin1String("devises"))
    nav->replace(QStringLiteral("DevisesPage"));
  else if (cle == QLatin1String("solde"))
    nav->push(QStringLiteral("SoldeCaisseChangePage"));
  else if (cle == QLatin1String("transactions"))
    nav->push(QStringLiteral("TransactionMobileMoneyScreen"));
}
