#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;
class QSizeF;

// The line icons of the document screens, drawn at any size.
enum class IconeDocument {
  zoomMoins,
  zoomPlus,
  ajuster,
  partager,
  imprimer,
  pdf,
  rafraichir,
  premiere,
  precedente,
  suivante,
  derniere,
  recherche,
  poubelle,
  ordinateur,
  camera,
  cameraBarree,
  video,
  galerie,
  accueil,
  serveur,
  rechercheBarree,
  cadenas,
  wifiBarre,
  chronoBarre,
  nuageBarre,
  erreur
};

void dessinerIconeDocument(IconeDocument icone, QPainter& p, const QSizeF& taille, const QColor& couleur);
// Drawn in the colour given at each paint (the theme's muted text when none).
QIcon iconeDocument(IconeDocument icone, std::function<QColor()> couleur = {});
// White, for the brand-blue and black bars.
QIcon iconeDocumentBlanche(IconeDocument icone);
