/*
 * Checks how the server's rows are copied into the local database, by a product import that can be
 * forced and by a silent copy of several tables. Most cases follow one path: put local rows in
 * place, deposit the server's rows, run the import, then read back the tables, the preferences and
 * the list of requests the test server received. Two cases hand rows straight to the product
 * upsert inside a transaction, with no request at all. Time moves only through the test clock, so
 * the waits between imports are crossed by advancing it before the next call.
 */
#include <QSignalSpy>

#include "core/signal_stock.h"
#include "pull_fixture.h"
#include "stock/stock_service.h"
#include "support/semis_essai.h"
#include "sync/mirror_service.h"

namespace {

// The service is reached through one shared instance, so it is reset before each case. The mode is
// set to "oui" because with "non" neither import sends a request.
class Mirror : public PullTest {
 protected:
  void SetUp() override {
    PullTest::SetUp();
    MirrorService::instance().reinitialiser();
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  }
  // With force false, a call made within 15 s of the previous one returns an empty array and sends
  // nothing.
  static QJsonArray delta(bool force = false) {
    return attendre(MirrorService::instance().importProduitsDelta(force));
  }
  static void copie() { attendre(MirrorService::instance().importSilencieux()); }
  // The prefix matches both the full import "get_produits" and the delta "get_produits_depuis", so
  // a comparison with the result tells which was sent, and in what order.
  QStringList actionsProduits() {
    QStringList a;
    for (const QString& x : actionsRecues())
      if (x.startsWith(QStringLiteral("get_produits"))) a << x;
    return a;
  }
};

TEST_F(Mirror, ProduitsMisAJourSurPlaceEtNouveaux) {
  produitLocal(QStringLiteral("123"), 10);
  const qint64 id = entier("SELECT id FROM produits WHERE barcode = '123'");
  // The same code in its decimal spelling: the import must recognise 123.0 as 123 and correct this
  // row, otherwise the product would exist twice.
  base().execute("UPDATE produits SET barcode = '123.0' WHERE id = ?", {id});
  // The state "no" marks a row not yet sent, which is why its quantity stays 5 although the server
  // says 1.
  produitLocal(QStringLiteral("124"), 5, QStringLiteral("no"));
  deposer(QStringLiteral("produits"),
          {produitA("123", 40, {{"pv", 900}}), produitA("124", 1), produitA("125", 7)});
  const QJsonArray lignes = delta();
  EXPECT_EQ(lignes.size(), 3);
  EXPECT_EQ(actionsProduits(), QStringList{QStringLiteral("get_produits")}) << "no cursor yet: a full import";
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits WHERE barcode IN ('123', '123.0')"), 1);
  EXPECT_EQ(entier("SELECT id FROM produits WHERE barcode = '123'"), id) << "sale lines keep their product";
  EXPECT_EQ(entier("SELECT pv FROM produits WHERE id = ?", {id}), 900);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("124")), 5) << "a local change not yet sent wins";
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("125")), 7);
  // A product new to this device also gets an opening journal line for its quantity, here 7, so
  // the journal adds up to the stock.
  EXPECT_EQ(
      entier("SELECT SUM(qte) FROM entre_sorties WHERE barcode = '125' AND operation = 'Report initial'"), 7);
  // The time of the full import is kept per firm and branch; the silent copy later reads its age
  // to choose between full and delta.
  EXPECT_GT(PreferencesStore::instance().getInt(MirrorService::_cleComplet("M1", "S1")).value_or(0), 0);

  // Then deltas, spaced by 15 s unless forced; "tronque" falls back to a full import.
  serveurEssai().oublierRequetes();
  // 10 s is under the 15 s spacing, so the call ends before any request.
  avancer(10);
  EXPECT_TRUE(delta().isEmpty());
  EXPECT_TRUE(actionsProduits().isEmpty());
  deposer(QStringLiteral("produits"), {produitA("126", 3)});
  EXPECT_EQ(delta(true).size(), 1);
  EXPECT_EQ(actionsProduits(), QStringList{QStringLiteral("get_produits_depuis")});
  repondre(QStringLiteral("get_produits_depuis"), R"({"status":"success","data":[],"tronque":true})");
  serveurEssai().oublierRequetes();
  // The truncated delta brings no rows, so the four come from the full import that follows it:
  // 123, 124, 125 and 126.
  EXPECT_EQ(delta(true).size(), 4);
  EXPECT_EQ(actionsProduits(),
            (QStringList{QStringLiteral("get_produits_depuis"), QStringLiteral("get_produits")}));
}

// The silent copy passes three gates in turn: the mode, 15 minutes since the last copy, and the
// age of the last full import.
TEST_F(Mirror, PortesDeLaCopieSilencieuse) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  copie();
  EXPECT_TRUE(delta(true).isEmpty());
  EXPECT_TRUE(actionsRecues().isEmpty()) << "local mode: nothing";

  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  copie();
  EXPECT_EQ(PreferencesStore::instance().getInt("mirror_last_ms").value_or(0), horloge::epochMs());
  serveurEssai().oublierRequetes();
  // 14 minutes keep the gate closed; the 60 s added below make exactly 15 minutes, which opens it.
  avancer(14 * 60);
  copie();
  EXPECT_TRUE(actionsRecues().isEmpty());
  avancer(60);
  copie();
  EXPECT_EQ(actionsProduits(), QStringList{QStringLiteral("get_produits_depuis")})
      << "full import under a day old";
  // A full import 25 hours old: full again.
  PreferencesStore::instance().setInt(MirrorService::_cleComplet("M1", "S1"),
                                      horloge::epochMs() - 25 * 3600 * 1000LL);
  // Needed as well as the old import time: without these 15 minutes the copy would stop at its own
  // gate and send nothing.
  avancer(15 * 60);
  serveurEssai().oublierRequetes();
  copie();
  EXPECT_EQ(actionsProduits(), QStringList{QStringLiteral("get_produits")});
}

// One copy, three ways of merging: categories by name, a table without key by replacement, sales
// by their iu.
TEST_F(Mirror, TablesCopiees) {
  // Categories by name: the other local rows stay.
  inserer(QStringLiteral("categories"),
          {{"categorie", "Boissons"}, {"idm", "M1"}, {"etat", "ok"}, {"status", "0"}});
  inserer(QStringLiteral("categories"), {{"categorie", "Locale"}, {"idm", "M1"}, {"etat", "ok"}});
  deposer(QStringLiteral("categories"),
          {{{"_cle", "1"}, {"id", 44}, {"categorie", "Boissons"}, {"status", "1"}, {"id_enligne", "0"}},
           {{"_cle", "2"}, {"id", 45}, {"categorie", "Savons"}}});
  // A table without key column: the firm's rows are replaced, those not yet sent kept.
  semis(base()).execute(QStringLiteral("DROP TABLE jours_feries"));
  semis(base()).execute(
      QStringLiteral("CREATE TABLE jours_feries (id INTEGER PRIMARY KEY, libelle TEXT, idm TEXT, "
                     "id_suc TEXT, etat TEXT)"));
  inserer(QStringLiteral("jours_feries"),
          {{"libelle", "Ancien"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "ok"}});
  inserer(QStringLiteral("jours_feries"),
          {{"libelle", "Pas envoyé"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}});
  deposer(QStringLiteral("jours_feries"), {{{"_cle", "1"}, {"libelle", "30 juin"}}});
  // A sale stored here under 123.0, updated by the server's row with the same iu.
  inserer(QStringLiteral("ventes"), {{"iu", "V1"},
                                     {"barcode", "123.0"},
                                     {"qte", 1},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"},
                                     {"etat", "ok"},
                                     {"status", "0"}});
  deposer(QStringLiteral("ventes"), {venteA("V1", "123", 6, {{"date_operation", "2024-03-14 10:00:00"}}),
                                     venteA("V2", "123", 1, {{"date_operation", "2024-01-01 10:00:00"}})});
  copie();
  // Boissons is merged into its local row, Locale stays and Savons is added, hence 3.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM categories"), 3);
  EXPECT_EQ(entier("SELECT status FROM categories WHERE categorie = 'Boissons'"), 1);
  // The online id comes from the server row's own id, 44, not from the "0" that row carries in
  // id_enligne.
  EXPECT_EQ(entier("SELECT id_enligne FROM categories WHERE categorie = 'Boissons'"), 44);
  EXPECT_EQ(
      base()
          .rawQuery("SELECT group_concat(libelle, '|') AS l FROM (SELECT libelle FROM jours_feries ORDER BY "
                    "libelle)")
          .first()
          .value("l"),
      QStringLiteral("30 juin|Pas envoyé"));
  // V1 updates the local row instead of adding a second one, and V2, dated 1 January, falls
  // outside the window.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), 1) << "only the last 7 days";
  EXPECT_EQ(entier("SELECT qte FROM ventes WHERE iu = 'V1'"), 6);
  EXPECT_EQ(PreferencesStore::instance().getInt("mirror_last_ms").value_or(0), horloge::epochMs());
}

// The stock after a copy is the server's less what this device sold and has not sent yet, counted
// once; and the journal then gives that same stock back.
TEST_F(Mirror, UneVenteNonEnvoyeeNeCompteQuUneFois) {
  produitLocal(QStringLiteral("400"), 10);
  // The sale is still unsent, so the server's 8 does not include it: 8 - 2 = 6. Ignoring it would
  // give 8, counting it twice 4.
  vente({{"barcode", "400"}, {"qte", 2.0}, {"nature", "Produit"}});
  deposer(QStringLiteral("produits"), {produitA("400", 8), produitA("401", 5)});
  // A sale of the last days the server has already taken out of its quantity.
  deposer(QStringLiteral("ventes"), {venteA("V5", "401", 1, {{"date_operation", "2024-03-14 10:00:00"}})});
  copie();
  ASSERT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE iu = 'V5'"), 1);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("400")), 6);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("401")), 5);
  // Rebuilds the quantities from the journal alone; a copy that wrote a stock without matching
  // journal lines would show a different figure here.
  base().transaction([](Executor& e) { StockService::recalculerToutDepuisJournal(e, "S1", "M1"); });
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("400")), 6);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("401")), 5);
}

// 502 comes twice in one array: the second must find the row the first has just inserted, and its
// price, 250, wins. Only 501 carries a supplier, so neighbouring rows need not have the same
// columns.
TEST_F(Mirror, UnProduitRevuDansLaMemeReponseNestEcritQuUneFois) {
  const QJsonArray lignes{produitA("500", 3), produitA("501", 1, {{"fournisseur", "Kivu"}}),
                          produitA("502", 3), produitA("502", 3, {{"pv", 250}})};
  base().transaction([&](Executor& e) { MirrorService::_upsertProduits(e, lignes, "M1", "S1"); });
  const Rows r = base().rawQuery(QStringLiteral("SELECT barcode, pv, fournisseur FROM produits ORDER BY id"));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].value("barcode"), QStringLiteral("500"));
  EXPECT_EQ(r[1].value("fournisseur"), QStringLiteral("Kivu"));
  EXPECT_EQ(r[2].value("barcode"), QStringLiteral("502"));
  EXPECT_EQ(r[2].value("pv").toInt(), 250);
}

// A product whose code another device changed is found by its key: the local row takes the new code, its
// journal and sale lines with it; a code another product holds here leaves both rows as they were.
TEST_F(Mirror, UnProduitDontLeCodeAChangeGardeSaLigneEtSonJournal) {
  produitLocal(QStringLiteral("700"), 10);
  produitLocal(QStringLiteral("800"), 4);
  produitLocal(QStringLiteral("801"), 6);
  // Gives each product a key that no longer depends on its code: P700, P800 and P801.
  base().execute("UPDATE produits SET iu = 'P' || barcode");
  const qint64 id = entier("SELECT id FROM produits WHERE barcode = '700'");
  vente({{"barcode", "700"}, {"qte", 2.0}, {"nature", "Produit"}});
  // The first row renames 700 to 701, a free code. The second would rename 800 to 801, which P801
  // already holds, so it is dropped whole: even its quantity, 4, does not reach 801, which stays
  // at 6.
  const QJsonArray lignes{produitA("701", 8, {{"iu", "P700"}}), produitA("801", 4, {{"iu", "P800"}})};
  base().transaction([&](Executor& e) { MirrorService::_upsertProduits(e, lignes, "M1", "S1"); });
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits"), 3);
  EXPECT_EQ(entier("SELECT id FROM produits WHERE barcode = '701'"), id);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits WHERE barcode = '700'"), 0);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes WHERE barcode = '701'"), 1);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE barcode = '701'"), 1);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM entre_sorties WHERE barcode = '700'"), 0);
  // 801 is another product's code: 800 stays, and 801 keeps its own row.
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits WHERE barcode = '800'"), 1);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("801")), 6);
}

// Each silent copy that brings products raises the stock signal once, while a direct delta import
// raises none.
TEST_F(Mirror, ImportsSuccessifsGardentLIdEtSignalent) {
  QSignalSpy spy(&SignalStock::instance(), &SignalStock::change);
  deposer(QStringLiteral("produits"), {produitA("300", 4)});
  copie();
  const qint64 id = entier("SELECT id FROM produits WHERE barcode = '300'");
  EXPECT_EQ(spy.count(), 1);
  deposer(QStringLiteral("produits"), {produitA("300", 4, {{"produit", "Renommé"}})});
  // Removed so that the second copy cannot start from what the first one stored under this key.
  PreferencesStore::instance().remove(MirrorService::_cleMaj("M1", "S1"));
  // Past the 15-minute gate; otherwise the second copy would do nothing and the count would stay
  // at 1.
  avancer(16 * 60);
  copie();
  EXPECT_EQ(entier("SELECT id FROM produits WHERE barcode = '300'"), id);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM produits"), 1);
  EXPECT_EQ(spy.count(), 2);
  delta(true);
  EXPECT_EQ(spy.count(), 2) << "a screen's refresh raises nothing";
}

}  // namespace
