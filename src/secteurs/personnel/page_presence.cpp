/*
 * Builds a scrolling page around a centred column, and a one-second clock that follows a screen's
 * visibility through an event filter. The timer runs from a show event to the next hide event.
 */
#include "secteurs/personnel/page_presence.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/minuterie.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace personnelPagePresence {
namespace {
class SecondeVisible : public QObject {
 public:
  SecondeVisible(QWidget* ecran, Minuterie* minuterie, std::function<void()> tic)
      : QObject(ecran), _minuterie(minuterie), _tic(std::move(tic)) {
    ecran->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      // Called before the timer starts, so the screen is up to date at once and not a second late.
      _tic();
      _minuterie->demarrer(1000);
    } else if (e->type() == QEvent::Hide) {
      _minuterie->arreter();
    }
    return QObject::eventFilter(o, e);
  }

 private:
  Minuterie* _minuterie;
  std::function<void()> _tic;
};
}  // namespace
}  // namespace personnelPagePresence

PagePresence pagePresence(QWidget* ecran, int largeur) {
  PagePresence p{};
  p.defile = defilement::zone(ecran);
  auto* porteur = surface::fond(p.defile, "transparent");
  auto* centre = new QHBoxLayout(porteur);
  p.colonne = new QWidget(porteur);
  p.colonne->setMaximumWidth(largeur);
  p.v = disposition::colonne(p.colonne, {16, 20, 16, 20}, 12);
  centre->addStretch();
  // The side stretches have factor 0, so the column takes the width up to its maximum and they
  // share what is left.
  centre->addWidget(p.colonne, 100);
  centre->addStretch();
  p.defile->setWidget(porteur);
  return p;
}

Minuterie* secondeVisible(QWidget* ecran, std::function<void()> tic) {
  auto* m = new Minuterie(ecran);
  m->setRepetee(true);
  // Copies `tic`; the next line moves it away, so the connection must come first.
  QObject::connect(m, &Minuterie::ecoulee, ecran, tic);
  new personnelPagePresence::SecondeVisible(ecran, m, std::move(tic));
  return m;
}
