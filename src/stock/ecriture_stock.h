#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/types.h"
#include "stock/stock_service.h"

class Executor;

// The protocol every writer of a movement or of a sale line that touches stock follows: in one
// transaction the product's opening balance, the writer's own row, the recomputation; after the
// commit the synchronisation engine hears of the table. A failure anywhere leaves nothing.
class EcritureStock {
 public:
  using Ecriture = std::function<void(Executor&)>;

  // Inside a transaction the caller already holds; gives the product's new quantity (none for a
  // service or an unknown product).
  static std::optional<double> dansTransaction(Executor& t, const QVariant& barcode, const QString& idSuc,
                                               const QString& idm, const Ecriture& ecriture);
  // The same for a writer that touches only the sale lines under `iu` (a terminal's basket line), in
  // two steps so that the costly sums are read outside the write lock: `preparer` before the
  // transaction, then in it `sommesTiennent` (false: read again) and `dansTransactionDepuis`, which
  // reads again only the lines under `iu` (ConnexionSqlite::ecrireApresLecture).
  static std::optional<StockService::Sommes> preparer(Executor& t, const QVariant& barcode,
                                                      const QString& idSuc, const QString& idm,
                                                      const QString& iu);
  // Whether the product's stock has not moved since `sommes` were read: its stored quantity and its
  // lines under `iu`, read alone. A write to another product, or anywhere else, does not matter.
  static bool sommesTiennent(Executor& t, const QVariant& barcode, const QString& idSuc, const QString& idm,
                             const QString& iu, const std::optional<StockService::Sommes>& sommes);
  // `preparer` from the stored quantity, for a writer already under the lock that must not read the
  // journal there.
  static std::optional<StockService::Sommes> preparerSousVerrou(Executor& t, const QVariant& barcode,
                                                                const QString& idSuc, const QString& idm,
                                                                const QString& iu);
  static std::optional<double> dansTransactionDepuis(Executor& t, const QVariant& barcode,
                                                     const QString& idSuc, const QString& idm,
                                                     const QString& iu,
                                                     const std::optional<StockService::Sommes>& sommes,
                                                     const Ecriture& ecriture);
  // Opens the transaction on the database service; notifies `table` once committed.
  static std::optional<double> executer(const QString& table, const QVariant& barcode, const QString& idSuc,
                                        const QString& idm, const Ecriture& ecriture);
  // One journal row (its barcode, id_suc and idm name the product); an absent iu gets a new one.
  static std::optional<double> enregistrerMouvement(const Row& mouvement);
};
