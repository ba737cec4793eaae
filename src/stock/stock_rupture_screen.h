#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QStackedWidget;
class QVBoxLayout;

// The branch's products at or below their alert level, with their prices and the value of what
// remains. Read only.
class StockRuptureScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockRuptureScreen(QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _lignes; }
  QCoro::Task<> _loadStockRuptureProducts();

  // A value as its plain text: a real keeps one decimal at least (5.0), a missing one gives "-".
  static QString texteValeur(const QVariant& v);

 private:
  void afficher();

  Rows _lignes;
  bool _chargement = true;
  int _demande = 0;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
  QWidget* _liste = nullptr;
};
