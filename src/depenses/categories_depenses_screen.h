/*
 * The page keeps the last list it loaded and redraws from it: _charger() fills the fields,
 * _ajouter() and _supprimer() end in it after a change, and charge() is emitted once the redraw is
 * done.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// "Catégories de dépenses": the firm's expense categories, added and removed by the administrator.
class CategoriesDepensesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CategoriesDepensesScreen(QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  bool admin() const { return _admin; }
  const Rows& categories() const { return _categories; }

  QCoro::Task<> _charger();
  QCoro::Task<> _ajouter();
  QCoro::Task<> _supprimer(Row categorie);

 Q_SIGNALS:
  void charge();

 private:
  void montrer();

  Rows _categories;
  bool _chargement = true;
  bool _admin = false;
  // Number of the latest load; one that resumes with an older number drops its result.
  quint64 _numero = 0;
  QStackedWidget* _pile = nullptr;
  QWidget* _ligneAjout = nullptr;
  QLabel* _reserve = nullptr;
  QLineEdit* _champ = nullptr;
  QLabel* _compte = nullptr;
  QVBoxLayout* _liste = nullptr;
};
