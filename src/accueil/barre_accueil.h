#pragma once

//! la barre d'un accueil de secteur (titre et sa ligne, sélecteur de succursale, cloche, logo, bouton du
//! menu ; `barreAccueil::creer`).

#include <QMargins>
#include <QString>
#include <functional>

#include "ui/declarations_widgets.h"

// What the bar over a sector home shows.
struct OptionsBarreAccueil {
  QString nom = QStringLiteral("barreTitre");  // the bar's object name
  QString titre{};
  QString nomTitre = QStringLiteral("nomEntreprise");
  double echelleTitre = 1.25;  // the bold title's size against the bar's font
  QString sousTitre = QStringLiteral("Tableau de bord");
  QString nomSousTitre{};
  const char* roleSousTitre = nullptr;
  QMargins marges{16, 8, 8, 8};
  std::function<void()> succursaleChangee{};  // after a switch of branch; none: the bar only shows it
  bool cloche = true;
  std::function<QWidget*(QWidget* barre)> logo{};  // the product's logo; none: its themed image, 46 x 40
  QString nomMenu = QStringLiteral("menuAccueil");
  std::function<void()> menuTouche{};
};

// The bar's parts a home fills or listens to.
struct BarreAccueil {
  QFrame* barre;
  QLabel* titre;
  QToolButton* menu;
};

namespace barreAccueil {
// The bar, added to `racine`: the title over its line, then the branch switcher, the bell, the logo and
// the menu button.
BarreAccueil creer(QWidget* ecran, QBoxLayout* racine, const OptionsBarreAccueil& o);
}  // namespace barreAccueil
