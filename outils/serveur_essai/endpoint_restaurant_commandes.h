#pragma once

#include <optional>

#include <QVariantMap>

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
// The order lines as the routes read them: the sale lines the firm's devices and routes pushed, open
// ones at status 3 under their table's key.
QString ventes(ConnexionSqlite& b);
// A new line of the request's firm and branch, a pushed sale line which every device's next reception
// carries; a line without a key gets one.
void ajouterLigne(ConnexionSqlite& b, const RequeteHttp& r, QVariantMap ligne);
// The lines of ventes() that `filtre` selects take `valeurs`, as a push would change them.
int changerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args,
                  const QVariantMap& valeurs);
// The open lines `filtre` selects leave the order: marked deleted, so that the devices drop them too.
int retirerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args);
// Whether a unit's key was counted already, and noting that it is.
bool uniteDejaComptee(ConnexionSqlite& b, const QString& iu);
void noterUnite(ConnexionSqlite& b, const QString& iu);
// A restaurant table added online, as the devices hold it.
void ajouterTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                  const QString& iu);
}  // namespace restaurant_commandes_essai
