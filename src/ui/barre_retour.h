#pragma once

//! la barre d'un écran poussé, sa rangée et sa flèche de retour nommée (`barreRetour`) ; l'écran y ajoute
//! son titre et ses boutons.

#include <QString>
#include <functional>

class QHBoxLayout;
class QToolButton;
class QWidget;

// The brand bar of a pushed screen: its row, and first in it the back arrow named `nomRetour`, which
// runs `retour` when one is given. The screen adds its title and buttons to the row.
struct BarreRetour {
  QWidget* barre;
  QHBoxLayout* ligne;
  QToolButton* retour;
};
BarreRetour barreRetour(QWidget* ecran, const QString& nomRetour, std::function<void()> retour = {});
