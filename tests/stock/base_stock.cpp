/*
 * Prepares a database for each stock test and writes and reads the rows the tests work on. Tests
 * describe a product, movement or sale in a small struct, a helper turns it into an insert, and
 * the readers fetch the result after the code under test has run. All of it goes through `db`,
 * which SetUp fills, so no helper may be called before SetUp.
 */
#include "base_stock.h"

#include "core/database_service.h"
#include "core/executor.h"
#include "support/semis_essai.h"

void BaseStock::SetUp() {
  TestDonnees::SetUp();
  ouvrirBasePrete();
  db = attendre(DatabaseService::instance().database());
  // Clears column information cached before this test's database was opened.
  DatabaseService::viderCacheColonnes();
}

qint64 BaseStock::produit(const Produit& p) {
  // The name is derived from the barcode, so "A" becomes "Produit A", the text that screens then
  // display.
  return db->insert(QStringLiteral("produits"),
                    {{"produit", QStringLiteral("Produit ") + p.barcode.toString()},
                     {"barcode", p.barcode},
                     {"pa", p.pa},
                     {"pv", p.pv},
                     {"qte", p.qte},
                     {"nature", p.nature},
                     {"idm", p.idm},
                     {"id_suc", p.idSuc},
                     {"status", 0}});
}

qint64 BaseStock::produit(const QString& barcode, double qte, const QString& nature) {
  Produit p;
  p.barcode = barcode;
  p.qte = qte;
  p.nature = nature;
  return produit(p);
}

qint64 BaseStock::mouvement(const Mouvement& m) {
  // The barcode also serves as the product name, so a movement needs no product row to exist.
  Row r = {{"produit", m.barcode},
           {"operation", m.operation},
           {"qte", m.qte},
           {"date_operation", m.date},
           {"status", m.status},
           {"etat", m.etat},
           {"barcode", m.barcode},
           {"idm", m.idm},
           {"id_suc", m.idSuc},
           {"numero_lot", m.numeroLot},
           {"date_expiration", m.dateExpiration},
           {"user", "test"}};
  // An unset `newQte` leaves the column out altogether, so the table's default applies instead of
  // an explicit null.
  if (m.newQte.isValid()) r.insert("new_qte", m.newQte);
  return semis(db).insert(QStringLiteral("entre_sorties"), r);
}

qint64 BaseStock::vente(const Vente& v) {
  return semis(db).insert(QStringLiteral("ventes"), {{"produit", v.barcode},
                                                     {"qte", v.qte},
                                                     {"nature", v.nature},
                                                     {"status", v.status},
                                                     {"vendre_sans_stock", v.vendreSansStock},
                                                     {"date_operation", v.date},
                                                     {"etat", v.etat},
                                                     {"numero_lot", v.numeroLot},
                                                     {"tableid", v.tableid},
                                                     {"barcode", v.barcode},
                                                     {"idm", v.idm},
                                                     {"id_suc", v.idSuc}});
}

Row BaseStock::ligneProduit(const QString& barcode, const QString& idSuc) {
  // If several rows share a barcode in the branch, the lowest id wins. The firm is fixed to M1, so
  // products laid for another firm are not found here.
  const Rows r = db->rawQuery(
      QStringLiteral(
          "SELECT * FROM produits WHERE barcode = ? AND id_suc = ? AND idm = 'M1' ORDER BY id LIMIT 1"),
      {barcode, idSuc});
  return r.isEmpty() ? Row() : r.first();
}

double BaseStock::qteProduit(const QString& barcode, const QString& idSuc) {
  // A missing product also reads as 0; check `ligneProduit` when the difference matters.
  return ligneProduit(barcode, idSuc).value(QStringLiteral("qte")).toDouble();
}

Rows BaseStock::reports(const QString& barcode, const QString& idSuc) {
  return db->rawQuery(QStringLiteral("SELECT * FROM entre_sorties WHERE barcode = ? AND id_suc = ? "
                                     "AND idm = 'M1' AND operation = 'Report initial' ORDER BY id"),
                      {barcode, idSuc});
}

int BaseStock::compte(const QString& sql, const QVariantList& args) {
  // The query must return at least one row, as a COUNT does, and should select a single column.
  return db->rawQuery(sql, args).first().first().toInt();
}
