/*
 * Marks a journal movement as deleted and refreshes the stored stock that depended on it. Each
 * side of a transfer goes through the same steps in order: settle the opening balance, mark the
 * row, recompute the product. numeroPartenaire decides from the row alone whether there is another
 * side to look up.
 */
#include "stock/suppression_mouvement.h"

#include "core/database_service.h"
#include "core/executor.h"
#include "stock/stock_service.h"

namespace suppressionMouvement {
QString numeroPartenaire(const Row& ligne) {
  // "Transfert" 12 gives 12D and "Entree" 12D gives 12. An "Entree" without the final D, like any
  // other operation, gives an empty string, which supprimerLocal takes as no partner.
  const QString op = ligne.value(QStringLiteral("operation")).toString();
  const QString num = ligne.value(QStringLiteral("num")).toString();
  if (op == QLatin1String("Transfert") && !num.isEmpty()) return num + QLatin1Char('D');
  if (op == QLatin1String("Entree") && num.endsWith(QLatin1Char('D'))) return num.chopped(1);
  return {};
}

Rows supprimerLocal(const Row& ligne, const QString& utilisateur, const QString& moment) {
  const QString b = ligne.value(QStringLiteral("barcode")).isNull()
                        ? QString()
                        : ligne.value(QStringLiteral("barcode")).toString();
  const QString f = ligne.value(QStringLiteral("idm")).toString();
  const QString s = ligne.value(QStringLiteral("id_suc")).toString();
  auto marquer = [&](Executor& t, const QVariant& id) {
    StockService::supprimerMouvements(
        t, QStringLiteral("id = ?"), {id},
        {{QStringLiteral("delete_user"), utilisateur}, {QStringLiteral("delete_time"), moment}});
  };
  const Rows touchees = DatabaseService::instance().transaction([&](Executor& t) {
    Rows faites{ligne};
    if (!b.isEmpty()) StockService::ensureReportInitial(t, b, s, f);
    marquer(t, ligne.value(QStringLiteral("id")));
    if (!b.isEmpty()) StockService::recomputeProduit(t, b, s, f);
    const QString partenaire = numeroPartenaire(ligne);
    if (partenaire.isEmpty()) return faites;
    // The branch is not part of the match, since the other side can belong to another branch. The
    // cast lets a status held as number or text compare alike.
    const Rows autre = t.rawQuery(
        QStringLiteral("SELECT * FROM entre_sorties WHERE idm = ? AND num = ? AND barcode = ? AND "
                       "CAST(status AS TEXT) = '0' AND operation IN ('Transfert', 'Entree') LIMIT 1"),
        {f, partenaire, b});
    if (autre.isEmpty()) return faites;
    const Row& a = autre.first();
    const QString b2 = StockService::bcStr(a.value(QStringLiteral("barcode")));
    // From here the partner's own branch is used; the firm is already fixed by the query.
    const QString s2 = a.value(QStringLiteral("id_suc")).toString();
    if (!b2.isEmpty()) StockService::ensureReportInitial(t, b2, s2, f);
    marquer(t, a.value(QStringLiteral("id")));
    if (!b2.isEmpty()) StockService::recomputeProduit(t, b2, s2, f);
    faites << a;
    return faites;
  });
  return touchees;
}
}  // namespace suppressionMouvement
