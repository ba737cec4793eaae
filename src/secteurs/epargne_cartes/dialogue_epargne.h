#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The savings screens' small dialogs, deleted once closed.
namespace dialogueEpargne {
// Named `nom`, `titre` as its window's title and at its head; its column in `colonne`.
QDialog* creer(QWidget* parent, const QString& nom, const QString& titre, QVBoxLayout** colonne);
// The row that ends one: "Annuler" (`nomAnnuler`) rejects it, the action (`nomAction`, theme `role`)
// accepts it.
void boutons(QDialog* d, QVBoxLayout* colonne, const QString& nomAnnuler, const QString& action,
             const QString& nomAction, const char* role);
// A sheet's main button at the foot of its column, also its Enter key.
void pied(QDialog* d, QVBoxLayout* colonne, QPushButton* bouton);
// "Supprimer" asked with `texte` (broken over lines when `coupe`).
QDialog* suppression(QWidget* parent, const QString& nom, const QString& titre, const QString& texte,
                     bool coupe);
}  // namespace dialogueEpargne
