#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/types.h"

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
  // Opens the transaction on the database service; notifies `table` once committed.
  static std::optional<double> executer(const QString& table, const QVariant& barcode, const QString& idSuc,
                                        const QString& idm, const Ecriture& ecriture);
  // One journal row (its barcode, id_suc and idm name the product); an absent iu gets a new one.
  static std::optional<double> enregistrerMouvement(const Row& mouvement);
};
