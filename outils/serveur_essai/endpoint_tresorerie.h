#pragma once

class ConnexionSqlite;
struct ReponseHttp;
struct RequeteHttp;

namespace tresorerie_essai {
// api_tresorerie.php's answer on a base already held (a step of another endpoint's operation).
ReponseHttp actions(ConnexionSqlite& b, const RequeteHttp& r);
}  // namespace tresorerie_essai
