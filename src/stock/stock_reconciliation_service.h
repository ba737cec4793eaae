#pragma once

#include <qcoro/qcorotask.h>

// Gaps between this device's stock and the server's, left for the user to settle. Only the count
// lives here for now; the review itself comes with the reconciliation.
class StockReconciliationService {
 public:
  // Rows of `stock_ecarts` for the signed-in firm and branch (the table made when missing); the
  // last count published when the database fails.
  static QCoro::Task<int> rafraichirCompteur();
  static int compteur();
};
