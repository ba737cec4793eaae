/*
 * Builds a line edit owned by its parent and left for the caller to lay out.
 */
#include "ui/saisie.h"

#include <QLineEdit>

namespace saisie {
QLineEdit* champ(QWidget* parent, const QString& nom, const QString& indication) {
  auto* c = new QLineEdit(parent);
  c->setObjectName(nom);
  c->setPlaceholderText(indication);
  return c;
}
}  // namespace saisie
