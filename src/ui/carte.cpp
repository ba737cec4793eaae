#include "ui/carte.h"

#include <QFrame>

namespace carte {

QFrame* cadre(QWidget* parent, const QString& nom) {
  auto* c = new QFrame(parent);
  if (!nom.isEmpty()) c->setObjectName(nom);
  c->setProperty("role", "carte");
  return c;
}

}  // namespace carte
