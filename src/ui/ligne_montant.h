#pragma once

#include <QString>

class QLabel;
class QWidget;

// A row of a totals block: its label on the left, its value (named `nom`, handed back in `valeur`) on
// the right; both bold at `taille` px when `gras`, both with the theme's `role` when one is given.
QWidget* ligneMontant(const QString& libelle, const char* nom, QLabel*& valeur, QWidget* parent,
                      const char* role, bool gras, int taille);
