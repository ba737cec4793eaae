#pragma once

#include <QSize>

class QWidget;

// Portrait when the window is taller than wide. A square window counts as landscape for the
// start-up screen and the home router, and as portrait where a caller says so (the sign-out).
namespace forme {
enum class Carre { Paysage, Portrait };
bool estPortrait(QSize taille, Carre carre = Carre::Paysage);
// The shape of the top-level window holding the widget.
bool estPortrait(const QWidget* w, Carre carre = Carre::Paysage);
}  // namespace forme
