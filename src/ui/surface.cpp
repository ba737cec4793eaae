/*
 * Builds widgets already carrying their `role` and, when one is given, their object name, so the
 * style sheet's selectors match on the first polish; the parent owns them, and a null parent
 * leaves that to the caller.
 */
#include "ui/surface.h"

#include <QFrame>

namespace {
template <class W>
W* marquer(W* w, const char* role, const QString& nom) {
  if (!nom.isEmpty()) w->setObjectName(nom);
  w->setProperty("role", role);
  return w;
}
}  // namespace

namespace surface {
QFrame* cadre(QWidget* parent, const char* role, const QString& nom) {
  return marquer(new QFrame(parent), role, nom);
}

QWidget* fond(QWidget* parent, const char* role, const QString& nom) {
  return marquer(new QWidget(parent), role, nom);
}

QWidget* fondPeint(QWidget* parent, const char* role, const QString& nom) {
  QWidget* w = fond(parent, role, nom);
  w->setAttribute(Qt::WA_StyledBackground);
  return w;
}
}  // namespace surface
