#pragma once

#include <QIcon>
#include <functional>

class QPainter;

// A line icon drawn at each paint in a colour of the current theme (muted text unless told), so a
// theme switch reaches it with no handler. `dessin` draws in a box of the given size.
using DessinIcone = std::function<void(QPainter& p, const QSizeF& taille, const QColor& couleur)>;
QIcon iconeTheme(DessinIcone dessin, std::function<QColor()> couleur = {});
