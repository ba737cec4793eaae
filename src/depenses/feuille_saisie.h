#pragma once

#include <QString>

class QDialog;
class QLineEdit;
class QVBoxLayout;

// What the entry sheets of the expense screens share: their frame, their fields, their place.
namespace feuilleSaisie {
// Dresses `d` as a bottom sheet named `nom` (handle, scrolling column, title) and gives the column.
QVBoxLayout* charpente(QDialog* d, const QString& nom, const QString& titre);
// A labelled field named `nom` added to `col`; its row ("rang_" + nom) can take buttons after it.
QLineEdit* champ(QVBoxLayout* col, const QString& nom, const QString& libelle, bool lectureSeule);
// Shows `d` over the bottom of its opener's window, at most 640 wide and `hauteurMax` high.
void ouvrir(QDialog* d, int hauteurMax);
}  // namespace feuilleSaisie
