/*
 * Runs the deletion of stock movements against a test database and checks what it leaves behind: a
 * movement without a partner goes alone, a failure halfway leaves the movement as it was, and a
 * transfer and its matching entry go together whichever of the two is deleted. The tests seed
 * products and movements, hand a freshly read row to supprimerLocal, then read the rows and the
 * quantities back.
 */
#include <gtest/gtest.h>

#include "base_stock.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "stock/suppression_mouvement.h"
#include "support/semis_essai.h"

class SuppressionMouvement : public BaseStock {
 protected:
  Row ligne(qint64 id) { return db->rawQuery("SELECT * FROM entre_sorties WHERE id = ?", {id}).first(); }
  void numero(qint64 id, const QString& num) {
    const proprietaires::PorteeEssai essai;
    db->rawUpdate("UPDATE entre_sorties SET num = ? WHERE id = ?", {num, id});
  }
};

TEST_F(SuppressionMouvement, SansPartenaireNiCodeEtEchecSansTrace) {
  // No partner for an entry whose number lacks the final D, for a Sortie even with that D, or for
  // a transfer without a number.
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Entree"}, {"num", "EL5"}}), "");
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Sortie"}, {"num", "EL5D"}}), "");
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Transfert"}, {"num", ""}}), "");

  const qint64 vrac = mouvement({.barcode = "", .qte = 2});
  EXPECT_EQ(suppressionMouvement::supprimerLocal(ligne(vrac), "Agent", "t").size(), 1);
  EXPECT_EQ(ligne(vrac).value("status").toString(), "1");
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial'"), 0);

  produit("P1", 5);
  const qint64 m = mouvement({.barcode = "P1", .qte = 2});
  // The trigger aborts any update of qte on produits, so the deletion fails when it reaches the
  // quantity. A status still at 0 shows that no half-done deletion remains.
  semis(db).execute(
      "CREATE TRIGGER panne_suppr BEFORE UPDATE OF qte ON produits BEGIN SELECT RAISE(ABORT, 'panne'); END");
  EXPECT_THROW(suppressionMouvement::supprimerLocal(ligne(m), "Agent", "t"), std::exception);
  EXPECT_EQ(ligne(m).value("status").toString(), "0");
  EXPECT_TRUE(reports("P1").isEmpty());
}

TEST_F(SuppressionMouvement, TransfertEtSonEntreeEnsemble) {
  produit("T1", 0);
  produit({.barcode = QStringLiteral("T1"), .qte = 0.0, .idSuc = QStringLiteral("S2")});
  mouvement({.barcode = "T1", .qte = 10});
  const qint64 transfert = mouvement({.barcode = "T1", .operation = "Transfert", .qte = 4});
  // The numbers tie the pair: the entry bears the transfer's number followed by D.
  numero(transfert, "EL1N");
  const qint64 entree = mouvement({.barcode = "T1", .qte = 4, .idSuc = "S2"});
  numero(entree, "EL1ND");
  // The second pass starts from the entry instead of the transfer. Both rows are first restored,
  // since the first pass left them deleted.
  for (qint64 depart : {transfert, entree}) {
    SCOPED_TRACE(depart);
    {
      const proprietaires::PorteeEssai essai;
      db->rawUpdate(
          "UPDATE entre_sorties SET status = '0', delete_user = 'no', delete_time = 'no', etat = 'ok'");
    }
    // Recomputed from the restored rows: S1 holds 10 - 4 = 6 and S2 holds 4, so the 10 and 0
    // expected after the deletion are a real change.
    StockService::recomputeProduit(*db, "T1", "S1", "M1");
    StockService::recomputeProduit(*db, "T1", "S2", "M1");
    ASSERT_DOUBLE_EQ(qteProduit("T1", "S1"), 6);
    ASSERT_DOUBLE_EQ(qteProduit("T1", "S2"), 4);
    const Rows faites = suppressionMouvement::supprimerLocal(ligne(depart), "Agent", "2024-06-02 à 10:05");
    ASSERT_EQ(faites.size(), 2);
    for (qint64 id : {transfert, entree}) {
      const Row l = ligne(id);
      EXPECT_EQ(l.value("status").toString(), "1");
      EXPECT_EQ(l.value("etat").toString(), "no");
      EXPECT_EQ(l.value("delete_user").toString(), "Agent");
      EXPECT_EQ(l.value("delete_time").toString(), "2024-06-02 à 10:05");
    }
    EXPECT_DOUBLE_EQ(qteProduit("T1", "S1"), 10);
    EXPECT_DOUBLE_EQ(qteProduit("T1", "S2"), 0);
  }
}
