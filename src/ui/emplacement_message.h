#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Where a message of the given size can float over `hote` without covering any of its controls:
// centred, as low as possible (bottom first, then upwards); where it covers least when no spot is
// free. Under an open modal dialog only the dialog counts.
QPoint emplacementMessage(const QWidget* hote, QSize taille, int marge);
