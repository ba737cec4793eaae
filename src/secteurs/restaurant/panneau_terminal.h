#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/types.h"

class QDialog;
class QWidget;

// The sheet of a table's open lines on a network terminal: article, quantity, unit price and total
// with tax less discount, the general total, and a removal button per line when the firm allows it.
namespace PanneauTerminal {
struct Options {
  QString nom;  // suffix of the object names
  bool suppression = false;
  std::function<void(QPointer<QDialog> panneau, const Row& ligne)> supprimer;
  std::function<void(const Row& ligne)> article;  // a tap on a line's name; the sheet then closes
};
QDialog* ouvrir(QWidget* ecran, const Rows& lignes, const Options& o);
// "Supprimer "<produit>" ?": true only for "Supprimer".
QCoro::Task<bool> confirmerSuppression(QPointer<QDialog> panneau, Row ligne);
}  // namespace PanneauTerminal
