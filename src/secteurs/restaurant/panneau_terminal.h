#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/types.h"

class QDialog;
class QLineEdit;
class QMenu;
class QWidget;

// The sheet of a table's open lines on a network terminal: article, quantity, unit price and total
// with tax less discount, the general total, and a removal button per line when the firm allows it.
namespace PanneauTerminal {
struct Options {
  QString nom;  // suffix of the object names
  bool suppression = false;
  std::function<void(QPointer<QDialog> panneau, const Row& ligne)> supprimer;
  // A tap on a line's name puts its code ("N/A" without one) in this search field; the sheet then closes.
  QLineEdit* recherche = nullptr;
  QString bureau;  // the currency of a line that names none
  bool titreGras = false;
  qreal tailleTotal = 1;  // the general total's size against its label's
};
// A table screen's sheet: removal when the firm's condition on it reads "non", a tap on a name into
// `recherche`, the desk's currency for lines naming none.
Options optionsTable(QString nom, const QString& conditionnerSuppression, QLineEdit* recherche,
                     std::function<void(QPointer<QDialog> panneau, const Row& ligne)> supprimer);
QDialog* ouvrir(QWidget* ecran, const Rows& lignes, const Options& o);
// "Supprimer "<produit>" ?": true only for "Supprimer". `nom` ends the dialog's object names.
QCoro::Task<bool> confirmerSuppression(QPointer<QDialog> panneau, Row ligne, QString nom);
// After a line's removal, on the screen that asked it: the failure `echec` in red, or the success and
// the panel closed. True when the line went and the screen is to be read again.
bool finSuppression(QWidget* ecran, QDialog* panneau, const QString& echec);
// The two terminals' menu: the restaurant's tickets and bill, then the sales exchange.
void remplirMenu(QMenu* menu, const QString& secteur);
// Runs a shared entry: a ticket of a kind ("CUISINE"...), the bill, or the exchange; false for another value.
bool choisir(const QString& valeur, QWidget* ecran, const std::function<void(QString sorte)>& ticket,
             const std::function<void()>& addition);
}  // namespace PanneauTerminal
