/*
 * Checks the sales service and its figure cache by running them against a test database and
 * reading back what they wrote. A test usually seeds a product, calls a static service function,
 * then compares the sale lines, the product's stock and the count of stock movements. Settings
 * reach the service through the shared preferences store, so a test sets them before the call that
 * depends on them. The cache is also shared, and it is emptied before a test body runs. A second
 * fixture builds on the first for sales entered by amount, where the caller hands over a product
 * description instead of a database row.
 */
#include <cmath>

#include "base_panier.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "vente/ventes_serveur_caches.h"
#include "vente/ventes_serveur_service.h"

namespace {

class ServiceServeur : public BasePanier {
 protected:
  // The cache singleton outlives a test and is keyed by product id, so figures left by one test
  // could answer for a product of the next. The base set-up runs first.
  void SetUp() override {
    BasePanier::SetUp();
    VentesServeurCaches::viderCaches();
  }
  // Writes to the process-wide store, so the value holds for later calls too, until something sets
  // it again. Values are the raw texts the service compares, such as "oui" and "non".
  void pref(const char* cle, const QString& v) {
    PreferencesStore::instance().setString(QLatin1String(cle), v);
  }
  // Reads the product row again on every call, so the value follows the stock steps the service
  // has just taken.
  double stockDe(qint64 id) { return ligneProduit(id)["qte"].toDouble(); }
  // Counts by barcode, not by product id, so products in one test need distinct barcodes for the
  // count to mean anything.
  int mouvements(const QString& barcode) {
    return compte("SELECT COUNT(*) FROM entre_sorties WHERE barcode = ?", {barcode});
  }
  // An open line of another user or another state, laid directly.
  void ligneBrute(qint64 idProduit, const QString& facture, double qte, double totPv, const QString& devise,
                  double tva = 0, double remise = 0) {
    // Stays alive until the method returns, so the scope covers the insert below.
    const proprietaires::PorteeEssai essai;
    // The unit price is worked back from the total: 3 units for 30 give 10. A quantity of 0 would
    // divide by zero, so the price is then 0 while the total is kept as given.
    semis(db).insert("ventes", {{"produit", "brut"},
                                {"id_produit", QString::number(idProduit)},
                                {"qte", qte},
                                {"pv", qte ? totPv / qte : 0},
                                {"tot_pv", totPv},
                                {"tva", tva},
                                {"remise", remise},
                                {"status", "3"},
                                {"facture", facture},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"devise", devise},
                                {"nature", "Service"}});
  }
};

TEST_F(ServiceServeur, TapeCreePuisReecritLaLigne) {
  const qint64 a = produit("T1", 5);
  // The product row is read afresh before a tap, so it carries the current stock. The returned
  // value is the stock left afterwards: 5 - 1 = 4.
  const std::optional<double> stock = VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  Rows l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 100);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 16);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[0]["tot_pa"].toDouble(), 60);
  EXPECT_TRUE(l[0]["client"].isNull());
  EXPECT_TRUE(l[0]["qte_vente"].isNull());
  EXPECT_EQ(l[0]["unite_vente"], "detail");
  EXPECT_EQ(l[0]["facture"], "42");
  EXPECT_EQ(l[0]["vendre_sans_stock"], "non");
  ASSERT_TRUE(stock.has_value());
  EXPECT_DOUBLE_EQ(*stock, 4);
  // Kept as a copy because l is read again below. A tap gives the line a new iu, whereas
  // re-entering by amount keeps the old one.
  const QString iu = l[0]["iu"].toString();

  // The second tap grows the open line instead of adding another: quantity 1 + 1 = 2, and cost,
  // price, tax and discount all double with it.
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 4);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 200);
  EXPECT_DOUBLE_EQ(l[0]["tot_pa"].toDouble(), 120);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 32);
  EXPECT_NE(l[0]["iu"].toString(), iu);
  EXPECT_DOUBLE_EQ(stockDe(a), 3);
}

TEST_F(ServiceServeur, TapeServiceDemiPasEtLigneDeLEditeur) {
  // A service sells with a stock of 0 and leaves no movement. Its line holds empty client texts,
  // where a tapped product leaves client null.
  const qint64 s = produit("S1", 0, "Service");
  VentesServeurService::ajouterParTape(ligneProduit(s), 1);
  Rows l = lignes(s);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0]["client"], "");
  EXPECT_EQ(l[0]["tel_client"], "");
  EXPECT_EQ(mouvements("S1"), 0);

  const qint64 d = produit("D1", 5);
  // Amounts scale with a fractional step: 0.5 x 100 = 50, and the tax is 8, half of 16.
  VentesServeurService::ajouterParTape(ligneProduit(d), 0.5);
  l = lignes(d);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 50);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 8);

  // A tap on a line the editor wrote keeps qte_vente in step with qte.
  const qint64 e = produit("E1", 10);
  VentesServeurService::enregistrerVente2(e, false, 2, 0, 100, 0);
  VentesServeurService::ajouterParTape(ligneProduit(e), 1);
  l = lignes(e);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 3);
}

TEST_F(ServiceServeur, TapeRefuseeSelonLePas) {
  // A tap is refused when the stock is below the step, unless selling without stock is allowed. A
  // stock equal to the step passes, as 0.5 does under zero5; 0.2 falls short under zero25.
  const struct {
    double stock;
    const char* pas;
    const char* sansStock;
    bool refuse;
  } cas[] = {{1, "one", "non", false},
             {0.5, "one", "non", true},
             {0.5, "one", "oui", false},
             {0.5, "zero5", "non", false},
             {0.2, "zero25", "non", true}};
  for (const auto& c : cas) {
    pref("quantite_vente", c.pas);
    pref("vendre_sans_stock", c.sansStock);
    // The row is built in memory with two columns, so the answer rests on nature, quantity and the
    // settings, with no product stored.
    Row p{{"nature", "Produit"}, {"qte", c.stock}};
    EXPECT_EQ(VentesServeurService::stockInsuffisantPourTape(p, VentesServeurService::pasQuantite()),
              c.refuse)
        << c.stock << " " << c.pas;
  }
  // The last case left selling without stock at "non", so the service passes because of its nature
  // and not because of that setting.
  EXPECT_FALSE(VentesServeurService::stockInsuffisantPourTape({{"nature", "Service"}, {"qte", 0}}, 1));
}

TEST_F(ServiceServeur, RemplacementDesLignes) {
  const qint64 a = produit("R1", 3);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  ASSERT_DOUBLE_EQ(stockDe(a), 1);

  // 3 in stock, 2 in the basket: 5 passes and replaces both steps by one line.
  auto r = VentesServeurService::enregistrerVente2(a, false, 3, 1.5, 110, 2);
  EXPECT_TRUE(r.trouve);
  Rows l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 3);
  // The discount is given per unit: 1.5 x 3 = 4.5. It is stored beside the total, which stays at
  // 110 x 3 = 330.
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 4.5);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 330);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 110 * 0.16 * 3);
  EXPECT_EQ(l[0]["client"], " ");
  EXPECT_EQ(l[0]["tel_client"], "");

  // Over the stock plus the basket: refused, nothing changed.
  EXPECT_THROW(
      {
        try {
          VentesServeurService::enregistrerVente2(a, false, 6, 0, 100, 2);
        } catch (const ErreurMeruva& e) {
          EXPECT_EQ(texteErreur(e), VentesServeurService::kDepasseStock);
          // Thrown again because EXPECT_THROW needs the exception to leave the block; caught for
          // good here, the check would fail.
          throw;
        }
      },
      ErreurMeruva);
  // Whole rows are compared, so a refused call that rewrote even one column, iu included, would
  // show.
  EXPECT_EQ(lignes(a), l);

  // 0 deletes every open line of the product.
  VentesServeurService::enregistrerVente2(a, false, 0, 0, 100, 3);
  EXPECT_TRUE(lignes(a).isEmpty());
  // Deleting gives the 3 units back, which returns the stock to its starting value.
  EXPECT_DOUBLE_EQ(stockDe(a), 3);

  // An unknown product is reported through trouve, while exceeding the stock throws.
  EXPECT_FALSE(VentesServeurService::enregistrerVente2(99999, false, 1, 0, 1, 0).trouve);
}

TEST_F(ServiceServeur, RemplacementEnGros) {
  const qint64 g = produit("G1", 100);  // qte_par_gros 12, pa 60
  // Quantity and price are per pack here. 2 packs of 12 are stored as qte 24, while qte_vente
  // stays 2; the cost becomes 60 x 12 = 720 per pack and the total 950 x 2 = 1900.
  VentesServeurService::enregistrerVente2(g, true, 2, 0, 950, 0);
  Rows l = lignes(g);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 24);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[0]["pa"].toDouble(), 720);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 1900);
  EXPECT_EQ(l[0]["unite_vente"], "gros");

  const qint64 z = produit("G0", 100);
  // With a pack size of 0, multiplying would give a quantity of 0. The sale falls back to single
  // units, so 2 stays 2 and the unit is "detail".
  db->execute("UPDATE produits SET qte_par_gros = 0, tva = 0 WHERE id = ?", {z});
  VentesServeurService::enregistrerVente2(z, true, 2, 0, 100, 0);
  l = lignes(z);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 2);
  EXPECT_EQ(l[0]["unite_vente"], "detail");
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 0);
}

TEST_F(ServiceServeur, SuppressionAvecOuSansEtapesDeStock) {
  const qint64 a = produit("X1", 4);
  VentesServeurService::ajouterParTape(ligneProduit(a), 1);
  ASSERT_DOUBLE_EQ(stockDe(a), 3);
  // Removal returns the stock after the unit has gone back: 3 + 1 = 4. An empty result means no
  // stock step was taken, as for the service below.
  const std::optional<double> stock = VentesServeurService::supprimerLigne(lignes(a).first());
  EXPECT_TRUE(lignes(a).isEmpty());
  ASSERT_TRUE(stock.has_value());
  EXPECT_DOUBLE_EQ(*stock, 4);

  const qint64 s = produit("X2", 0, "Service");
  VentesServeurService::ajouterParTape(ligneProduit(s), 1);
  EXPECT_FALSE(VentesServeurService::supprimerLigne(lignes(s).first()).has_value());
  EXPECT_TRUE(lignes(s).isEmpty());
  EXPECT_EQ(mouvements("X2"), 0);

  // The product row is gone: the line still goes.
  const qint64 c = produit("X3", 4);
  VentesServeurService::ajouterParTape(ligneProduit(c), 1);
  // Read before the product is deleted, since removal works from the line's own row. With no
  // product left to take the unit back, the result is empty.
  const Row ligne = lignes(c).first();
  db->execute("DELETE FROM produits WHERE id = ?", {c});
  EXPECT_FALSE(VentesServeurService::supprimerLigne(ligne).has_value());
  EXPECT_TRUE(lignes(c).isEmpty());
}

TEST_F(ServiceServeur, FiguresCompteEtTotaux) {
  const qint64 a = produit("F1", 10);
  const qint64 b = produit("F2", 10, "Produit", 2500, "CDF");
  Executor& x = *db;
  EXPECT_EQ(VentesServeurService::nombreLignesOuvertes(x), 0);
  EXPECT_TRUE(VentesServeurService::chercherTotauxParDevise(x).isEmpty());
  // This read must come before the taps: it stores the zero that is later shown to be stale.
  EXPECT_DOUBLE_EQ(VentesServeurCaches::lireMontantEtNombreVentes(x, a).totalCount, 0);
  EXPECT_TRUE(VentesServeurCaches::instance()._ventesStatsCache.contains(a));  // zeros cached

  VentesServeurService::ajouterParTape(ligneProduit(a), 1);  // 100 + 16 tax - 2 discount, USD
  VentesServeurService::ajouterParTape(ligneProduit(b), 1);  // 2500 + 400 - 2, CDF
  ligneBrute(a, "77", 3, 30, "USD");                         // another user's line
  ligneBrute(a, "42", 0, 10, "USD");                         // quantity 0: summed, not counted
  // The two taps and the line of invoice 77 make 3.
  EXPECT_EQ(VentesServeurService::nombreLignesOuvertes(x), 3);
  const QMap<QString, double> t = VentesServeurService::chercherTotauxParDevise(x);
  ASSERT_EQ(t.size(), 2);
  // The tap counts for 100 + 16 - 2 = 114 after discount; the two direct lines have no tax or
  // discount and add 30 and 10.
  EXPECT_DOUBLE_EQ(t["USD"], 114 + 30 + 10);
  EXPECT_DOUBLE_EQ(t["CDF"], 2898);

  // The cached zero stands until the writer drops it.
  EXPECT_DOUBLE_EQ(VentesServeurCaches::lireMontantEtNombreVentes(x, a).totalCount, 0);
  VentesServeurCaches::instance()._ventesStatsCache.remove(a);
  // With the entry dropped, the figures are computed again: 100 + 16 for the tap plus 10 from the
  // zero-quantity line make 126. The line of invoice 77 stays out, unlike in the totals by
  // currency.
  const FiguresVente f = VentesServeurCaches::lireMontantEtNombreVentes(x, a);
  EXPECT_DOUBLE_EQ(f.totalCount, 1);
  EXPECT_DOUBLE_EQ(f.totalMontant, 126);  // before discount
  EXPECT_DOUBLE_EQ(f.Remise, 2);

  // An id without sales gets no entry, so three ids give two results. The amount for the second
  // product is 2500 + 400 = 2900, with the discount kept apart.
  const QHash<qint64, FiguresVente> g = VentesServeurCaches::statsVentesGroupees(x, {a, b, 424242});
  EXPECT_EQ(g.size(), 2);
  EXPECT_DOUBLE_EQ(g[b].totalMontant, 2900);
  EXPECT_TRUE(VentesServeurCaches::statsVentesGroupees(x, {}).isEmpty());

  // Created before the caches are emptied so that it can catch the message this writes.
  CaptureJournal journal;
  VentesServeurCaches::viderCaches();
  EXPECT_TRUE(VentesServeurCaches::instance()._ventesStatsCache.isEmpty());
  EXPECT_TRUE(journal.contient("Tous les caches de VentesServeurScreen ont été réinitialisés"));
}

TEST_F(ServiceServeur, TotauxAvecPreferencesManquantes) {
  // Lines written without a firm carry "no", and the totals read them back under it.
  PreferencesStore::instance().remove("idm");
  PreferencesStore::instance().remove("idsuc");
  const qint64 s = produit("N1", 0, "Service");
  VentesServeurService::ajouterParTape(ligneProduit(s), 1);
  const Rows l = lignes(s);
  EXPECT_EQ(l[0]["idm"], "no");
  EXPECT_EQ(l[0]["id_suc"], "no");
  // If the reader used another fallback than the writer, this line would be missed and value()
  // would give 0 instead of 114.
  EXPECT_DOUBLE_EQ(VentesServeurService::chercherTotauxParDevise(*db).value("USD"), 114);
}

// ---------------------------------------------------------------------------------------------
// Sell by amount

class ParMontant : public ServiceServeur {
 protected:
  // Price and stock come from the caller, not from the database, so a test can make them differ
  // from the stored product. quantitePanier is left at its default.
  VentesServeurService::ProduitMontant donne(qint64 id, const QString& bc, double pv, double stock,
                                             const QString& nature = "Produit") {
    VentesServeurService::ProduitMontant p;
    p.id = id;
    p.barcode = bc;
    p.nom = "Article " + bc;
    p.categorie = "C1";
    p.nature = nature;
    p.pa = 200;
    p.pv = pv;
    p.tva = 16;
    p.stock = stock;
    return p;
  }
};

TEST_F(ParMontant, QuantiteNonArrondieEtLigneRemplacee) {
  const qint64 a = produit("M1", 10, "Produit", 300);
  const double q = 1000.0 / 300.0;
  ASSERT_EQ(VentesServeurService::ajouterParMontant(donne(a, "M1", 300, 10), q, false),
            VentesServeurService::Ajout::Ecrit);
  Rows l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  // Compared exactly, not within a tolerance: a quantity rounded to 3.33 would bring the total to
  // 999 instead of the 1000 asked for.
  EXPECT_EQ(l[0]["qte"].toDouble(), 3.3333333333333335);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 1000.0);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 160.0);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 0);
  EXPECT_EQ(l[0]["facture"], "42");
  EXPECT_EQ(l[0]["etat"], "no");
  EXPECT_EQ(l[0]["vendre_sans_stock"], "non");
  EXPECT_TRUE(l[0]["qte_vente"].isNull());

  // Re-entered for 5 units: the line holds 5, its iu kept.
  const QString iu = l[0]["iu"].toString();
  // The new quantity replaces the old one, and the stock follows: the first 3.33 units go back
  // before 5 are taken, leaving 10 - 5 = 5. Adding them up would have left about 1.67.
  VentesServeurService::ajouterParMontant(donne(a, "M1", 300, 10), 5, false);
  l = lignes(a);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 5);
  EXPECT_EQ(l[0]["iu"], iu);
  EXPECT_DOUBLE_EQ(stockDe(a), 5);
}

TEST_F(ParMontant, Reglages) {
  // All cases ask for 3 units with 2 in stock. Both settings can let the sale through, but
  // vendre_sans_stock writes no movement, while vente_stock_insuffisant does.
  const struct {
    const char* sansStock;
    const char* insuffisant;
    bool ecrit;
    bool mouvements;
  } cas[] = {{"non", "non", false, false}, {"oui", "non", true, false}, {"non", "oui", true, true}};
  int n = 0;
  for (const auto& c : cas) {
    // A new barcode per case keeps movements of an earlier case out of the count.
    const QString bc = QStringLiteral("RG%1").arg(n++);
    const qint64 a = produit(bc, 2);
    pref("vendre_sans_stock", c.sansStock);
    pref("vente_stock_insuffisant", c.insuffisant);
    const auto r = VentesServeurService::ajouterParMontant(donne(a, bc, 100, 2), 3, false);
    EXPECT_EQ(r == VentesServeurService::Ajout::Ecrit, c.ecrit) << c.sansStock << c.insuffisant;
    EXPECT_EQ(lignes(a).size(), c.ecrit ? 1u : 0u);
    EXPECT_EQ(mouvements(bc) > 0, c.mouvements) << c.sansStock << c.insuffisant;
    if (c.ecrit) {
      EXPECT_EQ(lignes(a)[0]["vendre_sans_stock"], QString(c.sansStock));
    }
  }
}

TEST_F(ParMontant, SansLigneProduitEtTerminalClient) {
  // No row with that id: the basket plus the stock given decide.
  auto p = donne(777, "ABS", 100, 1);
  // The limit is 1 given in stock + 2 in the basket = 3, so 3.5 is refused and exactly 3 is
  // written.
  p.quantitePanier = 2;
  EXPECT_EQ(VentesServeurService::ajouterParMontant(p, 3.5, false),
            VentesServeurService::Ajout::StockInsuffisant);
  EXPECT_EQ(VentesServeurService::ajouterParMontant(p, 3, false), VentesServeurService::Ajout::Ecrit);
  EXPECT_EQ(lignes(777).size(), 1u);

  // On a client terminal the local row with that id is another product: its stock is not read.
  const qint64 autre = produit("LOC", 0);
  // The local stock is 0 and the given stock 4. Without the client flag the local row decides and
  // 3 is refused; with it, the given stock covers the sale.
  auto c = donne(autre, "SRV", 100, 4);
  EXPECT_EQ(VentesServeurService::ajouterParMontant(c, 3, false),
            VentesServeurService::Ajout::StockInsuffisant);
  EXPECT_EQ(VentesServeurService::ajouterParMontant(c, 3, true), VentesServeurService::Ajout::Ecrit);
  // Its removal there takes no stock step.
  EXPECT_FALSE(VentesServeurService::supprimerLigne(lignes(autre).first(), true).has_value());
  EXPECT_TRUE(lignes(autre).isEmpty());

  // A service is written without a check, through the service's own insert.
  const qint64 s = produit("SV", 0, "Service");
  EXPECT_EQ(VentesServeurService::ajouterParMontant(donne(s, "SV", 100, 0, "Service"), 2, false),
            VentesServeurService::Ajout::Ecrit);
  const Rows l = lignes(s);
  EXPECT_EQ(l[0]["client"], "");
  // Either form is accepted: the setting may be absent from a service line or stored as "non".
  EXPECT_TRUE(l[0]["vendre_sans_stock"].isNull() || l[0]["vendre_sans_stock"] == "non");
  EXPECT_EQ(mouvements("SV"), 0);
}

}  // namespace
