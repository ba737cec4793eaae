#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <atomic>
#include <memory>

#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "rapports/rapport_categorie.h"
#include "rapports_fixture.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"

namespace {

// Answers are set and received requests are looked up by this path, so it has to match the one the
// service calls.
const QString kCheminCat = QStringLiteral("/meruva/mob/api_rapport_categorie.php");

// Every cell of the table, row by row, joined by "|".
QStringList cellulesCat(const QTableWidget* t) {
  QStringList r;
  QStringList entetes;
  for (int c = 0; c < t->columnCount(); ++c) entetes << t->horizontalHeaderItem(c)->text();
  r << entetes.join('|');
  for (int i = 0; i < t->rowCount(); ++i) {
    QStringList l;
    // A cell without an item reads as empty text, so a row keeps its separators and its columns
    // still line up with the headers.
    for (int c = 0; c < t->columnCount(); ++c) l << (t->item(i, c) ? t->item(i, c)->text() : QString());
    r << l.join('|');
  }
  return r;
}

// Adds two categories to the shared fixture, with helpers for a local query, an opened sheet and a
// canned server answer.
class RapportCategorieTest : public RapportsTest {
 protected:
  void SetUp() override {
    RapportsTest::SetUp();
    // Sales refer to a category by its id_enligne, not by its local row, which is why 7 and 9 are
    // fixed here and used again in the vente calls.
    partout("INSERT INTO categories (categorie, id_enligne, idm) VALUES ('Boissons', '7', 'M1')");
    partout("INSERT INTO categories (categorie, id_enligne, idm) VALUES ('Alimentation', '9', 'M1')");
  }
  void TearDown() override {
    serveurEssai().effacerComportements();
    RapportsTest::TearDown();
  }
  // The final false selects the local tables. An empty idsuc means every branch rather than none.
  static DonneesCategorie local(QDate debut, QDate fin, const QString& idsuc = "S1") {
    return attendre(ReportService::fetchData(debut, fin, "M1", idsuc, false));
  }
  // Returns once the first load, which the sheet starts by itself, has ended. The sheet has no
  // parent, so the unique_ptr is what deletes it.
  std::unique_ptr<FeuilleRapportCategorie> feuille() {
    auto f = std::make_unique<FeuilleRapportCategorie>(nullptr);
    f->resize(640, 720);
    f->show();
    EXPECT_TRUE(attendreQue([&] { return !f->chargement(); }));
    return f;
  }
  void reponseCat(const QByteArray& corps) {
    serveurEssai().setComportement(kCheminCat, {.statut = 200, .corps = corps});
  }
};

// Weeks begin on Monday: 17 March 2024 is a Sunday and goes back to the 11th, while Monday the
// 18th is its own start.
TEST_F(RapportCategorieTest, QuickPeriodsStartOnTheirDay) {
  struct Cas {
    const char* cle;
    QDate aujourdhui, debut;
  };
  const Cas cas[] = {
      {"today", QDate(2024, 3, 17), QDate(2024, 3, 17)}, {"week", QDate(2024, 3, 17), QDate(2024, 3, 11)},
      {"week", QDate(2024, 3, 18), QDate(2024, 3, 18)},  {"month", QDate(2024, 3, 15), QDate(2024, 3, 1)},
      {"year", QDate(2024, 3, 15), QDate(2024, 1, 1)},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(ReportService::debutRapide(c.cle, c.aujourdhui), c.debut)
        << c.cle << c.aujourdhui.toString().toStdString();
  // Thousands are separated by U+202F, a narrow no-break space, and amounts are rounded to two
  // decimals. The .125 is exact in binary, so ,13 shows that a half is rounded away from zero.
  EXPECT_EQ(montants::formatFr(1234.5), QStringLiteral("1\u202f234,50"));
  EXPECT_EQ(montants::formatFr(-1234567.125), QStringLiteral("-1\u202f234\u202f567,13"));
  EXPECT_EQ(montants::formatFr(0), "0,00");
}

// Sales on credit, deleted, outside the period or of another branch stay out. A sale whose
// category is not found is kept under a label of its own, so that the totals still cover it.
TEST_F(RapportCategorieTest, LocalTotalsPerCategoryAndCurrency) {
  // The last three arguments are the status, the branch and the online id of the category.
  vente("2024-03-02", "USD", 10, 0, 1, {}, {}, "0", "S1", "7");
  vente("2024-03-03", "USD", 5.5, 0, 1, {}, {}, "0", "S1", "7");
  vente("2024-03-03", "FC", 1000, 0, 1, {}, {}, "0", "S1", "9");
  vente("2024-03-04", "", 200, 0, 1, {}, {}, "0", "S1", "9");           // empty currency: FC
  vente("2024-03-04", QString(), 300, 0, 1, {}, {}, "0", "S1", "404");  // no such category, no currency
  vente("2024-03-05", "USD", 99, 0, 1, {}, {}, "5", "S1", "7");         // on credit
  vente("2024-03-05", "USD", 99, 0, 1, {}, {}, "1", "S1", "7");         // deleted
  vente("2024-03-05", "USD", 7, 0, 1, {}, {}, "0", "S2", "7");          // another branch
  vente("2024-04-01", "USD", 99, 0, 1, {}, {}, "0", "S1", "7");         // after the period
  // A second local row for the same online id is not counted twice.
  partout("INSERT INTO categories (categorie, id_enligne, idm) VALUES ('Boissons', '7', 'M1')");

  DonneesCategorie d = local(QDate(2024, 3, 1), QDate(2024, 3, 31));
  EXPECT_EQ(d.categories, QStringList({"Alimentation", "Boissons", "Catégorie inconnue"}));
  EXPECT_EQ(d.devises, QStringList({"FC", "USD"}));
  // 1000 in FC plus the 200 whose currency is empty.
  EXPECT_EQ(d.montant("Alimentation", "FC"), 1200);
  // A pair with no sale reads as 0 instead of failing.
  EXPECT_EQ(d.montant("Alimentation", "USD"), 0);
  EXPECT_EQ(d.montant("Boissons", "USD"), 15.5);
  EXPECT_EQ(d.montant("Catégorie inconnue", "FC"), 300);
  // FC adds 1200 for Alimentation and 300 for the unknown category; USD is 10 + 5.5.
  EXPECT_EQ(d.totaux(), (QMap<QString, double>{{"FC", 1500}, {"USD", 15.5}}));

  // No branch: every branch.
  d = local(QDate(2024, 3, 1), QDate(2024, 3, 31), "");
  // 15.5 from S1 plus the 7 sold in S2.
  EXPECT_EQ(d.montant("Boissons", "USD"), 22.5);
}

// The period's first and last days count whole, times of day included; the days beside do not.
TEST_F(RapportCategorieTest, PeriodTakesItsWholeFirstAndLastDays) {
  // The amounts are chosen so that the sum tells which lines were taken: 10 + 20 + 40 + 80 = 150
  // is the four lines of March, and a neighbouring day would add 1, 1000 or 2000. The dates come
  // without a time, with a space before it and with a T, and all three forms must be placed on the
  // right day.
  const struct {
    const char* date;
    double pv;
  } lignes[] = {{"2024-02-29 23:59:59", 1},  {"2024-03-01", 10},          {"2024-03-01 00:00:00", 20},
                {"2024-03-31 23:59:59", 40}, {"2024-03-31T12:00:00", 80}, {"2024-04-01 00:00:00", 1000},
                {"2024-04-01", 2000}};
  for (const auto& l : lignes) vente(l.date, "USD", l.pv, 0, 1, {}, {}, "0", "S1", "7");
  // Every line belongs to S1, so asking for that branch or for all of them must give the same sum.
  for (const QString& suc : {QStringLiteral("S1"), QString()})
    EXPECT_EQ(local(QDate(2024, 3, 1), QDate(2024, 3, 31), suc).montant("Boissons", "USD"), 150)
        << suc.toStdString();
  // The last day alone: 40 + 80, the form with a T included.
  EXPECT_EQ(local(QDate(2024, 3, 31), QDate(2024, 3, 31)).montant("Boissons", "USD"), 120);
}

// The sale is dated 1 April but its journee is 31 March. It stays out of March until jc_actif is
// oui; then it counts in March and is gone from April, so it is never reported in both.
TEST_F(RapportCategorieTest, BusinessDayAxisDecidesTheDay) {
  vente("2024-04-01", "USD", 10, 0, 1, {}, {}, "0", "S1", "7");
  {
    const proprietaires::PorteeEssai essai;
    partout("UPDATE ventes SET journee = '2024-03-31'");
  }
  EXPECT_TRUE(local(QDate(2024, 3, 1), QDate(2024, 3, 31)).vide());
  PreferencesStore::instance().setString("jc_actif", "oui");
  EXPECT_EQ(local(QDate(2024, 3, 1), QDate(2024, 3, 31)).montant("Boissons", "USD"), 10);
  EXPECT_TRUE(local(QDate(2024, 4, 1), QDate(2024, 4, 30)).vide());
}

TEST_F(RapportCategorieTest, OnlineFieldsAnswersAndRefusals) {
  PreferencesStore::instance().setString("internet_only", "oui");
  // The rows mix a total sent as text, a row without a category name, an empty currency with a
  // null total, and a second row for a pair already seen.
  reponseCat(R"({"status":"success","data":[
      {"categorie_nom":"Boissons","devise":"USD","total":"12.5"},
      {"devise":"USD","total":3},
      {"categorie_nom":"Boissons","devise":"","total":null},
      {"categorie_nom":"Boissons","devise":"USD","total":1}]})");
  const DonneesCategorie d =
      attendre(ReportService::fetchData(QDate(2024, 3, 1), QDate(2024, 3, 31), "M1", "", true));
  EXPECT_EQ(d.categories, QStringList({"Boissons", "Catégorie inconnue"}));
  // 12.5 sent as text plus 1 sent as a number: rows of the same category and currency are added
  // up, not overwritten.
  EXPECT_EQ(d.montant("Boissons", "USD"), 13.5);
  EXPECT_EQ(d.montant("Boissons", "FC"), 0);
  // FC comes from the row with an empty currency. Its null total counts as 0, yet the currency
  // still gets its place in the list.
  EXPECT_EQ(d.devises, QStringList({"FC", "USD"}));
  const auto recues = serveurEssai().requetesRecues(kCheminCat);
  ASSERT_EQ(recues.size(), 1);
  // Order and content are both compared. An empty branch is sent as an empty field rather than
  // left out, and date_fin is the last day included, not the day after.
  EXPECT_EQ(recues[0].champs, (ChampsHttp{{"action", "get_categorie"},
                                          {"idm", "M1"},
                                          {"id_suc", ""},
                                          {"date_debut", "2024-03-01"},
                                          {"date_fin", "2024-03-31"}}));

  struct Cas {
    ComportementEssai c;
    QString attendu;
  };
  // A refusal without a message gets a default text, and one with a message is passed on word for
  // word. A body that can't be read is reported with its HTTP status.
  const QList<Cas> cas{
      {{.statut = 200, .corps = R"({"status":"error"})"}, "Erreur API catégorie"},
      {{.statut = 200, .corps = R"({"status":"error","message":"Non"})"}, "Non"},
      {{.statut = 500, .corps = "oops"}, "Réponse illisible (HTTP 500)"},
      // An amount that is no number refuses the answer, never a 0 among the totals.
      {{.statut = 200, .corps = R"({"status":"success","data":[{"categorie_nom":"A","total":"x"}]})"},
       "« total » n'est pas un nombre : « x »"},
      {{.statut = 200, .corps = R"({"status":"success","data":[{"categorie_nom":"A","total":[1]}]})"},
       "« total » n'est pas un nombre : « ? »"}};
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminCat, c.c);
    // Stays empty if nothing is thrown, which fails the comparison, since each case expects a
    // text.
    QString erreur;
    try {
      attendre(ReportService::fetchData(QDate(2024, 3, 1), QDate(2024, 3, 31), "M1", "", true));
    } catch (const std::exception& e) {
      erreur = texteErreur(e);
    }
    EXPECT_EQ(erreur, c.attendu);
  }
}

TEST_F(RapportCategorieTest, SheetOpensOnTheMonthAndCouplesDates) {
  PreferencesStore::instance().setString("internet_only", "oui");
  reponseCat(R"({"status":"success","data":[]})");
  auto f = feuille();
  const QDate aujourdhui = QDate::currentDate();
  EXPECT_EQ(f->debut(), QDate(aujourdhui.year(), aujourdhui.month(), 1));
  EXPECT_EQ(f->fin(), aujourdhui);
  EXPECT_TRUE(f->findChild<QPushButton*>("puce_month")->isChecked());
  EXPECT_FALSE(f->findChild<QPushButton*>("puce_week")->isChecked());
  ASSERT_NE(f->findChild<QPushButton*>("ligneSuccursale"), nullptr);  // "Admin"
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminCat).size(), 1);
  // No sale: the TOTAL row alone, no currency column, nothing to export.
  EXPECT_EQ(cellulesCat(f->table()), QStringList({"Catégorie", "TOTAL"}));
  EXPECT_FALSE(f->boutonExport()->isEnabled());

  // A start chosen after the end pushes the end to the same day, and an end chosen before the
  // start pulls the start back, so the period stays in order both ways.
  f->choisirDebut(aujourdhui.addDays(3));
  EXPECT_EQ(f->fin(), aujourdhui.addDays(3));
  f->choisirFin(aujourdhui.addDays(-40));
  EXPECT_EQ(f->debut(), aujourdhui.addDays(-40));
  EXPECT_TRUE(f->findChild<QPushButton*>("puce_month")->isChecked());  // dates leave the chip as it was
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  // Counted once the loads caused by the two changes are over, so a later difference could only
  // come from choosing the same date again.
  const int avant = int(serveurEssai().requetesRecues(kCheminCat).size());
  f->choisirFin(f->fin());     // the date already shown
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminCat).size(), avant);

  // The reference day is passed in, which makes the result independent of the date of the run.
  f->applyQuick("week", QDate(2024, 3, 17));
  EXPECT_EQ(f->debut(), QDate(2024, 3, 11));
  EXPECT_EQ(f->fin(), QDate(2024, 3, 17));
  EXPECT_TRUE(f->findChild<QPushButton*>("puce_week")->isChecked());
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  // Index 3 is date_debut, in the field order checked by OnlineFieldsAnswersAndRefusals.
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminCat).last().champs.value(3).second, "2024-03-11");

  PreferencesStore::instance().setString("role", "admin");  // exactly "Admin" only
  auto g = feuille();
  EXPECT_EQ(g->findChild<QPushButton*>("ligneSuccursale"), nullptr);
}

TEST_F(RapportCategorieTest, OnlyTheLatestLoadIsShownAndFailuresEmptyTheTable) {
  PreferencesStore::instance().setString("internet_only", "oui");
  // The first period is held until the second's answer has been shown.
  struct Porte {
    ServeurEssai* serveur;
    // Set by the test to release the held request. The interceptor loops on it while the test
    // carries on, so the two run on different threads and the flags have to be atomic.
    std::atomic<bool> ouverte{false};
    // Set by the interceptor once the request to be held has arrived.
    std::atomic<bool> vue{false};
  };
  // The interceptor keeps its own share, so the flags stay valid for a request still held if the
  // test stops early on a failed ASSERT.
  const auto lente = std::make_shared<Porte>();
  lente->serveur = &serveurEssai();
  serveurEssai().setIntercepteur([lente](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ("action") != "get_categorie") return std::nullopt;
    const bool premiere = r.champ("date_debut") == "2024-01-01";
    if (premiere) {
      lente->vue = true;
      // Also ends when patienter returns false, so the wait does not depend on the test opening
      // the gate.
      while (!lente->ouverte && lente->serveur->http().patienter(5)) {
      }
    }
    return ReponseHttp::json(QJsonObject{
        {"status", "success"},
        {"data",
         QJsonArray{QJsonObject{
             {"categorie_nom", premiere ? "Ancienne" : "Nouvelle"}, {"devise", "USD"}, {"total", 1}}}}});
  });
  // The sheet opens on the current month, whose start is not 2024-01-01, so this first load is
  // answered without waiting.
  auto f = feuille();
  f->applyQuick("year", QDate(2024, 3, 17));  // 2024-01-01: held
  // The second period may be asked for only when the first is known to be held, or the answers
  // might come back in order and prove nothing.
  ASSERT_TRUE(attendreQue([&] { return lente->vue.load(); }));
  f->applyQuick("today", QDate(2024, 3, 17));
  // chargement follows the latest request: it is false here although the first has not been
  // answered.
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);  // the first period still waits
  lente->ouverte = true;
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Lets the late answer take its full effect, so that a wrong overwrite by "Ancienne" would be
  // seen in the checks.
  epuiserEvenements();
  ASSERT_FALSE(f->chargement());
  EXPECT_EQ(f->donnees().categories, QStringList({"Nouvelle"}));
  EXPECT_EQ(cellulesCat(f->table()), QStringList({"Catégorie|USD", "Nouvelle|1,00", "TOTAL|1,00"}));
  EXPECT_TRUE(f->boutonExport()->isEnabled());

  // This interceptor answers each get_categorie request with a success, so it has to go before an
  // error can be served.
  serveurEssai().setIntercepteur({});
  serveurEssai().setComportement(kCheminCat,
                                 {.statut = 200, .corps = R"({"status":"error","message":"Non"})"});
  // Created before the load starts, so that the logged error can't be missed.
  CaptureJournal journal;
  f->applyQuick("month", QDate(2024, 3, 17));
  ASSERT_TRUE(attendreQue([&] { return journal.contient("Erreur rafraîchissement : Non"); }));
  ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
  EXPECT_TRUE(f->erreur()->isVisible());
  EXPECT_EQ(f->erreur()->text(), "Non");
  // The "Nouvelle" row from the earlier success is gone: after a failure, old amounts are not left
  // under the new dates, and there is nothing to export.
  EXPECT_EQ(cellulesCat(f->table()), QStringList({"Catégorie", "TOTAL"}));
  EXPECT_FALSE(f->boutonExport()->isEnabled());
}

TEST_F(RapportCategorieTest, PdfTitleNumbersAndPageFooters) {
  auto& p = PreferencesStore::instance();
  reglerPreferences({"entreprise=", "nomsuccursale=Gombe", "nom=Awa"});
  DonneesCategorie d;
  // Ninety rows are enough to fill three pages, and the padded numbers give each category a
  // distinct name.
  for (int i = 0; i < 90; ++i) {
    const QString c = QString("Catégorie %1").arg(i, 2, 10, QChar('0'));
    d.categories << c;
    d.montants[c]["USD"] = 1234.5;
  }
  d.devises = {"USD"};
  int pages = 0;
  // BlancsPdf::Otes strips the blanks from the extracted text, which is why the expected strings
  // below are written without spaces.
  const QStringList textes = textesPagesPdf(
      ReportService::_exportPdf(d, QDate(2024, 3, 1), QDate(2024, 3, 31), "Gombe", &pages), BlancsPdf::Otes);
  // The count given back through the pointer must agree with the pages really found in the file.
  // Both are asserted before the texts are indexed.
  ASSERT_EQ(pages, 3);
  ASSERT_EQ(textes.size(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(textes[i].contains(QString("MERUVAparQuovane•Page%1/3").arg(i + 1)))
        << textes[i].right(200).toStdString();
  EXPECT_TRUE(textes[0].startsWith("MERUVA")) << textes[0].left(100).toStdString();  // empty firm name
  EXPECT_TRUE(textes[0].contains("RAPPORTPARCATÉGORIEETDEVISE"));
  EXPECT_TRUE(textes[0].contains("Agent:Awa"));
  EXPECT_TRUE(textes[0].contains("Période:01/03/2024-31/03/2024"));
  EXPECT_TRUE(textes[0].contains("Catégories:90"));
  EXPECT_TRUE(textes[0].contains("234,50"));
  // 90 × 1234.5 = 111105. The total row falls on the last page, and searching for its end alone
  // leaves the thousands separator out of the check.
  EXPECT_TRUE(textes[2].contains("105,00USD")) << textes[2].right(300).toStdString();
  EXPECT_TRUE(textes[1].contains("CatégorieUSD"));  // the header on every page

  // A branch named like the firm is not repeated; no branch reads all branches.
  p.setString("entreprise", "Gombe");
  const QString t = textesPagesPdf(ReportService::_exportPdf(d, QDate(2024, 3, 1), QDate(2024, 3, 31), ""),
                                   BlancsPdf::Otes)[0];
  // The branch argument is empty here, so a second "Gombe" could only come from the nomsuccursale
  // preference, which now equals entreprise.
  EXPECT_EQ(t.count("Gombe"), 1) << t.left(300).toStdString();
  EXPECT_TRUE(t.contains("Succursale:Touteslessuccursales"));
}

// Produces images to be looked at, in both themes, and the first page of the PDF. It is skipped
// unless MERUVA_CAPTURES names a folder.
TEST_F(RapportCategorieTest, Captures) {
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossierCaptures.isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES unset";
  const QDate j = QDate::currentDate();
  const QString jour = QDate(j.year(), j.month(), 1).toString("yyyy-MM-dd");
  vente(jour, "USD", 1250.75, 0, 1, {}, {}, "0", "S1", "7");
  vente(jour, "FC", 45000, 0, 1, {}, {}, "0", "S1", "9");
  vente(jour, "USD", 80, 0, 1, {}, {}, "0", "S1", "9");
  // No category has the id 55, so the capture also shows the row for unknown categories.
  vente(jour, "FC", 3500, 0, 1, {}, {}, "0", "S1", "55");
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QWidget fond;
    fond.resize(760, 820);
    fond.show();
    auto* f = new FeuilleRapportCategorie(&fond);
    f->show();
    ASSERT_TRUE(attendreQue([&] { return !f->chargement(); }));
    epuiserEvenements();
    capturer(f, "FeuilleRapportCategorie");
    // Deleting a child removes it from its parent, so fond does not delete it a second time. If
    // the ASSERT above leaves early, fond deletes it instead.
    delete f;
  }
  theme::appliquer(false);
  PreferencesStore::instance().setString("entreprise", "Ets Lumière");
  const QByteArray pdf = ReportService::_exportPdf(local(QDate(j.year(), j.month(), 1), j),
                                                   QDate(j.year(), j.month(), 1), j, "Gombe");
  // save() does not create folders and returns false if the target is missing, so the folder has
  // to exist beforehand.
  EXPECT_TRUE(premierePagePdf(pdf, 1.5).save(dossierCaptures + "/rapport_categorie_page1.png"));
}

}  // namespace
