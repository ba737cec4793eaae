#pragma once

#include <optional>

#include <QVariantMap>

#include "core/serveur_http.h"
#include "core/types.h"

class ConnexionSqlite;

// The desk's order actions of api_caisse_rired.php: the lines ("enregistrer_vente" counts an iu
// once), the editor, the closing ("valider_commande" closes a facture once), the client search, the
// table's points, and the tickets' lines and marking. Clients and categories are the firm's pushed rows
// (clients_essai, categories_essai as the online routes read them).
namespace restaurant_commandes_essai {
// The columns and tables these actions need beside the desk's own.
void preparer(ConnexionSqlite& b);
// The answer to an order action; nothing for an action that is not one of them.
std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r);
// The desk's products as the routes read them: the products the devices pushed (negative ids, as the other
// online lists give them), with the stock their rows figure less what the open tables hold.
QString produits();
// The order lines as the routes read them: the sale lines the firm's devices and routes pushed, open
// ones at status 3 under their table's key; a line of a pushed product names it by its id in produits(),
// and id_produit_poste holds the id the line was written with.
QString ventes(ConnexionSqlite& b);
// The condition on ventes() that a line is of the product whose id the request gives (its parameter).
inline const QString kMemeProduit = QStringLiteral("CAST(? AS TEXT) IN (id_produit, id_produit_poste)");
// A new line of the request's firm and branch, a pushed sale line which every device's next reception
// carries; a line without a key gets one. A pushed product's line names it by the id the device that
// made it gives it.
void ajouterLigne(ConnexionSqlite& b, const RequeteHttp& r, QVariantMap ligne);
// The lines of ventes() that `filtre` selects take `valeurs`, as a push would change them.
int changerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args,
                  const QVariantMap& valeurs);
// The open lines `filtre` selects leave the order: marked deleted, so that the devices drop them too.
int retirerLignes(ConnexionSqlite& b, const QString& filtre, const QVariantList& args);
// Whether a unit's key was counted already, and noting that it is.
bool uniteDejaComptee(ConnexionSqlite& b, const QString& iu);
void noterUnite(ConnexionSqlite& b, const QString& iu);
// Why a table of that name cannot be added online: one is live in the branch, pushed or written online,
// in the words the device refuses it with; empty when it can.
QString refusNomTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom);
// A restaurant table added online, as the devices hold it.
void ajouterTable(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& nom,
                  const QString& iu);
}  // namespace restaurant_commandes_essai
