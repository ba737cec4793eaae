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

std::optional<StockService::Sommes> EcritureStock::preparer(Executor& t, const QVariant& barcode,
                                                            const QString& idSuc, const QString& idm,
                                                            const QString& iu) {
  return StockService::sommesHorsLignes(t, barcode, idSuc, idm, iu);
}

bool EcritureStock::sommesTiennent(Executor& t, const QVariant& barcode, const QString& idSuc,
                                   const QString& idm, const QString& iu,
                                   const std::optional<StockService::Sommes>& sommes) {
  const auto maintenant = StockService::sommesDepuisQuantite(t, barcode, idSuc, idm, iu);
  if (!sommes || !maintenant) return !sommes && !maintenant;
  return StockService::memesQuantites(*sommes, *maintenant);
}

std::optional<StockService::Sommes> EcritureStock::preparerSousVerrou(Executor& t, const QVariant& barcode,
                                                                      const QString& idSuc,
                                                                      const QString& idm, const QString& iu) {
  return StockService::sommesDepuisQuantite(t, barcode, idSuc, idm, iu);
}

std::optional<double> EcritureStock::dansTransactionDepuis(Executor& t, const QVariant& barcode,
                                                           const QString& idSuc, const QString& idm,
                                                           const QString& iu,
                                                           const std::optional<StockService::Sommes>& sommes,
                                                           const Ecriture& ecriture) {
  // An opening balance written now is a journal row the sums do not hold: the whole recomputation.
  const bool report = StockService::ensureReportInitial(t, barcode, idSuc, idm);
  ecriture(t);
  if (report || !sommes) return StockService::recomputeProduit(t, barcode, idSuc, idm);
  return StockService::recomputeProduitDepuis(t, barcode, idSuc, idm, iu, *sommes);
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
                  [&](Executor& t) { StockService::insererMouvement(t, ligne); });
}
