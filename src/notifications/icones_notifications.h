#pragma once

#include <QColor>
#include <QIcon>
#include <QSizeF>
#include <functional>

class QPainter;

enum class IconeNotif {
  Cloche,
  ClocheBarree,
  Megaphone,
  Liste,
  Paiements,
  Enveloppe,
  Chevron,
  Ouvrir,
  Balai,
  Actualiser
};

// Line drawings of the notification screens, in a box of the given size.
void dessinerIconeNotif(QPainter& p, IconeNotif icone, const QSizeF& taille, const QColor& couleur);
// The icon redrawn at each paint in the colour the function gives (the theme's muted text when none).
QIcon iconeNotif(IconeNotif icone, std::function<QColor()> couleur = {});
// The icon of a message's route.
IconeNotif iconeRoute(const QString& route);
