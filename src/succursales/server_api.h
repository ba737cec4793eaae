#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "succursales/requete_reseau_local.h"

class Executor;
class ServeurHttp;

// The local-network product service: one terminal of the shop (the server post) serves its
// products and recomputes its stock for the shop's other terminals. One service per process. The
// product lists are read on the server's threads through connections of their own, a few at once
// (more are answered 503); the stock routes run on the UI thread against the application's database.
namespace serverApi {

inline constexpr int kPort = 8080;

// Binds the given local IPv4 address (never every interface) on the port; throws when it cannot.
void startServer(const QString& adresse, int port = kPort);
// Cuts the connections in progress; logs when there was nothing to stop.
void stopServer();
bool enMarche();
int port();

// The routes a sector brings to the service, registered at start-up from the sector's folder under a
// name (registering it again replaces them). Added when the service starts, after the shop's own
// routes and before the catch-all that answers 404.
using RoutesSecteur = std::function<void(ServeurHttp& serveur)>;
void enregistrerRoutes(const QString& nom, RoutesSecteur routes);
void retirerRoutes(const QString& nom);

// For a sector's read routes: runs `lecture` on the calling server thread through a connection of
// its own to the post's database, within the product lists' bound. False when the post is too busy
// to take it (the route answers 503). Throws on a database failure.
bool lireSurFilServeur(const std::function<void(Executor&)>& lecture);
// For a sector's write routes: runs `ecriture` in one transaction on the calling server thread
// through the post's one writing connection, one write after another (a row posted twice at once is
// found by the second), so that the post's screen never waits for a client's write. The notices of
// the tables it changed reach the UI thread once the transaction is committed. False when too many
// writes already wait (the route answers 503). Throws on a database failure, nothing written.
bool ecrireSurFilServeur(const std::function<void(Executor&)>& ecriture);

// A client terminal's stock notice may name its basket line: the post then holds that quantity
// against its stock, once per line whatever the number of notices.
using LigneTerminal = requeteReseauLocal::LigneTerminal;
// Lines one device may hold at once.
inline constexpr int kLignesParPoste = 200;
// The status of the post's copy of such a line: counted by the stock, read by no basket, sale
// total or report.
inline constexpr char kStatutLigneTerminal[] = "7";

// Recomputes one product's stock from this post's journal, after holding the terminal's line when
// one is given, in one transaction on the post's writing connection (see ecrireSurFilServeur): 1
// when done, 0 when there was nothing to recompute (unknown id, empty barcode, a service), nothing
// when too many writes already wait. Only while the service runs.
// A line beyond the stock left (unless this post's own "vendre_sans_stock" says "oui") or beyond the
// device's share is refused (requeteReseauLocal::RefusRequete, 409), nothing written. `poste`: the
// paired device's id.
std::optional<int> _recalculerDepuisJournal(qint64 id,
                                            const std::optional<LigneTerminal>& ligne = std::nullopt,
                                            const QString& poste = {});
// For the tests: run after the recomputation's reads, before its write (another writer's commit there).
std::function<void()>& _entreLectureEtEcriture();

}  // namespace serverApi
