/*
 * Runs the stored action when the left button is released inside the card, or when an accepted key
 * is pressed.
 */
#include "ui/carte_touchable.h"

#include <QKeyEvent>
#include <QMouseEvent>

CarteTouchable::CarteTouchable(std::function<void()> action, QWidget* parent, Touches touches)
    : QFrame(parent), _action(std::move(action)), _touches(touches) {
  setProperty("role", "carte");
  if (_action) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }
}

// Accepting the press keeps it from passing to the parent widget, so the card also receives the
// release that follows.
void CarteTouchable::mousePressEvent(QMouseEvent* e) { e->accept(); }

void CarteTouchable::mouseReleaseEvent(QMouseEvent* e) {
  if (_action && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _action();
}

void CarteTouchable::keyPressEvent(QKeyEvent* e) {
  const bool espace = _touches == Touches::EntreeEtEspace && e->key() == Qt::Key_Space;
  if (_action && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || espace))
    _action();
  else
    QFrame::keyPressEvent(e);
}
