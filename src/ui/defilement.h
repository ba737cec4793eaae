#pragma once

#include <QString>

class QMenu;
class QScrollArea;
class QWidget;

// The scrolling area of a screen or a sheet: no frame of its own, its content as wide as the area, named
// `nom` when one is given.
namespace defilement {
QScrollArea* zone(QWidget* parent, const QString& nom = {});
// A menu that may be taller than the window it opens over: one column that scrolls, no taller than
// that window. Left alone, Qt lays its entries out in columns side by side, which run off a smaller
// screen.
void menu(QMenu* menu, const QWidget* fenetre);
}  // namespace defilement
