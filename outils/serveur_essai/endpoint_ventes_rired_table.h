#pragma once

#include <optional>

#include "core/serveur_http.h"

class ConnexionSqlite;

// The table order actions of api_ventes_rired_mobile.php, over the restaurant stand-in's products and
// open lines: pages, search, figures, "add_vente" (an iu counts once, a product's lines merge into the
// oldest), "update_vente" (answering the totals and the stock), removal, the panel's lines, the
// tickets' lines (some rows with a total at 0, as the server sends a line it has not totalled) and
// their marking.
namespace ventes_rired_table_essai {
void preparer(ConnexionSqlite& b);
// The answer to a table order action; nothing for any other action.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r);
}  // namespace ventes_rired_table_essai
