#include "ui/defilement.h"

#include <QScrollArea>

namespace defilement {
QScrollArea* zone(QWidget* parent, const QString& nom) {
  auto* z = new QScrollArea(parent);
  if (!nom.isEmpty()) z->setObjectName(nom);
  z->setWidgetResizable(true);
  z->setFrameShape(QFrame::NoFrame);
  return z;
}
}  // namespace defilement
