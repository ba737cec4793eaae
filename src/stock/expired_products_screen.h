#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The branch's lots, and products without lots, expiring within 30 to 180 days, expired ones
// included, with what remains of each.
class ExpiredProductsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ExpiredProductsScreen(QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  int fenetre() const { return _fenetre; }
  const Rows& lignes() const { return _lignes; }
  QCoro::Task<> _charger();
  static int _joursRestants(const QString& texte);
  // The status colour of d days left.
  static QColor couleurJours(int d);

 private:
  void afficher();

  Rows _lignes;
  bool _chargement = true;
  int _fenetre = 90;
  int _demande = 0;
  QComboBox* _choixFenetre = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _vide = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
};
