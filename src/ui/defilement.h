#pragma once

#include <QString>

class QScrollArea;
class QWidget;

// The scrolling area of a screen or a sheet: no frame of its own, its content as wide as the area, named
// `nom` when one is given.
namespace defilement {
QScrollArea* zone(QWidget* parent, const QString& nom = {});
}  // namespace defilement
