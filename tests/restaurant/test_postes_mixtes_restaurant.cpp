// One device of the firm 100 % internet, the other normal: a table's open order made on either is on the
// other after one reception, closing it on one closes it on the other, and the way back keeps it.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesRestaurantTest {

class PostesMixtesRestaurant : public DeuxPostesCles {
 protected:
  // Dishes without stock, the same on both devices as the desk hands them over, and in the online
  // catalogue under the same ids, where the online editor finds them.
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    for (Row p : {plat("1", "Poulet", 5000), plat("2", "Jus", 1500)}) {
      p.insert(QStringLiteral("idm"), QStringLiteral("M1"));
      p.insert(QStringLiteral("id_suc"), QStringLiteral("S1"));
      restaurant_essai::ajouter(serveurEssai(), QStringLiteral("restaurant_produits"), p);
    }
  }
  static Row plat(const char* id, const char* nom, double pv) {
    return Row{{"id", QLatin1String(id)},
               {"produit", QLatin1String(nom)},
               {"barcode", QLatin1String(id)},
               {"pv", pv},
               {"pa", pv / 2},
               {"tva", 0},
               {"nature", "Service"},
               {"devise", "FC"},
               {"id_categorie", "7"},
               {"qte", 0}};
  }

  void restaurant() {
    secteur(QStringLiteral("RESTAURANT"));
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("FC"));
  }

  // The key of the device's one table, as its screens list it in either mode.
  static QString laTable() {
    const std::optional<Rows> tables = attendre(tablesRestaurant::chargerTables());
    EXPECT_TRUE(tables && tables->size() == 1);
    return tables && !tables->isEmpty() ? tables->first().value(QStringLiteral("iu")).toString() : QString();
  }

  // The table's open order as the desk reads it in the device's mode: "dish quantity", sorted.
  static QStringList commande(const QString& table) {
    Rows lignes;
    if (PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui"))
      lignes = apiRired::lignes(
                   attendre(apiRired::poster({{QStringLiteral("action"), QStringLiteral("get_ventes")},
                                              {QStringLiteral("tableid"), table}})))
                   .value_or(Rows{});
    else
      lignes = chiffresRestaurant::lignesTable(ex(), QStringLiteral("M1"), QStringLiteral("S1"), table);
    QStringList l;
    for (const Row& v : lignes)
      if (commandesRestaurant::nombre(v.value(QStringLiteral("qte"))) > 0)
        l << v.value(QStringLiteral("produit")).toString() + QLatin1Char(' ') +
                 QString::number(commandesRestaurant::nombre(v.value(QStringLiteral("qte"))));
    l.sort();
    return l;
  }

  // The device's sold lines of the table: "invoice dish quantity", sorted.
  static QStringList vendues(const QString& table) {
    QStringList l;
    for (const Row& v :
         ex().rawQuery(QStringLiteral("SELECT facture, produit, qte FROM ventes WHERE tableid = ? "
                                      "AND status IN ('0', '5') AND qte > 0"),
                       {table}))
      l << QStringLiteral("%1 %2 %3")
               .arg(v.value(QStringLiteral("facture")).toString(),
                    v.value(QStringLiteral("produit")).toString())
               .arg(v.value(QStringLiteral("qte")).toDouble());
    l.sort();
    return l;
  }

  static IssueCommande ajouter(CommandesRestaurant& c, const Row& p, const QString& table) {
    return attendre(c.ajouter(p, ContexteCommande::depuisPreferences(table, QStringLiteral("Papy"))));
  }

  static IssueCloture cloturer(const QString& table, double total) {
    DemandeCloture d;
    d.client = QStringLiteral("Awa");
    d.telephone = QStringLiteral("0810");
    d.recu = total;
    d.totalTTC = total;
    d.table = table;
    d.nomTable = QStringLiteral("Terrasse");
    d.serveur = QStringLiteral("Papy");
    d.quand = horloge::maintenant();
    d.enLigne = PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
    d.panier = PanierTable{
        QStringLiteral("M1"), QStringLiteral("S1"), table, d.enLigne, {}, QStringLiteral("FC"), 0};
    return attendre(clotureRestaurant::cloturer(d, EtatFideliteTable{}));
  }
};

// A waiter on A, 100 % internet, orders at B's table; B, normal, has the order after one reception and
// takes a dish off, which A's online desk no longer shows; B closes the order, and A's desk then shows the
// table free; A, back to normal, imports the sale.
TEST_F(PostesMixtesRestaurant, LaCommandePriseEnLigneSeClotSurLePosteNormal) {
  posteB();
  restaurant();
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  synchroniser();

  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  const QString table = laTable();
  ASSERT_FALSE(table.isEmpty());
  CommandesRestaurant desk;
  for (const Row& p : {plat("1", "Poulet", 5000), plat("1", "Poulet", 5000), plat("2", "Jus", 1500)})
    ASSERT_TRUE(ajouter(desk, p, table).ecrit);
  ASSERT_EQ(commande(table), (QStringList{QStringLiteral("Jus 1"), QStringLiteral("Poulet 2")}));

  posteB();
  synchroniser();
  EXPECT_EQ(commande(table), (QStringList{QStringLiteral("Jus 1"), QStringLiteral("Poulet 2")}));
  for (const Row& l :
       chiffresRestaurant::lignesTable(ex(), QStringLiteral("M1"), QStringLiteral("S1"), table))
    if (l.value(QStringLiteral("produit")).toString() == QLatin1String("Jus"))
      CommandesRestaurant::retirerLigneTableLocal(l, ContexteCommande::depuisPreferences(table, "Papy"));
  synchroniser();
  posteA();
  EXPECT_EQ(commande(table), QStringList{QStringLiteral("Poulet 2")});

  posteB();
  const IssueCloture close = cloturer(table, 10000);
  ASSERT_TRUE(close.clos) << close.message.toStdString();
  EXPECT_TRUE(commande(table).isEmpty());
  synchroniser();

  posteA();
  EXPECT_TRUE(commande(table).isEmpty());
  synchroPostes::quitterToutEnLigne();
  EXPECT_TRUE(commande(table).isEmpty());
  EXPECT_EQ(vendues(table), QStringList{close.facture + QStringLiteral(" Poulet 2")});
}

// B, normal, takes an order; A, 100 % internet, reads it, adds a dish to it, takes one off and closes
// it: B, after one reception, has the table free and the sale as A closed it.
TEST_F(PostesMixtesRestaurant, LaCommandeDuPosteNormalSeLitEtSeClotEnLigne) {
  posteB();
  restaurant();
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  const QString table = laTable();
  CommandesRestaurant desk;
  for (const Row& p : {plat("1", "Poulet", 5000), plat("1", "Poulet", 5000), plat("2", "Jus", 1500)})
    ASSERT_TRUE(ajouter(desk, p, table).ecrit);
  synchroniser();

  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  EXPECT_EQ(commande(table), (QStringList{QStringLiteral("Jus 1"), QStringLiteral("Poulet 2")}));
  CommandesRestaurant enLigne;
  ASSERT_TRUE(ajouter(enLigne, plat("1", "Poulet", 5000), table).ecrit);
  const ContexteCommande c = ContexteCommande::depuisPreferences(table, QStringLiteral("Papy"));
  // The editor at 0 then the desk's purge, as the online desk takes a dish off.
  ASSERT_TRUE(attendre(enLigne.modifier(EditionLigneTable{QStringLiteral("2"), false, 0, 0, 1500}, c)).ecrit);
  attendre(apiRired::poster(
      {{QStringLiteral("action"), QStringLiteral("purge_lignes_zero")}, {QStringLiteral("tableid"), table}}));
  ASSERT_EQ(commande(table), QStringList{QStringLiteral("Poulet 3")});

  posteB();
  recevoir();
  EXPECT_EQ(commande(table), QStringList{QStringLiteral("Poulet 3")});

  posteA();
  const IssueCloture close = cloturer(table, 15000);
  ASSERT_TRUE(close.clos) << close.message.toStdString();
  EXPECT_TRUE(commande(table).isEmpty());

  posteB();
  recevoir();
  EXPECT_TRUE(commande(table).isEmpty());
  EXPECT_EQ(vendues(table), QStringList{close.facture + QStringLiteral(" Poulet 3")});
}

}  // namespace postesMixtesRestaurantTest
