#include "secteurs/personnel/page_presence.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/minuterie.h"

namespace {
class SecondeVisiblePP : public QObject {
 public:
  SecondeVisiblePP(QWidget* ecran, Minuterie* minuterie, std::function<void()> tic)
      : QObject(ecran), _minuterie(minuterie), _tic(std::move(tic)) {
    ecran->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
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

PagePresence pagePresence(QWidget* ecran, int largeur) {
  PagePresence p{};
  p.defile = new QScrollArea(ecran);
  p.defile->setWidgetResizable(true);
  p.defile->setFrameShape(QFrame::NoFrame);
  auto* porteur = new QWidget(p.defile);
  porteur->setProperty("role", "transparent");
  auto* centre = new QHBoxLayout(porteur);
  p.colonne = new QWidget(porteur);
  p.colonne->setMaximumWidth(largeur);
  p.v = new QVBoxLayout(p.colonne);
  p.v->setContentsMargins(16, 20, 16, 20);
  p.v->setSpacing(12);
  centre->addStretch();
  centre->addWidget(p.colonne, 100);
  centre->addStretch();
  p.defile->setWidget(porteur);
  return p;
}

Minuterie* secondeVisible(QWidget* ecran, std::function<void()> tic) {
  auto* m = new Minuterie(ecran);
  m->setRepetee(true);
  QObject::connect(m, &Minuterie::ecoulee, ecran, tic);
  new SecondeVisiblePP(ecran, m, std::move(tic));
  return m;
}
