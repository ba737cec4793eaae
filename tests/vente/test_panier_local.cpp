/*
 * Drives the sales basket against a real test database and checks three things after a sale: the
 * rows written to ventes, the stock and its journal, and the figures the basket keeps in memory. A
 * test usually creates a product, opens a basket, taps or edits, then reads the tables back.
 * Preferences and lots are set before the sale they are meant to influence. Where memory could
 * drift from the tables, a second basket loads its figures afresh and serves as the reference. The
 * last tests check the product search, with and without its index.
 */
#include <QRandomGenerator>

#include "base_panier.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/semis_essai.h"

namespace {

class PanierLocal : public BasePanier {
 protected:
  // With no quantity given, the basket chooses it: 0.25 under the "zero25" preference, 1 in the
  // tests that leave that preference alone. An explicit quantity is sold as it is.
  EcritureVente taper(PanierVentes& p, qint64 id, std::optional<double> q = std::nullopt) {
    return attendre(p.ajouter(ligneProduit(id), q));
  }
  // Builds the edit from the product row as it stands now, so the stock and the units per
  // wholesale pack follow the earlier sales of the test. The quantity is the new content of the
  // line and not an addition to it. When gros is true, quantity, price and discount count packs.
  // Without a lot, the basket shares the quantity out itself.
  EcritureVente editer(PanierVentes& p, qint64 id, double q, double remise, double prix, bool gros = false,
                       std::optional<QString> lot = std::nullopt) {
    const Row pr = ligneProduit(id);
    EditionLigne e;
    e.idProduit = id;
    e.nature = pr["nature"].toString();
    e.gros = gros;
    e.quantite = q;
    e.remise = remise;
    e.prix = prix;
    e.stock = pr["qte"].toDouble();
    e.qteParGros = pr["qte_par_gros"].toDouble();
    e.lotForce = lot;
    return attendre(p.enregistrerProduitModifie(e));
  }
  // Writes to the single store shared by the whole process, so a basket that is already open sees
  // the change too.
  void prefs(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
};

// Four taps of 0.25 must merge into one line of 1 and not leave four lines. The amounts are those
// of one whole unit: 100 for the price, 16 for the tax, 2 for the discount, so the basket total is
// 100 + 16 - 2 = 114. The stock goes from 10 to 9.
TEST_F(PanierLocal, QuatreQuartsFontUneLigneDeUn) {
  prefs("quantite_vente", "zero25");
  const qint64 id = produit("A1", 10);
  auto p = panier();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(taper(*p, id).fait);
  const Rows l = lignes(id);
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 100);
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 16);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 2);
  EXPECT_EQ(l[0]["status"].toString(), "3");
  EXPECT_EQ(l[0]["facture"].toString(), "42");
  // The business-day trigger stamps the line as it is born.
  EXPECT_FALSE(l[0]["heure"].toString().isEmpty());
  EXPECT_DOUBLE_EQ(p->chiffresPour(id).totalCount, 1);
  EXPECT_EQ(p->nbLignesPanier(), 1);
  EXPECT_DOUBLE_EQ(p->totauxParDevise().value("USD"), 114);
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 9);
}

// A product with a stock of 0 or below is refused unless one of the two preferences says "oui";
// either is enough. A stock of 0.5 passes although a tap takes a whole unit, because only an empty
// stock blocks the tap. A service is not held to its stock.
TEST_F(PanierLocal, ControleDuStockAuToucher) {
  const struct {
    const char* nature;
    double stock;
    const char* sansStock;
    const char* insuffisant;
    bool refuse;
  } cas[] = {
      {"Produit", 0, "non", "non", true},    {"Produit", -2, "", "", true},
      {"Produit", 0, "oui", "non", false},   {"Produit", 0, "non", "oui", false},
      {"Produit", 0.5, "non", "non", false}, {"Service", 0, "non", "non", false},
  };
  for (const auto& c : cas) {
    prefs("vendre_sans_stock", c.sansStock);
    prefs("vente_stock_insuffisant", c.insuffisant);
    // The check needs no basket and no stored product: a row holding just the nature and the stock
    // is enough. The preferences are read at the call, which lets the loop change them between
    // cases.
    const Row pr{{"nature", c.nature}, {"qte", c.stock}};
    EXPECT_EQ(PanierVentes::refusTape(pr),
              c.refuse ? QStringLiteral("Quantité insuffisante dans le stock") : QString())
        << c.nature << " " << c.stock << " " << c.sansStock << " " << c.insuffisant;
  }
}

// The tap check lets 0.5 through and the sale then takes a full unit, so the stock ends at 0.5 - 1
// = -0.5. The value returned to the caller and the stored one must agree.
TEST_F(PanierLocal, DemiUniteEnStockDescendA_MoinsUnDemi) {
  const qint64 id = produit("A2", 0.5);
  auto p = panier();
  const EcritureVente e = taper(*p, id);
  ASSERT_TRUE(e.nouveauStock.has_value());
  EXPECT_DOUBLE_EQ(*e.nouveauStock, -0.5);
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), -0.5);
  // The opening report keeps the half unit the product held before its journal.
  EXPECT_EQ(
      compte("SELECT COUNT(*) FROM entre_sorties WHERE barcode = 'A2' AND operation = 'Report initial'"), 1);
}

// A service still gets its sale line, but there is no new stock to return, no row in the stock
// journal and no change to its quantity of 0. Callers must therefore test nouveauStock before
// reading it.
TEST_F(PanierLocal, UnServicePasseToutesLesEtapesDuStock) {
  const qint64 id = produit("S1", 0, "Service");
  auto p = panier();
  const EcritureVente e = taper(*p, id);
  EXPECT_TRUE(e.fait);
  EXPECT_FALSE(e.nouveauStock.has_value());
  EXPECT_EQ(lignes(id).size(), 1);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE barcode = 'S1'"), 0);
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 0);
}

// Selling 4 empties lot A, which expires first and holds 3, and takes the last unit from lot B.
// One sale can therefore write several lines for the same product, each with its own lot and
// expiry date.
TEST_F(PanierLocal, LotsPrisDansL_OrdreEtFusionDansLeSecond) {
  prefs("gerer_les_produits_avec_date_expiration", "oui");
  const qint64 id = produit("L1", 8);
  lot("L1", "A", "2025-01-01", 3);
  lot("L1", "B", "2025-06-01", 5);
  auto p = panier();
  taper(*p, id, 4.0);
  Rows l = lignes(id);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0]["numero_lot"].toString(), "A");
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_EQ(l[0]["date_expiration"].toString(), "2025-01-01");
  EXPECT_EQ(l[1]["numero_lot"].toString(), "B");
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 1);
  // Lot A is used up by the line already in the basket, so this unit comes from B and joins B's
  // line, which grows from 1 to 2. A third line here would mean that the merge looked at the wrong
  // lot.
  taper(*p, id);
  l = lignes(id);
  ASSERT_EQ(l.size(), 2);
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[1]["tot_pv"].toDouble(), 200);
  EXPECT_DOUBLE_EQ(p->chiffresPour(id).totalCount, 5);
  EXPECT_EQ(p->nbLignesPanier(), 1);  // the badge counts the first addition of a product only
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 3);
}

// A tap may only grow a line that has both the same facture and the same lot. The first seeded
// line differs by its facture, the second by its lot, so the tap has to add a third line and leave
// the two quantities of 2 untouched.
TEST_F(PanierLocal, LignesD_UnAutreUtilisateurOuD_UnAutreLotLaisseesEnPlace) {
  const qint64 id = produit("U1", 10);
  Row autre{{"produit", "Article U1"}, {"id_produit", id}, {"qte", 2.0},     {"status", "3"},
            {"facture", "99"},         {"idm", "M1"},      {"id_suc", "S1"}, {"barcode", "U1"},
            {"nature", "Produit"},     {"numero_lot", ""}};
  {
    // The braces limit this object to the one insert, so it is gone before the basket starts to
    // work.
    const proprietaires::PorteeEssai essai;
    semis(db).insert("ventes", autre);
  }
  // The same row is reused with the basket's own facture, so that the lot is the only thing left
  // to keep it from being merged.
  autre["facture"] = "42";
  autre["numero_lot"] = "Z9";
  {
    const proprietaires::PorteeEssai essai;
    semis(db).insert("ventes", autre);
  }
  auto p = panier();
  taper(*p, id);
  const Rows l = lignes(id);
  ASSERT_EQ(l.size(), 3);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[2]["qte"].toDouble(), 1);
  EXPECT_EQ(l[2]["numero_lot"].toString(), "");
}

// A failed sale must leave no trace in the tables or in memory: no line, no journal row, stock
// still at 4, no figures. The basket must also stop being busy, or the next tap would find it
// blocked.
TEST_F(PanierLocal, EcritureEchoueeNeLaisseRien) {
  const qint64 id = produit("E1", 4);
  // The trigger makes SQLite refuse the insert into ventes itself, so whatever the sale had
  // written before that point has to be undone with it.
  semis(db).execute(
      "CREATE TRIGGER echec_vente BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  auto p = panier();
  EXPECT_THROW(taper(*p, id), std::exception);
  EXPECT_FALSE(p->occupe());
  EXPECT_EQ(lignes(id).size(), 0u);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE barcode = 'E1'"), 0);
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 4);
  EXPECT_EQ(p->nbLignesPanier(), 0);
  EXPECT_TRUE(p->totauxParDevise().isEmpty());
  EXPECT_TRUE(p->statsVentes().isEmpty());
}

// Each edit replaces what the product had in the basket, so the steps build on one another and
// their order matters. The expected stock is counted from 100 each time because the old quantity
// is given back before the new one is taken.
TEST_F(PanierLocal, EditionsEtRetraits) {
  const qint64 id = produit("M1", 100);
  auto p = panier();
  taper(*p, id, 3.0);
  // A discount of 100 per unit on 3 units stores 300.
  editer(*p, id, 3, 100, 150);
  Rows l = lignes(id);
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["remise"].toDouble(), 300);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble(), 450);
  // The tax is 16% of the 450 before the discount is taken off: 72, and not 16% of 150.
  EXPECT_DOUBLE_EQ(l[0]["tva"].toDouble(), 72);
  EXPECT_EQ(p->nbLignesPanier(), 1);
  EXPECT_DOUBLE_EQ(p->totauxParDevise().value("USD"), 450 + 72 - 300);

  // Wholesale 12 x 2.
  editer(*p, id, 2, 0, 1000, true);
  l = lignes(id);
  ASSERT_EQ(l.size(), 1);
  // Two packs of 12 are stored as 24 retail units in qte, while qte_vente keeps the 2 that were
  // typed. The purchase price is brought to the pack as well, 60 x 12 = 720. The stock falls to
  // 100 - 24 = 76, which shows that the 3 units of the previous line were returned.
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 24);
  EXPECT_DOUBLE_EQ(l[0]["qte_vente"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l[0]["pa"].toDouble(), 60 * 12);
  EXPECT_EQ(l[0]["unite_vente"].toString(), "gros");
  EXPECT_DOUBLE_EQ(p->chiffresPour(id).totalCount, 24);  // figures stay in retail units
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 76);

  // Quantity 0 removes the line and lowers the count.
  editer(*p, id, 0, 0, 100);
  EXPECT_EQ(lignes(id).size(), 0u);
  EXPECT_EQ(p->nbLignesPanier(), 0);
  EXPECT_DOUBLE_EQ(p->chiffresPour(id).totalCount, 0);
  // The total is moved by additions and subtractions of doubles, so it may miss zero by a rounding
  // error.
  EXPECT_NEAR(p->totauxParDevise().value("USD"), 0, 1e-9);
  EXPECT_DOUBLE_EQ(ligneProduit(id)["qte"].toDouble(), 100);

  // Raising from nothing adds a line.
  editer(*p, id, 5, 0, 100);
  EXPECT_EQ(p->nbLignesPanier(), 1);
  EXPECT_EQ(lignes(id).size(), 1u);
}

// An edit that leaves no line (a quantity of 0 or below) takes out what the line held and adds
// nothing to the running total, so that later sales add up to the basket.
TEST_F(PanierLocal, EditionSansLigneNeFaussePasLeTotal) {
  const qint64 a = produit("N1", 100), b = produit("N2", 100);
  auto p = panier();
  // There is no line to remove here, so nothing may move. If the edit were counted, -3 x 2500
  // would take 7500 off the total before tax and distort the sales that follow.
  editer(*p, a, -3, 0, 2500);
  EXPECT_TRUE(lignes(a).isEmpty());
  EXPECT_NEAR(p->totauxParDevise().value("USD"), 0, 1e-9);
  EXPECT_EQ(p->nbLignesPanier(), 0);
  taper(*p, a, 3.0);
  taper(*p, b, 2.0);
  // Here there is a line to remove: the 2 units of b leave the basket and only a's 3 units remain,
  // worth 3 x 114 = 342.
  editer(*p, b, -1, 0, 100);
  auto frais = panier();
  attendre(frais->chargerFigures({a, b}));
  EXPECT_NEAR(p->totauxParDevise().value("USD"), frais->totauxParDevise().value("USD"), 1e-9);
  EXPECT_EQ(p->nbLignesPanier(), 1);
}

// With 0 units per pack, multiplying would turn 3 into 0 and lose the sale. The quantity is kept
// at 3, and the line is still marked as wholesale.
TEST_F(PanierLocal, GrosSansRapportEcritLaQuantiteTelleQuelle) {
  const qint64 id = produit("G0", 50);
  db->execute("UPDATE produits SET qte_par_gros = 0 WHERE id = ?", {id});
  auto p = panier();
  editer(*p, id, 3, 0, 100, true);
  const Rows l = lignes(id);
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_EQ(l[0]["unite_vente"].toString(), "gros");
}

// Shows the three ways an edit fills lots: in expiry order, into one chosen lot, and beyond what
// the lots hold. Lots P and Q hold 20 and 25, which is the whole stock of 45.
TEST_F(PanierLocal, EditionSousLots) {
  prefs("gerer_les_produits_avec_date_expiration", "oui");
  const qint64 id = produit("L2", 45);
  lot("L2", "P", "2025-01-01", 20);
  lot("L2", "Q", "2025-02-01", 25);
  auto p = panier();
  taper(*p, id);
  // The unit tapped before goes back to lot P first. Otherwise P would have only 19 left to give
  // and the split would be 19 and 11 where 20 and 10 are expected.
  editer(*p, id, 30, 0, 100);
  Rows l = lignes(id);
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0]["numero_lot"].toString(), "P");
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 20);
  EXPECT_EQ(l[1]["numero_lot"].toString(), "Q");
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 10);
  EXPECT_DOUBLE_EQ(l[0]["tot_pv"].toDouble() + l[1]["tot_pv"].toDouble(), 3000);

  // A chosen lot takes the whole quantity even when it holds less.
  editer(*p, id, 30, 0, 100, false, QStringLiteral("P"));
  l = lignes(id);
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0]["numero_lot"].toString(), "P");
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 30);

  // Lots covering less than the quantity: the rest goes without lot.
  editer(*p, id, 50, 0, 100);
  l = lignes(id);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[2]["numero_lot"].toString(), "");
  EXPECT_DOUBLE_EQ(l[2]["qte"].toDouble(), 5);

  // Removing one lot line drops the product's whole figures until the next load.
  Rows panierLignes = attendre(p->lignesPanier());
  // Removing a single lot line lowers the count by one although the product still has other lines,
  // hence the floor at 0 in the check below.
  const int avant = p->nbLignesPanier();
  EXPECT_TRUE(attendre(p->supprimerArticle(panierLignes.first())).fait);
  EXPECT_FALSE(p->statsVentes().contains(id));
  EXPECT_EQ(p->nbLignesPanier(), std::max(0, avant - 1));
}

// An edit needs the product row and must fail without touching the line or the figures when that
// row is gone. A removal works from the line alone, so the cashier can still clear it from the
// basket.
TEST_F(PanierLocal, EditionD_UnProduitDisparuEchoue) {
  const qint64 id = produit("X1", 10);
  auto p = panier();
  taper(*p, id);
  db->execute("DELETE FROM produits WHERE id = ?", {id});
  try {
    editer(*p, id, 2, 0, 100);
    FAIL() << "pas d'exception";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Produit non trouvé");
  }
  EXPECT_DOUBLE_EQ(lignes(id).first()["qte"].toDouble(), 1);
  EXPECT_DOUBLE_EQ(p->chiffresPour(id).totalCount, 1);
  // Its line is still removed.
  const Rows l = attendre(p->lignesPanier());
  ASSERT_EQ(l.size(), 1);
  EXPECT_TRUE(attendre(p->supprimerArticle(l.first())).fait);
  EXPECT_EQ(lignes(id).size(), 0u);
  EXPECT_EQ(p->nbLignesPanier(), 0);
}

// Random taps, amounts, edits and removals: the figures moved in memory equal a fresh load.
TEST_F(PanierLocal, FiguresEnMemoireEgalesAUnNouveauChargement) {
  QList<qint64> ids;
  const char* devises[] = {"USD", "CDF"};
  for (int i = 0; i < 6; ++i)
    ids << produit(QStringLiteral("R%1").arg(i), 40, i == 5 ? "Service" : "Produit", 10 + i * 7,
                   devises[i % 2]);
  auto p = panier();
  attendre(p->chargerFigures(ids));
  // The fixed seed replays the same sequence at each run, so a failure can be reproduced. Changing
  // the order or the number of draws changes the whole scenario.
  QRandomGenerator alea(20240309);
  for (int pas = 0; pas < 120; ++pas) {
    const qint64 id = ids[alea.bounded(int(ids.size()))];
    switch (alea.bounded(4)) {
      case 0:
        taper(*p, id);
        break;
      case 1:
        // Sevenths have no exact binary form, so the quantities, from 0.1 to about 4.24, make
        // rounding errors pile up as they would over a long day.
        taper(*p, id, 0.1 + alea.bounded(30) / 7.0);
        break;
      case 2: {
        // At the product's own unit values: a later tap recomputes a merged line from them.
        const Row pr = ligneProduit(id);
        const bool gros = alea.bounded(3) == 0;
        const double unites = gros ? pr["qte_par_gros"].toDouble() : 1;
        // One edit in four asks for 0 and so removes the line; the others ask for 1 to 6. Price
        // and discount are multiplied by the pack size for wholesale, which keeps the value of a
        // unit the same in both modes.
        editer(*p, id, alea.bounded(4) == 0 ? 0 : 1 + alea.bounded(6), pr["remise"].toDouble() * unites,
               pr["pv"].toDouble() * unites, gros);
        break;
      }
      default: {
        const Rows l = attendre(p->lignesPanier());
        if (!l.isEmpty()) attendre(p->supprimerArticle(l[alea.bounded(int(l.size()))]));
      }
    }
  }
  auto frais = panier();
  attendre(frais->chargerFigures(ids));
  EXPECT_EQ(p->nbLignesPanier(), frais->nbLignesPanier());
  // Currencies are gathered from both baskets, so one that appears on a single side is compared
  // with 0 and not skipped.
  QSet<QString> devisesVues;
  for (const QString& d : p->totauxParDevise().keys()) devisesVues << d;
  for (const QString& d : frais->totauxParDevise().keys()) devisesVues << d;
  for (const QString& d : devisesVues)
    EXPECT_NEAR(p->totauxParDevise().value(d), frais->totauxParDevise().value(d), 1e-6) << d.toStdString();
  for (qint64 id : ids) {
    const FiguresVente a = p->chiffresPour(id), b = frais->chiffresPour(id);
    EXPECT_NEAR(a.totalCount, b.totalCount, 1e-9) << id;
    EXPECT_NEAR(a.Remise, b.Remise, 1e-6) << id;
    EXPECT_NEAR(a.totalMontant, b.totalMontant, 1e-6) << id;
  }
}

// The grid's search narrows to the trigram index only where it cannot change the rows: the same
// names, in the same order, with the index as without it.
TEST_F(PanierLocal, RechercheIdentiqueAvecOuSansIndex) {
  for (const char* code : {"FRUIT1", "BISCUIT", "T-1", "xyz"}) produit(QString::fromUtf8(code), 5);
  // Once renamed, this product can be found by "xyz" through its barcode only, and its old name
  // "Article xyz" must no longer match.
  db->rawUpdate(QStringLiteral("UPDATE produits SET produit = 'Pain' WHERE barcode = 'xyz'"));
  struct Cas {
    QString texte;
    QStringList attendus;
  };
  // "ar" is shorter than the three characters a trigram needs, so it has to be answered without
  // the index.
  const Cas cas[] = {
      {QStringLiteral("UIT"), {"Article BISCUIT", "Article FRUIT1"}},
      {QStringLiteral("t_1"), {"Article T-1"}},  // the cashier's wildcard, which the index cannot read
      {QStringLiteral("xyz"), {"Pain"}},         // found by its barcode
      {QStringLiteral("ar"), {"Article BISCUIT", "Article FRUIT1", "Article T-1"}},
      {QStringLiteral("article xyz"), {}},
  };
  // The indexed round must come first, since the second one drops the table and nothing rebuilds
  // it.
  for (const bool index : {true, false}) {
    SCOPED_TRACE(index ? "index" : "sans index");
    if (!index) semis(db).execute(QStringLiteral("DROP TABLE produits_recherche"));
    auto p = panier();
    for (const Cas& c : cas) {
      QStringList noms;
      for (const Row& r : attendre(p->rechercher(c.texte)))
        noms << r.value(QStringLiteral("produit")).toString();
      EXPECT_EQ(noms, c.attendus) << c.texte.toStdString();
    }
  }
}

// "cable" finds "Câble" and "CÂBLE" finds "câble": the index keeps names folded, for rows written
// before and after it was built, and for a renamed product.
TEST_F(PanierLocal, RechercheSansAccents) {
  for (const char* code : {"C1", "C2", "P1", "O1"}) produit(QString::fromUtf8(code), 5);
  db->rawUpdate(QStringLiteral("UPDATE produits SET produit = 'Câble USB' WHERE barcode = 'C1'"));
  db->rawUpdate(QStringLiteral("UPDATE produits SET produit = 'CÂBLE secteur' WHERE barcode = 'C2'"));
  db->rawUpdate(QStringLiteral("UPDATE produits SET produit = 'Crème brûlée' WHERE barcode = 'P1'"));
  db->rawUpdate(QStringLiteral("UPDATE produits SET produit = 'Œufs frais' WHERE barcode = 'O1'"));
  struct Cas {
    QString texte;
    QStringList attendus;
  };
  // Folding removes case and accents and opens the ligature "œ" into "oe", on the typed text as
  // well as on the names. It does not drop spaces: "cables" must not match "CÂBLE secteur", where
  // a space stands between the e and the s.
  const Cas cas[] = {
      {QStringLiteral("cable"), {"CÂBLE secteur", "Câble USB"}},
      {QStringLiteral("CÂBLE"), {"CÂBLE secteur", "Câble USB"}},
      {QStringLiteral("creme brulee"), {"Crème brûlée"}},
      {QStringLiteral("oeufs"), {"Œufs frais"}},
      {QStringLiteral("câble usb"), {"Câble USB"}},
      {QStringLiteral("cables"), {}},
  };
  auto p = panier();
  for (const Cas& c : cas) {
    QStringList noms;
    for (const Row& r : attendre(p->rechercher(c.texte)))
      noms << r.value(QStringLiteral("produit")).toString();
    EXPECT_EQ(noms, c.attendus) << c.texte.toStdString();
  }
}

}  // namespace
