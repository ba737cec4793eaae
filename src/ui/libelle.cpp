#include "ui/libelle.h"

#include <QLabel>

namespace libelle {
QLabel* simple(const QString& texte, QWidget* parent, const char* role) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
  if (role) l->setProperty("role", role);
  return l;
}

QLabel* enveloppe(const QString& texte, QWidget* parent, const char* role) {
  QLabel* l = simple(texte, parent, role);
  l->setWordWrap(true);
  return l;
}
}  // namespace libelle
