#pragma once

//! le calendrier dessiné des champs de date et des boutons de période (`jours`, `plage`).

#include <QIcon>

// The line calendar of the date fields and period buttons, in the theme's colours.
namespace iconeCalendrier {
// Its frame and top band, and its two rings at `gauche` and `droite` of its width.
QIcon jours(double gauche = 0.35, double droite = 0.65);
// The same frame with a bar across it: a range of dates.
QIcon plage();
// A lighter one in round-capped strokes: frame, band line and two rings.
QIcon filaire();
}  // namespace iconeCalendrier
