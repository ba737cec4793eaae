/*
 * Exercises a restaurant table from the first tap to the closed sale: order lines, the line
 * editor, closing, loyalty points, kitchen and bar tickets, and the bill. The fixtures build on
 * CommandesTable, which fixes the clock and prepares one firm, two categories and table T1. Most
 * cases run on the local database, and the online ones switch internet_only on and inspect the
 * requests the test server received. SQL triggers make a chosen write fail, to show what is rolled
 * back and what a retry then does.
 */
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include "chez_mama.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "fidelite/fidelite_service.h"
#include "impression/imprimantes_choisies.h"
#include "impression/service_impression.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/commandes_restaurant.h"
#include "secteurs/restaurant/fidelite_restaurant.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/pairs_impression.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"

namespace testCommandesRestaurant {

namespace {

// A product category of the firm as the online routes read it.
void categorieEnLigne(ServeurEssai& serveur, int idEnLigne, const char* nom) {
  // The category is written straight into the server's own database, so the setup adds no request
  // to those the tests count later.
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT INTO categories_essai (idm, categorie, id_enligne) VALUES ('M1', ?, ?)"),
        {QString::fromUtf8(nom), idEnLigne});
  });
}

// An open table line has status 3. On such a line qte_par_gros holds the units still to be sent to
// the kitchen or bar, whereas on a product the same column holds the units in a wholesale pack.
// Many expectations below depend on keeping the two apart.
class CommandesTable : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The base comes first because the preferences and rows below rely on it. The fixed moment, 4
    // March 2026 at 09:05:07, reappears in invoice numbers such as FS20260304090507, so changing
    // it breaks the expected numbers, dates and hours of the closing tests.
    db = ouvrirBaseAu(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    horloge::setFacteurDelais(0.05);
    chezMama::caissiere();
    chezMama::categories(db);
    chezMama::terrasse(db, "T1");
  }
  void TearDown() override {
    // The clock and the delay factor are global, so they are put back here; otherwise the next
    // test would inherit a frozen moment and shortened delays.
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  // Inserts a product and returns the same row with its new id, ready to pass to the order
  // functions. The cost is half the price, the wholesale price ten times it and a pack holds 12.
  // By default the product sits in category 7, the kitchen, with 10 in stock and no loyalty
  // points.
  Row produit(const QString& nom, const QString& barcode, double pv, double stock = 10,
              const QString& nature = "Produit", const QString& categorie = "7", double point = 0,
              const QString& suc = "S1") {
    Row p{{"produit", nom},
          {"barcode", barcode},
          {"pv", pv},
          {"pa", pv / 2},
          {"tva", 0},
          {"nature", nature},
          {"devise", "FC"},
          {"id_categorie", categorie},
          {"qte", stock},
          {"idm", "M1"},
          {"id_suc", suc},
          {"status", 0},
          {"qte_par_gros", 12},
          {"point", point},
          {"prix_gros", pv * 10}};
    p.insert("id", db->insert("produits", p));
    return p;
  }
  ContexteCommande contexte() const { return ContexteCommande::depuisPreferences("T1", "Marc"); }
  // Lists the open lines of a table, oldest first. Closed lines have another status and drop out,
  // so an empty result can mean that the table was closed.
  Rows lignes(const QString& table = "T1") const {
    return db->rawQuery("SELECT * FROM ventes WHERE tableid = ? AND status = 3 ORDER BY id", {table});
  }
  // Writes an open line without going through the order code, to build states that taps alone
  // would not give, such as two lines for one product. The iu is "L" and the quantity: lines of 2
  // and 3 become L2 and L3, which shows afterwards which one survived. Returns the line's id.
  qint64 ligneBrute(const Row& p, double qte, double aEnvoyer, const QString& unite = "detail") {
    return semis(db).insert("ventes", Row{{"produit", p.value("produit")},
                                          {"id_produit", p.value("id").toString()},
                                          {"barcode", p.value("barcode")},
                                          {"qte", qte},
                                          {"qte_par_gros", aEnvoyer},
                                          {"pv", p.value("pv")},
                                          {"tot_pv", p.value("pv").toDouble() * qte},
                                          {"unite_vente", unite},
                                          {"status", 3},
                                          {"tableid", "T1"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"},
                                          {"iu", "L" + QString::number(qte)},
                                          {"devise", "FC"},
                                          {"id_categorie", "7"}});
  }
  Executor* db = nullptr;
};

// A missing column reads as 0, exactly like a stored 0.
double n(const Row& r, const char* c) { return r.value(QLatin1String(c)).toDouble(); }

// A first tap creates the line, and later taps raise it without adding another. The open line
// carries the user's id, 12, in facture until closing gives it an invoice number.
TEST_F(CommandesTable, TapsSurUneLigneNeuvePuisApresUnTicket) {
  const Row plat = produit("Poulet", "111", 5000);
  const ContexteCommande c = contexte();
  CaptureJournal journal;
  IssueCommande r = CommandesRestaurant::ajouterLocal(plat, c, "IU1");
  ASSERT_TRUE(r.ecrit);
  EXPECT_TRUE(journal.contient("✅ Catégorie trouvée : CUISINE"));
  Rows l = lignes();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(n(l[0], "qte"), 1);
  EXPECT_EQ(n(l[0], "qte_par_gros"), 1);
  EXPECT_EQ(n(l[0], "qte_vente"), 1.0);
  EXPECT_EQ(n(l[0], "tot_pv"), 5000);
  EXPECT_EQ(n(l[0], "remise"), 0);
  EXPECT_EQ(l[0].value("print_rired").toString(), "no");
  EXPECT_EQ(l[0].value("unite_vente").toString(), "detail");
  EXPECT_EQ(l[0].value("categorie_rired").toString(), "CUISINE");
  EXPECT_EQ(l[0].value("facture").toString(), "12");
  EXPECT_EQ(l[0].value("serveur").toString(), "Marc");
  EXPECT_EQ(l[0].value("iu").toString(), "IU1");
  // The stock engine ran on the line's own transaction.
  ASSERT_TRUE(r.nouveauStock);
  // One unit out of the 10 in stock leaves 9.
  EXPECT_EQ(*r.nouveauStock, 9);

  // Prices come from the product row, not from the line.
  Row plusCher = plat;
  // At 6000 the whole line is recomputed, 2 × 6000 = 12000, including the unit first tapped at
  // 5000. The line also keeps IU1: the iu given with a later tap does not replace it.
  plusCher.insert("pv", 6000);
  CommandesRestaurant::ajouterLocal(plusCher, c, "IU2");
  l = lignes();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(n(l[0], "qte"), 2);
  EXPECT_EQ(n(l[0], "qte_par_gros"), 2);
  EXPECT_EQ(n(l[0], "tot_pv"), 12000);
  EXPECT_EQ(l[0].value("iu").toString(), "IU1");

  // Setting the units to send to 0 puts the line in the state a printed ticket leaves. The next
  // tap makes the quantity 3 but just 1 to send, so the kitchen would not receive the first two
  // again.
  semis(db).execute("UPDATE ventes SET qte_par_gros = 0");
  CommandesRestaurant::ajouterLocal(plat, c, "IU3");
  l = lignes();
  EXPECT_EQ(n(l[0], "qte"), 3);
  EXPECT_EQ(n(l[0], "qte_par_gros"), 1);
}

// Two open lines of one product are merged by the next tap: 2 + 3 + 1 = 6 units, with 0 + 3 + 1 =
// 4 to send, on the older line and under its iu, L2. If the first line was sold wholesale its
// quantity is in packs' terms, so the tap is refused and both lines stay as they were.
TEST_F(CommandesTable, DeuxLignesFusionneesOuRefuseesEnGros) {
  const Row plat = produit("Poisson", "222", 3000);
  struct Cas {
    const char* nom;
    QString unitePremiere;
    bool fusion;
  };
  for (const Cas& cas :
       QList<Cas>{{"détail : 2+3 fusionnées", "detail", true}, {"première en gros", "gros", false}}) {
    SCOPED_TRACE(cas.nom);
    // Both cases use the same product on the same table, so lines left by the first would join the
    // merge of the second.
    semis(db).execute("DELETE FROM ventes");
    ligneBrute(plat, 2, 0, cas.unitePremiere);
    ligneBrute(plat, 3, 3);
    const IssueCommande r = CommandesRestaurant::ajouterLocal(plat, contexte(), "IU9");
    const Rows l = lignes();
    if (cas.fusion) {
      EXPECT_TRUE(r.ecrit);
      ASSERT_EQ(l.size(), 1);
      EXPECT_EQ(n(l[0], "qte"), 6);
      EXPECT_EQ(n(l[0], "qte_par_gros"), 4);
      EXPECT_EQ(l[0].value("iu").toString(), "L2");
    } else {
      EXPECT_FALSE(r.ecrit);
      EXPECT_EQ(r.message, CommandesRestaurant::kLigneEnGros);
      ASSERT_EQ(l.size(), 2);
      EXPECT_EQ(n(l[0], "qte"), 2);
      EXPECT_EQ(n(l[1], "qte"), 3);
    }
  }
}

TEST_F(CommandesTable, PanneAuMilieuDeLaFusionNeChangeRien) {
  const Row plat = produit("Poisson", "222", 3000);
  ligneBrute(plat, 2, 0);
  ligneBrute(plat, 3, 3);
  // The merge deletes the second line, then the update of the first fails.
  semis(db).execute(
      "CREATE TRIGGER panne_fusion BEFORE UPDATE OF qte ON ventes WHEN NEW.qte = 6 "
      "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  // The local function lets the exception through, and the writer object used below turns the same
  // failure into a message.
  EXPECT_THROW(CommandesRestaurant::ajouterLocal(plat, contexte(), "IU9"), std::exception);
  const Rows l = lignes();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(n(l[0], "qte") + n(l[1], "qte"), 5);
  // Through the desk's writer the failure is the red "Erreur: " toast and the unit stays pending.
  CommandesRestaurant commandes;
  const IssueCommande r = attendre(commandes.ajouter(plat, contexte()));
  EXPECT_TRUE(r.toast);
  EXPECT_TRUE(r.message.startsWith("Erreur: ")) << r.message.toStdString();
  // The iu of the failed tap is kept for its product. Once the trigger is gone the next tap
  // succeeds, the quantity becomes 6 and not 7, and the pending iu is cleared.
  EXPECT_FALSE(commandes.enAttente(plat.value("id").toString()).isEmpty());
  semis(db).execute("DROP TRIGGER panne_fusion");
  EXPECT_TRUE(attendre(commandes.ajouter(plat, contexte())).ecrit);
  EXPECT_EQ(n(lignes()[0], "qte"), 6);
  EXPECT_TRUE(commandes.enAttente(plat.value("id").toString()).isEmpty());
}

// Takes a product without stock through the settings that govern its sale. It is refused by
// default, and either preference set to "oui" lets it through. A service isn't held to stock at
// all, and a missing table stops the order even when selling without stock is allowed.
TEST_F(CommandesTable, StockZeroServiceEtReglagesDeVenteSansStock) {
  const Row sansStock = produit("Jus", "333", 1000, 0, "Produit", "8");
  const Row service = produit("Livraison", "444", 2000, 0, "Service", "9");
  CommandesRestaurant commandes;
  IssueCommande r = attendre(commandes.ajouter(sansStock, contexte()));
  EXPECT_EQ(r.message, CommandesRestaurant::kStockInsuffisant);
  EXPECT_TRUE(lignes().isEmpty());

  r = attendre(commandes.ajouter(service, contexte()));
  EXPECT_TRUE(r.ecrit);
  EXPECT_FALSE(r.nouveauStock);  // no opening report, no recomputation for a service
  EXPECT_EQ(db->rawQuery("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '444'")
                .first()
                .value("n")
                .toInt(),
            0);

  // This setting lets the stock go below zero: 0 - 1 = -1. The line's own vendre_sans_stock still
  // says "no", because that column follows the other preference, tested next.
  pref("vente_stock_insuffisant", "oui");
  r = attendre(commandes.ajouter(sansStock, contexte()));
  ASSERT_TRUE(r.ecrit);
  ASSERT_TRUE(r.nouveauStock);
  EXPECT_EQ(*r.nouveauStock, -1);
  EXPECT_EQ(lignes().last().value("vendre_sans_stock").toString(), "no");

  semis(db).execute("DELETE FROM ventes");
  pref("vente_stock_insuffisant", "non");
  pref("vendre_sans_stock", "oui");
  r = attendre(commandes.ajouter(sansStock, contexte()));
  ASSERT_TRUE(r.ecrit);
  EXPECT_EQ(lignes().first().value("vendre_sans_stock").toString(), "oui");

  const IssueCommande sansTable =
      attendre(commandes.ajouter(sansStock, ContexteCommande::depuisPreferences("", "no")));
  EXPECT_EQ(sansTable.message, CommandesRestaurant::kChoisirTable);
}

TEST_F(CommandesTable, LigneDeLEditeur) {
  // Here qte counts single units and qteVente counts what was sold, units or packs. The costs and
  // prices pa and pv are for one of what was sold, while the tot_ values cover the line.
  struct Cas {
    const char* nom;
    Row produit;
    EditionLigneTable e;
    double qte, qteVente, pa, pv, pvGros, totPa, totPv, remise, tva;
    const char* unite;
  };
  const QList<Cas> cas{
      {"détail 4 × 2500, remise 100, taux 16",
       Row{{"pa", 1000}, {"tva", 16}, {"qte_par_gros", 12}},
       {"1", false, 4, 100, 2500},
       4,
       4,
       1000,
       2500,
       2500,
       4000,
       10000,
       400,
       1600,
       "detail"},
      {"gros : 2 paquets de 12 à 30000, coût 1000",
       Row{{"pa", 1000}, {"tva", 0}, {"qte_par_gros", 12}},
       {"1", true, 2, 0, 30000},
       24,
       2,
       12000,
       30000,
       30000,
       24000,
       60000,
       0,
       0,
       "gros"},
      {"gros sans unités par paquet : au détail",
       Row{{"pa", 1000}, {"tva", 0}, {"qte_par_gros", 0}},
       {"1", true, 2, 0, 500},
       2,
       2,
       1000,
       500,
       500,
       2000,
       1000,
       0,
       0,
       "detail"},
      {"gros à 0 paquet : prix et coût à 0",
       Row{{"pa", 1000}, {"tva", 10}, {"qte_par_gros", 6}},
       {"1", true, 0, 0, 700},
       0,
       0,
       0,
       0,
       700,
       0,
       0,
       0,
       0,
       "gros"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Row l = CommandesRestaurant::ligneEditeur(c.produit, c.e);
    EXPECT_EQ(n(l, "qte"), c.qte);
    EXPECT_EQ(n(l, "qte_vente"), c.qteVente);
    EXPECT_EQ(n(l, "pa"), c.pa);
    EXPECT_EQ(n(l, "pv"), c.pv);
    EXPECT_EQ(n(l, "pv_gros"), c.pvGros);
    EXPECT_EQ(n(l, "tot_pa"), c.totPa);
    EXPECT_EQ(n(l, "tot_pv"), c.totPv);
    EXPECT_EQ(n(l, "remise"), c.remise);
    EXPECT_EQ(n(l, "tva"), c.tva);
    EXPECT_EQ(l.value("unite_vente").toString(), c.unite);
  }
}

TEST_F(CommandesTable, EditeurGardeLIuEtLesUnitesDejaEnvoyees) {
  const Row plat = produit("Poulet", "111", 5000);
  const QString id = plat.value("id").toString();
  const qint64 ligne = ligneBrute(plat, 5, 2);  // 3 of 5 already sent
  // The units already sent, 5 - 2 = 3, are taken off the new quantity. Editing to 4 leaves 4 - 3 =
  // 1 to send; editing to 2 would give -1 and is held at 0.
  for (const auto& [quantite, aEnvoyer] : QList<QPair<double, double>>{{4, 1}, {2, 0}}) {
    // Each round starts again from 5 units with 2 to send, otherwise the second would build on the
    // first one's result.
    semis(db).execute("UPDATE ventes SET qte = 5, qte_par_gros = 2 WHERE id = ?", {ligne});
    const IssueCommande r =
        CommandesRestaurant::modifierLocal(plat, {id, false, quantite, 0, 5000}, contexte(), "NOUVEAU");
    EXPECT_TRUE(r.ecrit);
    const Rows l = lignes();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(n(l[0], "qte"), quantite);
    EXPECT_EQ(n(l[0], "qte_par_gros"), aEnvoyer);
    EXPECT_EQ(l[0].value("iu").toString(), "L5");
  }
  // A product without a line gets one with the new iu and no kitchen category.
  const Row jus = produit("Jus", "333", 1000);
  // A new line has nothing sent yet, so its full quantity of 2 is still due.
  CommandesRestaurant::modifierLocal(jus, {jus.value("id").toString(), false, 2, 0, 1000}, contexte(),
                                     "NOUVEAU");
  const Rows l = lignes();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[1].value("iu").toString(), "NOUVEAU");
  EXPECT_TRUE(l[1].value("categorie_rired").toString().isEmpty());
  EXPECT_EQ(n(l[1], "qte_par_gros"), 2);

  // Quantity 0: written, then the purge takes the line away.
  CommandesRestaurant::modifierLocal(jus, {jus.value("id").toString(), false, 0, 0, 1000}, contexte(), "X");
  EXPECT_EQ(lignes().size(), 2);
  CommandesRestaurant::purgerLocal(*db, "M1", "S1", "T1");
  EXPECT_EQ(lignes().size(), 1);
}

// Follows one tap through a late answer and a retry, then through broken answers, to show that the
// iu identifies a unit. The server adds it once however often it arrives, and the device lets go
// of the iu when it gets a usable answer.
TEST_F(CommandesTable, EnLigneUnRenvoiAvecLeMemeIuCompteUneFois) {
  pref("internet_only", "oui");
  restaurant_essai::ajouterProduit(serveurEssai(), Row{{"produit", "Poulet"},
                                                       {"barcode", "111"},
                                                       {"pv", 5000},
                                                       {"qte", 10},
                                                       {"idm", "M1"},
                                                       {"id_suc", "S1"},
                                                       {"nature", "Produit"},
                                                       {"id_categorie", "7"}});
  categorieEnLigne(serveurEssai(), 7, "CUISINE");
  const Row plat{{"id", "5"}, {"produit", "Poulet"}, {"barcode", "111"}, {"pv", 5000},          {"pa", 2000},
                 {"tva", 0},  {"nature", "Produit"}, {"devise", "FC"},   {"id_categorie", "7"}, {"qte", 10}};
  CommandesRestaurant commandes;
  // Picks out the server's lines for product 5, the one under test. The water line, product 6,
  // stays in the same table and must not disturb the counts.
  const auto lignesServeur = [&] {
    Rows r;
    for (const Row& l : restaurant_essai::lignes(serveurEssai(), "restaurant_ventes", "M1"))
      if (l.value("id_produit_poste").toString() == "5") r << l;
    return r;
  };
  // A first product fills the category cache: the lookup is asked once per category.
  Row eau = plat;
  eau.insert("id", "6");
  eau.insert("barcode", "112");
  eau.insert("nature", "Service");
  ASSERT_TRUE(attendre(commandes.ajouter(eau, contexte())).ecrit);

  // The server writes the unit but its answer comes too late: the device keeps the iu.
  serveurEssai().setComportement(cheminsEssai::kCaisseRired, ComportementEssai{3000, 0, {}, {}, 1});
  IssueCommande r = attendre(commandes.ajouter(plat, contexte()));
  EXPECT_TRUE(r.connexion);
  const QString iu = commandes.enAttente("5");
  ASSERT_FALSE(iu.isEmpty());
  // The retry must start after the server has written the first request. Started earlier, it could
  // be the first one written, and the duplicate would not be tested.
  ASSERT_TRUE(attendreQue([&] { return lignesServeur().size() == 1; }));

  r = attendre(commandes.ajouter(plat, contexte()));
  EXPECT_TRUE(r.ecrit) << r.message.toStdString() << r.connexion;
  const auto requetes = serveurEssai().requetesRecues(cheminsEssai::kCaisseRired);
  QStringList ius;
  int categories = 0;
  for (const auto& q : requetes) {
    if (q.valeur("action") == "enregistrer_vente" && q.valeur("id_produit") == "5") ius << q.valeur("iu");
    if (q.valeur("action") == "get_categorie") ++categories;
  }
  // Two requests, one iu, and one line with quantity 1 on the server. The category was asked for
  // once over both products, since they share category 7.
  EXPECT_EQ(ius, (QStringList{iu, iu}));
  EXPECT_EQ(categories, 1);
  ASSERT_EQ(lignesServeur().size(), 1);
  EXPECT_EQ(n(lignesServeur()[0], "qte"), 1);
  EXPECT_TRUE(commandes.enAttente("5").isEmpty());
  const auto derniere = requetes.last();
  EXPECT_EQ(derniere.valeur("categorie_rired"), "CUISINE");
  EXPECT_EQ(derniere.valeur("tva_pct"), "0");
  EXPECT_EQ(derniere.valeur("vente_stock_insuffisant"), "non");

  // A refusal shows the server's reason; a body that is no JSON counts as no answer.
  serveurEssai().setComportement(cheminsEssai::kCaisseRired,
                                 ComportementEssai{0, 200, "<html>panne</html>", "text/html", 1});
  // The altered answers apply to one request each. Both count as a lost connection, so the unit
  // stays pending, and the normal request after them brings the quantity from 1 to 2. The stock
  // then reads 10 - 2 = 8.
  EXPECT_TRUE(attendre(commandes.ajouter(plat, contexte())).connexion);
  serveurEssai().setComportement(cheminsEssai::kCaisseRired, ComportementEssai{0, 500, "panne", {}, 1});
  EXPECT_TRUE(attendre(commandes.ajouter(plat, contexte())).connexion);
  r = attendre(commandes.ajouter(plat, contexte()));
  EXPECT_TRUE(r.ecrit);
  EXPECT_EQ(n(lignesServeur()[0], "qte"), 2);
  ASSERT_TRUE(r.nouveauStock);
  EXPECT_EQ(*r.nouveauStock, 8);

  // The editor sends its real numbers with a decimal point.
  const qint64 biere = restaurant_essai::ajouterProduit(serveurEssai(), Row{{"produit", "Bière"},
                                                                            {"barcode", "999"},
                                                                            {"pv", 1500},
                                                                            {"pa", 1000},
                                                                            {"idm", "M1"},
                                                                            {"id_suc", "S1"},
                                                                            {"nature", "Produit"},
                                                                            {"qte_par_gros", 12}});
  // Two packs of 12 are sent as 24.0 converted units, beside the 2.0 packs typed. The cost sent is
  // that of one pack, 12 × 1000 = 12000.0.
  const EditionLigneTable enGros{QString::number(biere), true, 2, 0, 18000};
  EXPECT_TRUE(attendre(commandes.modifier(enGros, contexte())).ecrit);
  const auto m = serveurEssai().requetesRecues(cheminsEssai::kCaisseRired).last();
  EXPECT_EQ(m.valeur("action"), "modifier_vente");
  EXPECT_EQ(m.valeur("qte_converti"), "24.0");
  EXPECT_EQ(m.valeur("qte_controller"), "2.0");
  EXPECT_EQ(m.valeur("pa"), "12000.0");
  EXPECT_EQ(m.valeur("unite_vente"), "gros");
  EXPECT_EQ(m.valeur("is_produit"), "true");
  // No product of the server has this id, so the edit ends with the message for an unknown
  // product.
  const EditionLigneTable inconnu{"404", false, 1, 0, 1};
  EXPECT_EQ(attendre(commandes.modifier(inconnu, contexte())).message,
            CommandesRestaurant::kProduitNonTrouve);
}

// ---------------------------------------------------------------------------------------------
// Closing

class ClotureTable : public CommandesTable {
 protected:
  // Builds a closing request for T1 with the amount received and the table's total. The time is
  // read from the test clock when this runs, so a test that needs another invoice number advances
  // the clock before calling it. The basket is local and holds no amounts; tests that close online
  // switch that on themselves.
  DemandeCloture demande(double recu, double total, const QString& client = "Awa",
                         const QString& tel = "0810") {
    DemandeCloture d;
    d.client = client;
    d.telephone = tel;
    d.recu = recu;
    d.totalTTC = total;
    d.table = "T1";
    d.nomTable = "Terrasse";
    d.serveur = "Marc";
    d.quand = horloge::maintenant();
    d.panier = PanierTable{"M1", "S1", "T1", false, {}, "FC", 0};
    return d;
  }
  Rows ventesFacture(const QString& f) const {
    return db->rawQuery("SELECT * FROM ventes WHERE facture = ? ORDER BY id", {f});
  }
  // The query must name its result n, because that is the column read here; under another name the
  // count would come back as 0.
  int compte(const QString& sql) const { return db->rawQuery(sql).first().value("n").toInt(); }
};

// The invoice number is FS and the time to the second. The base is C, user 12 and the same time,
// followed by four more characters.
TEST_F(ClotureTable, NumeroBaseEtSecondeSuivanteSurLAppareil) {
  const NumerosCloture a = clotureRestaurant::numeros(*db, "12", horloge::maintenant());
  EXPECT_EQ(a.facture, "FS20260304090507");
  EXPECT_TRUE(a.base.startsWith("C1220260304090507")) << a.base.toStdString();
  EXPECT_EQ(a.base.size(), QString("C1220260304090507").size() + 4);
  EXPECT_EQ(a.heure, "09:05");
  EXPECT_EQ(a.jour, "2026-03-04");
  // Once a sale holds FS20260304090507, the next number moves on to second 08 although the clock
  // hasn't moved. Two closings within one second therefore don't share an invoice.
  semis(db).insert("ventes", Row{{"facture", a.facture}, {"status", 0}});
  const NumerosCloture b = clotureRestaurant::numeros(*db, "12", horloge::maintenant());
  EXPECT_EQ(b.facture, "FS20260304090508");
  EXPECT_NE(a.base.right(4) + a.base, b.base.right(4) + b.base);
}

TEST_F(ClotureTable, PayeOuCreditAuCentime) {
  struct Cas {
    const char* nom;
    double recu;
    const char* statut;
    const char* etat;
    double reste;
    int paiements;
  };
  const Row plat = produit("Poulet", "111", 100);
  // One centime short, 99.99 of 100, still counts as paid, with nothing left to pay. Two centimes
  // short is a credit of 0.02, and the 99.98 received is recorded as a payment. With nothing
  // received the whole 100 is owed and no payment row is written.
  for (const Cas& c : QList<Cas>{{"99.99 : payé", 99.99, "0", "clos", 0, 0},
                                 {"99.98 : crédit et son paiement", 99.98, "5", "encours", 0.02, 1},
                                 {"0 : crédit sans paiement", 0, "5", "encours", 100, 0}}) {
    SCOPED_TRACE(c.nom);
    semis(db).execute("DELETE FROM ventes");
    {
      // The direct deletes in these two tables run inside this scope object, and its block ends
      // before the closing under test starts.
      const proprietaires::PorteeEssai essai;
      db->execute("DELETE FROM journaliers");
      db->execute("DELETE FROM clients");
    }
    CommandesRestaurant::ajouterLocal(plat, contexte(), "IU");
    // A second later for each case, so that each closing gets its own number.
    horloge::avancer(1000);
    const IssueCloture r = attendre(clotureRestaurant::cloturer(demande(c.recu, 100), EtatFideliteTable{}));
    ASSERT_TRUE(r.clos) << r.message.toStdString();
    const Rows v = ventesFacture(r.facture);
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0].value("status").toString(), c.statut);
    EXPECT_EQ(v[0].value("client").toString(), "Awa");
    // The register is written for paid sales too: one row either way, with "clos" or "encours"
    // telling them apart.
    const Rows cl = db->rawQuery("SELECT * FROM clients");
    ASSERT_EQ(cl.size(), 1);
    EXPECT_EQ(cl[0].value("status_commande").toString(), c.etat);
    EXPECT_EQ(montants::centimes(n(cl[0], "montant_restant")), montants::centimes(c.reste));
    EXPECT_EQ(montants::centimes(n(cl[0], "montant_paye")), montants::centimes(c.recu));
    const Rows j = db->rawQuery("SELECT * FROM journaliers");
    ASSERT_EQ(j.size(), c.paiements);
    // The credit case alone has a payment row to inspect; in the others j is empty, and reading
    // j[0] would fail.
    if (c.paiements) {
      EXPECT_EQ(n(j[0], "montant"), 99.98);
      EXPECT_TRUE(j[0].value("iu").toString().startsWith("JR"));
    }
    // The table is free again.
    EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl WHERE iu = 'T1'").first().value("serveur").toString(),
              "no");
  }
}

// Each column the closing leaves, compared as stored.
void colonnes(const Row& r, const QList<QPair<const char*, QVariant>>& attendu) {
  // Values are compared as text, so a number 0 matches a stored "0". A missing column reads as
  // empty text and would match an expected "". The column's name is printed when a comparison
  // fails.
  for (const auto& [c, v] : attendu) EXPECT_EQ(r.value(c).toString(), v.toString()) << c;
}

// Compares, column by column, what a closing writes to the sales, the points line, the payments,
// the client register and the table. It runs one closing that fails at its end, the same one again
// on credit, then a paid one at a dollar desk.
TEST_F(ClotureTable, LigneParLigneCeQueLaClotureLocaleLaisse) {
  const Row plat = produit("Poulet", "111", 100);
  const auto client = [&](const QString& idm, int status, const QString& iu) {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", Row{{"client", "Awa"},
                              {"tel", "0999"},
                              {"idm", idm},
                              {"id_suc", "S1"},
                              {"montant", 500},
                              {"montant_paye", 500},
                              {"montant_restant", 0},
                              {"status", status},
                              {"iu", iu}});
  };
  // The register counts every row of the firm, a deleted one too; another firm's namesake is not its.
  client("M1", 0, "A");
  client("M1", 1, "B");
  client("M2", 0, "C");
  CommandesRestaurant::ajouterLocal(plat, contexte(), "L1");
  // An open line at another table, there to show that closing T1 leaves T2 alone.
  semis(db).insert("ventes", Row{{"produit", "Jus"},
                                 {"status", 3},
                                 {"tableid", "T2"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"iu", "L2"}});
  // Points pay 30 of the 100, so the amounts below are reckoned on 70.
  EtatFideliteTable f;
  f.payeEnPoints = true;
  f.montantPoints = 30;
  DemandeCloture d = demande(50, 100);
  d.modePaiement = "Airtel Money";

  // Cut at its last row, the closing leaves nothing of the sale behind.
  semis(db).execute(
      "CREATE TRIGGER panne_journal BEFORE INSERT ON journaliers BEGIN SELECT RAISE(ABORT, 'disque plein'); "
      "END");
  IssueCloture r = attendre(clotureRestaurant::cloturer(d, f));
  ASSERT_FALSE(r.clos);
  EXPECT_TRUE(ventesFacture(r.facture).isEmpty());
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE status = 3"), 2);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM clients WHERE montant = 500 AND numero_ticket NOT LIKE 'FS%'"),
            3);
  EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl WHERE iu = 'T1'").first().value("serveur").toString(),
            "Marc");
  semis(db).execute("DROP TRIGGER panne_journal");

  // On credit: 100 less 30 in points, 50 received.
  r = attendre(clotureRestaurant::cloturer(d, f));
  ASSERT_TRUE(r.clos) << r.message.toStdString();
  // The failed attempt left no sale under this number and the clock has not moved, so the retry
  // gets it.
  EXPECT_EQ(r.facture, "FS20260304090507");
  const Rows v = ventesFacture(r.facture);
  // Closing adds one row to the table's own line, for the part paid in points. That row has no
  // quantity and no price, and carries the 30 as its discount, so the sales total still shows 100
  // while the discount brings it down to 70.
  ASSERT_EQ(v.size(), 2);
  colonnes(v[0], {{"produit", "Poulet"},
                  {"status", "5"},
                  {"mode_paiement", "Airtel Money"},
                  {"client", "Awa"},
                  {"tel_client", "0810"},
                  {"heure", "09:05"},
                  {"etat", "no"},
                  {"tableid", "T1"},
                  {"iu", "L1"}});
  colonnes(v[1], {{"produit", "Remise"},
                  {"id_produit", "R88SIR1"},
                  {"qte", 0},
                  {"pa", 0},
                  {"pv", 0},
                  {"mois", "03"},
                  {"annee", "2026"},
                  {"id_categorie", "IDC9040"},
                  {"client", "Awa"},
                  {"date_operation", "2026-03-04"},
                  {"heure", "09:05"},
                  {"remise", 30},
                  {"tva", 0},
                  {"user", "Awa"},
                  {"status", "5"},
                  {"idm", "M1"},
                  {"id_suc", "S1"},
                  {"tot_pa", 0},
                  {"tot_pv", 0},
                  {"mode_paiement", "Airtel Money"},
                  {"tel_client", ""},
                  {"operation", "Sortie"},
                  {"id_user", "awa@ex.cd"},
                  {"barcode", "BC9030SQ"},
                  {"nature", "Remise"},
                  {"devise", "FC"},
                  {"tableid", "T1"},
                  {"etat", "no"}});
  // The points line takes its iu from the closing's base behind a REM_ prefix, so it can be traced
  // to its closing.
  EXPECT_TRUE(v[1].value("iu").toString().startsWith("REM_C1220260304090507"))
      << v[1].value("iu").toString().toStdString();
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE status = 3 AND tableid = 'T2'"), 1);
  // The payment row holds the 50 received now, not the 70 due or the 100 of the sale.
  const Rows j = db->rawQuery("SELECT * FROM journaliers");
  ASSERT_EQ(j.size(), 1);
  colonnes(j[0], {{"client", "Awa"},
                  {"facture", r.facture},
                  {"mode_paiement", "Airtel Money"},
                  {"iduser", "awa@ex.cd"},
                  {"user", "Awa"},
                  {"idm", "M1"},
                  {"id_suc", "S1"},
                  {"montant", 50},
                  {"etat", "no"},
                  {"status", "0"},
                  {"devise", "FC"},
                  {"date_operation", "2026-03-04"}});
  EXPECT_TRUE(j[0].value("iu").toString().startsWith("JR"));
  // The record takes this sale's figures, not its old ones plus these.
  const Rows c = db->rawQuery("SELECT * FROM clients ORDER BY iu");
  ASSERT_EQ(c.size(), 3);
  // Both rows of firm M1 named Awa take the figures: 70 due, 50 paid, 20 left. The one marked
  // deleted, B, returns to status 0. The telephone stays 0999 although the request gave 0810, so a
  // match updates the sale's figures and not the contact details.
  for (const Row& l : c.mid(0, 2)) {
    SCOPED_TRACE(l.value("iu").toString().toStdString());
    colonnes(l, {{"client", "Awa"},
                 {"tel", "0999"},
                 {"montant", 70},
                 {"montant_paye", 50},
                 {"montant_restant", 20},
                 {"status_commande", "encours"},
                 {"numero_ticket", r.facture},
                 {"date_depot", "2026-03-04"},
                 {"date_retrait", "2026-03-04"},
                 {"description", ""},
                 {"status", "0"},
                 {"idm", "M1"},
                 {"id_suc", "S1"},
                 {"etat", "no"}});
  }
  // The namesake in firm M2 keeps its 500 and has no invoice number.
  colonnes(c[2], {{"idm", "M2"}, {"montant", 500}, {"numero_ticket", "inconnu"}});
  const Row table = db->rawQuery("SELECT serveur, etat FROM tbl WHERE iu = 'T1'").first();
  colonnes(table, {{"serveur", "no"}, {"etat", "no"}});

  // A dollar desk, paid with change by a new client: 100 less 20 in points, 100 received.
  pref("devise", "USD");
  // Moves to second 08, which the new client's iu below must show.
  horloge::avancer(1000);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "L3");
  f.montantPoints = 20;
  r = attendre(clotureRestaurant::cloturer(demande(100, 100, "Zoé", "0822"), f));
  ASSERT_TRUE(r.clos) << r.message.toStdString();
  const Rows p = ventesFacture(r.facture);
  ASSERT_EQ(p.size(), 2);
  // Received 100 against 100 - 20 = 80, so this sale is paid. The register keeps the full 100 as
  // paid and 0 left, not a negative remainder. No payment row is added, and the one from the
  // credit sale is still alone.
  colonnes(p[0], {{"status", "0"}, {"client", "Zoé"}, {"tel_client", "0822"}, {"mode_paiement", "Cash"}});
  colonnes(p[1], {{"remise", 20}, {"status", "0"}, {"devise", "USD"}, {"mode_paiement", "Cash"}});
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM journaliers"), 1);
  const Rows z = db->rawQuery("SELECT * FROM clients WHERE client = 'Zoé'");
  ASSERT_EQ(z.size(), 1);
  colonnes(z[0], {{"tel", "0822"},
                  {"email", "inconnu"},
                  {"adresse", "inconnu"},
                  {"montant", 80},
                  {"montant_paye", 100},
                  {"montant_restant", 0},
                  {"status_commande", "clos"},
                  {"numero_ticket", r.facture},
                  {"date_depot", "2026-03-04"},
                  {"date_retrait", "2026-03-04"},
                  {"status", "0"},
                  {"idm", "M1"},
                  {"id_suc", "S1"}});
  EXPECT_TRUE(z[0].value("iu").toString().startsWith("C1220260304090508"));
}

TEST(ClotureMontants, RecuEnFrancsEtDansLaDeviseDuBureau) {
  // The desk takes dollars and francs together: 10 × 2800 + 500 = 28500 francs, which is short of
  // 30000 and so a credit.
  EXPECT_EQ(clotureRestaurant::recuEnFrancs(10, 500, true, 2800, "FC"), 28500);
  EXPECT_TRUE(clotureRestaurant::calculer(28500, 30000, 0).credit);
  // A dollar desk: 10 $ received against 100 $ is a credit sale, the change due stays in francs.
  const double francs = clotureRestaurant::recuEnFrancs(10, 0, true, 2800, "USD");
  EXPECT_EQ(francs, 28000);
  // Back to the desk's currency: 28000 / 2800 = 10. Comparing the 28000 francs directly with a
  // total of 100 dollars would have made the sale look paid.
  EXPECT_EQ(clotureRestaurant::versBureau(francs, 2800, "USD"), 10);
  EXPECT_TRUE(clotureRestaurant::calculer(10, 100, 0).credit);
  EXPECT_EQ(clotureRestaurant::recuEnFrancs(10, 0, false, 2800, "USD"), 28000);
  // Without a rate there is nothing to multiply by, so the amount passes through unchanged.
  EXPECT_EQ(clotureRestaurant::recuEnFrancs(10, 0, false, 0, "USD"), 10);
  // Points covering the table: anything closes it as paid.
  const MontantsCloture m = clotureRestaurant::calculer(0, 100, 100);
  EXPECT_FALSE(m.credit);
  EXPECT_EQ(m.net, 0);
  // Half a centime short is within the tolerance and counts as paid.
  EXPECT_FALSE(clotureRestaurant::calculer(99.995, 100, 0).credit);
  TotauxRestaurant t;
  t.ttc = 30000;
  // The franc total agrees with its parts: 5000 + 10 × 2500 = 30000. For the dollar desk below, 12
  // × 2500 gives the same 30000.
  t.parDevise = {{"FC", MontantsDevise{0, 0, 0, 5000}}, {"USD", MontantsDevise{0, 0, 0, 10}}};
  EXPECT_EQ(clotureRestaurant::totalEnFrancs(t, "FC", 2500), 30000);
  EXPECT_EQ(clotureRestaurant::totalEnFrancs(TotauxRestaurant{0, 0, 0, 12, {}}, "USD", 2500), 30000);
}

TEST_F(ClotureTable, LignePointsEtEnLigneSoixanteDixEtTrente) {
  const Row plat = produit("Poulet", "111", 100);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "IU");
  EtatFideliteTable f;
  f.payeEnPoints = true;
  f.montantPoints = 30;
  // The 70 received and the 30 in points cover the 100 together, so both rows end with status 0,
  // paid. Left out of the sum, the points would have turned this into a credit.
  const IssueCloture r = attendre(clotureRestaurant::cloturer(demande(70, 100), f));
  ASSERT_TRUE(r.clos);
  const Rows v = ventesFacture(r.facture);
  ASSERT_EQ(v.size(), 2);
  const Row& remise = v[1];
  EXPECT_EQ(remise.value("produit").toString(), "Remise");
  EXPECT_EQ(n(remise, "remise"), 30);
  EXPECT_EQ(n(remise, "tot_pv"), 0);
  EXPECT_EQ(remise.value("status").toString(), "0");
  EXPECT_TRUE(remise.value("iu").toString().startsWith("REM_C1220260304090507"));
  EXPECT_EQ(v[0].value("status").toString(), "0");

  pref("internet_only", "oui");
  // The online closing reads the server's lines, not the local ones, so the open line is placed
  // there first.
  restaurant_essai::ajouter(serveurEssai(), "restaurant_ventes",
                            Row{{"produit", "Poulet"},
                                {"qte", 1},
                                {"tot_pv", 100},
                                {"tableid", "T1"},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"status", "3"}});
  DemandeCloture d = demande(70, 100);
  d.enLigne = true;
  const IssueCloture enLigne = attendre(clotureRestaurant::cloturer(d, f));
  EXPECT_TRUE(enLigne.clos) << enLigne.message.toStdString();
  const auto q = serveurEssai().requetesRecues(cheminsEssai::kCaisseRired).last();
  EXPECT_EQ(q.valeur("action"), "valider_commande");
  // The total sent has the points already taken off, 100 - 30 = 70, with the 30 sent beside it as
  // the discount.
  EXPECT_EQ(q.valeur("total"), "70.0");
  EXPECT_EQ(q.valeur("remise"), "30.0");
  EXPECT_EQ(q.valeur("montant"), "70.0");
  // Sent again with the same invoice, the server closes it once.
  EXPECT_TRUE(attendre(clotureRestaurant::cloturer(d, f)).clos);
  int ecrites = 0;
  for (const Row& l : restaurant_essai::lignes(serveurEssai(), "restaurant_ventes", "M1"))
    if (l.value("facture").toString() == enLigne.facture) ++ecrites;
  EXPECT_EQ(ecrites, 2);  // the closed line and its points line
  serveurEssai().setComportement(cheminsEssai::kCaisseRired, ComportementEssai{0, 500, "panne", {}, 1});
  // A server error leaves the sale unclosed and is reported as a connection failure.
  const IssueCloture panne = attendre(clotureRestaurant::cloturer(d, f));
  EXPECT_FALSE(panne.clos);
  EXPECT_TRUE(panne.connexion);
}

// A failure while the lines are being closed must leave no client, no points and no freed table,
// and the same closing must go through once the cause is gone.
TEST_F(ClotureTable, PanneALaFermetureDesLignesNEcritRienPuisReprise) {
  pref("fidelite_client", "oui");
  const Row plat = produit("Poulet", "111", 100, 10, "Produit", "7", 2);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "IU");
  // An open line holds the user's id in facture, so a value starting with FS appears there when
  // the sale is being closed. The condition lets the earlier tap through and stops the closing
  // alone.
  semis(db).execute(
      "CREATE TRIGGER panne_cloture BEFORE UPDATE OF facture ON ventes WHEN NEW.facture LIKE 'FS%' "
      "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EtatFideliteTable f;
  f.active = true;
  IssueCloture r = attendre(clotureRestaurant::cloturer(demande(100, 100), f));
  EXPECT_FALSE(r.clos);
  EXPECT_TRUE(r.message.startsWith("Erreur: ")) << r.message.toStdString();
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM clients"), 0);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM gestion_fidelite"), 0);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE status = 3"), 1);
  EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl WHERE iu = 'T1'").first().value("serveur").toString(),
            "Marc");

  semis(db).execute("DROP TRIGGER panne_cloture");
  r = attendre(clotureRestaurant::cloturer(demande(100, 100), f));
  ASSERT_TRUE(r.clos);
  const Rows g = db->rawQuery("SELECT * FROM gestion_fidelite");
  ASSERT_EQ(g.size(), 1);
  // One unit of a product worth 2 points earns 2. The points are tied to the invoice, and the same
  // figure goes to the preferences as "2.0" for the receipt.
  EXPECT_EQ(n(g[0], "point"), 2);
  EXPECT_EQ(g[0].value("facture").toString(), r.facture);
  EXPECT_TRUE(g[0].value("iu").toString().startsWith("FID_C12"));
  EXPECT_EQ(r.credit.pointFacture, "2.0");
  EXPECT_EQ(PreferencesStore::instance().texte("pointFacture"), "2.0");
}

// A sale paid partly in points earns none, even though the loyalty plan is active and its product
// carries 2 points.
TEST_F(ClotureTable, UnePartPayeeEnPointsNeRapportePasPuisRetirer) {
  pref("fidelite_client", "oui");
  const Row plat = produit("Poulet", "111", 100, 10, "Produit", "7", 2);
  EtatFideliteTable f;
  f.active = true;
  f.payeEnPoints = true;
  f.montantPoints = 30;
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  ASSERT_TRUE(attendre(clotureRestaurant::cloturer(demande(70, 100), f)).clos);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM gestion_fidelite WHERE type = 'Entree'"), 0);
  // "Retirer": the next table earns its points again.
  f.retirerPaiement();
  CommandesRestaurant::ajouterLocal(plat, contexte(), "B");
  horloge::avancer(1000);
  const IssueCloture r = attendre(clotureRestaurant::cloturer(demande(100, 100), f));
  ASSERT_TRUE(r.clos);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM gestion_fidelite WHERE type = 'Entree'"), 1);
  // Still one points line, the first sale's: the second closing added none.
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE produit = 'Remise'"), 1);
}

// The client is looked up by name first and by telephone when the name is unknown. This avoids a
// new register row when either one already matches.
TEST_F(ClotureTable, RegistreParNomPuisTelephoneEtTableVide) {
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients",
               Row{{"client", "Awa"}, {"tel", "0999"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "A"}});
    db->insert("clients",
               Row{{"client", "Awa"}, {"tel", "0888"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "B"}});
    db->insert("clients",
               Row{{"client", "Bola"}, {"tel", "0777"}, {"idm", "M1"}, {"id_suc", "S1"}, {"iu", "C"}});
  }
  // An empty table still closes.
  IssueCloture r = attendre(clotureRestaurant::cloturer(demande(50, 50, "Awa", "0123"), EtatFideliteTable{}));
  ASSERT_TRUE(r.clos);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM clients WHERE numero_ticket = '" + r.facture + "'"), 2);
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM clients WHERE tel = '0123'"), 0);
  // A new second gives the next closing another invoice number, so its row can be told from those
  // of the first.
  horloge::avancer(1000);
  // The name is new but 0777 is Bola's, so Bola's row takes the invoice and keeps its name. The
  // receipt below still shows "Nouveau", the name given at the till.
  r = attendre(clotureRestaurant::cloturer(demande(50, 50, "Nouveau", "0777"), EtatFideliteTable{}));
  const Rows c = db->rawQuery("SELECT * FROM clients WHERE tel = '0777'");
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0].value("client").toString(), "Bola");
  EXPECT_EQ(c[0].value("numero_ticket").toString(), r.facture);
  // The receipt's hand-over names the table and its waiter.
  const auto& p = PreferencesStore::instance();
  EXPECT_EQ(p.texte("facture"), r.facture);
  EXPECT_EQ(p.texte("client"), "Nouveau");
  EXPECT_EQ(p.texte("tel_client"), "0777");
  EXPECT_EQ(p.texte("tab"), "Terrasse");
  EXPECT_EQ(p.texte("serveur"), "Marc");
  EXPECT_EQ(p.texte("modepai"), "Cash");
  EXPECT_EQ(p.texte("pointFacture"), "0");
}

TEST_F(ClotureTable, EnLigneLesPointsDuPlanSimplePassentParLaCaisse) {
  pref("internet_only", "oui");
  pref("fidelite_client", "oui");
  restaurant_essai::ajouterProduit(serveurEssai(), Row{{"produit", "Poulet"},
                                                       {"barcode", "111"},
                                                       {"pv", 100},
                                                       {"point", 2},
                                                       {"idm", "M1"},
                                                       {"id_suc", "S1"}});
  // Puts one open line of 3 units at T1 on the server. It is needed before each closing, because
  // closing uses up the open lines.
  const auto ligneServeur = [&] {
    restaurant_essai::ajouter(serveurEssai(), "restaurant_ventes",
                              Row{{"produit", "Poulet"},
                                  {"barcode", "111"},
                                  {"qte", 3},
                                  {"tot_pv", 300},
                                  {"tableid", "T1"},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"status", "3"}});
  };
  ligneServeur();
  EtatFideliteTable f;
  f.active = true;
  DemandeCloture d = demande(300, 300);
  d.enLigne = true;
  // Both flags are set: one for the closing itself, the other for the basket from which the points
  // are worked out.
  d.panier.enLigne = true;
  const QString caisse = QStringLiteral("/meruva/mob/api_appercu_ventes.php");
  IssueCloture r = attendre(clotureRestaurant::cloturer(d, f));
  ASSERT_TRUE(r.clos) << r.message.toStdString();
  // 3 units at 2 points each.
  EXPECT_EQ(r.credit.pointFacture, "6.0");
  ASSERT_FALSE(serveurEssai().requetesRecues(caisse).isEmpty());
  // The requests are unfolded into their steps, and the last one must be the points entry, tied to
  // this invoice.
  const auto entree = etapesRecues(serveurEssai().requetesRecues(caisse)).last();
  EXPECT_EQ(entree.valeur("action"), "insert_gestion_fidelite");
  EXPECT_EQ(entree.valeur("facture"), r.facture);
  EXPECT_EQ(entree.valeur("type"), "Entree");
  EXPECT_TRUE(entree.valeur("iu").startsWith("FID_C12"));

  // The checkout endpoint failing leaves the sale closed and a console line.
  ligneServeur();
  // The request was built earlier and keeps the time it was given, so advancing the clock isn't
  // enough: quand is set again too. With the old time the second closing would repeat the first
  // one's invoice, which the server closes once.
  horloge::avancer(1000);
  d.quand = horloge::maintenant();
  serveurEssai().setComportement(caisse, ComportementEssai{0, 500, "panne", {}, 1});
  CaptureJournal journal;
  r = attendre(clotureRestaurant::cloturer(d, f));
  // The points come after the sale, so their failure does not undo it. The receipt gets "0"
  // points, not the 6 that were not recorded.
  EXPECT_TRUE(r.clos);
  EXPECT_EQ(r.credit.pointFacture, "0");
  EXPECT_TRUE(journal.contient("insertionfidelite (rired): HTTP 500"));
}

// ---------------------------------------------------------------------------------------------
// Loyalty

TEST_F(CommandesTable, PointsDeLaTableParMontantEtParProduit) {
  reglerPreferences({"points_fidelite=1", "montant_points=1000", "ne_pas_considerer_point_par_produit=oui"});
  // Converted to francs the table holds 25000 + 10 × 2500 = 50000. At 1 point for each 1000 that
  // makes 50 points, and no detail by product is returned.
  PanierTable p{"M1",
                "S1",
                "T1",
                false,
                {{"FC", MontantsDevise{25000, 0, 0, 25000}}, {"USD", MontantsDevise{10, 0, 0, 10}}},
                "FC",
                2500};
  auto r = attendre(fideliteRestaurant::calculerPointsPanierTable(p));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->points, 50);
  EXPECT_FALSE(r->roles);
  pref("montant_points", "0");
  // A threshold of 0 gives no points instead of a division by zero.
  EXPECT_EQ(attendre(fideliteRestaurant::calculerPointsPanierTable(p))->points, 0);

  pref("ne_pas_considerer_point_par_produit", "non");
  const Row deux = produit("Brochette", "B1", 100, 10, "Produit", "7", 2);
  produit("Brochette", "B1", 100, 10, "Produit", "7", 5, "S2");  // another branch's points
  const Row rien = produit("Eau", "E1", 100, 10, "Produit", "8", 0);
  // From here points come from the products, and the basket's amounts no longer count: 3 skewers ×
  // 2 = 6. The water adds 0, the unknown barcode ZZ adds nothing for its 4 units, and the S2 row
  // worth 5 points must not replace the S1 one.
  for (int i = 0; i < 3; ++i) CommandesRestaurant::ajouterLocal(deux, contexte(), "D" + QString::number(i));
  CommandesRestaurant::ajouterLocal(rien, contexte(), "E");
  semis(db).insert("ventes", Row{{"produit", "Inconnu"},
                                 {"barcode", "ZZ"},
                                 {"qte", 4},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"}});
  r = attendre(fideliteRestaurant::calculerPointsPanierTable(p));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->points, 6);
  ASSERT_TRUE(r->roles);
}

TEST(FideliteTable, PayableEnPointsPlafondEtMinimum) {
  EtatFideliteTable e;
  e.active = true;
  e.reseau = true;
  // The balance of 40 points at 50 each is worth 2000, more than the 1500 of the table, so what
  // limits the payment below is the table, the cap or the minimum, not the balance.
  e.solde = 40;
  e.valeurPoint = 50;
  e.valeurSolde = 2000;
  struct Cas {
    const char* nom;
    bool plafond;
    double minimum;
    bool applique;
    double montant;
    QString message;
  };
  // Without a cap the points pay the whole 1500, and a cap of 50% allows 750. A minimum above the
  // 40 points held refuses the payment with a message giving both numbers. The last case checks
  // that 1500 is written with its narrow thousands separator.
  for (const Cas& c : QList<Cas>{{"sans plafond", false, 0, true, 1500, {}},
                                 {"plafond 50 %", true, 0, true, 750, {}},
                                 {"minimum 100", false, 100, false, 0,
                                  "Il faut au moins 100 points pour payer. Ce client en a 40."},
                                 {"minimum 1 500", false, 1500, false, 0,
                                  QStringLiteral("Il faut au moins 1") + QChar(0x202F) +
                                      "500 points pour payer. Ce client en a 40."}}) {
    SCOPED_TRACE(c.nom);
    e.plafondActif = c.plafond;
    e.plafondPourcent = 50;
    e.seuilMinimum = c.minimum;
    const PropositionPoints p = fideliteRestaurant::proposer(e, 1500, "FC", 0);
    EXPECT_EQ(p.applique, c.applique);
    EXPECT_EQ(montants::centimes(p.montant), montants::centimes(c.montant));
    EXPECT_EQ(p.message, c.message);
  }
  // A table with nothing due and a client with no points are refused for different reasons, each
  // with its own message.
  EXPECT_EQ(fideliteRestaurant::proposer(e, 0, "FC", 0).message, "Cette table n'a rien a encaisser.");
  e.solde = 0;
  e.seuilMinimum = 0;
  EXPECT_EQ(fideliteRestaurant::proposer(e, 1500, "FC", 0).message,
            "Ces points ne peuvent pas etre utilises sur cette table.");
  // Points valued in dollars on a franc desk with no rate, or one not above 1: 2300 francs a dollar.
  e.devisePoints = "USD";
  // With no rate, 2300 francs make 1 dollar. A rate of 1 is treated the same way, so 2 dollars
  // give 2 × 2300 = 4600. A real rate such as 2800 is used as given.
  EXPECT_EQ(fideliteRestaurant::tableVersPoint(e, "FC", 0, 2300), 1);
  EXPECT_EQ(fideliteRestaurant::pointVersTable(e, "FC", 1, 2), 4600);
  EXPECT_EQ(fideliteRestaurant::tableVersPoint(e, "FC", 2800, 2800), 1);
  e.payeEnPoints = true;
  e.montantPoints = 5;
  e.retirerPaiement();
  EXPECT_FALSE(e.payeEnPoints);
  EXPECT_EQ(e.montantPoints, 0);
}

TEST_F(ClotureTable, ReseauNomAmbiguEtPaiementEnPointsQuiEchoue) {
  pref("fidelite_reseau_active", "oui");
  pref("fidelite_client", "oui");
  // Two network accounts share the name Mado under different telephones. The first closing gives a
  // third number, 0999, so neither name nor number singles one out and nobody is credited.
  for (const char* tel : {"0811", "0822"}) {
    const ResultatFidelite c =
        attendre(FideliteService::creerCompte({}, {}, "Mado", std::nullopt, tel, true));
    ASSERT_TRUE(c.ok());
  }
  const Row plat = produit("Poulet", "111", 100, 10, "Produit", "7", 3);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "IU");
  EtatFideliteTable f;
  f.active = true;
  CaptureJournal journal;
  const IssueCloture r = attendre(clotureRestaurant::cloturer(demande(100, 100, "Mado", "0999"), f));
  ASSERT_TRUE(r.clos);
  EXPECT_EQ(r.credit.pointFacture, "0");
  // The sale closes all the same. The reason reaches both the result, where the desk can show it,
  // and the log.
  EXPECT_TRUE(r.credit.avisAmbigu.contains("plusieurs clients portent le nom « Mado »"));
  EXPECT_TRUE(journal.contient("[FIDELITE] aucun compte : aucun point (plusieurs comptes a ce nom)"));

  // One account of that telephone: the table's points go to it.
  const ResultatFidelite bola =
      attendre(FideliteService::creerCompte({}, {}, "Bola", std::nullopt, "0833", true));
  ASSERT_TRUE(bola.ok());
  CommandesRestaurant::ajouterLocal(plat, contexte(), "IU1");
  horloge::avancer(1000);
  const IssueCloture credite = attendre(clotureRestaurant::cloturer(demande(100, 100, "Bola", "0833"), f));
  ASSERT_TRUE(credite.clos);
  EXPECT_GT(credite.credit.pointFacture.toDouble(), 0) << credite.credit.pointFacture.toStdString();
  EXPECT_GE(compte("SELECT COUNT(*) AS n FROM gestion_fidelite WHERE facture = '" + credite.facture + "'"),
            1);

  // A points payment that cannot be written after the commit: the sale stays closed, the failure is told.
  CommandesRestaurant::ajouterLocal(plat, contexte(), "IU2");
  // The trigger blocks the points ledger alone. The sale is committed before the points are taken,
  // so it can't be rolled back any more; the caller learns of the failure through
  // echecPaiementPoints and has to act on that flag.
  semis(db).execute(
      "CREATE TRIGGER panne_points BEFORE INSERT ON gestion_fidelite "
      "BEGIN SELECT RAISE(ABORT, 'grand livre plein'); END");
  EtatFideliteTable paye;
  paye.active = true;
  paye.reseau = true;
  paye.solde = 40;
  paye.valeurSolde = 40;
  paye.compteIu = "X";
  paye.payeEnPoints = true;
  paye.montantPoints = 30;
  paye.montantPointsDevisePoints = 30;
  horloge::avancer(1000);
  // 70 in money and 30 in points settle the 100. The final count shows that no line is left open,
  // although the points entry failed.
  const IssueCloture p = attendre(clotureRestaurant::cloturer(demande(70, 100, "Mado", "0811"), paye));
  EXPECT_TRUE(p.clos);
  EXPECT_TRUE(p.echecPaiementPoints);
  EXPECT_TRUE(journal.contient("[FIDELITE] rired : paiement en points non ecrit ("));
  EXPECT_EQ(compte("SELECT COUNT(*) AS n FROM ventes WHERE status = 3"), 0);
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

// Every page of a ticket side by side on white, for review.
void capturerPdf(const QByteArray& pdf, const QString& nom) {
  // Does nothing unless MERUVA_CAPTURES names a folder, so ordinary runs write no images.
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  const PdfLu lu(pdf);
  QList<QImage> pages;
  for (int i = 0; i < lu.pages(); ++i) pages << lu.image(i, 2.5);
  if (pages.isEmpty()) return;
  // The width is that of the first page times the number of pages, with 12 pixels between
  // neighbours: two pages 400 wide need 812. The height is the first page's, so a taller later
  // page would be cut off.
  QImage image(pages[0].width() * int(pages.size()) + 12 * int(pages.size() - 1), pages[0].height(),
               QImage::Format_RGB32);
  image.fill(QColor(0x9E, 0x9E, 0x9E));
  QPainter p(&image);
  for (int i = 0; i < pages.size(); ++i) {
    const QRect r(i * (pages[0].width() + 12), 0, pages[i].width(), pages[i].height());
    p.fillRect(r, Qt::white);
    p.drawImage(r.topLeft(), pages[i]);
  }
  // The painter must let go of the image before it is saved.
  p.end();
  QDir().mkpath(dossier);
  image.save(QDir(dossier).filePath(QStringLiteral("restaurant_") + nom + QStringLiteral(".png")));
}

// Extracted text breaks at columns and lines, so expected strings have no blanks and the columns
// run together. "Poulet25000,00FC10000,00FC" reads as Poulet, quantity 2, price 5000,00 FC, total
// 10000,00 FC.
QString sansBlancs(QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Prints into a test spool instead of a printer, with one receipt printer chosen. That choice
// outlives a test, so TearDown clears it before the base fixture shuts down.
class TicketsTable : public CommandesTable {
 protected:
  void SetUp() override {
    CommandesTable::SetUp();
    spool = SpoolImpression::installer();
    reglerPreferences({"entreprise=Chez Mama", "nomsuccursale=Gombe", "adresse=Av. du Port 4",
                       "telephone=0810000000", "mention_facture=Merci !"});
    ImprimantesChoisies::choisirRecu(kImprimante);
  }
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    CommandesTable::TearDown();
  }
  // The last ticket the receipt printer took.
  QByteArray dernierPdf() const {
    // The spool numbers its files from 1, so the number of jobs is also the name of the newest
    // file. Before the first job there is no such file, and the result is empty.
    QFile f(QDir(spool->dossier()).filePath(QString::number(spool->travaux().size()) + ".pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static inline const QString kImprimante = QStringLiteral("Ticket cuisine 80");
  ContexteTicket table() const { return ContexteTicket{"T1", "Terrasse", "Marc", false, false}; }
  std::shared_ptr<SpoolImpression> spool;
};

// Follows the units to send through successive tickets. A kitchen ticket takes its own category
// and clears what it printed, a later tap puts just the new unit on the next ticket, and the bar's
// drinks wait for their own.
TEST_F(TicketsTable, CuisinePuisUnTapSeulementLeNouveau) {
  const Row plat = produit("Poulet", "111", 5000);
  const Row boisson = produit("Bière", "222", 1500, 10, "Produit", "8");
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  CommandesRestaurant::ajouterLocal(plat, contexte(), "B");
  CommandesRestaurant::ajouterLocal(boisson, contexte(), "C");
  IssueTicket r = attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, table()));
  ASSERT_TRUE(r.imprime);
  ASSERT_EQ(spool->travaux().size(), 1u);
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), kImprimante);
  QString t = sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n")));
  capturerPdf(dernierPdf(), "ticket_cuisine");
  EXPECT_TRUE(t.contains("COMMANDESCUISINE")) << t.toStdString();
  // Quantity 2 at 5000 makes 10000. The beer, in category 8, is neither listed nor counted in the
  // total.
  EXPECT_TRUE(t.contains("Poulet25000,00FC10000,00FC")) << t.toStdString();
  EXPECT_FALSE(t.contains("Bière"));
  EXPECT_TRUE(t.contains("TotalTTC:10000,00FC"));
  EXPECT_TRUE(t.contains("Application:MERUVA"));
  EXPECT_TRUE(t.contains("parQuovane"));
  EXPECT_TRUE(t.contains("Table:Terrasse"));
  Rows l = lignes();
  EXPECT_EQ(n(l[0], "qte_par_gros"), 0);
  EXPECT_EQ(l[0].value("print_rired").toString(), "ok");
  EXPECT_EQ(n(l[1], "qte_par_gros"), 1);  // the drink waits for the bar

  CommandesRestaurant::ajouterLocal(plat, contexte(), "D");
  attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, table()));
  t = sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n")));
  // The line now holds 3 units, but the two already printed are left out: quantity 1, total 5000.
  EXPECT_TRUE(t.contains("Poulet15000,00FC5000,00FC")) << t.toStdString();

  attendre(ticketsRestaurant::imprimerTicket(SorteTicket::boisson, table()));
  capturerPdf(dernierPdf(), "ticket_boisson");
  EXPECT_TRUE(sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n"))).contains("Bière11500,00FC1500,00FC"));
  l = lignes();
  EXPECT_EQ(n(l[1], "qte_par_gros"), 0);
  EXPECT_EQ(l[1].value("print_rired").toString(), "no");  // the bar ticket leaves it

  // Nothing left to send: no empty ticket is printed; the desk is told what feeds it.
  const QByteArray avant = dernierPdf();
  const IssueTicket vide = attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, table()));
  EXPECT_FALSE(vide.imprime);
  EXPECT_EQ(vide.vide,
            "Aucune commande à envoyer. Le ticket CUISINE reprend les produits de la catégorie "
            "nommée exactement « CUISINE ».");
  EXPECT_EQ(dernierPdf(), avant);
}

TEST_F(TicketsTable, AnnulerNeMarqueRienEtUnTapPendantLImpressionResteDu) {
  const Row plat = produit("Poulet", "111", 5000);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  // The printer refuses and the print dialog that follows is cancelled.
  spool->refusent = {kImprimante};
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  IssueTicket r = attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, table()));
  EXPECT_FALSE(r.imprime);
  EXPECT_EQ(n(lignes()[0], "qte_par_gros"), 1);
  EXPECT_EQ(lignes()[0].value("print_rired").toString(), "no");

  // A unit tapped while the ticket was printing (after its rows were read) is still to send.
  const ContenuTicket lu = ticketsRestaurant::lireLocal(
      *db, SorteTicket::cuisine, EnteteTicket::depuisPreferences(table()), "M1", "S1", "T1");
  CommandesRestaurant::ajouterLocal(plat, contexte(), "B");
  ticketsRestaurant::marquerLocal(*db, lu);
  EXPECT_EQ(n(lignes()[0], "qte_par_gros"), 1);
  EXPECT_EQ(n(lignes()[0], "qte"), 2);
}

TEST_F(TicketsTable, RangeesQuantitesConversionEtDivers) {
  pref("taux", "2500");
  // With conversion on, dollar lines are printed in francs at 2500. The wine becomes 1.5 × 2500 =
  // 3750 each and 7500 for two, and its discount of 1 becomes 2500.
  pref("convertir_enfc", "oui");
  const Row plat = produit("Poulet", "111", 5000);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  // Same product at two prices: two rows; dollar lines converted, franc lines as they are.
  semis(db).insert("ventes", Row{{"produit", "Vin"},
                                 {"id_produit", "90"},
                                 {"qte", 2},
                                 {"qte_par_gros", 2},
                                 {"pv", 1.5},
                                 {"tot_pv", 3},
                                 {"devise", "USD"},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"id_categorie", "7"},
                                 {"remise", 1}});
  semis(db).insert("ventes", Row{{"produit", "Riz"},
                                 {"id_produit", "91"},
                                 {"qte", 2.5},
                                 {"qte_par_gros", 2.5},
                                 {"pv", 1000},
                                 {"devise", "FC"},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"id_categorie", "7"}});
  // A category that differs from the kitchen's by case alone. The soup belongs to it and must stay
  // off the ticket, hence three rows and not four.
  db->insert("categories", Row{{"categorie", "Cuisine"}, {"id_enligne", 11}, {"idm", "M1"}});
  semis(db).insert("ventes", Row{{"produit", "Soupe"},
                                 {"id_produit", "92"},
                                 {"qte", 1},
                                 {"qte_par_gros", 1},
                                 {"pv", 700},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"id_categorie", "11"}});
  const ContenuTicket c = ticketsRestaurant::lireLocal(
      *db, SorteTicket::cuisine, EnteteTicket::depuisPreferences(table()), "M1", "S1", "T1");
  ASSERT_EQ(c.rangees.size(), 3);
  const QString t = sansBlancs(textePdf(ticketsRestaurant::pdfTicket(c), QStringLiteral("\n")));
  EXPECT_TRUE(t.contains("Poulet15000,00FC5000,00FC")) << t.toStdString();
  EXPECT_TRUE(t.contains("Vin23750,00FC7500,00FC")) << t.toStdString();
  // Fractional quantities print with a comma: 2,5 at 1000 makes 2500.
  EXPECT_TRUE(t.contains("Riz2,51000,00FC2500,00FC")) << t.toStdString();
  EXPECT_FALSE(t.contains("Soupe"));  // "Cuisine" is not "CUISINE"
  EXPECT_TRUE(t.contains("Remise:2500,00FC")) << t.toStdString();
  EXPECT_EQ(montants::formatQuantiteFr(3), "3");
  EXPECT_EQ(montants::formatQuantiteFr(1.5), "1,5");

  // The miscellaneous ticket reads the line's own category name and marks it to send.
  semis(db).insert("ventes", Row{{"produit", "Cigare"},
                                 {"id_produit", "93"},
                                 {"qte", 1},
                                 {"qte_par_gros", 1},
                                 {"pv", 900},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"},
                                 {"categorie_rired", "DIVERS"},
                                 {"etat", "ok"}});
  // The takeaway flag changes what is printed at the head and not which lines are read.
  ContexteTicket emporter = table();
  emporter.emporter = true;
  ASSERT_TRUE(attendre(ticketsRestaurant::imprimerTicket(SorteTicket::divers, emporter)).imprime);
  const QString d = sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n")));
  capturerPdf(dernierPdf(), "ticket_divers");
  EXPECT_TRUE(d.contains("COMMANDESDIVERSES"));
  EXPECT_TRUE(d.contains("àemporter"));
  EXPECT_TRUE(d.contains("Cigare1900,00FC900,00FC")) << d.toStdString();  // franc line: not multiplied
  const Row cigare = db->rawQuery("SELECT * FROM ventes WHERE produit = 'Cigare'").first();
  // Marking this ticket also sets etat from "ok" to "no", which is the line waiting to be sent.
  EXPECT_EQ(cigare.value("print_rired").toString(), "ok");
  EXPECT_EQ(cigare.value("etat").toString(), "no");
}

TEST_F(TicketsTable, AdditionSelonLesDevisesEtLeTaux) {
  const auto ligne = [](const char* devise, double qte, double pv, double remise = 0, double tva = 0) {
    return Row{{"produit", "P"},   {"qte", qte}, {"pv", pv},         {"devise", QString::fromLatin1(devise)},
               {"remise", remise}, {"tva", tva}, {"total", qte * pv}};
  };
  struct Cas {
    const char* nom;
    QString taux;
    QString convertir;
    QString devise;
    Rows lignes;
    QStringList presents;
    QStringList absents;
  };
  // Two dollar lines give 2 × 10 = 20 dollars, or 50000 francs at 2500, and the other currency
  // follows "soit". With both currencies the bill has a section for each, "usd" joining "USD", and
  // a grand total of 5000 + 12 × 2500 = 35000, or 14 dollars. Rate 0 adds the figures unconverted,
  // 5010, and prints no equivalent. An unreadable rate counts as 1, so 20 dollars read as 20
  // francs.
  const QList<Cas> cas{
      {"dollars convertis",
       "2500",
       "oui",
       "FC",
       {ligne("USD", 2, 10)},
       {"P225000,00FC50000,00FC", "TotalTTC:50000,00FC", "soit:20,00$"},
       {}},
      {"dollars non convertis",
       "2500",
       "non",
       "FC",
       {ligne("USD", 2, 10)},
       {"P210,00$20,00$", "TotalTTC:20,00$", "soit:50000,00FC"},
       {}},
      {"francs seuls", "2500", "non", "FC", {ligne("FC", 1, 5000)}, {"TotalTTC:5000,00FC", "soit:2,00$"}, {}},
      {"deux devises",
       "2500",
       "non",
       "FC",
       {ligne("FC", 1, 5000), ligne("usd", 1, 10), ligne("USD", 1, 2)},
       {"Devise:FC", "Devise:USD", "TOTALGÉNÉRAL:35000,00FC", "soit:14,00$"},
       {}},
      {"taux 0 : pas d'équivalent",
       "0",
       "non",
       "FC",
       {ligne("FC", 1, 5000), ligne("USD", 1, 10)},
       {"TOTALGÉNÉRAL:5010,00FC"},
       {"soit"}},
      {"bureau en dollars, ligne sans devise",
       "2500",
       "non",
       "USD",
       {ligne("", 1, 10)},
       {"P110,00$10,00$", "TotalTTC:10,00$"},
       {}},
      {"taux illisible : 1", "abc", "non", "FC", {ligne("USD", 2, 10)}, {"soit:20,00FC"}, {}},
      {"aucune ligne", "2500", "non", "FC", {}, {"TotalTTC:0,00FC"}, {"soit"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The heading reads the rate, the conversion choice and the currency from the preferences when
    // it is built, so they are set before that.
    reglerPreferences({QStringLiteral("taux=") + c.taux, QStringLiteral("convertir_enfc=") + c.convertir,
                       QStringLiteral("devise=") + c.devise});
    const QString t =
        sansBlancs(textePdf(ticketsRestaurant::pdfAddition(EnteteTicket::depuisPreferences(table()),
                                                           ticketsRestaurant::lignesAddition(c.lignes)),
                            QStringLiteral("\n")));
    EXPECT_TRUE(t.contains("ADDITION"));
    for (const QString& p : c.presents)
      EXPECT_TRUE(t.contains(p)) << p.toStdString() << " dans " << t.toStdString();
    for (const QString& a : c.absents) EXPECT_FALSE(t.contains(a)) << a.toStdString();
  }
  // The bill changes nothing and lists lines already sent with their whole quantity.
  const Row plat = produit("Poulet", "111", 5000);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  CommandesRestaurant::ajouterLocal(plat, contexte(), "B");
  // Everything is marked as sent, so a kitchen ticket would be empty here. The bill must still
  // show 2 × 5000 = 10000, and afterwards the column is still 0.
  semis(db).execute("UPDATE ventes SET qte_par_gros = 0");
  pref("devise", "FC");
  semis(db).insert("ventes", Row{{"produit", "Vin rouge"},
                                 {"qte", 1},
                                 {"pv", 12},
                                 {"tot_pv", 12},
                                 {"devise", "USD"},
                                 {"status", 3},
                                 {"tableid", "T1"},
                                 {"idm", "M1"},
                                 {"id_suc", "S1"}});
  pref("taux", "2800");
  ASSERT_TRUE(attendre(ticketsRestaurant::imprimerAddition(table())));
  capturerPdf(dernierPdf(), "addition");
  EXPECT_TRUE(
      sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n"))).contains("Poulet25000,00FC10000,00FC"));
  EXPECT_EQ(n(lignes()[0], "qte_par_gros"), 0);
}

// Online, a ticket takes two requests: one reads the lines, and another marks them once the
// printing has succeeded. A cancelled print must stop after the first.
TEST_F(TicketsTable, EnLigneMarqueSeulementApresUneImpression) {
  pref("internet_only", "oui");
  categorieEnLigne(serveurEssai(), 7, "CUISINE");
  restaurant_essai::ajouter(serveurEssai(), "restaurant_ventes",
                            Row{{"produit", "Poulet"},
                                {"id_produit", "5"},
                                {"qte", 2},
                                {"qte_par_gros", 2},
                                {"pv", 5000},
                                {"tot_pv", 10000},
                                {"tableid", "T1"},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"id_categorie", "7"},
                                {"status", "3"}});
  ContexteTicket c = table();
  c.enLigne = true;
  spool->refusent = {kImprimante};
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, c));
  // The list grows over the whole test, so the first check compares all of it and the later one
  // looks at the last action.
  const auto actions = [&] {
    QStringList a;
    for (const auto& q : serveurEssai().requetesRecues(cheminsEssai::kCaisseRired)) a << q.valeur("action");
    return a;
  };
  EXPECT_EQ(actions(), QStringList{QStringLiteral("get_commandes_categorie")});
  spool->refusent.clear();
  attendre(ticketsRestaurant::imprimerTicket(SorteTicket::cuisine, c));
  EXPECT_EQ(actions().last(), "marquer_impression");
  EXPECT_TRUE(
      sansBlancs(textePdf(dernierPdf(), QStringLiteral("\n"))).contains("Poulet25000,00FC10000,00FC"));
  EXPECT_EQ(n(restaurant_essai::lignes(serveurEssai(), "restaurant_ventes", "M1")[0], "qte_par_gros"), 0);
}

}  // namespace

namespace {
// Once through a real CUPS queue, as the desk prints on Linux.
class TicketsCups : public CommandesTable {
 protected:
  static void SetUpTestSuite() {
    pairs = new PairsImpression(true);
    // No assertion is made here: the error text is kept, and SetUp checks it so that a test fails
    // with the reason.
    if (pairs->erreur().isEmpty()) erreurFile = pairs->ajouterFile(kFile);
  }
  static void TearDownTestSuite() {
    delete pairs;
    pairs = nullptr;
  }
  void SetUp() override {
    CommandesTable::SetUp();
    ASSERT_TRUE(pairs->erreur().isEmpty()) << pairs->erreur().toStdString();
    ASSERT_TRUE(erreurFile.isEmpty()) << erreurFile.toStdString();
    // With no substitute print service defined, the job goes to the CUPS queue and not into a test
    // spool.
    ServiceImpression::definir(nullptr);
    ImprimantesChoisies::choisirRecu(kFile);
  }
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    CommandesTable::TearDown();
  }
  static inline PairsImpression* pairs = nullptr;
  static inline QString erreurFile;
  static inline const QString kFile = QStringLiteral("Ticket_cuisine_essai");
};

TEST_F(TicketsCups, TicketCuisineParLaFileCups) {
  const Row plat = produit("Poulet", "111", 5000);
  CommandesRestaurant::ajouterLocal(plat, contexte(), "A");
  // The queue may already hold jobs, so the new ticket is recognised by the count going above this
  // one.
  const auto avant = pairs->travaux().size();
  const IssueTicket r = attendre(ticketsRestaurant::imprimerTicket(
      SorteTicket::cuisine, ContexteTicket{"T1", "Terrasse", "Marc", false, false}));
  ASSERT_TRUE(r.imprime);
  QByteArray recu;
  ASSERT_TRUE(attendreQue(
      [&] {
        const auto t = pairs->travaux();
        if (t.size() <= avant) return false;
        QFile f(t.back());
        recu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // A PDF ends with %%EOF. Waiting for that marker avoids reading a file the queue is still
        // writing, and trimming allows for a line end after it.
        return recu.trimmed().endsWith("%%EOF");
      },
      60000));
  EXPECT_TRUE(sansBlancs(textePdf(recu, QStringLiteral("\n"))).contains("COMMANDESCUISINE"));
  // The units are marked as sent here too, as with the test spool.
  EXPECT_EQ(n(lignes()[0], "qte_par_gros"), 0);
}
}  // namespace

}  // namespace testCommandesRestaurant
