#pragma once

class ServeurHttp;

// The school register's routes on the serving post's local-network service, over its own database
// through the register's service, so that client posts list, add, change and pay as the serving post
// does. Laid by the service when it starts, before its 404.
namespace routesRegistreReseau {
void poser(ServeurHttp& serveur);
// Hands poser to the local-network service (called once at start-up).
void enregistrer();
}  // namespace routesRegistreReseau
