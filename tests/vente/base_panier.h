#pragma once

#include <memory>

#include "core/types.h"
#include "support/fixtures.h"
#include "vente/panier_ventes.h"

class Executor;

// A migrated database (business-day trigger included) with the sale screen's columns, the signed-in
// user 42 of firm M1, branch S1, and a few helpers to lay products, lots and lines.
class BasePanier : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;

  qint64 produit(const QString& barcode, double qte, const QString& nature = QStringLiteral("Produit"),
                 double pv = 100, const QString& devise = QStringLiteral("USD"));
  Row ligneProduit(qint64 id);
  void lot(const QString& barcode, const QString& numero, const QString& expiration, double qte);
  Rows lignes(qint64 idProduit);
  int compte(const QString& sql, const QVariantList& args = {});
  std::shared_ptr<PanierVentes> panier(bool enLigne = false);

  Executor* db = nullptr;
};
