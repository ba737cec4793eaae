/*
 * Checks the import of subscribers from a workbook, from the reading of one cell up to the rows
 * written in the database or sent to a test server. The plain tests hand rows to
 * importAbonnes::lire, which yields either parsed values or a refusal text. The fixture tests run
 * insertAbonnesBulk under fixed preferences and a fixed clock, then read the tables back and
 * compare them with the counts returned. The last test drives the screens in order: branch sheet,
 * zone sheet, preview, confirmation, notice. File choice, link opener, documents folder and clock
 * are shared static settings, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "documents/selecteur_image.h"
#include "lignes_abonnements.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/apercu_import_abonnes.h"
#include "secteurs/abonnements/import_abonnes_service.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace importAbonnesTest {

namespace {
// Telephone, category and currency are the same in each row built here. As a subscriber is
// recognised by name and telephone together, two rows with the same name are therefore duplicates
// unless the test changes the telephone afterwards.
QVariantMap ligneImport(const QString& nom, const QString& nombre, const QString& cout,
                        const QString& mdp = {}) {
  return {{"nom", nom},     {"categorie", "Société"},      {"telephone", "0810"},          {"adresse", ""},
          {"email", ""},    {"nombre_prestation", nombre}, {"cout_unit_prestation", cout}, {"devise", "USD"},
          {"password", mdp}};
}

// Gives the tests a prepared database, a known user (M1, S1, Awa) and a clock that stands still,
// so that dates, hours and generated identifiers can be compared with exact values.
class ImportAbonnesTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa", "email=awa@x.cd"});
    // The stored creation date, the hour of each line and the leading digits of the identifiers
    // derive from this instant.
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 20, 5)));
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
  }
  void TearDown() override {
    // An import returns before its pushes to the server have ended. Waiting for the count to reach
    // zero keeps a late request from running against settings or a server already torn down.
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    AbonnesServiceScreen::setChoixFichier({});
    ouvreurLien::setOuvertureExterne({});
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // Ordering by id gives the rows in insertion order, which lets the tests match row i of a table
  // with row i of the workbook. The table name goes into the SQL as it stands, so pass literals.
  static Rows lignes(const QString& table) {
    return DatabaseService::instance().rawQuery("SELECT * FROM " + table + " ORDER BY id");
  }
};

// Each typed cell: the value stored, or the refusal naming its row and column.
TEST(ImportAbonnesRegles, CellulesLuesOuRefusees) {
  // One cell to read and its outcome. Refusals and currencies are both strings, so the loop below
  // tells them apart by the leading word "Ligne"; an expected value starting with that word would
  // be taken for a refusal.
  struct Cas {
    const char* champ;
    QString texte;
    QVariant attendu;  // a number or a currency stored, or the refusal
  };
  const Cas cas[] = {
      {"cout_unit_prestation", "1 500,5", 1500.5},
      {"cout_unit_prestation", "1\u00a0500,75", 1500.75},
      {"cout_unit_prestation", "1000.50", 1000.5},
      {"cout_unit_prestation", "1.5E3", 1500.0},
      {"cout_unit_prestation", "", 0.0},
      {"cout_unit_prestation", "1,000.50",
       "Ligne 4 : « Coût » doit être un nombre positif ou nul (« 1,000.50 »)."},
      {"cout_unit_prestation", "1.500,5",
       "Ligne 4 : « Coût » doit être un nombre positif ou nul (« 1.500,5 »)."},
      {"cout_unit_prestation", "dix", "Ligne 4 : « Coût » doit être un nombre positif ou nul (« dix »)."},
      {"cout_unit_prestation", "-5", "Ligne 4 : « Coût » doit être un nombre positif ou nul (« -5 »)."},
      {"cout_unit_prestation", "nan", "Ligne 4 : « Coût » doit être un nombre positif ou nul (« nan »)."},
      // One separator before three digits: a thousand or one and an eighth? Refused, never read as 1.
      {"cout_unit_prestation", "1,000",
       "Ligne 4 : « Coût » est ambigu (« 1,000 ») : écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."},
      {"cout_unit_prestation", "1.000",
       "Ligne 4 : « Coût » est ambigu (« 1.000 ») : écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."},
      {"cout_unit_prestation", "0,125", 0.125},
      {"cout_unit_prestation", "1 000,125", 1000.125},
      // A count of services is whole.
      {"nombre_prestation", "3,0", 3.0},
      {"nombre_prestation", "2,5",
       "Ligne 4 : « nombre_prestation » doit être un nombre entier positif ou nul (« 2,5 »)."},
      {"nombre_prestation", "2.000",
       "Ligne 4 : « nombre_prestation » est ambigu (« 2.000 ») : écrivez 1000 ou 1 000 pour mille, 1,5 pour "
       "un "
       "et demi."},
      {"nombre_prestation", "-2",
       "Ligne 4 : « nombre_prestation » doit être un nombre entier positif ou nul (« -2 »)."},
      {"nombre_prestation", "inf",
       "Ligne 4 : « nombre_prestation » doit être un nombre entier positif ou nul (« inf »)."},
      {"nombre_prestation", "1001", "Ligne 4 : « nombre_prestation » dépasse 1000 prestations (« 1001 »)."},
      {"devise", " usd ", "USD"},
      {"devise", "Fc", "FC"},
      {"devise", " cdf ", "FC"},  // the francs' code, as the desk's list may write them
      {"devise", "", ""},
      {"devise", "dollars", "Ligne 4 : « devise » doit être USD, FC, FCFA ou EURO (« dollars »)."},
  };
  // Starts from a valid row and overwrites a single field, so a refusal can come from the tested
  // cell alone.
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " = " + c.texte.toStdString());
    QVariantMap l = ligneImport("a", "1", "1");
    l.insert(c.champ, c.texte);
    // The sheet row takes precedence over the place passed to lire: place 0 alone would give
    // "Ligne 1", while these refusals say "Ligne 4".
    l.insert(SpreadsheetReader::kLigneClasseur, 4);
    // Gives a title for the cost column and none for the count. That is why cost refusals quote «
    // Coût » while count refusals fall back on the field's own name, « nombre_prestation ».
    l.insert(SpreadsheetReader::kTitresClasseur, QVariantMap{{"cout_unit_prestation", "Coût"}});
    const importAbonnes::LigneImport lu = importAbonnes::lire(l, 0);
    if (c.attendu.typeId() == QMetaType::QString && c.attendu.toString().startsWith("Ligne")) {
      // The whole text is compared, since the user relies on the row, the column and the quoted
      // cell to find the mistake.
      EXPECT_EQ(lu.refus, c.attendu.toString());
    } else {
      EXPECT_TRUE(lu.refus.isEmpty()) << lu.refus.toStdString();
      const QString champ = c.champ;
      if (champ == "devise")
        EXPECT_EQ(lu.devise, c.attendu.toString());
      else
        EXPECT_DOUBLE_EQ(champ == "nombre_prestation" ? lu.nombre : lu.cout, c.attendu.toDouble());
    }
  }
  // Without its sheet row a row is named by its place.
  EXPECT_EQ(importAbonnes::lire(ligneImport("a", "x", "1"), 2).refus,
            "Ligne 3 : « nombre_prestation » doit être un nombre entier positif ou nul (« x »).");
  // The limit is inclusive: 1000 is accepted and becomes the number of lines to generate, whereas
  // 1001 is refused in the table above.
  EXPECT_EQ(importAbonnes::lire(ligneImport("a", "1000", "1"), 0).lignes, 1000);
}

// A workbook as a spreadsheet saves it leaves its empty rows out: the refusal still names the row the
// user sees (header on row 1, row 3 blank, "douze" on row 6), for a table starting lower down too.
TEST(ImportAbonnesRegles, LeRefusNommeLaLigneDuTableur) {
  // Builds a one-sheet workbook in memory; decalage moves the whole table down by that many rows
  // without changing its content.
  const auto classeur = [](int decalage) {
    // Writes cells A and G and nothing between them, so the reader has to place each value by its
    // cell reference. Counting cells would put the cost in the second column. Inline strings avoid
    // the need for a shared strings part in the archive.
    const auto ligne = [decalage](int n, const QString& nom, const QString& cout) {
      const QString r = QString::number(n + decalage);
      return QStringLiteral(
                 "<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>%2</t></is></c>"
                 "<c r=\"G%1\" t=\"inlineStr\"><is><t>%3</t></is></c></row>")
          .arg(r, nom, cout);
    };
    // Rows 3 and 5 are absent from the XML, not present and empty, so counting the row elements
    // would not give the numbers seen in the sheet.
    const QString feuille = QStringLiteral("<worksheet><sheetData>") +
                            ligne(1, "Nom", QStringLiteral("Coût unitaire")) + ligne(2, "Ali", "5") +
                            ligne(4, "Bob", "7") + ligne(6, "Zoé", "douze") +
                            QStringLiteral("</sheetData></worksheet>");
    return SpreadsheetReader::_readXlsx(ecrireArchiveZip({{"xl/worksheets/sheet1.xml", feuille.toUtf8()}}));
  };
  for (const int decalage : {0, 2}) {
    SCOPED_TRACE(decalage);
    const QVariantMap lu = SpreadsheetReader::mapToAbonnes(classeur(decalage));
    const QVariantList abonnes = lu.value("abonnes").toList();
    // Three subscribers: the header is not one of them, and the gaps produce none.
    ASSERT_EQ(abonnes.size(), 3);
    QStringList refus;
    // The place k is passed as well, and it would be wrong here: the faulty row has k = 2, hence
    // "Ligne 3", but stands on row 6, or on row 8 when the table is moved down by two.
    for (qsizetype k = 0; k < abonnes.size(); ++k) refus << importAbonnes::lire(abonnes[k].toMap(), k).refus;
    EXPECT_EQ(refus, (QStringList{"", "",
                                  QString("Ligne %1 : « Coût unitaire » doit être un nombre positif ou nul "
                                          "(« douze »).")
                                      .arg(6 + decalage)}));
  }
}

// Hashed on several threads at once: each hash stays with its own row, and rows sharing a
// password still get a salt each.
TEST_F(ImportAbonnesTest, HachesParLigneSousPlusieursFils) {
  // The rows fall into three kinds. Rows 2, 5, 8 and 11 have no password, rows 1, 3, 7 and 9 share
  // "commun", and rows 0, 4, 6 and 10 have one of their own.
  QVariantList rows;
  for (int i = 0; i < 12; ++i)
    rows << ligneImport(QString("Abonné %1").arg(i), "1", "5",
                        i % 3 == 2 ? QString()
                        : i % 2    ? QString("commun")
                                   : QString("mdp%1").arg(i));
  ASSERT_EQ(attendre(importAbonnes::insertAbonnesBulk(rows, "S1")).abonnes, 12);
  const Rows a = lignes("abonnes_service");
  ASSERT_EQ(a.size(), 12);
  QSet<QString> haches;
  for (int i = 0; i < 12; ++i) {
    const QString h = a[i].value("password").toString();
    // Insertion follows the workbook's order whatever order the hashes finish in; the checks below
    // depend on it, since they work out each row's password from its index.
    ASSERT_EQ(a[i].value("nom"), QString("Abonné %1").arg(i));
    if (i % 3 == 2) {
      // A missing password is stored as empty, not as the hash of an empty string.
      EXPECT_TRUE(h.isEmpty()) << i;
      continue;
    }
    const QString propre = i % 2 ? QString("commun") : QString("mdp%1").arg(i);
    EXPECT_TRUE(AbonnesService::verifierMotDePasse(propre, h)) << i;
    // Tries a password belonging to another row, which would be accepted if hashes had been
    // swapped between rows or if the check took anything.
    EXPECT_FALSE(AbonnesService::verifierMotDePasse(i % 2 ? "mdp0" : "commun", h)) << i;
    haches.insert(h);
  }
  // Eight of the twelve rows have a password. Without a salt for each row, the four rows with
  // "commun" would share one hash and the set would hold five.
  EXPECT_EQ(haches.size(), 8);
}

TEST_F(ImportAbonnesTest, LocalLignesNumerosEtDoublement) {
  // Three usable rows, then two refused ones: 2000 is over the limit and "abc" is not a number.
  // The lines to generate are 3 + 2 + 0 = 5, because an empty count is read as zero and still
  // makes a subscriber.
  const QVariantList rows{ligneImport("  Zoé  ", "3", "1 500,75", "1234"), ligneImport("Bob", "2", "10"),
                          ligneImport("Vide", "", ""), ligneImport("Trop", "2000", "1"),
                          ligneImport("Mot", "abc", "1")};
  const importAbonnes::Resultat r = attendre(importAbonnes::insertAbonnesBulk(rows, "S7"));
  EXPECT_EQ(r.abonnes, 3);
  EXPECT_EQ(r.prestations, 5);
  const Rows a = lignes("abonnes_service");
  ASSERT_EQ(a.size(), 3);
  // The spaces around the name are gone before it is stored.
  EXPECT_EQ(a[0].value("nom"), "Zoé");
  // The branch is the one passed to the import, S7, not the S1 of the preferences.
  EXPECT_EQ(a[0].value("id_suc"), "S7");
  EXPECT_EQ(a[0].value("date_creation"), "2026-12-18 10:20:05");
  EXPECT_DOUBLE_EQ(a[0].value("cout_unit_prestation").toDouble(), 1500.75);
  EXPECT_TRUE(AbonnesService::verifierMotDePasse("1234", a[0].value("password").toString()));
  EXPECT_TRUE(a[1].value("password").toString().isEmpty());
  EXPECT_DOUBLE_EQ(a[2].value("nombre_prestation").toDouble(), 0);
  const Rows p = lignes("prestation_abonnes");
  ASSERT_EQ(p.size(), 5);
  // Each generated line carries the unit cost, 1500.75, not the cost multiplied by the three
  // services.
  EXPECT_DOUBLE_EQ(p[0].value("montant").toDouble(), 1500.75);
  EXPECT_EQ(p[0].value("observation"), "Importé");
  EXPECT_EQ(p[0].value("nom_user"), "Awa");
  EXPECT_EQ(p[0].value("heure_operation"), "10:20");
  EXPECT_EQ(p[0].value("status_paie"), "pending");
  // One sequence: the subscriber, his three lines, then the next subscriber; each with a tail.
  const qint64 depart = QDateTime(QDate(2026, 12, 18), QTime(10, 20, 5)).toMSecsSinceEpoch() * 1000;
  // An identifier has 16 characters: 12 digits that increase by one for each row, then a tail of
  // 4. This takes the digits as a number so that neighbours can be compared.
  auto chiffres = [](const Row& l) { return l.value("iu").toString().left(12).toLongLong(); };
  // The sequence starts from the clock in microseconds, of which the last 12 digits are kept.
  EXPECT_EQ(a[0].value("iu").toString().left(12), QString::number(depart).right(12));
  EXPECT_EQ(a[0].value("iu").toString().size(), 16);
  EXPECT_EQ(chiffres(p[0]), chiffres(a[0]) + 1);
  EXPECT_EQ(chiffres(p[2]), chiffres(a[0]) + 3);
  // One subscriber and his three lines use four numbers, from +0 to +3, so the next subscriber
  // starts at +4.
  EXPECT_EQ(chiffres(a[1]), chiffres(a[0]) + 4);
  // Their pushes follow, one after the other.
  ASSERT_TRUE(attendreQue([] {
    return DatabaseService::instance()
        .rawQuery("SELECT id FROM prestation_abonnes WHERE etat = 'no'")
        .isEmpty();
  }));
  // Twice: the subscribers already there (by name and telephone) are not imported again, nor a
  // row repeated within the workbook; another telephone is another subscriber.
  QVariantMap autreTel = ligneImport("Bob", "1", "10");
  // Same name as an existing subscriber with a different telephone: this makes a new subscriber
  // the first time and a duplicate the second time within the same import.
  autreTel.insert("telephone", "0999");
  const importAbonnes::Resultat r2 = attendre(importAbonnes::insertAbonnesBulk(
      QVariantList(rows) << ligneImport(" zoé ", "1", "1") << autreTel << autreTel, "S7"));
  // Eight rows go in. The first three are already stored, " zoé " matches despite its case and
  // spaces, and the second autreTel repeats the first: five duplicates. The two refused rows are
  // not counted among them, and one subscriber is left to write.
  EXPECT_EQ(r2.abonnes, 1);
  EXPECT_EQ(r2.prestations, 1);
  EXPECT_EQ(r2.doublons, 5);
  EXPECT_EQ(lignes("abonnes_service").size(), 4);
  // Five lines from the first import and one from the second, with no identifier used twice even
  // though the clock has not moved between them.
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT DISTINCT iu FROM prestation_abonnes").size(), 6);
}

// The preview counts what the import then writes: a subscriber already there, a row repeated in the
// workbook and a refused cell make nothing; a currency typed in lower case is the form's.
TEST_F(ImportAbonnesTest, LApercuCompteCeQuiEstEcrit) {
  // This subscriber shares the name, telephone, owner and branch of the first workbook row, which
  // therefore has to count as already registered.
  semis(DatabaseService::instance())
      .insert("abonnes_service", {{"nom", "Ali"},
                                  {"telephone", "0810"},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"status", "0"},
                                  {"iu", "A0"}});
  QVariantMap usd = ligneImport("Zoé", "2", "7");
  usd.insert("devise", "usd");
  // Out of four rows, the first duplicates the stored subscriber, the second is good, the third
  // repeats the second in another case, and the fourth has a cost with two separators and is
  // refused. That leaves one subscriber and two lines.
  const QVariantList rows{ligneImport("Ali", "3", "5"), usd, ligneImport(" zoé ", "4", "7"),
                          ligneImport("Bob", "1", "1,000.50")};
  // Built before the import runs, because once the rows are written the good one would count as a
  // duplicate too.
  ApercuImportAbonnes a(rows, "Gombe", "S1", true);
  EXPECT_EQ(a.findChild<QLabel*>("resumeImport")->text(),
            "Succursale : Gombe\n1 abonné(s) • 2 prestation(s) à générer\nEn-tête reconnu");
  EXPECT_EQ(a.findChild<QLabel*>("noteRefus")->text(),
            "1 ligne(s) refusée(s) ne seront pas importées.\n2 abonné(s) déjà enregistré(s) ne seront pas "
            "importés.");
  EXPECT_EQ(a.findChildren<QLabel*>("doublonImport").size(), 2);
  const importAbonnes::Resultat r = attendre(importAbonnes::insertAbonnesBulk(rows, "S1"));
  EXPECT_EQ(r.abonnes, 1);
  // Compares the preview's own total with what was written, so the two computations cannot drift
  // apart unnoticed.
  EXPECT_EQ(r.prestations, a.totalPrestations());
  EXPECT_EQ(r.doublons, 2);
  const Rows p = lignes("prestation_abonnes");
  ASSERT_EQ(p.size(), 2);
  for (const Row& l : p) EXPECT_EQ(l.value("devise"), "USD");
  EXPECT_EQ(lignes("abonnes_service").last().value("devise"), "USD");
}

// A row that cannot be written goes alone; the others are kept, together.
TEST_F(ImportAbonnesTest, LocalUneLigneEnEchecNEmporteQuElle) {
  // The failure is placed on the insertion of a line, not of the subscriber. Bob's absence from
  // the subscribers therefore shows that his row and his lines are undone as one.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus_bob BEFORE INSERT ON prestation_abonnes WHEN NEW.nom_client = 'Bob' BEGIN "
          "SELECT RAISE(ABORT, 'disque plein'); END");
  const importAbonnes::Resultat r = attendre(importAbonnes::insertAbonnesBulk(
      {ligneImport("Zoé", "1", "5"), ligneImport("Bob", "2", "5"), ligneImport("Awa", "1", "5")}, "S7"));
  EXPECT_EQ(r.abonnes, 2);
  EXPECT_EQ(r.prestations, 2);
  QStringList noms;
  for (const Row& a : lignes("abonnes_service")) noms << a.value("nom").toString();
  EXPECT_EQ(noms, (QStringList{"Zoé", "Awa"}));  // Bob went with his lines
  EXPECT_EQ(lignes("prestation_abonnes").size(), 2);
}

TEST_F(ImportAbonnesTest, EnLigneRefusComptesCommeLeServeurRepond) {
  // With this preference the import goes through the server instead of the local tables, which
  // stay empty.
  PreferencesStore::instance().setString("internet_only", "oui");
  // Shared ownership keeps the counter alive for as long as the interceptor holds its copy, even
  // past the end of the test body.
  auto lignesZoe = std::make_shared<std::atomic<int>>(0);
  // Returning nothing leaves the request to the server's ordinary answer; a response returned here
  // replaces it.
  serveurEssai().setIntercepteur([lignesZoe](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.chemin.endsWith("api_abonnes.php")) return std::nullopt;
    // The counter moves on add_prestation requests alone, because && stops before the increment
    // for other actions. The second such request is the one refused, and it falls within the first
    // subscriber's three lines.
    const bool refus = (r.valeur("action") == "add_abonne" && r.valeur("nom") == "Bob") ||
                       (r.valeur("action") == "add_prestation" && ++*lignesZoe == 2);
    if (!refus) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Refusé"}});
  });
  const importAbonnes::Resultat r = attendre(importAbonnes::insertAbonnesBulk(
      {ligneImport("Zoé", "3", "5"), ligneImport("Bob", "2", "5"), ligneImport("Ali", "1", "5")}, "S1"));
  EXPECT_EQ(r.abonnes, 2);      // Bob refused with his lines
  EXPECT_EQ(r.prestations, 3);  // one of Zoé's three refused
  EXPECT_TRUE(lignes("abonnes_service").isEmpty());
  // Request 0 creates the subscriber and request 1 is his first line. The cost typed as "5" is
  // sent as "5.0", a real with its decimal.
  const RequeteHttp ligne = serveurEssai().requetesRecues("/meruva/mob/api_abonnes.php").at(1);
  EXPECT_EQ(ligne.valeur("action"), "add_prestation");
  EXPECT_EQ(ligne.valeur("montant"), "5.0");
  EXPECT_EQ(ligne.valeur("observation"), "Importé");
}

TEST_F(ImportAbonnesTest, DuMenuALApercuPuisLImport) {
  auto& p = PreferencesStore::instance();
  // Managing by zone adds two dialogs to the path: one when the register opens and one before each
  // preview.
  p.setString("gerer_par_zone", "oui");
  semis(DatabaseService::instance())
      .insert("zones_abonnes",
              {{"nom", "Nord"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"iu", "ZN"}});
  const QString classeur = QDir(dossier()).filePath("abonnes.xlsx");
  {
    QFile f(classeur);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // With the header on row 1, the refused "Trop" stands on row 4, the number quoted by the
    // preview. The usable rows give 3 + 2 = 5 lines; Bob's empty cost does not exclude him.
    f.write(SpreadsheetReader::buildXlsxBytes(
        {{"nom", "categorie", "telephone", "adresse", "email", "nombre_prestation", "cout_unit_prestation",
          "devise", "password"},
         {"Zoé", "Mme", "0810", "Gombe", "", "3", "12.5", "USD", "1234"},
         {"Bob", "Mr", "", "", "", "2", "", "FC", ""},
         {"Trop", "Mr", "", "", "", "5000", "1", "FC", ""}}));
  }
  // Replaces the system's file dialog, which would otherwise wait for a user.
  AbonnesServiceScreen::setChoixFichier([classeur](QWidget*) { return classeur; });
  Navigateur nav;
  auto* e = essaiAbonnements::ouvrirRegistre(nav);
  QDialog* choixZone = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (choixZone = nav.window()->findChild<QDialog*>("choixZone")) != nullptr; }));
  choixZone->reject();
  // Searches the application's widgets by name and keeps to visible ones, because a dialog closed
  // a moment ago may still exist, hidden, under the same name.
  auto dialogue = [](const QString& nom) -> QDialog* {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
    return nullptr;
  };
  // Picks the first entry, all branches, by emitting the list's signal directly. The wait comes
  // first because the sheet appears some time after the menu action.
  auto choisirToutes = [&] {
    QDialog* s = nullptr;
    EXPECT_TRUE(attendreQue([&] { return (s = dialogue("feuilleSuccursales")) != nullptr; }));
    if (!s) return;
    auto* liste = s->findChild<QListWidget*>("listeSuccursales");
    Q_EMIT liste->itemClicked(liste->item(0));
  };

  // A dismissed zone sheet imports nothing.
  e->_onAppBarMenu("ExcelImport");
  choisirToutes();
  QDialog* z = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (z = dialogue("zoneImport")) != nullptr; }));
  z->reject();
  laisserPasserTempsReel(50);  // a preview, were one made, would open meanwhile
  EXPECT_FALSE(dialogue("apercuImportAbonnes"));

  e->_onAppBarMenu("ExcelImport");
  choisirToutes();
  ASSERT_TRUE(attendreQue([&] { return (z = dialogue("zoneImport")) != nullptr; }));
  // The button's name ends with the zone's identifier, the same value expected later in each
  // imported row.
  z->findChild<QPushButton*>("zoneImport_ZN")->click();
  ApercuImportAbonnes* a = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (a = qobject_cast<ApercuImportAbonnes*>(dialogue("apercuImportAbonnes"))); }));
  EXPECT_EQ(a->findChild<QLabel*>("resumeImport")->text(),
            "Succursale : Toutes les succursales\n2 abonné(s) • 5 prestation(s) à générer\nEn-tête reconnu");
  ASSERT_TRUE(a->findChild<QLabel*>("refusImport"));
  EXPECT_EQ(a->findChild<QLabel*>("refusImport")->text(),
            "Refusé : Ligne 4 : « nombre_prestation » dépasse 1000 prestations (« 5000 »).");
  // Images are saved only when this variable names a folder; an ordinary run skips the theme
  // changes and their delays.
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossierCaptures.isEmpty()) {
    QDir().mkpath(dossierCaptures);
    for (const bool s : {false, true}) {
      theme::appliquer(s);
      laisserPasserTempsReel(80);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      a->grab().save(dossierCaptures + "/abonnements_import_apercu_" + (s ? "sombre" : "clair") + ".png");
    }
    theme::appliquer(false);
  }
  // Three quarters of the window, stretchable to 95 %.
  EXPECT_EQ(a->height(), 700 * 3 / 4);
  EXPECT_EQ(a->maximumHeight(), 700 * 95 / 100);
  auto* confirmer = a->findChild<QPushButton*>("confirmerImport");
  // The click must change the button before control returns to the event loop. Once disabled, it
  // cannot start the same import a second time.
  confirmer->click();
  EXPECT_EQ(confirmer->text().trimmed(), "Importation...");
  EXPECT_FALSE(confirmer->isEnabled());
  if (!dossierCaptures.isEmpty()) a->grab().save(dossierCaptures + "/abonnements_import_en_cours_clair.png");
  // Waits for the register's own list, so this also shows that the screen reloads after the
  // import.
  ASSERT_TRUE(attendreQue([&] { return e->tous().size() == 2; }));
  EXPECT_EQ(Avis::dernier(), "2 abonné(s) et 5 prestation(s) importés.");
  for (const Row& r : lignes("abonnes_service")) {
    EXPECT_EQ(r.value("id_suc"), "S1");  // every branch: the current one
    EXPECT_EQ(r.value("zone"), "ZN");
  }

  // A workbook of the old format says why.
  AbonnesServiceScreen::setChoixFichier([this](QWidget*) { return QDir(dossier()).filePath("ancien.xls"); });
  e->_onAppBarMenu("ExcelImport");
  choisirToutes();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().contains(".xls"); })) << Avis::dernier().toStdString();

  // A workbook without a usable row, and rows without a header.
  const QString vide = QDir(dossier()).filePath("vide.csv");
  {
    QFile f(vide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty line and a line of spaces: the file can be read but holds nothing to import, which
    // gives a notice instead of an empty preview.
    f.write("\n  \n");
  }
  AbonnesServiceScreen::setChoixFichier([vide](QWidget*) { return vide; });
  e->_onAppBarMenu("ExcelImport");
  choisirToutes();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucune ligne exploitable dans le fichier."; }));
  ApercuImportAbonnes sansEntete({ligneImport("Awa", "1", "")}, "Gombe", "S1", false);
  EXPECT_EQ(sansEntete.findChild<QLabel*>("resumeImport")->text(),
            "Succursale : Gombe\n1 abonné(s) • 1 prestation(s) à générer\nOrdre des colonnes par défaut");

  // The template: opened when the platform can, else its path shown.
  QList<QUrl> ouverts;
  // Answering false stands for a platform unable to open the file. The lambda refers to a local
  // list, so it has to be replaced before that list goes out of scope.
  ouvreurLien::setOuvertureExterne([&ouverts](const QUrl& u) {
    ouverts << u;
    return false;
  });
  attendre(e->_downloadTemplate());
  const QString modele = QDir(chemins::dossierDocuments("Quovane")).filePath("modele_abonnes.xlsx");
  EXPECT_EQ(Avis::dernier(), "Modèle enregistré : " + modele);
  ASSERT_EQ(ouverts.size(), 1);
  EXPECT_EQ(SpreadsheetReader::readRows(modele).value(0).value(0), "nom");
  // The template holds its header and two more rows.
  EXPECT_EQ(SpreadsheetReader::readRows(modele).size(), 3);
  ouvreurLien::setOuvertureExterne([](const QUrl&) { return true; });
  // A marker: if it is still the last notice after the download, the successful opening added
  // none.
  Avis::info("avant");
  attendre(e->_downloadTemplate());
  EXPECT_EQ(Avis::dernier(), "avant");
}
}  // namespace

}  // namespace importAbonnesTest
