#include <gtest/gtest.h>

#include "base_stock.h"
#include "core/executor.h"
#include "stock/suppression_mouvement.h"

class SuppressionMouvement : public BaseStock {
 protected:
  Row ligne(qint64 id) { return db->rawQuery("SELECT * FROM entre_sorties WHERE id = ?", {id}).first(); }
  void numero(qint64 id, const QString& num) {
    db->rawUpdate("UPDATE entre_sorties SET num = ? WHERE id = ?", {num, id});
  }
};

TEST_F(SuppressionMouvement, SansPartenaireNiCodeEtEchecSansTrace) {
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Entree"}, {"num", "EL5"}}), "");
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Sortie"}, {"num", "EL5D"}}), "");
  EXPECT_EQ(suppressionMouvement::numeroPartenaire({{"operation", "Transfert"}, {"num", ""}}), "");

  const qint64 vrac = mouvement({.barcode = "", .qte = 2});
  EXPECT_EQ(suppressionMouvement::supprimerLocal(ligne(vrac), "Agent", "t").size(), 1);
  EXPECT_EQ(ligne(vrac).value("status").toString(), "1");
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Report initial'"), 0);

  produit("P1", 5);
  const qint64 m = mouvement({.barcode = "P1", .qte = 2});
  db->execute(
      "CREATE TRIGGER panne_suppr BEFORE UPDATE OF qte ON produits BEGIN SELECT RAISE(ABORT, 'panne'); END");
  EXPECT_THROW(suppressionMouvement::supprimerLocal(ligne(m), "Agent", "t"), std::exception);
  EXPECT_EQ(ligne(m).value("status").toString(), "0");
  EXPECT_TRUE(reports("P1").isEmpty());
}
