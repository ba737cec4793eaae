#include <gtest/gtest.h>

#include "secteurs/restaurant/serveurs_screen.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "sync/second_poste_entier.h"

namespace secondPosteRestaurantTest {

class SecondPosteRestaurant : public SecondPosteEntier {
 protected:
  static void ajouterServeur(const QString& nom) {
    ServeursScreen ecran;
    attendre(ecran._addServeur(nom));
  }
  static QStringList serveursVivants() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT nom FROM serveurs WHERE status = '0' ORDER BY nom")))
      l << r.value(QStringLiteral("nom")).toString();
    return l;
  }
};

// A waiter and a table served by them on the first device: the second, after one reception, holds both.
TEST_F(SecondPosteRestaurant, LeServeurEtSaTableArriventSurLeSecondPoste) {
  ecrireSurA(QStringLiteral("RESTAURANT"), [] {
    ajouterServeur(QStringLiteral("Papy"));
    ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
    const QString id =
        base().rawQuery(QStringLiteral("SELECT id FROM tbl")).value(0).value(QStringLiteral("id")).toString();
    ASSERT_TRUE(attendre(tablesRestaurant::affecterServeur(id, QStringLiteral("Papy"))).reussi);
  });
  for (const char* t : {"serveurs", "tbl"}) EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  verifierSurB();
  EXPECT_EQ(serveursVivants(), QStringList{QStringLiteral("Papy")});
  const std::optional<Rows> tables = attendre(tablesRestaurant::chargerTables());
  ASSERT_TRUE(tables && tables->size() == 1);
  EXPECT_EQ(tables->first().value(QStringLiteral("serveur")).toString(), QStringLiteral("Papy"));
}

// "Papy" made on each device before either received the other's: one waiter on both after their passes;
// a waiter renamed here leaves the name's key to them, and a new "Papy" is a waiter of its own.
TEST_F(SecondPosteRestaurant, UnMemeServeurFaitSurLesDeuxPostesResteUnSeul) {
  posteA();
  secteur(QStringLiteral("RESTAURANT"));
  ajouterServeur(QStringLiteral("Papy"));
  posteB();
  secteur(QStringLiteral("RESTAURANT"));
  ajouterServeur(QStringLiteral("Papy"));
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
  ajouterServeur(QStringLiteral("Papy"));
  synchroniser();
  posteA();
  recevoir();
  EXPECT_EQ(serveursVivants(), (QStringList{QStringLiteral("Papa"), QStringLiteral("Papy")}));
}

}  // namespace secondPosteRestaurantTest
