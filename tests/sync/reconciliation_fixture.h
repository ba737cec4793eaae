/*
 * Lays a device's stock beside the server's and runs the reconciliation on the two. local stores a
 * product with the journal lines that add up to its quantity, and fiches deposits the server's
 * figure for the same barcodes. Both must be in place before reconcilier, which waits for the
 * service to end. The outcome is then read from the base, through ecartsEnBase and mouvements.
 */
#pragma once

#include "sync/pull_fixture.h"
#include "sync/stock_reconciliation_service.h"

// Device of firm M1, branch S1 against the stand-in, on 2024-03-15: local products laid with
// their journal, server sheets deposited as another device's pushes would leave them.
class ReconciliationTest : public PullTest {
 protected:
  void SetUp() override {
    PullTest::SetUp();
    if (HasFatalFailure()) return;
    StockReconciliationService::reinitialiser();
  }
  // The service's state is static and would pass from one test to the next, so it is cleared on
  // both sides. GoogleTest calls this even after a fatal failure in SetUp.
  void TearDown() override {
    StockReconciliationService::reinitialiser();
    PullTest::TearDown();
  }

  // An aggregate with defaults: a test gives the barcode and only the fields that matter to it.
  struct Local {
    QString barcode;
    double report = 0;  // opening balance on 2024-03-01; 0: none
    double entree = 0;  // an entry on 2024-03-05
    QString nature = QStringLiteral("Produit");
    QString status = QStringLiteral("0");
    QString nom{};
  };
  // The product stored at the figure its journal gives.
  static qint64 local(const Local& l) {
    const QString nom = l.nom.isEmpty() ? QStringLiteral("Local ") + l.barcode : l.nom;
    // A report of 10 and an entree of 5 store 15 here, and the journal below gets lines of 10 and
    // 5. Changing one side alone would create a gap the test did not ask for.
    const qint64 id = inserer(QStringLiteral("produits"), {{"barcode", l.barcode},
                                                           {"produit", nom},
                                                           {"qte", l.report + l.entree},
                                                           {"pa", 60},
                                                           {"pv", 100},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"etat", "ok"},
                                                           {"status", l.status},
                                                           {"nature", l.nature}});
    // An opening balance is its own resulting stock, hence the same figure as new_qte; the entry
    // below leaves new_qte null. With both at 0 the product has no journal at all.
    if (l.report != 0)
      journal(l.barcode, QStringLiteral("Report initial"), l.report, QStringLiteral("2024-03-01"), l.report);
    if (l.entree != 0) journal(l.barcode, QStringLiteral("Entree"), l.entree, QStringLiteral("2024-03-05"));
    return id;
  }
  // Each line gets a fresh key, so several lines of the same barcode and operation can coexist.
  // Without newQte the column is written as NULL.
  static void journal(const QString& barcode, const QString& operation, double qte, const QString& date,
                      const QVariant& newQte = {}) {
    inserer(QStringLiteral("entre_sorties"), {{"barcode", barcode},
                                              {"operation", operation},
                                              {"qte", qte},
                                              {"new_qte", newQte},
                                              {"status", "0"},
                                              {"idm", "M1"},
                                              {"id_suc", "S1"},
                                              {"etat", "ok"},
                                              {"date_operation", date},
                                              {"iu", iuUnique(QStringLiteral("J"))}});
  }
  // The server's sheets, by barcode and quantity.
  void fiches(const QList<QPair<QString, QJsonValue>>& qtes) {
    QList<QJsonObject> l;
    // The quantity goes through extra, which replaces the 0, because a QJsonValue can also be null
    // or a text, which produitA's double parameter could not carry.
    for (const auto& [bc, qte] : qtes) l << produitA(bc, 0, {{"qte", qte}});
    deposer(QStringLiteral("produits"), l);
  }
  static bool reconcilier() { return attendre(StockReconciliationService::reconcilier()); }
  static Rows ecartsEnBase() {
    return base().rawQuery(QStringLiteral("SELECT * FROM stock_ecarts ORDER BY id"));
  }
  // Matches the operation's exact text and returns the lines in the order they were inserted,
  // whatever their status.
  static Rows mouvements(const QString& barcode, const QString& operation) {
    return base().rawQuery(
        QStringLiteral("SELECT * FROM entre_sorties WHERE barcode = ? AND operation = ? ORDER BY id"),
        {barcode, operation});
  }
};
