// One device of the firm 100 % internet, the other normal: a dish of the catalogue and a table's open order
// made on either are on the other after one reception, closing an order on one closes it on the other, and
// the way back keeps it.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "produits/categories_screen.h"
#include "produits/creation_produit.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/api_ventes_rired_mobile.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "sync/deux_postes_cles.h"
#include "sync/mirror_service.h"
#include "sync/synchro_postes.h"

namespace postesMixtesRestaurantTest {

class PostesMixtesRestaurant : public DeuxPostesCles {
 protected:
  // Dishes without stock, the same on both devices as the desk hands them over, and in the online
  // catalogue as a device of the firm pushed them, where the online editor finds them by their online ids.
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    for (Row p : {plat("1", "Poulet", 5000), plat("2", "Jus", 1500)}) {
      p.insert(QStringLiteral("idm"), QStringLiteral("M1"));
      p.insert(QStringLiteral("id_suc"), QStringLiteral("S1"));
      _enLigne.insert(p.value(QStringLiteral("id")).toString(),
                      restaurant_essai::ajouterProduit(serveurEssai(), p));
    }
  }
  // The dish of that device id as the online desk lists it.
  Row platEnLigne(const char* id, const char* nom, double pv) const {
    Row p = plat(id, nom, pv);
    p.insert(QStringLiteral("id"), QString::number(_enLigne.value(QLatin1String(id))));
    return p;
  }
  QHash<QString, qint64> _enLigne;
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

  // A dish saved by the add-product form in the device's mode.
  // `sansCle`: as an older device sends it, without the product's key.
  static void creerPlat(const QString& nom, const QString& code, double pv, double qte,
                        const QString& categorie = {}, bool sansCle = false) {
    const ContexteCreation c = ContexteCreation::courant();
    SaisieProduit s;
    s.produit = nom;
    s.pv = pv;
    s.pa = pv / 2;
    s.qte = qte;
    s.devise = QStringLiteral("FC");
    const Row ligne = CreationProduit::ligneCreation(
        s, code, categorie.isEmpty() ? QString() : CreationProduit::idCategorieLocale(categorie, c.idm), c);
    IdentifiantsEntree ids = IdentifiantsEntree::nouveaux(c, horloge::maintenant());
    if (sansCle) ids.iuProduit.clear();
    if (c.enLigne)
      attendre(CreationProduit::creerEnLigne(ligne, c, ids, {}));
    else
      CreationProduit::creerLocal(ligne, c, ids, {});
  }

  // A category as the categories screen of a normal device writes it, under its own reference.
  static void creerCategorie(const QString& nom) {
    const QString reference = CategoriesScreen::nouvelleReference();
    DatabaseService::instance().insert(QStringLiteral("categories"),
                                       {{QStringLiteral("categorie"), nom},
                                        {QStringLiteral("id_enligne"), reference},
                                        {QStringLiteral("idm"), QStringLiteral("M1")},
                                        {QStringLiteral("status"), QStringLiteral("0")},
                                        {QStringLiteral("iu"), reference},
                                        {QStringLiteral("etat"), QStringLiteral("no")}});
  }

  // The dishes the desk offers in the device's mode.
  static Rows offerts() {
    ProduitsRestaurant produits;
    attendre(produits.fetchProduits(true));
    return produits.courants();
  }
  static std::optional<Row> offert(const QString& nom) {
    for (const Row& p : offerts())
      if (p.value(QStringLiteral("produit")).toString() == nom) return p;
    return std::nullopt;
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
  ASSERT_TRUE(ajouter(enLigne, platEnLigne("1", "Poulet", 5000), table).ecrit);
  const ContexteCommande c = ContexteCommande::depuisPreferences(table, QStringLiteral("Papy"));
  // The editor at 0 then the desk's purge, as the online desk takes a dish off.
  ASSERT_TRUE(
      attendre(
          enLigne.modifier(
              EditionLigneTable{platEnLigne("2", "Jus", 1500).value("id").toString(), false, 0, 0, 1500}, c))
          .ecrit);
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

// A dish made on either device is offered by the other's desk after one reception, at its price.
TEST_F(PostesMixtesRestaurant, LePlatFaitSurUnPosteEstOffertSurLAutre) {
  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  posteB();
  restaurant();
  creerPlat(QStringLiteral("Brochette"), QStringLiteral("BR1"), 3000, 0);
  synchroniser();

  posteA();
  const std::optional<Row> brochette = offert(QStringLiteral("Brochette"));
  ASSERT_TRUE(brochette);
  EXPECT_EQ(montants::centimes(brochette->value(QStringLiteral("pv")).toDouble()), 300000);
  EXPECT_EQ(brochette->value(QStringLiteral("barcode")).toString(), QStringLiteral("BR1"));
  creerPlat(QStringLiteral("Thé"), QStringLiteral("TH1"), 1000, 0);
  ASSERT_TRUE(offert(QStringLiteral("Thé")));

  posteB();
  recevoir();
  const std::optional<Row> the = offert(QStringLiteral("Thé"));
  ASSERT_TRUE(the);
  EXPECT_EQ(montants::centimes(the->value(QStringLiteral("pv")).toDouble()), 100000);
  EXPECT_EQ(the->value(QStringLiteral("barcode")).toString(), QStringLiteral("TH1"));
}

// A, 100 % internet, orders twice a drink B made with its stock in a category of its own; B, after one
// reception, has the order on its own product and closes it: the sale names B's product and category at
// its price, B's stock of it went down, and A's desk finds the customer of that sale.
TEST_F(PostesMixtesRestaurant, LaCommandeEnLigneSeClotSurLeProduitDuPosteQuiLAFait) {
  posteB();
  restaurant();
  creerCategorie(QStringLiteral("Boissons"));
  creerPlat(QStringLiteral("Bière"), QStringLiteral("BI1"), 2000, 10, QStringLiteral("Boissons"));
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  const QString idBiere = ex().rawQuery(QStringLiteral("SELECT id FROM produits WHERE barcode = 'BI1'"))
                              .value(0)
                              .value(QStringLiteral("id"))
                              .toString();
  ASSERT_FALSE(idBiere.isEmpty());
  synchroniser();

  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  const QString table = laTable();
  const std::optional<Row> biere = offert(QStringLiteral("Bière"));
  ASSERT_TRUE(biere);
  CommandesRestaurant desk;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(ajouter(desk, *biere, table).ecrit);
  ASSERT_EQ(commande(table), QStringList{QStringLiteral("Bière 2")});

  posteB();
  recevoir();
  EXPECT_EQ(commande(table), QStringList{QStringLiteral("Bière 2")});
  const IssueCloture close = cloturer(table, 4000);
  ASSERT_TRUE(close.clos) << close.message.toStdString();
  EXPECT_EQ(vendues(table), QStringList{close.facture + QStringLiteral(" Bière 2")});
  const Rows vente = ex().rawQuery(
      QStringLiteral(
          "SELECT id_produit, categorie_rired, pv, tot_pv FROM ventes WHERE facture = ? AND qte > 0"),
      {close.facture});
  ASSERT_EQ(vente.size(), 1);
  EXPECT_EQ(vente.first().value(QStringLiteral("id_produit")).toString(), idBiere);
  EXPECT_EQ(vente.first().value(QStringLiteral("categorie_rired")).toString(), QStringLiteral("Boissons"));
  EXPECT_EQ(montants::centimes(vente.first().value(QStringLiteral("pv")).toDouble()), 200000);
  EXPECT_EQ(montants::centimes(vente.first().value(QStringLiteral("tot_pv")).toDouble()), 400000);
  EXPECT_DOUBLE_EQ(ex().rawQuery(QStringLiteral("SELECT qte FROM produits WHERE id = ?"), {idBiere})
                       .value(0)
                       .value(QStringLiteral("qte"))
                       .toDouble(),
                   8);
  synchroniser();

  posteA();
  const std::optional<Rows> clients = apiRired::lignes(
      attendre(apiRired::poster({{QStringLiteral("action"), QStringLiteral("search_clients")},
                                 {QStringLiteral("query"), QStringLiteral("Aw")}})));
  ASSERT_TRUE(clients);
  ASSERT_EQ(clients->size(), 1);
  EXPECT_EQ(clients->first().value(QStringLiteral("tel")).toString(), QStringLiteral("0810"));
}

// A drink with its opening stock made on A, 100 % internet, by an older device that sends no product key:
// A's desk and B's, after one reception, offer it with that stock, and B's journal holds the one opening
// entry.
TEST_F(PostesMixtesRestaurant, LeStockDOuvertureDUnPlatFaitEnLigneArriveAuPosteNormal) {
  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  creerPlat(QStringLiteral("Bière"), QStringLiteral("BI1"), 2000, 10, {}, true);
  const std::optional<Row> enLigne = offert(QStringLiteral("Bière"));
  ASSERT_TRUE(enLigne);
  EXPECT_DOUBLE_EQ(enLigne->value(QStringLiteral("qte")).toDouble(), 10);

  posteB();
  restaurant();
  recevoir();
  const std::optional<Row> biere = offert(QStringLiteral("Bière"));
  ASSERT_TRUE(biere);
  EXPECT_DOUBLE_EQ(biere->value(QStringLiteral("qte")).toDouble(), 10);
  // The entry as it was made, not a balance the reception had to put in to meet the product's stock.
  QStringList journal;
  for (const Row& e :
       ex().rawQuery(QStringLiteral("SELECT operation, qte FROM entre_sorties WHERE barcode = 'BI1'")))
    journal << e.value(QStringLiteral("operation")).toString() + QLatin1Char(' ') +
                   QString::number(e.value(QStringLiteral("qte")).toDouble());
  EXPECT_EQ(journal, QStringList{QStringLiteral("Entree 10")});
}

// A, 100 % internet, with its own copy of the catalogue (its ids, not the online list's): two taps on
// B's dish make one line of two, which the online desk and B read as such.
TEST_F(PostesMixtesRestaurant, UnPlatCommandeDepuisLaCopieDuCatalogueResteUneLigne) {
  posteB();
  restaurant();
  creerPlat(QStringLiteral("Bière"), QStringLiteral("BI1"), 2000, 10);
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  synchroniser();

  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  MirrorService::instance().reinitialiser();
  attendre(MirrorService::instance().importProduitsDelta(true));
  ASSERT_FALSE(ex().rawQuery(QStringLiteral("SELECT 1 FROM produits WHERE barcode = 'BI1'")).isEmpty());
  const QString table = laTable();
  const std::optional<Row> biere = offert(QStringLiteral("Bière"));
  ASSERT_TRUE(biere);
  CommandesRestaurant desk;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(ajouter(desk, *biere, table).ecrit);
  EXPECT_EQ(commande(table), QStringList{QStringLiteral("Bière 2")});

  posteB();
  recevoir();
  EXPECT_EQ(commande(table), QStringList{QStringLiteral("Bière 2")});
}

// Tables an older device adds online without a key of their own: each gets one, so A's online list and
// B, after one reception, both hold the two.
TEST_F(PostesMixtesRestaurant, LesTablesAjouteesEnLigneSansCleArriventAuPosteNormal) {
  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  for (const char* nom : {"Jardin", "Salon"}) {
    const std::optional<QJsonObject> r =
        attendre(apiRired::poster({{QStringLiteral("action"), QStringLiteral("add_table")},
                                   {QStringLiteral("nom_tbl"), QLatin1String(nom)}}));
    ASSERT_TRUE(r && serveur::status(*r)) << nom;
  }
  const auto tables = [] {
    const std::optional<Rows> t = attendre(tablesRestaurant::chargerTables());
    QStringList l;
    for (const Row& r : t.value_or(Rows{}))
      if (!r.value(QStringLiteral("iu")).toString().isEmpty())
        l << r.value(QStringLiteral("nom_tbl")).toString();
    l.sort();
    return l;
  };
  EXPECT_EQ(tables(), (QStringList{"Jardin", "Salon"}));

  posteB();
  restaurant();
  recevoir();
  EXPECT_EQ(tables(), (QStringList{"Jardin", "Salon"}));
}

// A table name live on B, pushed, is refused online on A by both routes that add a table, with the words
// B's own form refuses it with; a new name goes through once, then is refused in its turn.
TEST_F(PostesMixtesRestaurant, UnNomDeTableVivantSurLePosteNormalEstRefuseEnLigne) {
  posteB();
  restaurant();
  ASSERT_TRUE(attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse"))).reussi);
  const MessageRestaurant local = attendre(tablesRestaurant::ajouterTable(QStringLiteral("Terrasse")));
  ASSERT_EQ(local.texte, "Table \"Terrasse\" existe déjà.");
  synchroniser();

  posteA();
  restaurant();
  synchroPostes::toutEnLigne();
  const auto parLeBureau = [](const QString& nom) {
    const MessageRestaurant m = attendre(tablesRestaurant::ajouterTable(nom));
    return m.reussi ? QString() : m.texte;
  };
  const auto parLeTableau = [](const QString& nom) {
    const auto r = attendre(apiVentesRiredMobile::poster(QStringLiteral("add_table"),
                                                         {{QStringLiteral("nom_tbl"), nom},
                                                          {QStringLiteral("idm"), QStringLiteral("M1")},
                                                          {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                          {QStringLiteral("iu"), QString()}},
                                                         15000));
    return r.succes() ? QString() : serveur::message(r.objet.value_or(QJsonObject{}));
  };
  EXPECT_EQ(parLeBureau(QStringLiteral("Terrasse")), local.texte);
  EXPECT_EQ(parLeTableau(QStringLiteral("Terrasse")), local.texte);
  EXPECT_EQ(parLeBureau(QStringLiteral("Jardin")), QString());
  EXPECT_EQ(parLeTableau(QStringLiteral("Jardin")), "Table \"Jardin\" existe déjà.");
  EXPECT_EQ(parLeTableau(QStringLiteral("Salon")), QString());
  EXPECT_EQ(parLeBureau(QStringLiteral("Salon")), "Table \"Salon\" existe déjà.");

  posteB();
  recevoir();
  QStringList noms;
  for (const Row& t : attendre(tablesRestaurant::chargerTables()).value_or(Rows{}))
    noms << t.value(QStringLiteral("nom_tbl")).toString();
  noms.sort();
  EXPECT_EQ(noms, (QStringList{"Jardin", "Salon", "Terrasse"}));
}

}  // namespace postesMixtesRestaurantTest
