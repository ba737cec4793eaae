#include "secteurs/hopital/champ_choix_hopital.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

ChampChoixHopital::ChampChoixHopital(QLineEdit* champ, std::function<void()> action, bool clavier)
    : QObject(champ), _action(std::move(action)), _clavier(clavier) {
  champ->installEventFilter(this);
}

bool ChampChoixHopital::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) _action();
  if (_clavier && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) {
      _action();
      return true;
    }
  }
  return false;
}
