#pragma once

#include <optional>

#include "core/serveur_http.h"
#include "core/types.h"

class ConnexionSqlite;
class ServeurEssai;

// The desk's order actions of api_caisse_rired.php: the lines ("enregistrer_vente" counts an iu
// once), the editor, the closing ("valider_commande" closes a facture once), the client search, the
// table's points, and the tickets' lines and marking. Client rows live in restaurant_clients and
// category names in restaurant_categories.
namespace restaurant_commandes_essai {
// The columns and tables these actions need beside the desk's own.
void preparer(ConnexionSqlite& b);
// The answer to an order action; nothing for an action that is not one of them.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r);
// Rows put in place by tests in restaurant_clients or restaurant_categories.
qint64 ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne);
// A restaurant table added online, as the devices hold it.
void ajouterTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                  const QString& iu);
}  // namespace restaurant_commandes_essai
