#pragma once

#include <QMargins>

class QHBoxLayout;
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
}  // namespace disposition
