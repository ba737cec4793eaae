/*
 * Builds push and tool buttons and tags them for the style sheet; both kinds pass through one
 * template helper, which hands back the exact type it was given.
 */
#include "ui/bouton.h"

#include <QPushButton>
#include <QToolButton>

namespace {
template <class B>
B* nommer(B* b, const QString& role, const QString& nom) {
  // An empty role or name sets nothing, so a button that already has one keeps it.
  if (!role.isEmpty()) b->setProperty("role", role);
  if (!nom.isEmpty()) b->setObjectName(nom);
  return b;
}
}  // namespace

namespace bouton {
void regler(QPushButton* b, const QString& role, const QString& nom, int hauteurMin) {
  nommer(b, role, nom);
  if (hauteurMin > 0) b->setMinimumHeight(hauteurMin);
}

QPushButton* simple(const QString& texte, QWidget* parent, const QString& role, const QString& nom,
                    int hauteurMin) {
  return regle(new QPushButton(texte, parent), role, nom, hauteurMin);
}

QToolButton* outil(const QString& texte, const QString& aide, QWidget* parent, const QString& nom,
                   const QString& role) {
  auto* b = nommer(new QToolButton(parent), role, nom);
  b->setText(texte);
  b->setToolTip(aide);
  return b;
}
}  // namespace bouton
