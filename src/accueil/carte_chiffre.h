#pragma once

#include <QAbstractButton>

#include "accueil/cartes_dashboard.h"

// One figure card of the home: painted in its own colour, white text, the icon large and faint in
// the lower right corner.
class CarteChiffre : public QAbstractButton {
  Q_OBJECT
 public:
  CarteChiffre(const CarteDashboard& carte, QWidget* parent = nullptr);
  const CarteDashboard& carte() const { return _carte; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  CarteDashboard _carte;
};
