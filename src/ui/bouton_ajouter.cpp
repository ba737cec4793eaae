/*
 * Builds the round add button from the shared push button, adding a shape property and a fixed
 * size.
 */
#include "ui/bouton_ajouter.h"
#include "ui/bouton.h"

#include <QPushButton>

QPushButton* creerBoutonAjouter(QWidget* ecran, const QString& libelle) {
  auto* b = bouton::simple(QStringLiteral("+"), ecran, "primaire", QStringLiteral("ajouter"));
  b->setProperty("forme", "rond");
  b->setFixedSize(52, 52);
  b->setToolTip(libelle);
  b->setAccessibleName(libelle);
  return b;
}
