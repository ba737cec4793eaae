#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QStackedWidget;
class QVBoxLayout;

// "Historique des Soldes Caisse": the branch's live opening balances, newest day first; they come
// from the server, so this screen only shows and deletes them.
class SoldeCaisseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SoldeCaisseScreen(QWidget* parent = nullptr);

  const Rows& soldes() const { return _soldes; }
  bool occupe() const { return _occupe; }
  void _fetchSoldes();
  QCoro::Task<> demanderConfirmationSuppression(qint64 id);
  // Marks the balance deleted and to send.
  static void _updateStatus(qint64 id);

 Q_SIGNALS:
  void listeChargee();

 private:
  void montrer();
  QWidget* carte(const Row& r);

  QString _idm, _idsuc;
  Rows _soldes;
  bool _occupe = true;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _liste = nullptr;
};
