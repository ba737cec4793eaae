#include "ui/barre_attente.h"

#include <QProgressBar>

namespace barreAttente {
QProgressBar* creer(QWidget* parent, const QString& nom, int hauteur) {
  auto* b = new QProgressBar(parent);
  if (!nom.isEmpty()) b->setObjectName(nom);
  b->setRange(0, 0);
  b->setTextVisible(false);
  if (hauteur > 0) b->setFixedHeight(hauteur);
  return b;
}
}  // namespace barreAttente
