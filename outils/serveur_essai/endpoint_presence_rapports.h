#pragma once

class ConnexionSqlite;
struct ReponseHttp;
struct RequeteHttp;

// The attendance reports' reads of api_ecole_presence_mobile.php: "get_presences_classe" when it
// names a school year (its rows and those without one), and "get_analyse", each pupil's present
// days and signed sums against the posted hours (present days as text, the PHP way).
ReponseHttp rosterAnneePresenceEssai(ConnexionSqlite& b, const RequeteHttp& r);
ReponseHttp analysePresenceEssai(ConnexionSqlite& b, const RequeteHttp& r);
