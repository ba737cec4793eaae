#pragma once

class QPainter;
class QSizeF;
class QColor;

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
}  // namespace iconesSuc
