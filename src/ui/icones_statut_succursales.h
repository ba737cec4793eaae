#pragma once

#include "ui/icone_theme.h"

class QLabel;
class QPainter;
class QSizeF;
class QColor;
class QWidget;

// Line icons of the branch screens, drawn in a box of the given size.
namespace iconesSuc {
void boutique(QPainter& p, const QSizeF& t, const QColor& c);
// The picker's rows draw it a shade finer.
void boutiqueTrait(QPainter& p, const QSizeF& t, const QColor& c, double epaisseur);
void actualiser(QPainter& p, const QSizeF& t, const QColor& c);
void fermer(QPainter& p, const QSizeF& t, const QColor& c);
void nuageBarre(QPainter& p, const QSizeF& t, const QColor& c);
void attention(QPainter& p, const QSizeF& t, const QColor& c);
void bascule(QPainter& p, const QSizeF& t, const QColor& c);
void loupe(QPainter& p, const QSizeF& t, const QColor& c);
void coche(QPainter& p, const QSizeF& t, const QColor& c);
// The 24 px icon at the head of a branch row, in a 28 px box.
QLabel* tete(DessinIcone dessin, std::function<QColor()> couleur, QWidget* parent);
}  // namespace iconesSuc
