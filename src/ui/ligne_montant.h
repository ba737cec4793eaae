#pragma once

#include <QString>

class QLabel;
class QWidget;

// How a totals row looks: both its labels take the theme's `role` when one is given, are bold when `gras`
// and stand at `taille` px when it is given (else at the theme's size).
struct LigneMontantOptions {
  QString role{};
  bool gras = false;
  int taille = 0;
};

// A row of a totals block: its label on the left, its value (named `nom`, handed back in `valeur`) on
// the right.
QWidget* ligneMontant(const QString& libelle, const char* nom, QLabel*& valeur, QWidget* parent,
                      const LigneMontantOptions& options = {});
