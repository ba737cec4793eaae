#pragma once

#include <QString>
#include <QStringList>

class ServeurEssai;

// The bank ledger's sends (sync_operations_coopec.php, sync_livre_compta.php): rows kept by firm,
// transaction id and row id, a row sent again replacing its copy. A journal post whose lines of one
// transaction do not balance to the cent is refused, and so is a post without its rows field.
// The pulls (recuperer_membresCoopec.php, recuperer_soldes_epargneCoopec.php) answer every row kept for the
// firm, whatever its branch, as the raw JSON text it was given.
namespace banque_coop_essai {
// Adds one row to what a pull answers: `tab` is "membres" or "soldes".
void servir(ServeurEssai& serveur, const QString& tab, const QString& idm, const QString& ligneJson);
// The JSON text of each row kept for the transaction, by row id: "operationsCoopec" or "livre_compta".
QStringList lignes(ServeurEssai& serveur, const QString& table, const QString& idm, const QString& idtrans);
}  // namespace banque_coop_essai
