/*
 * Builds labels in plain-text mode; the wrapped and bold forms start from the simple one and
 * change only its word wrap or its font.
 */
#include "ui/libelle.h"

#include <QLabel>

namespace libelle {
QLabel* simple(const QString& texte, QWidget* parent, const QString& role, const QString& nom) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
  if (!role.isEmpty()) l->setProperty("role", role);
  if (!nom.isEmpty()) l->setObjectName(nom);
  return l;
}

QLabel* enveloppe(const QString& texte, QWidget* parent, const QString& role, const QString& nom) {
  QLabel* l = simple(texte, parent, role, nom);
  l->setWordWrap(true);
  return l;
}

QLabel* gras(const QString& texte, QWidget* parent, const QString& role, int taille) {
  QLabel* l = simple(texte, parent, role);
  // Working on a copy of the label's font keeps its family, and its size too when taille is 0.
  QFont f = l->font();
  f.setBold(true);
  if (taille > 0) f.setPixelSize(taille);
  l->setFont(f);
  return l;
}
}  // namespace libelle
