#pragma once

#include <qcoro/qcorotask.h>
#include <QSet>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The stock gaps of the branch left by the reconciliation, and the three decisions on a selection
// or on all of them. Only an administrator decides: "Garder mon calcul" imposes this device's
// stock on the whole firm, and the statistics screen leads every role here.
class StockEcartsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockEcartsScreen(QWidget* parent = nullptr);

  const Rows& lignes() const { return _lignes; }
  const QSet<QString>& selection() const { return _selection; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }

  QCoro::Task<> _charger();
  QCoro::Task<> _garder();
  QCoro::Task<> _prendreServeur();
  QCoro::Task<> _plusTard();
  QCoro::Task<> _recalculer();

 private:
  QStringList cible() const;
  bool peutDecider() const;
  void afficher();
  void remplirListe();
  void majBoutons();
  void setOccupe(bool occupe);

  Rows _lignes;
  QSet<QString> _selection;
  bool _chargement = true;
  bool _occupe = false;
  int _demande = 0;  // only the latest load is applied

  QToolButton* _recalcul = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _notice = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
  QWidget* _barreBas = nullptr;
  QPushButton* _boutonPlusTard = nullptr;
  QPushButton* _boutonServeur = nullptr;
  QPushButton* _boutonGarder = nullptr;
};
