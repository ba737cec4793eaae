#include "stock/ecriture_stock.h"

#include "core/database_service.h"
#include "core/executor.h"
#include "core/iu_util.h"
#include "stock/stock_service.h"

std::optional<double> EcritureStock::dansTransaction(Executor& t, const QVariant& barcode,
                                                     const QString& idSuc, const QString& idm,
                                                     const Ecriture& ecriture) {
  StockService::ensureReportInitial(t, barcode, idSuc, idm);
  ecriture(t);
  return StockService::recomputeProduit(t, barcode, idSuc, idm);
}

std::optional<double> EcritureStock::executer(const QString& table, const QVariant& barcode,
                                              const QString& idSuc, const QString& idm,
                                              const Ecriture& ecriture) {
  const auto q = DatabaseService::instance().transaction(
      [&](Executor& t) { return dansTransaction(t, barcode, idSuc, idm, ecriture); });
  return q;
}

std::optional<double> EcritureStock::enregistrerMouvement(const Row& mouvement) {
  Row ligne = mouvement;
  const QString bc = StockService::bcStr(mouvement.value(QStringLiteral("barcode")));
  ligne.insert(QStringLiteral("barcode"), bc);
  if (ligne.value(QStringLiteral("iu")).toString().isEmpty()) ligne.insert(QStringLiteral("iu"), newIu());
  const QString table = QStringLiteral("entre_sorties");
  return executer(table, bc, mouvement.value(QStringLiteral("id_suc")).toString(),
                  mouvement.value(QStringLiteral("idm")).toString(),
                  [&](Executor& t) { t.insert(table, DatabaseService::filtrerColonnes(t, table, ligne)); });
}
