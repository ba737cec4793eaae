#pragma once

//! le cadre d'un poste ou d'une planche de tuiles (`planche::barre` et `titres` : retour à l'accueil, titre
//! et sa ligne, logo, menu « ⋮ » ; `barrePoste` pour la caisse et le bureau du restaurant ; `barrePage` et
//! `logoSombre` pour une page poussée ; la loupe et le champ dont l'indication est la bulle ; le dialogue
//! titré et son ouverture ; le « + » rond et sa place) ; `ui/ligne_montant.h` : une ligne d'un bloc de
//! totaux (libellé à gauche, valeur nommée à droite ; rôle, gras et taille par `LigneMontantOptions`).

#include <QIcon>
#include <QString>

#include "ui/declarations_widgets.h"

// The frame of a desk or a board of tiles: the bar over it (back to the home dashboard, titles,
// logo, "⋮" menu), its search field, its dialogs and the round add button floating over it.
namespace planche {

struct OptionsBarre {
  QString nomRetour;
  const char* roleRetour = "icone";
  QString nomMenu;
  QString logo = QStringLiteral("assets/images/logomeruva.png");
  int coteLogo = 35;
  int margeLogo = 6;
  bool nommes = false;  // the arrow and the menu carry their accessible names
  // Given, the bar is a column whose first row holds the bar's buttons; the caller adds under it.
  QVBoxLayout** colonne = nullptr;
};

struct Barre {
  QWidget* barre;
  QHBoxLayout* ligne;   // arrow, titles, then what the caller inserts at 2, logo, menu
  QVBoxLayout* titres;  // stretches between the arrow and the logo
  QToolButton* menu;
};
// The menu button opens `menu` at once.
Barre barre(QWidget* ecran, const OptionsBarre& options, QMenu* menu);

// A pushed page's bar: the arrow goes back one page; the caller fills the row after it.
Barre barrePage(QWidget* ecran, const QString& nomRetour, int margeDroite);
// The dark logo at the end of the bar's row.
void logoSombre(const Barre& b, int marge);

struct OptionsTitres {
  QString titre;
  QString nomTitre;
  int taille = 20;
  QString sousTitre;
  QString nomSousTitre;
  const char* roleSousTitre = nullptr;  // none: the pale line of the boards
  int tailleSousTitre = 0;
  bool enveloppe = false;  // the lines break to the width
};
// The bold title over its second line in the bar's column; the second line is handed back.
QLabel* titres(const Barre& b, const OptionsTitres& options, QLabel** titre = nullptr);

// A desk's bar (the till, the restaurant desk): the arrow in its "retour" role, the dark logo, an empty
// bold title over a small line, filled later; `nom` ends the names of the arrow, menu and both lines.
Barre barrePoste(QWidget* ecran, const QString& nom, QMenu* menu, int tailleTitre, int coteLogo,
                 int margeLogo, QLabel** titre, QLabel** sousTitre);

// The magnifier at the start of a search field.
QIcon loupe();
// A 20 px magnifier in the muted text colour of the theme it is made under.
QIcon loupeDiscrete();
// A field whose hint is also its tooltip.
QLineEdit* champ(const QString& indication, const char* nom, QWidget* parent, int hauteur);

// A dialog that goes when closed, its title at the top of its column.
QDialog* dialogue(QWidget* parent, const char* nom, const QString& titre, int largeur, int espacement,
                  bool enveloppe, const QString& nomTitre = {});
// Escape closes it, the veil goes under it, it opens without blocking.
void ouvrir(QDialog* d);

// The round "+" in the bottom right corner; `placer` puts it there and centres the waiting ring.
QToolButton* boutonAjouter(QWidget* ecran, const char* nom, const QString& aide);
void placer(const QWidget* ecran, QWidget* ajout, QWidget* attente);
}  // namespace planche
