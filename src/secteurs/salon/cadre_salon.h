#pragma once

#include <QString>

#include "ui/declarations_widgets.h"

// The frame the salon screens share.
namespace cadreSalon {
// A modal dialog titled `titre`, deleted on close, its layout in `corps`.
QDialog* dialogue(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps);
// A labelled line field added to the layout.
QLineEdit* champ(QVBoxLayout* l, QWidget* parent, const QString& libelle, const char* nom,
                 const QString& valeur = {});
// "Annuler" (rejects) and the main button, at the bottom right.
QPushButton* boutons(QDialog* d, QVBoxLayout* l, const QString& principal, const char* nomPrincipal,
                     const char* rolePrincipal = "succes");
QLabel* libelle(const QString& texte, const char* role, QWidget* parent);
// Shown at the bottom of the window for 4 seconds.
void message(QWidget* ecran, const QString& texte, bool erreur = false);
}  // namespace cadreSalon
