#pragma once

class QDialog;
class QLabel;
class QSize;
class QString;
class QVBoxLayout;
class QWidget;

// A sheet that rises from the bottom of the window: its handle, its title and a scrolling column
// that the caller fills. Escape closes it.
struct FeuilleBas {
  QDialog* dialogue;
  QLabel* titre;
  QVBoxLayout* corps;
};
FeuilleBas feuilleBas(QWidget* ecran, const QString& nom, const QString& titre, int espacement = 8);
// A sheet of `taille` against the bottom of `fenetre`, centred across it.
void poserEnBas(QWidget* feuille, const QWidget* fenetre, const QSize& taille);
