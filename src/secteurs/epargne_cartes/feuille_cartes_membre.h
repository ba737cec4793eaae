#pragma once

#include <QDialog>

#include "core/types.h"

class QWidget;

// A member's active cards, one tile each: a tap opens the card's operation sheet, "Carnet" its
// passbook. The sheet is built once from the cards it is given.
class FeuilleCartesMembre : public QDialog {
  Q_OBJECT
 public:
  FeuilleCartesMembre(QWidget* parent, Row membre, const Rows& cartes);

  const Row& membre() const { return _membre; }

 Q_SIGNALS:
  void operer(const Row& carte);
  void carnet(const Row& carte);

 private:
  QWidget* _carteTile(QWidget* parent, const Row& carte);

  Row _membre;
};
