#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"
#include "vente/contexte_vente.h"
#include "vente/panier_ventes.h"

class Executor;

// The serving terminal's routes as a client terminal calls them: the stored address as typed,
// the route appended, one time-out for every call.
namespace reseauLocalClient {

inline constexpr int kDelaiDefautMs = 60000;
int delaiMs();
void setDelaiMs(int ms);  // tests shorten it

// A GET of adresse + route, with this device's pairing token. An address that is not http(s) fails
// as unreadable instead of going to the firm's account server.
QCoro::Task<ReponseServeur> get(QString adresse, QString route);
// The same with a time-out of its own (0: none).
QCoro::Task<ReponseServeur> get(QString adresse, QString route, int delaiMs);
// A JSON body already written in the order the peer reads it, with Content-Type application/json.
QCoro::Task<ReponseServeur> post(QString adresse, QString route, QByteArray corps, int delaiMs);
// A stock notice: a POST with no body, the route's path and query saying it all.
QCoro::Task<ReponseServeur> notifier(QString adresse, QString route);

// Pairs this device with the serving post from the code the post shows: the token it answers is
// kept protected on this device and sent with every call. Gives the failure's text, empty on success.
QCoro::Task<QString> appairer(QString adresse, QString code);
bool estAppaire();
// One path segment: everything but A-Z a-z 0-9 - . _ ~ percent-encoded in UTF-8, "/" included.
QString segment(const QString& valeur);

// How a failed call is told: a lost connection and a time-out have their own texts, everything
// else is the failure's text ("Exception: Erreur serveur: 500").
enum class Genre { Connexion, Delai, Autre };
Genre genre(const ReponseServeur& r);
QString texteEchec(const ReponseServeur& r);
// The post answered and did not hold the line (stock short, a device's share, not paired, busy): its
// transaction was undone, so the line must not stay in this device's basket either.
bool refusee(const ReponseServeur& r);

QString routeProduits(const QString& idm, const QString& idSuc);
// Stock notices: the id whole, the numbers in their shortest decimal form ("3.0", "-0.25").
QString routeUpdateStock(qint64 id, double n, double pa, double pv);
QString routeActualiserStock(qint64 id, double n, double pa, double pv);
QString routeSearchProduit(qint64 id);
// A stock notice naming the basket line it comes from and that line's quantity in retail units,
// so the serving terminal counts the line once however often it hears of it; with "sansStock=oui"
// when the signed-in user may sell without stock (the post then holds it beyond its stock).
QString avecLigne(const QString& route, const QString& iu, double qte);

}  // namespace reseauLocalClient

// The client terminal's basket lines in its own database, without widgets. No stock step runs
// here: the serving terminal keeps the stock. A line's lookup and a product's figures take the
// signed-in user's open lines of the firm and branch; the badge and the total take every user's.
class VentesClientService {
 public:
  using Contexte = ContexteVente;

  // The line a write left: its key and quantity in retail units, as the stock notice names them.
  struct LigneEcrite {
    QString iu;
    double qte = 0;
    // The line as it was before this write; none when the write created it.
    std::optional<Row> avant{};
  };

  static FiguresVente figuresProduit(Executor& db, qint64 idProduit, const Contexte& c);
  // Every user's open lines of the branch (preferences idm and idsuc, empty when missing).
  static int nombreLignes(Executor& db);
  static double totalVentes(Executor& db);
  // Distinct currencies of those lines (firm and branch "no" when missing).
  static int nombreDevises(Executor& db);

  // The tap: one step more on the user's line of the product, or a new line, from the product row
  // as last received.
  static LigneEcrite gererVente(const Row& produit, double pas, const QVariant& client);
  // The editor: the line set to the quantity, discount and price entered, from the row the serving
  // terminal has just answered. A wholesale quantity counts qte_par_gros retail units each.
  static LigneEcrite traiterVente(const Row& produit, double quantite, double remise, double prix, bool gros,
                                  const QVariant& client);
  // Puts the line back as it was before `e` (gone when `e` created it): the serving terminal refused it.
  static void annuler(const LigneEcrite& e);
  // Zero-quantity open lines of every user, then zero-quantity pro-forma rows.
  static void supprimerVentesQuantiteZero();
};
