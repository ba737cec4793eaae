#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QWidget>
#include <optional>

#include "core/types.h"

class QStackedWidget;

// The rental operations board: one card per live item of the branch, rented or not, with its
// holder and the time left on its running contract; a tap opens the contract form.
class LocationOperationPage : public QWidget {
  Q_OBJECT
 public:
  explicit LocationOperationPage(QWidget* parent = nullptr);

  const Rows& items() const { return _items; }
  const QHash<qint64, Row>& contrats() const { return _contrats; }
  bool chargement() const { return _chargement; }

  QCoro::Task<> _loadItems();
  QCoro::Task<> _showContratModal(Row item);
  static QString _calculerTempsRestant(const Row& contrat, const QString& typeTarif);

 private:
  QCoro::Task<> _initData();
  void afficher();
  QWidget* carte(const Row& item);

  QString _idm, _idSuc;
  bool _enLigne = false;
  bool _chargement = true;
  int _generation = 0;
  Rows _items;
  QHash<qint64, Row> _contrats;
  QStackedWidget* _pile = nullptr;
  QWidget* _hote = nullptr;
  QWidget* _grille = nullptr;
};
