/*
 * Shows two weeks of room occupancy as one painted grid inside a scroll area. The screen loads the
 * planning in a coroutine, stores it, then hands the grid a pointer to it with the first day; the
 * grid paints from that pointer and owns no data. Moving by a week, retrying after an error and
 * changes to the hotel tables all go through the same load. A request number makes sure that only
 * the latest load reaches the display.
 */
#include "secteurs/hotel/hotel_planning_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace hotelPlanningScreen {
namespace {
const QString kTache = QStringLiteral("Planning");
const QColor kLibre(0x81, 0xC7, 0x84);
const QColor kOccupee(0xEF, 0x53, 0x50);
const QColor kReservee(0xFF, 0xA7, 0x26);
constexpr int kColChambre = 90;
constexpr int kColJour = 46;
constexpr int kHauteur = 40;
// The header cells, the day cells and the fixed width all follow this count: 90 + 14 × 46 makes a
// grid 734 pixels wide.
constexpr int kJours = 14;

QString enteteJour(const QDate& d) {
  static const char* const noms[] = {"Lu", "Ma", "Me", "Je", "Ve", "Sa", "Di"};
  // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus 1. The names must stay
  // within Latin-1.
  return QString::fromLatin1(noms[d.dayOfWeek() - 1]) + QLatin1Char('\n') + QString::number(d.day()) +
         QLatin1Char('/') + QString::number(d.month());
}

// A white bed on an occupied day, a white calendar on a reserved one.
void icone(QPainter& p, const QRectF& r, bool lit) {
  // The pen and brush changed here are given back to the caller by the restore at the end.
  p.save();
  p.setPen(QPen(Qt::white, 1.6));
  p.setBrush(Qt::NoBrush);
  // Every stroke is an offset from the centre, so the drawing keeps its size, about 18 pixels
  // wide, whatever the cell measures.
  const QPointF c = r.center();
  if (lit) {
    p.drawLine(QPointF(c.x() - 9, c.y() - 6), QPointF(c.x() - 9, c.y() + 6));
    p.drawRect(QRectF(c.x() - 9, c.y() - 1, 18, 5));
    p.drawLine(QPointF(c.x() + 9, c.y() + 4), QPointF(c.x() + 9, c.y() + 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(c.x() - 6, c.y() - 5, 4, 4));
  } else {
    p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 7, 16, 14), 2, 2);
    p.drawLine(QPointF(c.x() - 8, c.y() - 3), QPointF(c.x() + 8, c.y() - 3));
    p.drawLine(QPointF(c.x() - 4, c.y() - 9), QPointF(c.x() - 4, c.y() - 6));
    p.drawLine(QPointF(c.x() + 4, c.y() - 9), QPointF(c.x() + 4, c.y() - 6));
  }
  p.restore();
}
}  // namespace
}  // namespace hotelPlanningScreen

// The grid, painted: one widget however many rooms and days.
class GrillePlanningHotel : public QWidget {
 public:
  explicit GrillePlanningHotel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("grillePlanning"));
    // The gaps between cells are not painted, so Qt has to fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  // Keeps the address of the planning, not a copy: it must stay alive and in place as long as the
  // grid can be painted. The height counts one row more than the rooms, for the header, so 10
  // rooms give 440 pixels.
  void definir(const HotelService::PlanningHotel* planning, const QDate& premier) {
    _planning = planning;
    _premier = premier;
    const int n = _planning ? int(_planning->size()) : 0;
    setFixedSize(
        hotelPlanningScreen::kColChambre + hotelPlanningScreen::kJours * hotelPlanningScreen::kColJour,
        (n + 1) * hotelPlanningScreen::kHauteur);
    // With the same number of rooms the size does not change and would cause no repaint by itself.
    update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::Couleurs& c = theme::couleurs();
    const QColor entete = theme::kBleuMarque;
    QFont gras = font();
    gras.setBold(true);
    p.setFont(gras);
    // Filling one pixel inside each edge leaves a two-pixel line between neighbouring cells.
    const auto cellule = [&p](const QRectF& r, const QColor& fond) {
      p.fillRect(r.adjusted(1, 1, -1, -1), fond);
    };
    cellule(QRectF(0, 0, hotelPlanningScreen::kColChambre, hotelPlanningScreen::kHauteur), entete);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, hotelPlanningScreen::kColChambre, hotelPlanningScreen::kHauteur), Qt::AlignCenter,
               QStringLiteral("Chambre"));
    for (int i = 0; i < hotelPlanningScreen::kJours; ++i) {
      const QRectF r(hotelPlanningScreen::kColChambre + i * hotelPlanningScreen::kColJour, 0,
                     hotelPlanningScreen::kColJour, hotelPlanningScreen::kHauteur);
      cellule(r, entete);
      p.setPen(Qt::white);
      p.drawText(r, Qt::AlignCenter, hotelPlanningScreen::enteteJour(_premier.addDays(i)));
    }
    if (!_planning) return;
    // Only the exposed rows are painted. Room 0 lies below the header, hence the minus 1: an
    // exposed band from y = 85 to 199 gives rows 1 to 4, where row 1 starts at 80 and row 4 is one
    // spare.
    const int premiereLigne = std::max(0, e->rect().top() / hotelPlanningScreen::kHauteur - 1);
    const int derniere =
        std::min(int(_planning->size()), e->rect().bottom() / hotelPlanningScreen::kHauteur + 1);
    for (int ligne = premiereLigne; ligne < derniere; ++ligne) {
      const auto& [numero, jours] = _planning->at(ligne);
      const double y = (ligne + 1) * hotelPlanningScreen::kHauteur;
      const QRectF rc(0, y, hotelPlanningScreen::kColChambre, hotelPlanningScreen::kHauteur);
      cellule(rc, c.surface);
      p.setPen(c.texte);
      // The text is cut to 80 pixels, the column less its margins of 6 and 4.
      p.drawText(rc.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(numero, Qt::ElideRight, hotelPlanningScreen::kColChambre - 10));
      for (int i = 0; i < hotelPlanningScreen::kJours; ++i) {
        // The planning need not list free days: a day without an entry is free. Any state other
        // than occupied or reserved is also painted green, without an icon.
        const QString etat = jours.value(HotelService::_jour(_premier.addDays(i)), QStringLiteral("libre"));
        const QRectF r(hotelPlanningScreen::kColChambre + i * hotelPlanningScreen::kColJour, y,
                       hotelPlanningScreen::kColJour, hotelPlanningScreen::kHauteur);
        const bool occupee = etat == QLatin1String("occupee"), reservee = etat == QLatin1String("reservee");
        cellule(r, occupee    ? hotelPlanningScreen::kOccupee
                   : reservee ? hotelPlanningScreen::kReservee
                              : hotelPlanningScreen::kLibre);
        if (occupee || reservee) hotelPlanningScreen::icone(p, r, occupee);
      }
    }
  }

 private:
  const HotelService::PlanningHotel* _planning = nullptr;
  QDate _premier;
};

HotelPlanningScreen::HotelPlanningScreen(QWidget* parent) : QWidget(parent), _debut(horloge::maintenant()) {
  setObjectName(QStringLiteral("HotelPlanningScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Planning d'occupation"), &droite, QSize(30, 30)));
  // A step of 7 is half the window, so one of the two weeks shown stays on screen after a move.
  for (const auto& [texte, aide, nom, pas] : {std::tuple{"‹", "-7 jours", "boutonSemainePrecedente", -7},
                                              std::tuple{"›", "+7 jours", "boutonSemaineSuivante", 7}}) {
    auto* b = bouton::outil(QString::fromUtf8(texte), QString::fromLatin1(aide), this,
                            QString::fromLatin1(nom), "icone");
    b->setAccessibleName(b->toolTip());
    b->setAutoRaise(true);
    // A plain copy, because a C++17 lambda cannot capture a structured binding.
    const int n = pas;
    connect(b, &QToolButton::clicked, this, [this, n] { _decaler(n); });
    droite->addWidget(b);
  }

  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 10, 12, 12}, 8);
  _legende = surface::fond(contenu, "transparent", QStringLiteral("legende"));
  auto* ll = disposition::ligne(_legende, {});
  for (const auto& [libelle, couleur] :
       {std::pair{"Libre", hotelPlanningScreen::kLibre}, std::pair{"Occupée", hotelPlanningScreen::kOccupee},
        std::pair{"Réservée", hotelPlanningScreen::kReservee}}) {
    auto* pastille = new QLabel(_legende);
    pastille->setFixedSize(14, 14);
    pastille->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(couleur.name()));
    ll->addWidget(pastille);
    ll->addWidget(elementsHotel::texte(QString::fromUtf8(libelle), "libelleLegende", _legende));
    ll->addSpacing(12);
  }
  ll->addStretch();
  lc->addWidget(_legende);
  _vide = elementsHotel::texte(QStringLiteral("Aucune chambre à afficher."), "texteVide", contenu, "discret");
  _vide->setAlignment(Qt::AlignCenter);
  // The empty text and the grid share this place; _load shows one and hides the other.
  lc->addWidget(_vide, 1);
  _defile = new QScrollArea(contenu);
  _defile->setObjectName(QStringLiteral("defilePlanning"));
  _defile->setFrameShape(QFrame::NoFrame);
  _grille = new GrillePlanningHotel(_defile);
  _defile->setWidget(_grille);
  lc->addWidget(_defile, 1);
  _pile = new elementsHotel::PileChargement(contenu, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this] { lancerTache(_load(), hotelPlanningScreen::kTache); });
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  // Comes after the widgets are built: _load uses _pile before its first wait.
  lancerTache(_load(), hotelPlanningScreen::kTache);
  suiviReception::suivre(this,
                         {QStringLiteral("hotel_chambres"), QStringLiteral("hotel_reservations"),
                          QStringLiteral("hotel_sejours")},
                         [this] { return _load(); });
}

void HotelPlanningScreen::_decaler(int jours) {
  _debut = _debut.addDays(jours);
  lancerTache(_load(), hotelPlanningScreen::kTache);
}

QCoro::Task<> HotelPlanningScreen::_load() {
  // The screen can be closed while the planning is awaited. After the wait, self is tested before
  // any member is read.
  QPointer<HotelPlanningScreen> self(this);
  // Two quick clicks give requests 2 and 3; when the answer to 2 comes in, _demande is already 3
  // and the answer is dropped, even if it arrives last.
  const int demande = ++_demande;
  _loading = true;
  _pile->chargement();
  try {
    HotelService::PlanningHotel p = co_await _service.planning(_debut);
    if (!self || demande != _demande) co_return;
    _planning = std::move(p);
    _chambres.clear();
    for (const auto& [n, j] : _planning) _chambres << n;
    _loading = false;
    // _debut is still the date asked for: _decaler changes it and starts a new load at once, which
    // would have made this request stale. The definir call also resizes the grid to the new number
    // of rooms.
    _grille->definir(&_planning, _debut.date());
    _vide->setVisible(_chambres.isEmpty());
    _legende->setVisible(!_chambres.isEmpty());
    _defile->setVisible(!_chambres.isEmpty());
    _pile->contenu();
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    _pile->erreur(texteErreur(e));
  }
}
