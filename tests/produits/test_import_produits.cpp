/*
 * Checks how product rows from a spreadsheet are parsed, written as a template, exported and
 * imported. Rows pass through parser, which drops the header and nameless rows and either returns
 * products of 13 text fields or throws with the sheet line at fault; importer then takes those
 * products and writes them locally in batches of 300, or posts them in batches of 100 when
 * internet_only is "oui". The ProduitsClasseur tests need neither database nor server, while the
 * ImportProduitsTest ones share one database, one preferences store, one test server and one
 * clock, which the fixture prepares and resets. Tests that predict generated codes freeze the
 * clock before importing, because those codes are computed from it.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "produits/produits_excel_service.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/listes_stock_service.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "tableur/spreadsheet_reader.h"

namespace testImportProduits {

namespace {

// The online test uses this path both to read the requests received and to script failures, so it
// has to be the very path the importer posts to.
const QString kCheminImport = QStringLiteral("/meruva/mob/api_import_produits.php");

// Builds a full row of 13 cells in sheet order, so tests can overwrite a cell by index: 6 is the
// expiry, 7 the nature, 8 the barcode, 9 the currency. The fixed cells matter to later
// expectations: a minimum stock of 2 and buyer points of "1,5", which must come back as 1.5.
QStringList ligneProduit(const QString& nom, const QString& pa = QStringLiteral("100"),
                         const QString& pv = QStringLiteral("150"), const QString& qte = QStringLiteral("3"),
                         const QString& cat = {}, const QString& barcode = {}, const QString& nature = {},
                         const QString& devise = QStringLiteral("FC")) {
  return {nom,
          pa,
          pv,
          qte,
          cat,
          QStringLiteral("2"),
          QString(),
          nature,
          barcode,
          devise,
          QStringLiteral("1,5"),
          QString(),
          QString()};
}

TEST(ProduitsClasseur, EnteteEtLignesVides) {
  // Each case gives the raw rows and the product names expected from them, in order. A first cell
  // of "Produit" or "produit" marks a header even when the other titles are shortened, but
  // "Produits" and "Produit papaye" are kept as products. The word in the nature column does not
  // make a header either, which is why "Savon" survives. A row whose name is empty or blank is
  // dropped even if its prices are filled in.
  struct {
    const char* cas;
    LignesTableur lignes;
    QStringList noms;
  } cas[] = {
      {"entête du modèle", {ProduitsExcelService::entetes(), ligneProduit("Riz")}, {"Riz"}},
      {"entête minimal", {{"produit", "achat"}, ligneProduit("Riz")}, {"Riz"}},
      {"entête de la première colonne", {{"produit", "prix"}, ligneProduit("Riz")}, {"Riz"}},
      {"une seule colonne", {{"Produit"}, {"Riz"}, {"Sel"}}, {"Riz", "Sel"}},
      {"pas un entête", {{"Produits"}, {"Riz"}}, {"Produits", "Riz"}},
      {"entête abrégé", {{"Produit", "PA", "PV", "qté"}, ligneProduit("Riz")}, {"Riz"}},
      {"produit papaye", {ligneProduit("Produit papaye"), ligneProduit("Riz")}, {"Produit papaye", "Riz"}},
      {"Produit de nature Produit", {ligneProduit("Savon", "10", "20", "1", {}, {}, "Produit")}, {"Savon"}},
      {"sans entête", {ligneProduit("Sel"), ligneProduit("Riz")}, {"Sel", "Riz"}},
      {"première cellule vide",
       {ligneProduit("Sel"), ligneProduit(""), {"", "", ""}, {}, ligneProduit("  ")},
       {"Sel"}},
      {"rien", {}, {}},
      // The reader gives each row at its rank in the sheet: a table lower down has empty rows above.
      {"table à partir de la ligne 3",
       {{}, {}, ProduitsExcelService::entetes(), ligneProduit("Riz")},
       {"Riz"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    QStringList noms;
    for (const ProduitClasseur& p : ProduitsExcelService::parser(c.lignes)) {
      // Rows of a single cell, such as {"Riz"}, must also yield all 13 fields: the missing cells
      // are filled in rather than left out, so callers can read any field by key.
      EXPECT_EQ(p.size(), 13);
      noms << p.value(QStringLiteral("produit"));
    }
    EXPECT_EQ(noms, c.noms);
  }
  // A row of two cells shows both the trimming and the defaults: " 5 " becomes "5", the absent
  // nature becomes "Produit", and the absent last column is an empty string.
  const ProduitClasseur court = ProduitsExcelService::parser({{" Riz ", " 5 "}}).value(0);
  EXPECT_EQ(court.value(QStringLiteral("produit")), QStringLiteral("Riz"));
  EXPECT_EQ(court.value(QStringLiteral("pa")), QStringLiteral("5"));
  EXPECT_EQ(court.value(QStringLiteral("nature")), QStringLiteral("Produit"));
  EXPECT_EQ(court.value(QStringLiteral("point_parrain2")), QString());
}

// A number that is none, or below zero, refuses the file with its line: never a silent 0, never a
// stock below zero without a movement.
TEST(ProduitsClasseur, NombresRefusesAvecLaLigne) {
  const QStringList entete = ProduitsExcelService::entetes();
  // The line in each message is the row's 1-based rank in the sheet, with header and blank rows
  // counted. For example, two blank rows and a header put "Sel" at index 3, hence "Ligne 4".
  // Limits differ by column: 10^12 for prices, 10^9 for quantities and points. "1e308" is a finite
  // double and so is reported as over the limit, whereas "1E+400" does not fit a double and is
  // reported as not a number. "1,000" is refused because it could mean one or one thousand.
  struct {
    LignesTableur lignes;
    const char* message;
  } cas[] = {
      {{entete, ligneProduit("Riz"), ligneProduit("Sel", "100", "150", "-5")},
       "Ligne 3 : « Qté » doit être un nombre positif ou nul (« -5 »)."},
      {{ligneProduit("Riz", "-1")},
       "Ligne 1 : « Prix d'Achat » doit être un nombre positif ou nul (« -1 »)."},
      {{ligneProduit("Riz", "100", "cher")},
       "Ligne 1 : « Prix de Vente » doit être un nombre positif ou nul (« cher »)."},
      {{entete, {"Riz", "1", "2", "3", "", "2,5"}},
       "Ligne 2 : « Stock minimum » doit être un nombre entier positif ou nul (« 2,5 »)."},
      {{entete, {"Riz", "1", "2", "3", "", "", "", "", "", "", "", "", "beaucoup"}},
       "Ligne 2 : « Points parrain 2 » doit être un nombre positif ou nul (« beaucoup »)."},
      {{entete, {"Riz", "1.500,50"}},
       "Ligne 2 : « Prix d'Achat » doit être un nombre positif ou nul (« 1.500,50 »)."},
      {{entete, {"Riz", "1,000"}},
       "Ligne 2 : « Prix d'Achat » est ambigu (« 1,000 ») : écrivez 1000 ou 1 000 pour mille, 1,5 pour un et "
       "demi."},
      // A blank row in the middle and a table starting lower down keep the rows' own numbers.
      {{entete, ligneProduit("Riz"), {}, ligneProduit("Sel", "100", "150", "douze")},
       "Ligne 4 : « Qté » doit être un nombre positif ou nul (« douze »)."},
      {{{}, {}, entete, ligneProduit("Sel", "100", "150", "douze")},
       "Ligne 4 : « Qté » doit être un nombre positif ou nul (« douze »)."},
      // Past its column's bound a number is no product's: the totals would lose their cents.
      {{entete, ligneProduit("Riz"), {"Sel", "1e308"}},
       "Ligne 3 : « Prix d'Achat » dépasse 1\u202f000\u202f000\u202f000\u202f000 (« 1e308 »)."},
      {{ligneProduit("Riz", "100", "150", "99999999999999999999")},
       "Ligne 1 : « Qté » dépasse 1\u202f000\u202f000\u202f000 (« 99999999999999999999 »)."},
      {{entete, {"Riz", "1", "2", "3", "", "", "", "", "", "", "2E+10"}},
       "Ligne 2 : « Points acheteur » dépasse 1\u202f000\u202f000\u202f000 (« 2E+10 »)."},
      {{entete, {"Riz", "1", "1E+400"}},
       "Ligne 2 : « Prix de Vente » doit être un nombre positif ou nul (« 1E+400 »)."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    try {
      ProduitsExcelService::parser(c.lignes);
      // Reaching this line means that parser did not throw; without it, a case wrongly accepted
      // would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ErreurFormatTableur& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  // What people and spreadsheet programs write stays readable.
  const QList<ProduitClasseur> lus =
      ProduitsExcelService::parser({{"Riz", "1 500,50", "2E+3", "0", "", "4", "", "", "", "", "0,5"},
                                    {"Or", "1000000000000", "1E+12", "1e9", "", "1000000000"}});
  // The second row sits exactly on the limits, 10^12 for both prices and 10^9 for the quantity and
  // the minimum stock, so the limits themselves are accepted. If either row were refused, parser
  // would throw and the test would fail before this line.
  ASSERT_EQ(lus.size(), 2);
  // The exponent form typed in the cell, "2E+3", must still read as 2000 from the parsed field.
  EXPECT_DOUBLE_EQ(ProduitsExcelService::_lireNombre(lus[0].value(QStringLiteral("pv"))), 2000);
}

// An expiry is stored as the product form stores it, whatever the workbook holds: a date cell (its
// day number), an ISO, compact or French date; anything else refuses the file with its line.
TEST(ProduitsClasseur, DatesDExpirationAuFormatStocke) {
  const QStringList entete = ProduitsExcelService::entetes();
  // Day numbers count from 1899-12-30, so 46387 is 2026-12-31, and the .75 (18:00) is dropped.
  // Eight digits are taken as a compact date and not as a day number. Slashed dates are day first:
  // "1/2/2027" is 1 February, and "12/31/2026" is refused since there is no month 31. A small
  // number such as "20" is refused too, although it could be counted from the same origin.
  struct {
    const char* cellule;
    const char* attendu;  // the stored text, or the refusal
  } cas[] = {
      {"46387", "2026-12-31"},
      {"46387.75", "2026-12-31"},
      {"2026-12-31", "2026-12-31"},
      {"2026-12-31T00:00:00", "2026-12-31"},
      {"20261130", "2026-11-30"},
      {"31/12/2026", "2026-12-31"},
      {"1/2/2027", "2027-02-01"},
      {"31.12.2026", "2026-12-31"},
      {"", ""},
      {"31/02/2026",
       "Ligne 2 : « Date expiration » doit être une date, 31/12/2026 ou 2026-12-31 (« 31/02/2026 »)."},
      {"12/31/2026",
       "Ligne 2 : « Date expiration » doit être une date, 31/12/2026 ou 2026-12-31 (« 12/31/2026 »)."},
      {"bientôt",
       "Ligne 2 : « Date expiration » doit être une date, 31/12/2026 ou 2026-12-31 (« bientôt »)."},
      {"20", "Ligne 2 : « Date expiration » doit être une date, 31/12/2026 ou 2026-12-31 (« 20 »)."},
      {"-46387", "Ligne 2 : « Date expiration » doit être une date, 31/12/2026 ou 2026-12-31 (« -46387 »)."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cellule);
    QStringList ligne = ligneProduit("Riz");
    ligne[6] = QString::fromUtf8(c.cellule);
    const QString attendu = QString::fromUtf8(c.attendu);
    // One expected text serves both outcomes. If a bad date were accepted, the stored value would
    // differ from the refusal message, and if a good date were refused, the message would differ
    // from the date, so both mistakes fail.
    try {
      const QList<ProduitClasseur> lus = ProduitsExcelService::parser({entete, ligne});
      ASSERT_EQ(lus.size(), 1);
      EXPECT_EQ(lus[0].value(QStringLiteral("dateexp")), attendu);
    } catch (const ErreurFormatTableur& e) {
      EXPECT_EQ(e.message(), attendu);
    }
  }
  // A currency typed in lower case is the one the lists write.
  EXPECT_EQ(ProduitsExcelService::parser({ligneProduit("Riz", "1", "2", "3", {}, {}, {}, " usd ")})
                .value(0)
                .value(QStringLiteral("devise")),
            QStringLiteral("USD"));
}

TEST(ProduitsClasseur, NombresEtDates) {
  // These helpers are more lenient than parser: unreadable text gives 0 from _lireNombre and an
  // empty string from _nombreRelisible, and "-3" is read as it stands. Refusing negatives and bad
  // text is left to parser. The empty string lets an export tell "no number" from a true zero,
  // which _lireNombre alone cannot.
  struct {
    const char* texte;
    double lu;
    const char* relisible;
  } nombres[] = {{"1 500,50", 1500.5, "1500.5"},
                 {"1.500,50", 0, ""},
                 {"500.0", 500, "500"},
                 {"12,5", 12.5, "12.5"},
                 {"", 0, ""},
                 {"abc", 0, ""},
                 {"-3", -3, "-3"},
                 {"1e3", 1000, "1000"}};
  for (const auto& n : nombres) {
    SCOPED_TRACE(n.texte);
    EXPECT_DOUBLE_EQ(ProduitsExcelService::_lireNombre(QString::fromUtf8(n.texte)), n.lu);
    EXPECT_EQ(ProduitsExcelService::_nombreRelisible(QString::fromUtf8(n.texte)),
              QString::fromUtf8(n.relisible));
  }
  // A double must be written with enough digits to read back as the same value; 0.1 + 0.2 needs 17
  // significant digits, and rounding to "0.3" would change it.
  EXPECT_EQ(ProduitsExcelService::_nombreRelisible(QVariant(0.1 + 0.2)),
            QStringLiteral("0.30000000000000004"));
  // dateIso takes stored dates, not what people type: ISO and compact forms give the day, with a
  // time part cut off, while French dates and day numbers give an empty string. It goes by shape
  // and not by calendar, as the last case shows: "2026-13-45x" gives "2026-13-45".
  struct {
    const char* valeur;
    const char* iso;
  } dates[] = {{"2026-12-31", "2026-12-31"},
               {"2026-12-31 10:00:00", "2026-12-31"},
               {"20261231", "2026-12-31"},
               {"20261231T101500", "2026-12-31"},
               {"31/12/2026", ""},
               {"46022", ""},
               {"NULL", ""},
               {"0000-00-00", ""},
               {"", ""},
               {"2026-13-45x", "2026-13-45"}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.valeur);
    EXPECT_EQ(ProduitsExcelService::dateIso(QString::fromUtf8(d.valeur)), QString::fromUtf8(d.iso));
  }
}

TEST(ProduitsClasseur, ModeleEtRelecture) {
  const LignesTableur m = ProduitsExcelService::modeleRows();
  // One header and 21 products. The size is asserted first because the lines below index up to row
  // 21.
  ASSERT_EQ(m.size(), 22);
  EXPECT_EQ(m[0], ProduitsExcelService::entetes());
  EXPECT_EQ(m[1][8], QStringLiteral("600000000001"));
  EXPECT_EQ(m[21][8], QStringLiteral("600000000021"));
  // One sample product has no barcode, so the template also shows that this column may be left
  // empty.
  EXPECT_EQ(m[19][8], QString());
  EXPECT_EQ(m[20][7], QStringLiteral("Service"));
  EXPECT_EQ(m[20][9], QStringLiteral("USD"));
  // The template survives our writer and reader, and parses to its 21 products.
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("modele.xlsx"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(SpreadsheetReader::buildXlsxBytes(m, QStringLiteral("Produits")));
  // The file is closed before it is read back, so that buffered bytes reach the disk; otherwise
  // the reader could find a truncated workbook.
  f.close();
  const QList<ProduitClasseur> lus = ProduitsExcelService::parser(SpreadsheetReader::readRows(chemin));
  ASSERT_EQ(lus.size(), 21);
  // Parsed products are one rank behind the template rows because the header is gone: index 6 here
  // is row 7 of the template.
  EXPECT_EQ(lus[6].value(QStringLiteral("produit")), QStringLiteral("Eau minérale 1.5L"));
  EXPECT_EQ(lus[1].value(QStringLiteral("dateexp")), QStringLiteral("2026-12-31"));

  // Export rows: own category text first, else the map's name; numbers re-readable.
  const Rows produits{
      {{"produit", " Sel "},
       {"pa", 500.0},
       {"pv", "12,5"},
       {"qte", 3},
       {"id_categorie", "A1"},
       {"dateexp", "20270101"},
       {"stoc_risque", 2},
       {"barcode", " 42 "},
       {"devise", "USD"},
       {"point_acheteur", 1.5}},
      {{"produit", "Riz"}, {"categorie", "Vivres"}, {"id_categorie", "A1"}, {"nature", "Service"}}};
  const LignesTableur e =
      ProduitsExcelService::lignesPourImport(produits, {{QStringLiteral("A1"), QStringLiteral("Épices")}});
  ASSERT_EQ(e.size(), 3);
  // All 13 cells are compared: text is trimmed, "12,5" becomes "12.5", "20270101" becomes an ISO
  // date, and the missing nature is written as "Produit". Absent points stay empty instead of
  // turning into 0.
  EXPECT_EQ(e[1], (QStringList{"Sel", "500", "12.5", "3", "Épices", "2", "2027-01-01", "Produit", "42", "USD",
                               "1.5", "", ""}));
  EXPECT_EQ(e[2][4], QStringLiteral("Vivres"));
  EXPECT_EQ(e[2][7], QStringLiteral("Service"));
}

// A real spreadsheet program opens the template and saves it again: the 22 rows come back. Runs only
// where LibreOffice is installed (it is no build dependency).
TEST(ProduitsClasseur, ModeleOuvertParUnTableur) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice absent";
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("modele_produits.xlsx"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(SpreadsheetReader::buildXlsxBytes(ProduitsExcelService::modeleRows(), QStringLiteral("Produits")));
  f.close();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // LibreOffice keeps its user profile under HOME. Pointing it at the temporary directory keeps
  // the test from touching the real profile or depending on its settings.
  env.insert(QStringLiteral("HOME"), d.path());
  p.setProcessEnvironment(env);
  p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("--outdir"),
                    d.filePath(QStringLiteral("sortie")), chemin});
  // The wait is three minutes because a first start also has to create the profile; QProcess's
  // default of 30 seconds could be too short on a slow machine.
  ASSERT_TRUE(p.waitForFinished(180000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // The converter keeps the base name and writes to the output directory, so this is the re-saved
  // copy and not the file written above.
  const LignesTableur relu =
      SpreadsheetReader::readRows(d.filePath(QStringLiteral("sortie/modele_produits.xlsx")));
  EXPECT_EQ(relu.size(), 22);
  EXPECT_EQ(ProduitsExcelService::parser(relu).size(), 21);
}

// Gives each import test a ready database, a test server and a signed-in user of firm F1, branch
// S1. The helpers below read the tables directly, so what was written is checked without going
// through the code under test.
class ImportProduitsTest : public TestServeurEssai {
 protected:
  // The base class is set up before the database is opened and the preferences are written. The
  // sync service is reset so that the passes counted later come from this test, and delays are cut
  // to a hundredth. The currency preference, USD, is what the importer uses for rows that name
  // none.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    horloge::setFacteurDelais(0.01);
    reglerPreferences({"idm=F1", "idsuc=S1", "nom=Awa", "email=awa@exemple.cd", "devise=USD"});
  }
  // Undoes the setup in the opposite direction, the base class last. The clock and the delay
  // factor are global, so a frozen time or a shortened delay would otherwise leak into the next
  // test.
  void TearDown() override {
    AutoSyncService::instance().reinitialiser();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }
  // Inserts a product without the importer, to stand for one already present. In the duplicate
  // test, status 0 is a live product and 1 a deleted one.
  static void produitExistant(const QString& nom, const QString& suc, int status, const QString& bc) {
    DatabaseService::instance().insert(
        QStringLiteral("produits"),
        {{"produit", nom}, {"idm", "F1"}, {"id_suc", suc}, {"status", status}, {"barcode", bc}});
  }
  // Runs the whole path: parser first, so a bad cell throws before any import starts, then
  // importer, waiting for its result. When progres is given, it collects the running count
  // reported after each batch; the second argument of the callback is ignored.
  static ResultatImportProduits importer(const LignesTableur& lignes, QList<int>* progres = nullptr) {
    return attendre(
        ProduitsExcelService::importer(ProduitsExcelService::parser(lignes), [progres](int fait, int) {
          if (progres) progres->append(fait);
        }));
  }
  // Looks only in branch S1, the one set in the preferences. If nothing matches, the row is empty
  // and its fields read as null values, so a missing product shows up as a failed comparison.
  static Row produit(const QString& nom) {
    return DatabaseService::instance()
        .rawQuery(
            QStringLiteral("SELECT * FROM produits WHERE produit = ? AND id_suc = 'S1' AND etat = 'no'"),
            {nom})
        .value(0);
  }
  // Returns the stock movements recorded under a product name; an empty result is how the tests
  // see that no stock was entered.
  static Rows entrees(const QString& nom) {
    return DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM entre_sorties WHERE produit = ?"), {nom});
  }
};

TEST_F(ImportProduitsTest, DoublonsEtCodesBarres) {
  produitExistant(QStringLiteral("Sucre"), QStringLiteral("S1"), 0, QStringLiteral("111"));
  produitExistant(QStringLiteral("Sel"), QStringLiteral("S2"), 0, QStringLiteral("222"));
  produitExistant(QStringLiteral("Huile"), QStringLiteral("S1"), 1, QStringLiteral("333"));
  // Generated barcodes come from the clock. Freezing it makes the time read after the import equal
  // to the one the importer used, so the codes can be predicted exactly.
  horloge::fixer(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
  CaptureJournal journal;
  const ResultatImportProduits r = importer({
      ProduitsExcelService::entetes(),
      ligneProduit("Riz", "100", "150", "3", {}, "777"),
      ligneProduit("RIZ"),
      ligneProduit("sucre"),                            // live in this branch
      ligneProduit("Sel", "1", "2", "1", {}, "222"),    // live elsewhere, its code taken
      ligneProduit("Huile", "1", "2", "1", {}, "333"),  // deleted here, code of a deleted product
      ligneProduit("Mil", "1", "2", "1", {}, "777"),    // code of an earlier row
      ligneProduit("Maïs", "1", "2", "1", {}, " 888 "),
  });
  // The five are Riz, Sel, Huile, Mil and Maïs; the two ignored are "RIZ", which repeats an
  // earlier row in another case, and "sucre", live in this branch. A name used in another branch
  // or by a deleted product does not block the row, but a barcode used there does: the row is kept
  // and gets a new code.
  EXPECT_EQ(r.imported, 5);
  EXPECT_EQ(r.ignored, 2);
  EXPECT_EQ(r.online, 0);
  EXPECT_TRUE(r.erreur.isEmpty());
  EXPECT_EQ(produit(QStringLiteral("Riz")).value(QStringLiteral("barcode")), QStringLiteral("777"));
  EXPECT_EQ(produit(QStringLiteral("Maïs")).value(QStringLiteral("barcode")), QStringLiteral("888"));
  const qint64 debutUs = horloge::maintenant().toMSecsSinceEpoch() * 1000;
  // The rank is the product's zero-based place in the parsed list, without the header but with
  // ignored rows counted: Riz 0, RIZ 1, sucre 2, Sel 3. The code is the last 13 digits of the
  // start time in microseconds plus that rank, so rows of one import get different codes even
  // under a frozen clock.
  struct {
    const char* nom;
    int rang;
  } generes[] = {{"Sel", 3}, {"Huile", 4}, {"Mil", 5}};
  for (const auto& g : generes) {
    SCOPED_TRACE(g.nom);
    EXPECT_EQ(produit(QString::fromUtf8(g.nom)).value(QStringLiteral("barcode")).toString(),
              QString::number(debutUs + g.rang).right(13));
  }
}

TEST_F(ImportProduitsTest, ValeursEcrites) {
  horloge::fixer(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
  const ResultatImportProduits r = importer({
      ligneProduit("Consultation", "0", "10000", "2", "Services", {}, "service"),
      ligneProduit("Gants", "", "1 500,50", "12", "services ", {}, "Consommable", ""),
      ligneProduit("Papier", "", "7", "0", "", {}, "Produit", " "),
      {"Stylo", "1", "2", "1", "", ""},
      {"Cahier", "1", "2", "1", "", "5"},
  });
  EXPECT_EQ(r.imported, 5);
  // Only Consultation names a currency. Gants has an empty cell, Papier a blank one, and the two
  // short rows have no such cell; all four count as lacking it.
  EXPECT_EQ(r.sansDevise, 4);
  const Row consultation = produit(QStringLiteral("Consultation"));
  // A purchase price of zero or nothing takes the selling price: "0" becomes 10000 here, and the
  // empty cell of Gants becomes 1500.5 below.
  EXPECT_DOUBLE_EQ(consultation.value(QStringLiteral("pa")).toDouble(), 10000);
  EXPECT_TRUE(entrees(QStringLiteral("Consultation")).isEmpty()) << "a service holds no stock";
  const QString ref = consultation.value(QStringLiteral("id_categorie")).toString();
  // The category id contains the frozen date, 4 May 2026, after the letter A.
  EXPECT_TRUE(ref.startsWith(QStringLiteral("A20260504")));
  const Row gants = produit(QStringLiteral("Gants"));
  EXPECT_EQ(gants.value(QStringLiteral("id_categorie")).toString(), ref)
      << "one category, case and blanks aside";
  EXPECT_DOUBLE_EQ(gants.value(QStringLiteral("pv")).toDouble(), 1500.5);
  EXPECT_DOUBLE_EQ(gants.value(QStringLiteral("pa")).toDouble(), 1500.5);
  EXPECT_DOUBLE_EQ(gants.value(QStringLiteral("tot_pv")).toDouble(), 1500.5 * 12);
  EXPECT_EQ(gants.value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  EXPECT_DOUBLE_EQ(gants.value(QStringLiteral("point_acheteur")).toDouble(), 1.5);
  EXPECT_TRUE(gants.value(QStringLiteral("iu")).toString().startsWith(QStringLiteral("ZEV")))
      << "each product row its own merge key, from the write layer";
  const Rows g = entrees(QStringLiteral("Gants"));
  ASSERT_EQ(g.size(), 1);
  EXPECT_DOUBLE_EQ(g[0].value(QStringLiteral("qte")).toDouble(), 12);
  // Gants is at rank 1 in the parsed list, hence the + 1 on the start time. The same stamp goes
  // into the movement's number, after the user's email, and into its key.
  const QString stamp = QString::number(horloge::maintenant().toMSecsSinceEpoch() * 1000 + 1);
  EXPECT_EQ(g[0].value(QStringLiteral("num")).toString(), QStringLiteral("ELawa@exemple.cd_") + stamp);
  const QString iu = g[0].value(QStringLiteral("iu")).toString();
  // The length is "E", the stamp, then four more characters. Their content is not checked because
  // it cannot be predicted here.
  EXPECT_TRUE(iu.startsWith(QStringLiteral("E") + stamp) && iu.size() == stamp.size() + 5)
      << iu.toStdString();
  EXPECT_EQ(g[0].value(QStringLiteral("numero_facture")).toString(), iu);
  EXPECT_EQ(g[0].value(QStringLiteral("date_operation")).toString(), QStringLiteral("2026-05-04"));
  // The movement must point to the product row created by the same import, or the stock would
  // belong to no product.
  EXPECT_EQ(g[0].value(QStringLiteral("id_produit")).toLongLong(),
            gants.value(QStringLiteral("id")).toLongLong());
  EXPECT_TRUE(entrees(QStringLiteral("Papier")).isEmpty()) << "quantity 0";
  EXPECT_EQ(produit(QStringLiteral("Papier")).value(QStringLiteral("id_categorie")).toString(), QString());
  EXPECT_EQ(produit(QStringLiteral("Stylo")).value(QStringLiteral("stoc_risque")).toInt(), 0);
  EXPECT_EQ(produit(QStringLiteral("Cahier")).value(QStringLiteral("stoc_risque")).toInt(), 5);
  // The category row must carry the same reference in both id_enligne and iu, and exist once
  // although two rows named it.
  EXPECT_EQ(
      DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM categories WHERE id_enligne = ? AND iu = ?"),
                    {ref, ref})[0]
          .value(QStringLiteral("n"))
          .toInt(),
      1);
}

// Imported expiries reach the expired products' list: the one expired a month ago and the one that
// expires tomorrow, written as a date cell and in French.
TEST_F(ImportProduitsTest, DatesImporteesVuesDansLesPerimes) {
  // Dates are set relative to today so that the test does not go stale: a fixed expiry would
  // sooner or later change lists.
  const QDate jour = QDate::currentDate();
  QStringList passe = ligneProduit("Lait");
  // Turns the date into the day number a spreadsheet stores, counted from 1899-12-30; the next two
  // rows use the French and compact forms.
  passe[6] = QString::number(QDate(1899, 12, 30).daysTo(jour.addMonths(-1)));
  QStringList demain = ligneProduit("Yaourt");
  demain[6] = jour.addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
  QStringList loin = ligneProduit("Sel");
  loin[6] = jour.addYears(2).toString(QStringLiteral("yyyyMMdd"));
  EXPECT_EQ(importer({ProduitsExcelService::entetes(), passe, demain, loin}).imported, 3);
  EXPECT_EQ(produit(QStringLiteral("Lait")).value(QStringLiteral("dateexp")),
            jour.addMonths(-1).toString(Qt::ISODate));
  EXPECT_EQ(produit(QStringLiteral("Sel")).value(QStringLiteral("dateexp")),
            jour.addYears(2).toString(Qt::ISODate));
  QStringList vus;
  for (const Row& r : attendre(ListesStockService::expirants(30)))
    vus << r.value(QStringLiteral("produit")).toString();
  // With a window of 30 days, milk already expired and yoghurt due tomorrow are listed, in that
  // order, while salt due in two years is left out.
  EXPECT_EQ(vus, (QStringList{QStringLiteral("Lait"), QStringLiteral("Yaourt")}));
}

TEST_F(ImportProduitsTest, LotsDe300EtUnSeulAvis) {
  LignesTableur lignes;
  // 650 rows make two full batches of 300 and a last one of 50. The category numbers wrap at 50,
  // so the first batch already creates them all and the later ones must reuse them.
  for (int i = 0; i < 650; ++i)
    lignes << ligneProduit(QStringLiteral("P%1").arg(i), "1", "2", "1", QStringLiteral("Cat%1").arg(i % 50));
  QList<int> progres;
  const ResultatImportProduits r = importer(lignes, &progres);
  EXPECT_EQ(r.imported, 650);
  // The callback reports cumulative totals, one per batch, and the last equals the row count even
  // when the batch is not full.
  EXPECT_EQ(progres, (QList<int>{300, 600, 650}));
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM categories"))[0]
                .value("n")
                .toInt(),
            50);
  EXPECT_TRUE(attendreQue([] { return AutoSyncService::instance().passesLancees() > 0; }))
      << "told at the end";
}

TEST_F(ImportProduitsTest, UnEchecLocalGardeLesLotsEcrits) {
  LignesTableur lignes;
  for (int i = 0; i < 400; ++i) lignes << ligneProduit(QStringLiteral("P%1").arg(i));
  // The trigger makes SQLite refuse one row in the middle of the second batch. ABORT undoes only
  // the failing statement, so P300 to P349, inserted just before, disappear only if the whole
  // batch is rolled back. Being TEMP, the trigger is not stored in the database file.
  semis(DatabaseService::instance())
      .execute(QStringLiteral(
          "CREATE TEMP TRIGGER panne_import BEFORE INSERT ON produits WHEN NEW.produit = 'P350' BEGIN "
          "SELECT RAISE(ABORT, 'disque plein'); END"));
  const ResultatImportProduits r = importer(lignes);
  // The first batch was committed before the failure and stays. The result carries both that count
  // and the error text, so the caller can report a partial import.
  EXPECT_EQ(r.imported, 300);
  EXPECT_TRUE(r.erreur.contains(QStringLiteral("disque plein"))) << r.erreur.toStdString();
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))[0]
                .value("n")
                .toInt(),
            300);
  EXPECT_TRUE(attendreQue([] { return AutoSyncService::instance().passesLancees() > 0; }))
      << "the committed rows are told";
}

TEST_F(ImportProduitsTest, ExportReimporteLesMemesProduits) {
  ASSERT_EQ(importer(ProduitsExcelService::modeleRows()).imported, 21);
  auto& db = DatabaseService::instance();
  // Exported rows need category names, while products store only ids; this map from id to name is
  // what lignesPourImport uses for the translation.
  QHash<QString, QString> categories;
  for (const Row& c : db.rawQuery(QStringLiteral("SELECT categorie, id_enligne FROM categories")))
    categories.insert(c.value(QStringLiteral("id_enligne")).toString(),
                      c.value(QStringLiteral("categorie")).toString());
  // Ordering by id keeps the import order, so the two exports can be compared row by row.
  const Rows avant = db.rawQuery(QStringLiteral("SELECT * FROM produits ORDER BY id"));
  const LignesTableur exporte = ProduitsExcelService::lignesPourImport(avant, categories);
  // Into another firm's fresh device: same names, figures, codes and category names.
  db.execute(QStringLiteral("DELETE FROM produits"));
  {
    // The scope object lives for this one delete and is gone before the second import, which
    // therefore runs under the usual conditions.
    const proprietaires::PorteeEssai essai;
    db.execute(QStringLiteral("DELETE FROM entre_sorties"));
  }
  db.execute(QStringLiteral("DELETE FROM categories"));
  // The firm is changed before the second import, so the products and categories are created for
  // F2 from the exported cells alone.
  PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("F2"));
  ASSERT_EQ(importer(exporte).imported, 21);
  const Rows apres = db.rawQuery(QStringLiteral("SELECT * FROM produits ORDER BY id"));
  ASSERT_EQ(apres.size(), avant.size());
  // The map is rebuilt from the categories written by the second import: the old one was read from
  // rows since deleted, and its ids need not match the new ones. Comparing names instead of ids
  // keeps the check independent of how ids are generated.
  const LignesTableur reexporte = ProduitsExcelService::lignesPourImport(apres, [&] {
    QHash<QString, QString> c;
    for (const Row& r : db.rawQuery(QStringLiteral("SELECT categorie, id_enligne FROM categories")))
      c.insert(r.value(QStringLiteral("id_enligne")).toString(),
               r.value(QStringLiteral("categorie")).toString());
    return c;
  }());
  EXPECT_EQ(reexporte, exporte) << "names, figures, dates, codes and category names survive the round trip";
}

TEST_F(ImportProduitsTest, CodesEpuisesIgnores) {
  horloge::fixer(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
  const qint64 debutUs = horloge::maintenant().toMSecsSinceEpoch() * 1000;
  auto& db = DatabaseService::instance();
  // For a row at rank 0, the candidate codes start at the frozen time and move on by 7919 each
  // try. Taking all 1001 of them, k from 0 to 1000, leaves the importer nothing to assign. The
  // products are in branch S9, so the codes must be free across branches and not only in the
  // current one.
  for (int k = 0; k <= 1000; ++k)
    db.insert(QStringLiteral("produits"), {{"produit", QStringLiteral("X%1").arg(k)},
                                           {"idm", "F1"},
                                           {"id_suc", "S9"},
                                           {"barcode", QString::number(debutUs + 7919LL * k).right(13)}});
  const ResultatImportProduits r = importer({ligneProduit("Riz")});
  EXPECT_EQ(r.imported, 0);
  // With no code left, the row is counted as ignored and not written with an empty or duplicate
  // barcode.
  EXPECT_EQ(r.ignored, 1);
}

TEST_F(ImportProduitsTest, EnLigneParLotsDe100) {
  horloge::setFacteurDelais(1);  // the batches must not miss a scaled-down limit on a loaded machine
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  LignesTableur lignes;
  // The first ten rows leave the currency blank, to check that it is both counted and filled in
  // before sending. The extra "P0" added after the loop is a duplicate and makes 251 rows.
  for (int i = 0; i < 250; ++i)
    lignes << ligneProduit(QStringLiteral("P%1").arg(i), "1", "2", "1", {}, {}, {}, i < 10 ? "" : "FC");
  lignes << ligneProduit("P0");
  QList<int> progres;
  ResultatImportProduits r = importer(lignes, &progres);
  EXPECT_EQ(r.online, 1);
  EXPECT_EQ(r.imported, 250);
  EXPECT_EQ(r.ignored, 1);
  EXPECT_EQ(r.sansDevise, 10);
  // Progress counts rows handled and not rows accepted: the last step is 251 although 250 were
  // imported, because the duplicate is included.
  EXPECT_EQ(progres, (QList<int>{100, 200, 251}));
  const auto recues = serveurEssai().requetesRecues(kCheminImport);
  ASSERT_EQ(recues.size(), 3);
  // Each request carries its products as JSON text in the form field "data", next to the default
  // currency in "devise". The first product came with a blank currency, so finding USD there shows
  // that it was filled in before the request was built.
  const QJsonArray premier =
      QJsonDocument::fromJson(recues[0].valeur(QStringLiteral("data")).toUtf8()).array();
  ASSERT_EQ(premier.size(), 100);
  EXPECT_EQ(premier[0].toObject().value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  EXPECT_EQ(premier[0].toObject().size(), 13);
  EXPECT_EQ(recues[0].valeur(QStringLiteral("devise")), QStringLiteral("USD"));
  // In online mode the products go to the server only; the local table stays empty.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))[0]
                .value("n")
                .toInt(),
            0);

  // A failed batch is only missing from the count.
  serveurEssai().setComportement(
      kCheminImport, {.statut = 500, .corps = "{\"status\":\"success\",\"imported\":100}", .fois = 1});
  lignes.clear();
  for (int i = 0; i < 150; ++i) lignes << ligneProduit(QStringLiteral("Q%1").arg(i));
  r = importer(lignes);
  EXPECT_EQ(r.imported, 50);
  {
    // The braces limit the simulated timeout to this one import.
    DelaiDepasse pendu(serveurEssai(), kCheminImport);
    r = importer(lignes);
  }
  EXPECT_EQ(r.imported, 0);
  // Rows lost in a failed batch are not reported as ignored, a count kept for rows that were
  // examined and turned down.
  EXPECT_EQ(r.ignored, 0);
}

}  // namespace

}  // namespace testImportProduits
