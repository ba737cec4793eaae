#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

#include "core/types.h"

class QDialog;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The basket sheet of the server terminal's screens: the user's open lines in a table with a
// delete button and a tappable name each, and one total per currency (amounts in different
// currencies are never added together).
namespace feuilleArticles {
struct Options {
  QString titreTotal;                              // "TOTAL" or "TOTAL GÉNÉRAL"
  std::function<double(const Row&)> totalLigne;    // what a line is worth in its currency
  std::function<void(const Row&)> supprimer;       // the line's delete button
  std::function<void(const Row&)> toucherArticle;  // a tap on the line's name
};
// The sheet's frame: its title with the close button, then the table of `lignes` rows (delete, article,
// quantity, unit price, total) that the caller fills and places.
struct Cadre {
  QDialog* feuille;
  QVBoxLayout* colonne;
  QTableWidget* table;
};
Cadre cadre(QWidget* ecran, int lignes);
// Raises the sheet from the bottom of its parent's window, as wide as that allows up to `largeurMax`.
void lever(QDialog* feuille, int largeurMax);
// Raises the sheet over the screen's window (80 % of its height) and gives it; it deletes itself
// when closed.
QDialog* ouvrir(QWidget* ecran, const Rows& lignes, const Options& options);
// Totals per currency in the order met; a line without currency counts under the empty code.
QList<QPair<QString, double>> totauxParDevise(const Rows& lignes,
                                              const std::function<double(const Row&)>& total);
// The confirmation's object names: the shop's, unless a screen keeps its own.
struct NomsSuppression {
  QString dialogue = QStringLiteral("confirmerSuppression");
  QString annuler = QStringLiteral("annulerSuppression");
  QString supprimer = QStringLiteral("confirmerSuppressionBouton");
};
// "Confirmer suppression": true only when "Supprimer" was pressed; `aere` gives it the sheets' margins.
QCoro::Task<bool> confirmerSuppression(QWidget* parent, QString produit, NomsSuppression noms = {},
                                       bool aere = true);
// An administrator's approval, then the confirmation of removing the line's product (options as
// above); true only when both said yes and `ecran` is still there.
QCoro::Task<bool> accordSuppression(QWidget* ecran, Row ligne, NomsSuppression noms = {}, bool aere = true);
}  // namespace feuilleArticles
