/*
 * Turns sideways drags, keys and a menu into two signals; the card itself edits or deletes
 * nothing. A left press records the start, moves shift the margins through decaler, and the
 * release measures the distance, resets the card and then emits. `_depart` is -1 while no drag is
 * under way.
 */
#include "ui/carte_glissante.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

CarteGlissante::CarteGlissante(QWidget* parent, bool menuAuClic) : QFrame(parent), _menuAuClic(menuAuClic) {
  setProperty("role", "carte");
}

void CarteGlissante::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) _depart = int(e->position().x());
  QFrame::mousePressEvent(e);
}

void CarteGlissante::mouseMoveEvent(QMouseEvent* e) {
  if (_depart >= 0) decaler(int(e->position().x()) - _depart);
  QFrame::mouseMoveEvent(e);
}

void CarteGlissante::mouseReleaseEvent(QMouseEvent* e) {
  const int dx = _depart >= 0 ? int(e->position().x()) - _depart : 0;
  _depart = -1;
  // Back at rest before the signals, so their receivers find the card in its normal state.
  decaler(0);
  // Pressed at 100 and released at 190, dx is 90 and asks for the edit; released at 60, -40 does
  // nothing.
  if (dx >= kSeuil) Q_EMIT modifier();
  if (dx <= -kSeuil) Q_EMIT supprimer();
  if (_menuAuClic && e->button() == Qt::LeftButton && qAbs(dx) < 6) ouvrirMenu(e->globalPosition().toPoint());
  QFrame::mouseReleaseEvent(e);
}

void CarteGlissante::contextMenuEvent(QContextMenuEvent* e) { ouvrirMenu(e->globalPos()); }

void CarteGlissante::accepterClavier() { setFocusPolicy(Qt::StrongFocus); }

void CarteGlissante::keyPressEvent(QKeyEvent* e) {
  // Without accepterClavier the keys go on to the base class.
  if (focusPolicy() != Qt::NoFocus) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return Q_EMIT modifier();
    if (e->key() == Qt::Key_Delete) return Q_EMIT supprimer();
  }
  QFrame::keyPressEvent(e);
}

QMenu* CarteGlissante::ouvrirMenu(const QPoint& global) {
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuCarte"));
  // The menu deletes itself on closing, so the returned pointer is short-lived.
  m->setAttribute(Qt::WA_DeleteOnClose);
  if (_menuAuClic) m->setProperty("role", "suppression");
  m->addAction(QStringLiteral("Modifier"), this, &CarteGlissante::modifier);
  m->addAction(QStringLiteral("Supprimer"), this, &CarteGlissante::supprimer);
  m->popup(global);
  return m;
}

// The band behind the card: blue for the edit, red for the deletion.
void CarteGlissante::decaler(int dx) {
  if (dx == _dx) return;
  // The style gave the card its margins at rest: the drag adds to them and gives them back.
  if (_dx == 0) _repos = contentsMargins();
  _dx = dx;
  // The frame stays put: a dx of 30 widens the left margin by 30, and -30 the right one.
  setContentsMargins(_repos + QMargins(qMax(dx, 0), 0, qMax(-dx, 0), 0));
  setProperty("genre", dx > 0 ? "info" : dx < 0 ? "erreur" : "");
  setProperty("role", dx == 0 ? "carte" : "etat");
  // Changed properties don't restyle a widget by themselves; polishing again applies the matching
  // rules.
  style()->unpolish(this);
  style()->polish(this);
}
