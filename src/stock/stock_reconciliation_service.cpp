/*
 * Counts the stock gaps recorded for the signed-in firm and branch and keeps the last figure in
 * memory, so a synchronous reader gets it without touching the database.
 */
#include "stock/stock_reconciliation_service.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"

namespace {
int compteurEcartsPublie = 0;
}  // namespace

QCoro::Task<int> StockReconciliationService::rafraichirCompteur() {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    db->execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS stock_ecarts (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, barcode TEXT, qte_locale REAL, qte_serveur REAL)"));
    const auto& prefs = PreferencesStore::instance();
    const Rows r =
        db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM stock_ecarts WHERE idm = ? AND id_suc = ?"),
                     {prefs.getString(QStringLiteral("idm")).value_or(QString()),
                      prefs.getString(QStringLiteral("idsuc")).value_or(QString())});
    // Published only once the query has succeeded: an exception skips this line and the earlier
    // count stays.
    compteurEcartsPublie = r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
  } catch (const std::exception& e) {
    qWarning().noquote() << "rafraichirCompteur:" << e.what();
  }
  co_return compteurEcartsPublie;
}

// Gives 0 until a first refresh has succeeded, and never starts one.
int StockReconciliationService::compteur() { return compteurEcartsPublie; }
