#pragma once

#include <QString>
#include <optional>

#include "core/erreur.h"

struct RequeteHttp;

// What the post's local-network routes read from a request's path and query, before any database
// work. Every reader throws RefusRequete with a French message on what it cannot take.
namespace requeteReseauLocal {

// A request refused for what it says (the client's fault, not the post's): answered with its
// status, 4xx, and its message.
class RefusRequete : public ErreurMeruva {
 public:
  explicit RefusRequete(const QString& message, int statut = 400) : ErreurMeruva(message), _statut(statut) {}
  int statut() const { return _statut; }

 private:
  int _statut;
};

// A basket line holds at most this many retail units, whatever the stock.
inline constexpr double kQteLigneMax = 1e6;

// The two stock notices, POST only, and their captures: the id, then the three numbers.
inline constexpr char kRouteUpdateStock[] = "/produits/updateStock/:idprod/:qteProd/:totPaProd/:totPvProd";
inline constexpr const char* kClesUpdateStock[4] = {"idprod", "qteProd", "totPaProd", "totPvProd"};
inline constexpr char kRouteActualiserStock[] = "/actualiserStock/:id/:qte/:totPa/:totPv";
inline constexpr const char* kClesActualiserStock[4] = {"id", "qte", "totPa", "totPv"};

qint64 entier(const QString& segment);
double reel(const QString& segment);

// A client terminal's stock notice may name its basket line (query "iu" and "ligne", the line's
// quantity in retail units after the change). Whether it may go beyond the stock is the post's own
// setting: what the terminal says of it ("sansStock") is not read.
struct LigneTerminal {
  QString iu;
  double qte = 0;
};
std::optional<LigneTerminal> ligne(const RequeteHttp& r);

// A stock notice: the product's id, its three numbers checked (their values are not used) and the
// line it names.
struct Notice {
  qint64 id = 0;
  std::optional<LigneTerminal> ligne;
};
// `cles`: the captures of the id, then of the three numbers.
Notice notice(const RequeteHttp& r, const char* const (&cles)[4]);

}  // namespace requeteReseauLocal
