#pragma once

#include <QMargins>

class QPushButton;
class QString;
class QWidget;

// Entries of the settings that lead elsewhere.
namespace tuileReglage {

// How a tile sits in its card: its height, its margins and, when not 0, the pixel size of its icon
// and chevron.
struct Forme {
  int hauteur;
  QMargins marges;
  int taillePictos = 0;
};
// The tile, one button: the icon in the brand colour, the bold title over the muted subtitle, and a
// chevron named `nom`_chevron.
QPushButton* tuile(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
                   const QString& sousTitre, const Forme& forme);

// A card holding one tile: the icon in the brand colour, the bold title, the muted subtitle and a
// chevron; a tap pushes the page `page` (with `args`) over the profile.
QWidget* carte(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
               const QString& sousTitre, const QString& page, int ongletInitial = -1);

// The panel registered under `nom`, or, until one is, a plain card saying what will stand here.
QWidget* panneau(QWidget* parent, const QString& nom, const QString& titre, const QString& texte);

}  // namespace tuileReglage
