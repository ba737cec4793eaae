#pragma once

class QDialog;
class QWidget;

// Dims the window under a sheet or dialog while it is open, so it reads as in front of the screen;
// the veil goes with the dialog. Messages shown meanwhile stay above the veil.
void poserVoile(QDialog* dialogue);

// How a busy layer dims what it covers: dark over a page, or in the screen's own colour over a
// list that stays readable through it.
enum class TeinteVoile { Sombre, Ecran };

// A busy layer over a screen while an immediate upload runs: the screen dimmed, a ring at its
// centre. Hidden at first; the screen sizes it to itself and shows it.
QWidget* creerVoileOccupe(QWidget* ecran, TeinteVoile teinte = TeinteVoile::Sombre);
