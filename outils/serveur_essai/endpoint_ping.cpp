#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// Reachability probe (AutoSyncService._ping): status 200 with "ok" in the body.
void enregistrerPing(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/ping.php"),
                   [](const RequeteHttp&) { return ReponseHttp::texte(QStringLiteral("ok")); });
}
