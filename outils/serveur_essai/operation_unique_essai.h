#pragma once

#include <functional>

#include "core/serveur_http.h"

class ConnexionSqlite;

// One online operation that was several posts, done by the server in one transaction: the request's
// `etapes` (a JSON list of the posts' fields) each answered by `etape`, all kept or none. Every step is of
// the request's firm, and of its branch (when it names one) unless it names its own. A step's `chemin` names
// its endpoint when it is not the request's (the step's request carries it as its path); its `reprendre`
// names a field it takes from what the earlier steps answered; every step sees the request's files. Once per
// firm and `cle`: the same key again answers what the first call answered, with `deja_fait`, without doing it
// twice. The answer holds the fields the steps answered beside their status and message.
namespace operationUniqueEssai {
ReponseHttp executer(ConnexionSqlite& b, const RequeteHttp& r,
                     const std::function<ReponseHttp(const RequeteHttp&)>& etape);
// Called by a step for what it did outside the base (a file written): `defaire` runs when the operation
// under way on this thread is refused or fails, and is forgotten once it is kept. Outside an operation,
// nothing to undo is kept.
void siAnnulee(std::function<void()> defaire);
}  // namespace operationUniqueEssai
