#pragma once

#include <functional>

#include "core/serveur_http.h"

class ConnexionSqlite;

// One online operation that was several posts, done by the server in one transaction: the request's
// `etapes` (a JSON list of the posts' fields) each answered by `etape`, all kept or none. Once per
// firm and `cle`: the same key again answers that it is done, without doing it twice.
namespace operationUniqueEssai {
ReponseHttp executer(ConnexionSqlite& b, const RequeteHttp& r,
                     const std::function<ReponseHttp(const RequeteHttp&)>& etape);
}
