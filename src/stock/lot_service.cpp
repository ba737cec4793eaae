/*
 * Works out what is left in each lot and splits a quantity across lots. lotsRestants reads
 * movements and sales and adds an unnumbered entry for stock outside the lots; allouer takes such
 * a list, orders it with trier and draws from each lot in turn. No state is kept between calls.
 */
#include "stock/lot_service.h"

#include <QHash>
#include <algorithm>

#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "stock/stock_service.h"

QList<LotRestant> LotService::lotsRestants(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                           const QString& idm, double stockTotal) {
  const QString bc = StockService::bcStr(barcode);
  // Only movements that name their lot move it: balances and inventories are not per lot.
  const Rows mouvements = executor.rawQuery(
      QStringLiteral(
          "SELECT numero_lot, MIN(NULLIF(date_expiration, '')) AS date_expiration, "
          "SUM(CASE WHEN operation IN ('Entree', 'Retour') THEN qte "
          "WHEN operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') THEN -qte ELSE 0 END) AS net "
          "FROM entre_sorties WHERE idm = ? AND id_suc = ? AND barcode = ? "
          "AND CAST(status AS TEXT) = '0' AND COALESCE(numero_lot, '') <> '' GROUP BY numero_lot"),
      {idm, idSuc, bc});
  // The inserted condition must hold no placeholder of its own: three values are bound for three
  // marks.
  const Rows ventes = executor.rawQuery(
      QStringLiteral("SELECT numero_lot, SUM(qte) AS vendu FROM ventes WHERE idm = ? AND id_suc = ? "
                     "AND barcode = ? AND %1 AND COALESCE(numero_lot, '') <> '' GROUP BY numero_lot")
          .arg(StockService::sqlLigneVenteComptee()),
      {idm, idSuc, bc});
  // Looked up from the movements only, so sales of a lot without movements are ignored.
  QHash<QString, double> vendus;
  for (const Row& v : ventes)
    vendus.insert(v.value(QStringLiteral("numero_lot")).toString(),
                  lecteurNombre::valeur(v.value(QStringLiteral("vendu"))).value_or(0));

  QList<LotRestant> lots;
  double couvert = 0;
  for (const Row& m : mouvements) {
    const QString numero = m.value(QStringLiteral("numero_lot")).toString();
    const double reste =
        lecteurNombre::valeur(m.value(QStringLiteral("net"))).value_or(0) - vendus.value(numero, 0.0);
    // An oversold lot adds nothing here, so its deficit does not swell the stock outside lots.
    if (reste > 0) couvert += reste;
    if (reste > StockService::kEpsilon)
      lots << LotRestant{numero, m.value(QStringLiteral("date_expiration")).toString(), reste};
  }
  // With 20 in stock and lots holding 12 and 5, 3 are outside any lot.
  const double horsLot = stockTotal - couvert;
  if (horsLot > StockService::kEpsilon) lots << LotRestant{QString(), QString(), horsLot};
  return lots;
}

// Numbered lots come first, then dated ones, whichever direction is asked. Any order but
// "decroissant" puts the earliest date first.
QList<LotRestant> LotService::trier(const QList<LotRestant>& lots, const QString& ordre) {
  const bool decroissant = ordre == QLatin1String("decroissant");
  QList<LotRestant> tries = lots;
  std::stable_sort(tries.begin(), tries.end(), [decroissant](const LotRestant& a, const LotRestant& b) {
    const bool na = !a.numeroLot.isEmpty(), nb = !b.numeroLot.isEmpty();
    if (na != nb) return na;
    const bool da = !a.dateExpiration.isEmpty(), db = !b.dateExpiration.isEmpty();
    if (da != db) return da;
    return decroissant ? a.dateExpiration > b.dateExpiration : a.dateExpiration < b.dateExpiration;
  });
  return tries;
}

// To allocate 10 from lots of 6 and 3 gives 6, 3 and an unnumbered 1. A quantity of zero or less
// gives no parts.
QList<AllocationLot> LotService::allouer(const QList<LotRestant>& lots, const QString& ordre,
                                         double quantite) {
  QList<AllocationLot> parts;
  double besoin = quantite;
  for (const LotRestant& lot : trier(lots, ordre)) {
    if (besoin <= StockService::kEpsilon) break;
    const double prise = std::min(lot.quantite, besoin);
    // Without this, a negative lot would increase the need.
    if (prise <= StockService::kEpsilon) continue;
    parts << AllocationLot{lot.numeroLot, lot.dateExpiration, prise};
    besoin -= prise;
  }
  // A sale may exceed what the lots hold.
  if (besoin > StockService::kEpsilon) parts << AllocationLot{QString(), QString(), besoin};
  return parts;
}
