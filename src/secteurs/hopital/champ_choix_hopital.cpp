/*
 * Opens a picker from a line edit: an event filter on the field runs one callback on a mouse
 * release and, when keys are enabled, on chosen key presses. The drop-down variant adds a chevron
 * action that runs the same callback. Mouse events go on to the field, while a key that opened the
 * picker stops here.
 */
#include "secteurs/hopital/champ_choix_hopital.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "ui/icone_theme.h"

ChampChoixHopital::ChampChoixHopital(QLineEdit* champ, std::function<void()> action, bool clavier)
    : QObject(champ), _action(std::move(action)), _clavier(clavier) {
  champ->installEventFilter(this);
}

ChampChoixHopital* ChampChoixHopital::commeUneListe(QLineEdit* champ, std::function<void()> action) {
  auto* c = new ChampChoixHopital(champ, std::move(action), true);
  c->_liste = true;
  champ->setCursor(Qt::PointingHandCursor);
  QAction* ouvrir = champ->addAction(
      iconeTheme([](QPainter& p, const QSizeF& t, const QColor& couleur) {
        QPen stylo(couleur, 1.6);
        stylo.setCapStyle(Qt::RoundCap);
        p.setPen(stylo);
        const qreal x = t.width() / 2, y = t.height() / 2;
        p.drawPolyline(QPolygonF({QPointF(x - 4, y - 2), QPointF(x, y + 2), QPointF(x + 4, y - 2)}));
      }),
      QLineEdit::TrailingPosition);
  ouvrir->setObjectName(QStringLiteral("ouvrirChoix"));
  connect(ouvrir, &QAction::triggered, c, [c] { c->_action(); });
  return c;
}

bool ChampChoixHopital::eventFilter(QObject*, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) _action();
  if (_clavier && e->type() == QEvent::KeyPress) {
    const auto* touche = static_cast<QKeyEvent*>(e);
    const int k = touche->key();
    bool ouvre = k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
    // In the list variant, typing "e" opens the picker. Ctrl+C is excluded and still reaches the
    // field, and so does Tab, whose text is blank once trimmed, so focus can move on.
    if (_liste)
      ouvre = ouvre || (k == Qt::Key_Down && (touche->modifiers() & Qt::AltModifier)) ||
              (!touche->text().trimmed().isEmpty() && touche->text().at(0).isPrint() &&
               !(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (ouvre) {
      _action();
      return true;
    }
  }
  return false;
}
