#pragma once

#include <functional>

class Minuterie;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The attendance screens' page: a column at most `largeur` wide, centred in a page that scrolls.
// The caller fills the column, ends it with its stretch and places `defile`.
struct PagePresence {
  QScrollArea* defile;
  QWidget* colonne;
  QVBoxLayout* v;
};
PagePresence pagePresence(QWidget* ecran, int largeur);

// The attendance screens' clock: `tic` once each time `ecran` shows, then every second until it hides.
Minuterie* secondeVisible(QWidget* ecran, std::function<void()> tic);
