#pragma once

#include <QString>
#include <functional>

#include "ui/declarations_widgets.h"

// The pieces the product forms and the product list screens build themselves from.
namespace vueProduits {

// A field under its label, with an optional button at its right.
QWidget* bloc(const QString& libelle, QWidget* champ, QWidget* parent, QWidget* bouton = nullptr);

// A list screen's pile on its loading page (0) or its empty page (1); false when neither applies and
// the caller draws the rows (page 2).
bool pageAttenteOuVide(QStackedWidget* pile, bool chargement, bool vide);

// A small accent button beside a field.
QToolButton* boutonChamp(const char* nom, const QString& texte, const QString& info, QWidget* parent);

// Names the screen and gives it its outer column, without margins.
QVBoxLayout* racine(QWidget* ecran, const QString& nom);

// The top bar: the back arrow named `nomRetour` running `retour`; the caller puts its title in `rangee`
// before `fermerBarre` adds the logo and the bar to the column.
struct Barre {
  QWidget* widget;
  QHBoxLayout* rangee;
};
Barre ouvrirBarre(QWidget* ecran, const QString& nomRetour, std::function<void()> retour);
void fermerBarre(QWidget* ecran, const Barre& b, QVBoxLayout* racine);
// A "⋮" button named `nom` at the end of the bar; its menu, named `nomListe`, is for the caller to fill.
QMenu* menuBarre(const Barre& b, const QString& nom, const QString& nomListe);

// A scrolling column at most 720 wide, centred, for a form named `nom`.
struct Formulaire {
  QScrollArea* defil;
  QWidget* form;
  QVBoxLayout* colonne;
};
Formulaire formulaire(QWidget* parent, const QString& nom);

// The round "+" floating at the bottom right of a list screen; `placerBoutonRond` keeps it there.
QPushButton* boutonRond(QWidget* ecran, const QString& nom, const QString& info);
void placerBoutonRond(QWidget* ecran, const QString& nom);

// "Annuler" (discret, rejects the dialog) then the dialog's action, at the right of a new row of `col`.
struct Boutons {
  QHBoxLayout* rangee;
  QPushButton* annuler;
  QPushButton* action;
};
Boutons boutonsDialogue(QDialog* d, QVBoxLayout* col, const QString& nomAnnuler, const QString& texteAction,
                        const QString& nomAction, const char* role);

// The progress circle of a save, over a veil: the user cannot dismiss it.
QDialog* progressionBloquante(QWidget* parent, const QString& nom);

// The expiry date calendar over `ecran`; its choice is written to `champ` as "yyyy-MM-dd".
void choisirDateExpiration(QWidget* ecran, QLineEdit* champ, const QString& nomOk = {});

}  // namespace vueProduits
