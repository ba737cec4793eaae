#pragma once

#include <QMargins>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

// The box every screen lays its parts in: set on `parent` (none when it goes inside another layout), its
// margins and, when given (>= 0), the space between its items; otherwise the style's.
namespace disposition {
QVBoxLayout* colonne(QWidget* parent, const QMargins& marges, int espacement = -1);
QHBoxLayout* ligne(QWidget* parent, const QMargins& marges, int espacement = -1);
// A box to put inside another, with only its spacing chosen.
QVBoxLayout* colonne(int espacement);
QHBoxLayout* ligne(int espacement);
// Empties `l` and the layouts inside it. Each widget leaves the tree at once, so nothing finds the old
// rows meanwhile, and is deleted at the next turn (one of its buttons may be the caller).
void vider(QLayout* l);
}  // namespace disposition
