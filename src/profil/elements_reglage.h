#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

class QCheckBox;
class QDialog;
class QLabel;
class QVBoxLayout;
class QWidget;

// Building blocks shared by the settings sections: a switch row, a card, a scrolling dialog.
namespace elementsReglage {

// Title (and help under it when given) on the left, the switch on the right. The switch answers
// `clicked`, so a value set by code runs no handler.
QCheckBox* ligneInterrupteur(QWidget* parent, QVBoxLayout* l, const QString& nom, const QString& titre,
                             const QString& aide, bool valeur);
QLabel* aide(QWidget* parent, const QString& texte);
// A raised card with its own column.
QWidget* carte(QWidget* parent, QVBoxLayout** colonne, const QString& titre = {});

// A dialog whose body scrolls; `corps` receives the column to fill, `boutons` the row of buttons.
// Escape rejects it unless `retourParDefaut` is false (the caller then decides).
QDialog* dialogue(QWidget* parent, const QString& nom, const QString& titre, QVBoxLayout** corps,
                  QVBoxLayout** pied, bool retourParDefaut = true);

struct Ligne {
  QString texte;
  bool gras = false;
  bool alerte = false;  // bold red
};
// Opens a scrolling confirmation; true only for the accepting button.
QCoro::Task<bool> confirmer(QWidget* parent, QString nom, QString titre, QList<Ligne> lignes, QString annuler,
                            QString accepter);
// Runs the dialog without blocking; gives its result code.
QCoro::Task<int> executer(QDialog* d);

}  // namespace elementsReglage
