#pragma once

class QDialog;
class QWidget;

// Dims the window under a sheet or dialog while it is open, so it reads as in front of the screen;
// the veil goes with the dialog. Messages shown meanwhile stay above the veil.
void poserVoile(QDialog* dialogue);

// A busy layer over a screen while an immediate upload runs: the screen dimmed, a ring at its
// centre. Hidden at first; the screen sizes it to itself and shows it.
QWidget* creerVoileOccupe(QWidget* ecran);
