#pragma once

#include <optional>

#include "core/serveur_http.h"
#include "core/types.h"

class ConnexionSqlite;
class ServeurEssai;

// The supplier actions of api_fournisseurs.php (get_list, add, update, delete); none for another.
std::optional<ReponseHttp> fournisseursEssai(ServeurEssai& serveur, const RequeteHttp& r);

// The firm's supplier names, removed ones too, its own and those the devices pushed, oldest first.
Rows nomsFournisseursEssai(ConnexionSqlite& b, const QString& idm);
// The firm's live product categories (categorie, iu), its own and those the devices pushed.
Rows categoriesProduitsEssai(ConnexionSqlite& b, const QString& idm);
// The firm's customers (client, tel) whose name or telephone holds `texte`: those a till's own table
// `propre` keeps (none when empty), then the live ones of the register, theirs and those the devices
// pushed, each pair once.
Rows clientsTrouvesEssai(ConnexionSqlite& b, const QString& propre, const QString& idm, const QString& texte);
