#pragma once

class QColor;
class QPainter;
class QSizeF;

// The pencil of an edit and the bin of a delete, line drawings in a box of the given size; usable
// with `iconeTheme` or straight on a delegate's painter (translated to the box's corner).
void dessinerCrayon(QPainter& p, const QSizeF& taille, const QColor& couleur);
void dessinerCorbeille(QPainter& p, const QSizeF& taille, const QColor& couleur);
