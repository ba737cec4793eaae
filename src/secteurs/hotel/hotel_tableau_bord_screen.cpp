/*
 * Builds the hotel's dashboard and keeps its figures current. The constructor lays out the fixed
 * frame once: an occupancy card, a grid for figure cards and a column for alert sections, all
 * behind a stack that shows loading, error or content. _load fetches the statistics, then the
 * alerts, stores both together and calls _afficher, which refreshes the card and rebuilds the grid
 * and sections. Several triggers can start _load while another is still waiting, so the counter
 * _demande lets only the latest one deliver its result.
 */
#include "secteurs/hotel/hotel_tableau_bord_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/tables_hotel.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace hotelTableauBordScreen {
namespace {
const QString kTache = QStringLiteral("Tableau de bord");
// Red serves twice: for the highest occupancy band and for the badges of the unpaid and late
// cards.
const QColor kRouge(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kVert(0x38, 0x8E, 0x3C);
const QColor kBleu(0x19, 0x76, 0xD2);

// With pixels at 0 the label keeps the size its font already has and only turns bold.
void gras(QLabel* l, int pixels = 0) {
  QFont f = l->font();
  f.setBold(true);
  if (pixels > 0) f.setPixelSize(pixels);
  l->setFont(f);
}
// A round tinted badge holding the sign.
QLabel* pastille(const QString& signe, const QColor& teinte, QWidget* parent) {
  auto* l = elementsHotel::texte(signe, "signe", parent);
  l->setFixedSize(36, 36);
  l->setAlignment(Qt::AlignCenter);
  // A radius of 18 is half the fixed side of 36, which turns the square label into a disc; the
  // alpha of 40 out of 255 keeps the tint pale behind the sign.
  l->setStyleSheet(QStringLiteral("border-radius: 18px; background: rgba(%1,%2,%3,40);")
                       .arg(teinte.red())
                       .arg(teinte.green())
                       .arg(teinte.blue()));
  return l;
}
QString ligne(const Row& r) {
  return enTexte::champ(r, "client_nom") + QStringLiteral(" · Ch. ") + enTexte::champ(r, "chambre_numero");
}
}  // namespace
}  // namespace hotelTableauBordScreen

// The first load is launched near the end because a QCoro task runs at once up to its first
// suspension: _load uses _pile straight away, and _afficher needs every label, the bar and both
// layouts to exist.
HotelTableauBordScreen::HotelTableauBordScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HotelTableauBordScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Tableau de bord"), &droite, QSize(30, 30)));
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                                   QStringLiteral("boutonActualiser"), "icone");
  actualiser->setAccessibleName(actualiser->toolTip());
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), hotelTableauBordScreen::kTache); });
  droite->addWidget(actualiser);
  // The desktop's form of pulling the list down.
  connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
          [this] { lancerTache(_load(), hotelTableauBordScreen::kTache); });

  auto* defile = defilement::zone(nullptr, QStringLiteral("defileTableauBord"));
  // Created without a parent; setWidget below hands it, with all it contains, to the scroll area.
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 10, 12, 16}, 10);

  auto* occupation = carte::cadre(contenu, QStringLiteral("carteOccupation"));
  auto* lo = disposition::colonne(occupation, {16, 12, 16, 12}, 8);
  auto* entete = new QHBoxLayout;
  auto* titre = elementsHotel::texte(QStringLiteral("Taux d'occupation"), "titreOccupation", occupation);
  hotelTableauBordScreen::gras(titre, 16);
  entete->addWidget(titre, 1);
  _taux = elementsHotel::texte(QString(), "valeurTaux", occupation);
  hotelTableauBordScreen::gras(_taux, 22);
  entete->addWidget(_taux);
  lo->addLayout(entete);
  _barre = new QProgressBar(occupation);
  _barre->setObjectName(QStringLiteral("barreTaux"));
  // The bar counts in tenths of a percent, so a rate of 62.5 stands at 625 rather than being cut
  // to a whole percent.
  _barre->setRange(0, 1000);
  _barre->setTextVisible(false);
  _barre->setFixedHeight(10);
  lo->addWidget(_barre);
  _chambres = elementsHotel::texte(QString(), "ligneChambres", occupation, "discret");
  lo->addWidget(_chambres);
  lc->addWidget(occupation);

  _grille = new QGridLayout;
  _grille->setSpacing(10);
  lc->addLayout(_grille);
  // The sections get a widget and layout of their own, so emptying them on each refresh leaves the
  // occupancy card and the grid alone.
  auto* sections = surface::fond(contenu, "transparent");
  _sections = disposition::colonne(sections, {}, 6);
  lc->addWidget(sections);
  // Takes up the spare height, so short content stays at the top instead of spreading out.
  lc->addStretch();
  defile->setWidget(contenu);

  _pile = new elementsHotel::PileChargement(defile, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this] { lancerTache(_load(), hotelTableauBordScreen::kTache); });
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  lancerTache(_load(), hotelTableauBordScreen::kTache);
  // The watcher gets the tables the figures depend on and a callback that returns the load's task
  // itself, where the other triggers start it through lancerTache.
  suiviReception::suivre(
      this,
      {tablesHotel::kChambres, tablesHotel::kReservations, tablesHotel::kSejours, tablesHotel::kVentes,
       tablesHotel::kPaiements, tablesHotel::kFactures, tablesHotel::kLocataires},
      [this] { return _load(); });
}

// Currencies are kept apart, in the order of the list, and not added up. Each amount is rounded to
// a whole unit before formatting: 1499.6 goes in as 1500.
QString HotelTableauBordScreen::_fmtMap(const QList<QPair<QString, double>>& m) {
  if (m.isEmpty()) return QStringLiteral("0");
  QStringList parts;
  for (const auto& [devise, montant] : m)
    parts << montants::formatMontantDocument(std::round(montant), devise);
  return parts.join(QStringLiteral(" · "));
}

// The bounds are inclusive and tested from the highest down. A rate of 79.6 is orange although the
// label, which rounds, reads 80 %.
QColor HotelTableauBordScreen::couleurTaux(double taux) {
  if (taux >= 80) return hotelTableauBordScreen::kRouge;
  if (taux >= 50) return hotelTableauBordScreen::kOrange;
  return hotelTableauBordScreen::kVert;
}

// Depends on the screen's current width: 1199 gives 3 columns, 1200 gives 4. The result stays
// between 2 and 4, which _placerCartes relies on when it divides by it and when it resets four
// columns.
int HotelTableauBordScreen::colonnes() const {
  if (width() >= 1200) return 4;
  if (width() >= 700) return 3;
  return 2;
}

// Also runs before the first result has arrived; _cartes is empty then and only the column
// stretches are set.
void HotelTableauBordScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placerCartes();
}

// Takes the cards out of the grid and puts them back in list order, row by row. removeWidget
// neither deletes nor hides them. With 3 columns, the fourth card (i = 3) lands in row 1, column
// 0.
void HotelTableauBordScreen::_placerCartes() {
  const int n = colonnes();
  for (QFrame* c : _cartes) _grille->removeWidget(c);
  for (int i = 0; i < _cartes.size(); ++i) _grille->addWidget(_cartes.at(i), i / n, i % n);
  // Goes over all four columns, not just the n in use: after a narrowing from 4 to 2, columns 2
  // and 3 would otherwise keep their stretch and hold empty space.
  for (int c = 0; c < 4; ++c) _grille->setColumnStretch(c, c < n ? 1 : 0);
}

QCoro::Task<> HotelTableauBordScreen::_load() {
  // The screen may be destroyed while a call is awaited. After each wait self has to be tested
  // first, since reading _demande goes through the screen.
  QPointer<HotelTableauBordScreen> self(this);
  // Each load takes a number. If load 2 starts while load 1 waits, load 1 finds 1 != 2 when it
  // resumes and leaves without touching the screen.
  const int demande = ++_demande;
  _loading = true;
  _pile->chargement();
  try {
    // Held in a local until the alerts are there too, so _stats and _alertes change together; if
    // the second call fails, both keep the values of the previous load.
    StatistiquesHotel stats = co_await _service.statistiques();
    if (!self || demande != _demande) co_return;
    AlertesHotel alertes = co_await _service.alertes();
    if (!self || demande != _demande) co_return;
    _stats = std::move(stats);
    _alertes = std::move(alertes);
  } catch (const std::exception& e) {
    // A failure reads as one, with "Réessayer", rather than as a ring that never ends.
    if (!self || demande != _demande) co_return;
    // Reached only by the latest load: the failure of an outdated one must not cover the result of
    // its successor.
    _pile->erreur(texteErreur(e));
    co_return;
  }
  _loading = false;
  _afficher();
  _pile->contenu();
}

// The card has no parent until _placerCartes adds it to the grid, whose layout then gives it one.
// nom both chooses the badge's colour and ends the value label's object name.
QFrame* HotelTableauBordScreen::_kpi(const QString& signe, const QString& libelle, const QString& valeur,
                                     const char* nom) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteKpi"));
  auto* l = disposition::ligne(c, {14, 12, 14, 12}, 10);
  // string_view compares the characters; comparing the const char* directly would compare
  // addresses.
  const bool alerte = std::string_view(nom) == "impayes" || std::string_view(nom) == "retard";
  l->addWidget(hotelTableauBordScreen::pastille(
                   signe, alerte ? hotelTableauBordScreen::kRouge : hotelTableauBordScreen::kBleu, c),
               0, Qt::AlignTop);
  auto* col = disposition::colonne(2);
  col->addWidget(elementsHotel::texte(libelle, "libelleKpi", c, "discret"));
  auto* v = elementsHotel::texte(valeur, nom, c);
  v->setObjectName(QStringLiteral("valeurKpi_") + QString::fromLatin1(nom));
  hotelTableauBordScreen::gras(v, 18);
  col->addWidget(v);
  l->addLayout(col, 1);
  return c;
}

// The count goes into the heading itself, as in "Loyers en retard (3)", so an empty list still
// shows its title with (0).
QWidget* HotelTableauBordScreen::_section(const QString& signe, const QString& titre, int compte,
                                          const char* nom) {
  auto* w = surface::fond(nullptr, "transparent");
  auto* l = disposition::ligne(w, {2, 10, 2, 2});
  auto* s = elementsHotel::texte(signe, "signeSection", w);
  l->addWidget(s);
  auto* t =
      elementsHotel::texte(titre + QStringLiteral(" (") + QString::number(compte) + QLatin1Char(')'), nom, w);
  t->setObjectName(QStringLiteral("titreSection_") + QString::fromLatin1(nom));
  hotelTableauBordScreen::gras(t, 15);
  l->addWidget(t, 1);
  return w;
}

QFrame* HotelTableauBordScreen::_tile(const QString& titre, const QString& sousTitre) {
  auto* c = carte::cadre(nullptr, QStringLiteral("ligneAlerte"));
  auto* l = disposition::colonne(c, {14, 8, 14, 8}, 2);
  auto* t = elementsHotel::texte(titre, "titreLigne", c);
  hotelTableauBordScreen::gras(t);
  l->addWidget(t);
  l->addWidget(elementsHotel::texte(sousTitre, "sousTitreLigne", c, "discret"));
  return c;
}

void HotelTableauBordScreen::_afficher() {
  const StatistiquesHotel& s = _stats;
  const QColor teinte = couleurTaux(s.taux);
  _taux->setText(QString::number(qRound(s.taux)) + QStringLiteral(" %"));
  _taux->setStyleSheet(QStringLiteral("color: %1;").arg(teinte.name()));
  // Clamped for the bar only: a rate of 104 fills it to 1000 while the label still says 104 %.
  _barre->setValue(int(std::clamp(s.taux / 100.0, 0.0, 1.0) * 1000));
  _barre->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 5px; background: "
                                       "rgba(128,128,128,50); } QProgressBar::chunk { border-radius: 5px; "
                                       "background: %1; }")
                            .arg(teinte.name()));
  _chambres->setText(QString::number(s.chambresOccupees) + QStringLiteral(" occupée(s) · ") +
                     QString::number(s.chambresLibres) + QStringLiteral(" libre(s) · ") +
                     QString::number(s.chambresTotal) + QStringLiteral(" au total"));

  // The old cards leave the grid and are hidden at once, because deleteLater frees them only when
  // control returns to the event loop. _cartes is replaced right after, before _placerCartes could
  // lay out a card that is about to go.
  for (QFrame* c : _cartes) {
    _grille->removeWidget(c);
    c->hide();
    c->deleteLater();
  }
  // The last two cards show a count, then the amounts per currency on a second line; with no
  // amounts that line reads "0".
  _cartes = {_kpi(QStringLiteral("🛏"), QStringLiteral("Séjours en cours"),
                  QString::number(s.sejoursEncours), "sejours"),
             _kpi(QStringLiteral("📅"), QStringLiteral("Réservations"), QString::number(s.reservations),
                  "reservations"),
             _kpi(QStringLiteral("🧾"), QStringLiteral("Factures impayées"),
                  QString::number(s.impayesN) + QLatin1Char('\n') + _fmtMap(s.impayes), "impayes"),
             _kpi(QStringLiteral("🏠"), QStringLiteral("Loyers en retard"),
                  QString::number(s.retardN) + QLatin1Char('\n') + _fmtMap(s.arrieres), "retard")};
  _placerCartes();

  elementsHotel::vider(_sections);
  // Adds a heading and then one tile per row; the callback turns a row into the tile's title and
  // subtitle.
  const auto section = [this](const QString& signe, const QString& titre, const Rows& lignes, const char* nom,
                              const std::function<QPair<QString, QString>(const Row&)>& ligne) {
    _sections->addWidget(_section(signe, titre, int(lignes.size()), nom));
    for (const Row& r : lignes) {
      const auto [t, st] = ligne(r);
      _sections->addWidget(_tile(t, st));
    }
  };
  section(QStringLiteral("🚪"), QStringLiteral("Départs prévus aujourd'hui"), _alertes.departs, "departs",
          [](const Row& r) {
            return qMakePair(hotelTableauBordScreen::ligne(r), QStringLiteral("Sortie prévue aujourd'hui"));
          });
  section(QStringLiteral("🛎"), QStringLiteral("Arrivées prévues aujourd'hui"), _alertes.arrivees,
          "arrivees", [](const Row& r) {
            return qMakePair(hotelTableauBordScreen::ligne(r), QStringLiteral("Réservation à honorer"));
          });
  section(QStringLiteral("⚠"), QStringLiteral("Réservations non honorées (no-show)"), _alertes.noshow,
          "noshow", [](const Row& r) {
            // Keeps what stands before the first T, so an ISO date-time loses its hour and a plain
            // date stays whole.
            return qMakePair(hotelTableauBordScreen::ligne(r),
                             QStringLiteral("Arrivée passée : ") +
                                 enTexte::champ(r, "date_debut").section(QLatin1Char('T'), 0, 0));
          });
  section(QStringLiteral("💰"), QStringLiteral("Loyers en retard"), _alertes.loyersRetard, "loyers",
          [](const Row& r) {
            // The subtraction is done on the amounts in hundredths, to keep binary fractions out
            // of the difference: 100.10 due and 40.05 paid give 10010 - 4005 = 6005, so 60.05,
            // shown rounded as 60.
            const double reste = double(montants::centimes(r.value(QStringLiteral("du")).toDouble()) -
                                        montants::centimes(r.value(QStringLiteral("paye")).toDouble())) /
                                 100.0;
            return qMakePair(
                enTexte::champ(r, "locataire") + QStringLiteral(" · ") + enTexte::champ(r, "periode"),
                QStringLiteral("Reste ") +
                    montants::formatMontantDocument(std::round(reste), enTexte::champ(r, "devise")));
          });
}
