// One device of the firm 100 % internet, the other normal: the table the online till frees when it closes
// the table's order is free on the normal device after one reception, and the way back keeps it.
#include <gtest/gtest.h>

#include "caisse/encaissement_en_ligne.h"
#include "caisse/lignes_caisse.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "serveur_essai/endpoint_caisse.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesCaisseTableTest {

class PostesMixtesCaisseTable : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("RESTAURANT"));
    synchroPostes::toutEnLigne(enLigne);
  }
  static QString serveurDe(const QString& iu) {
    return base()
        .rawQuery(QStringLiteral("SELECT serveur FROM tbl WHERE iu = ?"), {iu})
        .value(0)
        .value(QStringLiteral("serveur"))
        .toString();
  }
};

// B, normal, seats waiter Papy at its table; A, 100 % internet, closes the table's order at the till: the
// online desk, B after one reception and A back to normal all have the table free.
TEST_F(PostesMixtesCaisseTable, LaTableLibereeParLaCaisseEnLigneEstLibreSurLePosteNormal) {
  poste(false, false);
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  const Row table = base().rawQuery(QStringLiteral("SELECT id, iu FROM tbl")).value(0);
  const QString iu = table.value(QStringLiteral("iu")).toString();
  ASSERT_FALSE(iu.isEmpty());
  ASSERT_TRUE(attendre(tablesRestaurant::affecterServeur(table.value(QStringLiteral("id")).toString(),
                                                         QStringLiteral("Papy")))
                  .reussi);
  ASSERT_EQ(serveurDe(iu), QStringLiteral("Papy"));
  synchroniser();

  poste(true, true);
  ajouterLigneCaisseEssai(
      serveurEssai(),
      essaiCaisse::enAttente(
          {{"iu", "L1"}, {"produit", "Poulet"}, {"tot_pv", 20}, {"tva", 0}, {"remise", 0}, {"tableid", iu}}));
  essaiCaisse::encaisserEnLigne(20, iu);
  const std::optional<Rows> enLigne = attendre(tablesRestaurant::chargerTables());
  ASSERT_TRUE(enLigne && enLigne->size() == 1);
  EXPECT_EQ(enLigne->first().value(QStringLiteral("serveur")).toString(), QStringLiteral("no"));

  poste(false, false);
  recevoir();
  EXPECT_EQ(serveurDe(iu), QStringLiteral("no"));

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(serveurDe(iu), QStringLiteral("no"));
}

}  // namespace postesMixtesCaisseTableTest
