#pragma once

#include <QDateTime>
#include <QString>

#include "core/types.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// The hotel's money line in `ventes`: what a stay, a reservation, its consumptions or a tenant paid,
// written by the shop's sale writer under the hotel's rules. The cash report and the receipts read it.
namespace ligneVenteHotel {

struct Paiement {
  QString iu;         // the line's own key
  QString reference;  // what it pays for: the stay, the reservation or the tenant, by key
  QString libelle;
  QString nature;
  QString client;
  QString telephone;
  QString devise;
  QString modePaiement;
  QString bordereau;
  double montant = 0;
  QDateTime quand;
  // Who took it, where.
  QString vendeur;
  QString email;
  QString idm;
  QString idSuc;
  // The once-only event it is the money of (a rent month opened), if any: it falls with it.
  QString cleEvenement;

  // The line as it is written, and as it is posted online.
  Row ligne() const;
  // Written inside the event's transaction; gives the line as written.
  Row ecrire(Executor& t) const;
};

}  // namespace ligneVenteHotel

// Where the hotel's line differs from the shop's: money received on an account, keyed apart from the
// stay or tenant it pays for, at its hour, for nothing bought and no article, and without month columns.
template <>
struct ecritureVente::Prereglage<ligneVenteHotel::Paiement> {
  static ecritureVente::Regles regles();
};
