#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/types.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// The sale line of money received on a patient's account, a stay or a consultation: the paid totals
// of that account sum its `pv` by `id_produit`.
namespace ligneVenteHopital {
struct Versement {
  QString produit;    // the line's label
  QString compte;     // what it pays: the stay's or the consultation's key
  QString categorie;  // as the reports group it
  QString nature;
  double montant = 0;
  QString client;
  std::optional<QString> telephone;  // none: the line names no phone
  QString modePaiement = QStringLiteral("Cash");
  QString iu;         // the recording's stamp, the line's key
  QString evenement;  // the event the line falls with (a payment drawn on its consultation's cost)
};

// The invoice of the recording `iu`.
QString facture(const QString& iu);
// Written by the shop's sale writer inside the caller's transaction; gives the line as written.
Row ecrire(Executor& t, const Versement& v, const QDateTime& moment);
// The line ecrire() writes, before it is written: what its draw on the consultation's cost names.
Row colonnes(const Versement& v, const QDateTime& moment);
}  // namespace ligneVenteHopital

// Where the clinic's payment differs from the shop's sale: an account paid, not an article sold, on
// a line of its own key that no one served; without a `telephone` the line names no phone.
template <>
struct ecritureVente::Prereglage<ligneVenteHopital::Versement> {
  static ecritureVente::Regles regles(bool telephone);
};
