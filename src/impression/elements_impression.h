#pragma once

#include <QString>

#include "impression/icones_imprimantes.h"
#include "ui/declarations_widgets.h"

QLabel* grasImpression(const QString& texte, QWidget* parent);

// The screen's column under the brand bar: back arrow (named `nomRetour`), title and logo.
QVBoxLayout* colonneSousBarreImpression(QWidget* ecran, const QString& nomRetour, const QString& titre);

// A frameless scroll area and its transparent page, not yet in it: the caller fills the page first.
struct DefilementImpression {
  QScrollArea* zone;
  QWidget* page;
};
DefilementImpression defilementImpression(QWidget* parent);

// "Annuler" then the main action at the right of a dialog's foot; gives the main action.
QPushButton* piedDialogueImpression(QDialog* dialogue, QWidget* parent, QBoxLayout* colonne,
                                    const QString& nomAnnuler, const QString& texteAction,
                                    const QString& nomAction);

// The orange card of a USB port that waits for an installation; its button is "boutonInstaller".
struct CartePortImpression {
  QFrame* carte;
  QLabel* sousTitre;
  QPushButton* installer;
};
CartePortImpression cartePortImpression(QWidget* parent, const QString& port, IconeImprimante icone,
                                        const QString& titre, const QString& sousTitre,
                                        const QString& texteInstaller, bool actif);

// The card of an installed printer: icon, bold name, the line under it and the remove button; the
// caller adds its own rows of buttons to `colonne`.
struct CarteImprimanteImpression {
  QFrame* carte;
  QVBoxLayout* colonne;
  QToolButton* retirer;
};
CarteImprimanteImpression carteImprimanteImpression(QWidget* parent, const QString& nom,
                                                    IconeImprimante icone, TeinteIcone teinte,
                                                    const QString& sousTitre, bool actif);
