/*
 * Checks that restaurant data written on one device reaches a second one intact, and that waiters
 * created or renamed on both sides end up the same everywhere. The fixture keeps two devices, and
 * posteA and posteB choose which one the following calls act on, `base()` included. Each test
 * writes through the application's own functions, runs the exchange, then reads the database of
 * the receiving device. The order of the passes matters, since a device knows of the other's rows
 * only once it has received them.
 */
#include <gtest/gtest.h>

#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/serveurs_screen.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "sync/second_poste_entier.h"

namespace secondPosteRestaurantTest {

class SecondPosteRestaurant : public SecondPosteEntier {
 protected:
  // Adds through the screen's own method instead of inserting a row, so the write is the one the
  // application makes. It lands on the device selected at the time of the call.
  static void ajouterServeur(const QString& nom) {
    ServeursScreen ecran;
    attendre(ecran._addServeur(nom));
  }
  // Counts only rows whose status is '0', so a waiter whose row is kept under another status does
  // not appear. Sorting by name makes the result independent of insertion order.
  static QStringList serveursVivants() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT nom FROM serveurs WHERE status = '0' ORDER BY nom")))
      l << r.value(QStringLiteral("nom")).toString();
    return l;
  }
};

// A waiter, a table served by them and its open order on the first device: the second, after one
// reception, holds all three.
TEST_F(SecondPosteRestaurant, LeServeurEtSaTableArriventSurLeSecondPoste) {
  QString table;
  ecrireSurA(QStringLiteral("RESTAURANT"), [&table] {
    ajouterServeur(QStringLiteral("Papy"));
    ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
    const QString id =
        base().rawQuery(QStringLiteral("SELECT id FROM tbl")).value(0).value(QStringLiteral("id")).toString();
    ASSERT_TRUE(attendre(tablesRestaurant::affecterServeur(id, QStringLiteral("Papy"))).reussi);
    // The table has two identifiers: affecterServeur takes `id`, while the order is attached to
    // `iu`. The same `iu` is used further down to find the order on the second device.
    table =
        base().rawQuery(QStringLiteral("SELECT iu FROM tbl")).value(0).value(QStringLiteral("iu")).toString();
    const Row plat{{"id", "1"}, {"produit", "Poulet"}, {"barcode", "1"}, {"pv", 5000}, {"pa", 2500},
                   {"tva", 0},  {"nature", "Service"}, {"devise", "FC"}, {"qte", 0}};
    CommandesRestaurant commandes;
    // The same dish added twice must give one line of quantity 2, not two lines, which is what the
    // last checks read on the second device.
    for (int i = 0; i < 2; ++i)
      ASSERT_TRUE(attendre(commandes.ajouter(
                               plat, ContexteCommande::depuisPreferences(table, QStringLiteral("Papy"))))
                      .ecrit);
  });
  for (const char* t : {"serveurs", "tbl", "ventes"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  EXPECT_EQ(serveursVivants(), QStringList{QStringLiteral("Papy")});
  const std::optional<Rows> tables = attendre(tablesRestaurant::chargerTables());
  ASSERT_TRUE(tables && tables->size() == 1);
  EXPECT_EQ(tables->first().value(QStringLiteral("serveur")).toString(), QStringLiteral("Papy"));
  const Rows commande =
      chiffresRestaurant::lignesTable(ex(), QStringLiteral("M1"), QStringLiteral("S1"), table);
  ASSERT_EQ(commande.size(), 1);
  EXPECT_EQ(commandesRestaurant::nombre(commande.first().value(QStringLiteral("qte"))), 2);
}

// "Papy" made on each device before either received the other's: one waiter on both after their passes;
// a waiter renamed here leaves the name's key to them, and a new "Papy" is a waiter of its own.
TEST_F(SecondPosteRestaurant, UnMemeServeurFaitSurLesDeuxPostesResteUnSeul) {
  // Both devices create their "Papy" before any exchange, so neither can notice the duplicate when
  // adding.
  posteA();
  secteur(QStringLiteral("RESTAURANT"));
  ajouterServeur(QStringLiteral("Papy"));
  posteB();
  secteur(QStringLiteral("RESTAURANT"));
  ajouterServeur(QStringLiteral("Papy"));
  // The second device passes first and the first one after it, which already leaves a single
  // waiter there. The second device takes in the first one's side only with the `recevoir()`
  // below.
  synchroniser();
  posteA();
  synchroniser();
  EXPECT_EQ(serveursVivants(), QStringList{QStringLiteral("Papy")});
  posteB();
  recevoir();
  EXPECT_EQ(serveursVivants(), QStringList{QStringLiteral("Papy")});

  const QString id = base()
                         .rawQuery(QStringLiteral("SELECT id FROM serveurs"))
                         .value(0)
                         .value(QStringLiteral("id"))
                         .toString();
  {
    ServeursScreen ecran;
    attendre(ecran._updateServeur(id, QStringLiteral("Papa")));
  }
  // The first waiter is now "Papa", so the name is free on this device. The other device must not
  // merge this new row with the renamed one.
  ajouterServeur(QStringLiteral("Papy"));
  synchroniser();
  posteA();
  recevoir();
  // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
  // two macro arguments.
  EXPECT_EQ(serveursVivants(), (QStringList{QStringLiteral("Papa"), QStringLiteral("Papy")}));
}

}  // namespace secondPosteRestaurantTest
