#pragma once

class QDialog;

// Dims the window under a sheet or dialog while it is open, so it reads as in front of the screen;
// the veil goes with the dialog. Messages shown meanwhile stay above the veil.
void poserVoile(QDialog* dialogue);
