#pragma once

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace bouton {
// The push button every screen builds, like `libelle::simple`: its text, the theme's `role` ("primaire",
// "secondaire", "danger"...) when one is given, the object name `nom` the tests and the style sheet find it
// by when one is given, and its least height when one is given (a form's main button stands 44 to 52 px).
QPushButton* simple(const QString& texte, QWidget* parent = nullptr, const QString& role = {},
                    const QString& nom = {}, int hauteurMin = 0);
// The same settings on a push button of another kind (a busy button...), given back as it came.
void regler(QPushButton* b, const QString& role, const QString& nom = {}, int hauteurMin = 0);
template <class B>
B* regle(B* b, const QString& role, const QString& nom = {}, int hauteurMin = 0) {
  regler(b, role, nom, hauteurMin);
  return b;
}
// The small button of a bar or a card: its sign ("←", "⋮", "✎"...), the help shown over it, its name and,
// when one is given, its role.
QToolButton* outil(const QString& texte, const QString& aide, QWidget* parent, const QString& nom,
                   const QString& role = {});
}  // namespace bouton
