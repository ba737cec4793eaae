#pragma once

#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

// Pieces the parking screens share.
namespace elementsParking {

// The title bar of a parking screen with the branch line under its title (named "ligneSuccursale"):
// the caller connects it, for an administrator, to the branch picker.
QFrame* barre(QWidget* ecran, const QString& titre, QToolButton** ligneSuccursale);
// "Toutes les succursales" for the empty id, else the name (the device's own branch name when none is
// given for its id); an administrator's line ends with the drop-down arrow.
void montrerSuccursale(QToolButton* ligne, const QString& idSuc, const QString& nom, bool admin);
QLabel* texte(const QString& texte, QWidget* parent, double taille = 0, bool gras = false);
// A short message at the bottom of the screen for four seconds.
void message(QWidget* ecran, const QString& texte, bool erreur = false);

}  // namespace elementsParking
