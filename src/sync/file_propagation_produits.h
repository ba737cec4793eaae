#pragma once

#include <qcoro/qcorotask.h>

// The queue of product edits waiting to reach the firm's other branches (preference
// "propagation_produits_attente", a JSON list of {idm, barcode, suc_origine, champs}). The product
// edit form fills it; the engine tick empties it.
namespace FilePropagationProduits {
// Sends the queued edits in order and stops at the first one the server does not accept, which
// stays queued with those after it. Gives how many were sent.
QCoro::Task<int> vider();
}  // namespace FilePropagationProduits
