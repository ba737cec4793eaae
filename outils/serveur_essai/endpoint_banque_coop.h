#pragma once

#include <QString>
#include <QStringList>

class ServeurEssai;

// The bank ledger's sends (sync_operations_coopec.php, sync_livre_compta.php): rows kept by firm,
// transaction id and row id, a row sent again replacing its copy. A journal post whose lines of one
// transaction do not balance to the cent is refused, and so is a post without its rows field.
namespace banque_coop_essai {
// The JSON text of each row kept for the transaction, by row id: "operationsCoopec" or "livre_compta".
QStringList lignes(ServeurEssai& serveur, const QString& table, const QString& idm, const QString& idtrans);
}  // namespace banque_coop_essai
