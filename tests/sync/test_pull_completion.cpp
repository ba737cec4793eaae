/*
 * Exercises the completion walk, which adds rows the test server has and this device lacks, and
 * the alignment of local stock on the server's product sheets. Tests seed the server with deposer
 * and the local base with inserer or produitLocal, run the walk or one of its steps, then read
 * back rows, quantities, status and recorded requests. What is already on the device must stay as
 * it is, and a long walk must resume from its stored cursor.
 */
#include "pull_fixture.h"
#include "support/semis_essai.h"

namespace {

class Completion : public PullTest {
 protected:
  // Gives the number of rows added by this one run, or nullopt when the walk stopped before its
  // end and a later call has to go on.
  static std::optional<int> completer() {
    return attendre(JournalPullService::instance().completerJournalLocal());
  }
  static double qteBaseline(const QString& barcode) {
    return base()
        .rawQuery(
            QStringLiteral("SELECT qte FROM entre_sorties WHERE barcode = ? AND operation = 'Report initial' "
                           "ORDER BY id LIMIT 1"),
            {barcode})
        .first()
        .value(QStringLiteral("qte"))
        .toDouble();
  }
};

// V1 is here unsent with 4 while the server has 9: the local row must win, or a figure not yet
// sent would be lost. V2 and product 112 are the 2 rows added.
TEST_F(Completion, PremierePageDepuis2000EtLigneEnAttenteIntacte) {
  const qint64 locale = inserer(QStringLiteral("ventes"), {{"iu", "V1"},
                                                           {"barcode", "111"},
                                                           {"qte", 4},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"etat", "no"},
                                                           {"status", "0"}});
  deposer(QStringLiteral("ventes"), {venteA("V1", "111", 9), venteA("V2", "111", 1)});
  deposer(QStringLiteral("produits"), {produitA("111", 30), produitA("112", 12)});
  produitLocal(QStringLiteral("111"), 10);
  EXPECT_EQ(completer(), 2) << "one sale and one product were missing";
  const RequeteHttp r = serveurEssai().requetesRecues(kCheminImportEssai).first();
  // Without a stored cursor, all three positions start at 2000-01-01 and number 0. They travel in
  // curseur, so depuis stays empty.
  EXPECT_EQ(
      r.champ(QStringLiteral("curseur")),
      QStringLiteral(
          R"({"v":["2000-01-01 00:00:00",0],"e":["2000-01-01 00:00:00",0],"p":["2000-01-01 00:00:00",0]})"));
  EXPECT_EQ(r.champ(QStringLiteral("depuis")), QString());
  EXPECT_EQ(entier("SELECT qte FROM ventes WHERE id = ?", {locale}), 4);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("111")), 10) << "existing products stay as they are";
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("112")), 12);
  EXPECT_EQ(JournalPullService::instance().status(),
            QStringLiteral("réconciliation : 2 ligne(s) manquante(s) ajoutée(s) en 1 page(s)"));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(JournalPullService::_cleComplet("M1", "S1")));
}

// The baseline of 10 already counts what happened before it, so adding an older row shifts it the
// other way: an entry of 5 gives 10 - 5 = 5, a loss of 2 gives 12, a sale of 3 gives 13. It stays
// at 10 for E2 and E3, dated 10 and 11 March, and for a status of 1, an empty date, a consultation
// or a sale made without stock.
TEST_F(Completion, CorrectionDeLaBaseline) {
  struct Cas {
    QJsonObject ligne;
    bool vente;
    double baseline;
  } cas[] = {
      {mouvementA("E1", "111", "Entree", 5, {{"date_operation", "2024-03-01 08:00:00"}}), false, 5},
      {mouvementA("E2", "111", "Entree", 5, {{"date_operation", "2024-03-10 08:00:00"}}), false, 10},
      {mouvementA("E3", "111", "Entree", 5, {{"date_operation", "2024-03-11 08:00:00"}}), false, 10},
      {mouvementA("E4", "111", "Perdu", 2, {{"date_operation", "2024-03-01"}}), false, 12},
      {mouvementA("E5", "111", "Entree", 5, {{"date_operation", "2024-03-01"}, {"status", "1"}}), false, 10},
      {venteA("V1", "111", 3, {{"date_operation", "2024-03-01"}}), true, 13},
      {venteA("V2", "111", 3, {{"date_operation", "2024-03-01"}, {"nature", " Consultation "}}), true, 10},
      {venteA("V3", "111", 3, {{"date_operation", "2024-03-01"}, {"vendre_sans_stock", "oui"}}), true, 10},
      {venteA("V4", "111", 3, {{"date_operation", ""}}), true, 10},
  };
  for (const Cas& c : cas) {
    // The baseline is itself a row of entre_sorties, so each case rebuilds journal and product;
    // otherwise one case's shift would carry into the next.
    semis(base()).execute(QStringLiteral("DELETE FROM entre_sorties"));
    semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
    base().execute(QStringLiteral("DELETE FROM produits"));
    produitLocal(QStringLiteral("111"), 10);  // baseline of 2024-03-10
    const QString table = c.vente ? QStringLiteral("ventes") : QStringLiteral("entre_sorties");
    const int n = base().transaction([&](Executor& e) {
      return JournalPullService::_completerTable(e, table, QJsonArray{c.ligne}, "M1", "S1");
    });
    EXPECT_EQ(n, 1) << c.ligne.value("iu").toString().toStdString();
    EXPECT_DOUBLE_EQ(qteBaseline(QStringLiteral("111")), c.baseline)
        << c.ligne.value("iu").toString().toStdString();
  }
}

// One row per page makes 1000 pages, and a run stops after 400: the three runs add 400, 400 and
// 200. The count returned at the end is the last run's own 200, not the total.
TEST_F(Completion, MillePagesReprisesParTranchesDe400) {
  pulls_essai::setTaillePage(serveurEssai(), 1);
  QList<QJsonObject> ventes;
  for (int i = 0; i < 1000; ++i) ventes << venteA(QStringLiteral("V%1").arg(i), QStringLiteral("111"), 1);
  deposer(QStringLiteral("ventes"), ventes);
  EXPECT_EQ(completer(), std::nullopt);
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminImportEssai).size(), 400);
  EXPECT_TRUE(JournalPullService::instance().status().endsWith(
      QStringLiteral(" ligne(s) ajoutée(s), suite au prochain passage")));
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), 400);
  serveurEssai().oublierRequetes();
  EXPECT_EQ(completer(), std::nullopt);
  EXPECT_TRUE(serveurEssai()
                  .requetesRecues(kCheminImportEssai)
                  .first()
                  .champ(QStringLiteral("curseur"))
                  .contains(pulls_essai::position(400)))
      << "page 401 follows page 400";
  EXPECT_EQ(completer(), 200);
  // The two counts agree at 1000 when no row is skipped or inserted twice where one run takes over
  // from another.
  EXPECT_EQ(entier("SELECT COUNT(DISTINCT iu) FROM ventes"), 1000);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM ventes"), 1000);
}

TEST_F(Completion, FichesEtAlignement) {
  // Sheets are keyed by the normalised barcode, so 123.0 becomes 123. The product with status 1
  // and the one without a barcode get no sheet.
  deposer(QStringLiteral("produits"), {produitA("123.0", 40), produitA("124", 5, {{"status", "1"}}),
                                       produitA("", 9, {{"iu", "PV"}}), produitA("125", 7)});
  const auto fiches = attendre(JournalPullService::instance().fichesServeur());
  ASSERT_TRUE(fiches.has_value());
  EXPECT_EQ(QSet<QString>(fiches->keyBegin(), fiches->keyEnd()),
            (QSet<QString>{QStringLiteral("123"), QStringLiteral("125")}));

  produitLocal(QStringLiteral("123"), 10);
  produitLocal(QStringLiteral("125"), 10);
  // An unsent local sale of 2 stays on top of the server's figure.
  inserer(QStringLiteral("ventes"), {{"iu", "VL"},
                                     {"barcode", "123"},
                                     {"qte", 2},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"},
                                     {"etat", "no"},
                                     {"status", "0"},
                                     {"nature", "Produit"},
                                     {"date_operation", "2024-03-14 10:00:00"}});
  // A product is aligned when it is both asked for and on the server: 999 has no sheet, so n is 1,
  // and 125 has a sheet of 7 but was not asked for, so it keeps 10.
  const int n = attendre(JournalPullService::instance().alignerSurServeur(
      {QStringLiteral("123"), QStringLiteral("999")}, *fiches));
  EXPECT_EQ(n, 1);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("123")), 38) << "the server's 40 less the unsent sale";
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("125")), 10);
}

}  // namespace
