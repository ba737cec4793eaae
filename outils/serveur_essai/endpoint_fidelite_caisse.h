#pragma once

#include <optional>

#include "core/serveur_http.h"

class ConnexionSqlite;
class ServeurEssai;

// The loyalty actions of the checkout endpoint: the basket's points and the plain ledger row. No
// answer for any other action.
std::optional<ReponseHttp> appercuFideliteEssai(ConnexionSqlite& b, const QString& action,
                                                const RequeteHttp& r);

// Whether get_points_panier answers the roles beside the total (it does by default).
void pointsAvecRolesEssai(ServeurEssai& serveur, bool oui);
