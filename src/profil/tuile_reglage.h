#pragma once

class QString;
class QWidget;

// Entries of the settings that lead elsewhere.
namespace tuileReglage {

// A card holding one tile: the icon in the brand colour, the bold title, the muted subtitle and a
// chevron; a tap pushes the page `page` (with `args`) over the profile.
QWidget* carte(QWidget* parent, const QString& nom, const QString& icone, const QString& titre,
               const QString& sousTitre, const QString& page, int ongletInitial = -1);

// The panel registered under `nom`, or, until one is, a plain card saying what will stand here.
QWidget* panneau(QWidget* parent, const QString& nom, const QString& titre, const QString& texte);

}  // namespace tuileReglage
