#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QPainter;

namespace texteCarte {
// A text set in at most `max` lines of the width; the last one ends with an ellipsis when the text goes on.
struct Bloc {
  QFont police;
  QStringList lignes;
  double hauteurLigne = 0;
  double ascent = 0;
  double largeur = 0;  // of the widest line
  double hauteur() const { return hauteurLigne * lignes.size(); }
};

// Lines exactly `hauteurLigne` high when it is set, else the font's height plus `interligne`.
Bloc composer(QPainter& p, const QString& texte, const QFont& police, double largeur, int max,
              double hauteurLigne = 0, double interligne = 0);
// Each line placed in `largeur` from `x` after `align`, the first one's top at `y`.
void dessiner(QPainter& p, const Bloc& b, double x, double y, double largeur, const QColor& couleur,
              Qt::Alignment align = Qt::AlignLeft);
}  // namespace texteCarte
