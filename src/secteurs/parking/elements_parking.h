#pragma once

#include <QString>

#include <QStringList>

class QFrame;
class QLabel;
class QMargins;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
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
// The centred notice of a list with nothing to show.
QLabel* vide(const QString& texte, const QString& nom, QWidget* parent);
// A form field under its label.
QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent);
// A frameless scroll area whose content follows its width.
QScrollArea* defilement(const QString& nom, QWidget* parent);
// The cards' column inside `defile`, the stretch after the last card.
QVBoxLayout* colonneCartes(QScrollArea* defile, const QMargins& marges);
// A read-only table without selection; its last column, `largeurActions` wide, holds the row's buttons.
QTableWidget* tableau(const QString& nom, const QStringList& entetes, int largeurActions);
// A short message at the bottom of the screen for four seconds.
void message(QWidget* ecran, const QString& texte, bool erreur = false);

}  // namespace elementsParking
