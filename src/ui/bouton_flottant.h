#pragma once

//! le bouton pilule posé dans le coin bas droit d'un écran, à la largeur de son texte
//! (`boutonFlottant::placer`, à rappeler quand l'écran change de taille).

class QWidget;

// A pill button floating over a screen's bottom right corner, at the width of its text.
namespace boutonFlottant {
// At `marge` from both edges of `ecran`, over its content; called again when `ecran` is resized.
void placer(QWidget* bouton, const QWidget* ecran, int marge = 20);
}  // namespace boutonFlottant
