#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;

// Finds where the stock this device computes from its journal differs from the server's and keeps
// each difference as a gap (local table stock_ecarts) until an administrator decides. Nothing is
// settled automatically. Works on the signed-in firm and branch of a local-mode device.
//
// The state is process-wide; the instance only carries the signal of the live gap count.
class StockReconciliationService : public QObject {
  Q_OBJECT
 public:
  static StockReconciliationService& instance();

  // Completes the journal from the server, recomputes the branch and records the gaps. True when
  // it ran to its end or the device is online-only; false when busy, not signed in, when the
  // server did not complete the journal or give its sheets, or on any error. Never throws.
  static QCoro::Task<bool> reconcilier();
  // The branch's gaps ordered by product name; also publishes their number.
  static QCoro::Task<Rows> charger();
  // Never throws: the last published count when the database fails.
  static QCoro::Task<int> rafraichirCompteur();
  // This device's figure becomes the firm's: returns the products for which rows were written.
  static QCoro::Task<int> garderLocal(QStringList barcodes);
  // This device takes the server's figure: returns the products aligned.
  static QCoro::Task<int> prendreServeur(QStringList barcodes);
  // Off the list, nothing else changes; barcodes as given. Returns the rows deleted.
  static QCoro::Task<int> _retirer(QStringList barcodes);

  static int ecarts();
  static bool _enCours();
  static const QString& dernierMessage();

  static const QString kServeurInjoignable;

  // Tests: a new run's state.
  static void reinitialiser();

 Q_SIGNALS:
  void ecartsChange(int n);

 private:
  StockReconciliationService() = default;
  static void publier(int n);
};
