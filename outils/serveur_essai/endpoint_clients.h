#pragma once

#include <optional>

#include "core/serveur_http.h"

class ServeurEssai;

// The supplier actions of api_fournisseurs.php (get_list, add, update, delete); none for another.
std::optional<ReponseHttp> fournisseursEssai(ServeurEssai& serveur, const RequeteHttp& r);
