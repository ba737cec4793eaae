#include "ui/bouton_ajouter.h"

#include <QPushButton>

QPushButton* creerBoutonAjouter(QWidget* ecran, const QString& libelle) {
  auto* b = new QPushButton(QStringLiteral("+"), ecran);
  b->setObjectName(QStringLiteral("ajouter"));
  b->setProperty("role", "primaire");
  b->setProperty("forme", "rond");
  b->setFixedSize(52, 52);
  b->setToolTip(libelle);
  b->setAccessibleName(libelle);
  return b;
}
