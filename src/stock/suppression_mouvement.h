#pragma once

#include <QString>

#include "core/types.h"

// The local deletion of a journal movement from the movement history: the row keeps its place,
// marked deleted and to send; a transfer's other side ("Transfert" N / "Entree" N + "D") goes with
// it, and both branches' stock is recomputed, all in one transaction.
namespace suppressionMouvement {
// The number of the transfer's other side, or empty.
QString numeroPartenaire(const Row& ligne);
// Gives the rows marked deleted (the movement, then its partner when found). Throws on failure,
// leaving the journal and the stock as they were.
Rows supprimerLocal(const Row& ligne, const QString& utilisateur, const QString& moment);
}  // namespace suppressionMouvement
