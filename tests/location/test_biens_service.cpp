/*
 * Drives the rental service through its calls for renting, taking rent, settling lateness and
 * editing goods, then reads back with plain SQL the rows each call wrote. The fixture opens a
 * database, sets the preferences and freezes the clock, so dates, invoice numbers and identifiers
 * can be foretold. A good's iu links everything: it reappears as iutable in clients, barcode in
 * ventes and idbien in paiementloyer. Renting also leaves a TransmissionRecu, which the receipt
 * tests pick up after it, so there the order of rental and receipt matters.
 */
#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/schema/etapes_120_a_124.h"
#include "core/transmission_recu.h"
#include "recus/donnees_facture.h"
#include "recus/recu_a4.h"
#include "recus/recu_thermique.h"
#include "secteurs/location/biens_service.h"
#include "secteurs/location/raccordement_location.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace biensServiceTest {

namespace {
// Invoice numbers and iu values written in the tests start with 20260310100000, taken from this
// moment. The lateness cases are laid around it too: an hourly end at exactly 10:00 is not late
// yet.
const QDateTime kMaintenant(QDate(2026, 3, 10), QTime(10, 0));

// Reads one value. firstKey() is the first column in the map's key order, not in the SELECT's, so
// a query should ask for a single column. No row gives an invalid QVariant, which toInt() turns
// into 0.
QVariant valeur(const QString& sql, const QVariantList& args = {}) {
  const Rows r = DatabaseService::instance().rawQuery(sql, args);
  return r.isEmpty() ? QVariant() : r.first().value(r.first().firstKey());
}
// The table name is joined to the SQL because a name cannot be bound as a parameter. Rows are
// counted whatever their status, so deleted ones are included.
int compte(const char* table) { return valeur(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).toInt(); }
}  // namespace

// Common ground of the tests: a ready database, known preferences and a stopped clock, with
// helpers to create goods, fill a rental form and make a write fail.
class BiensServiceTest : public TestDonnees {
 protected:
  // The base class goes first, then the database, the preferences and the clock, so that a test
  // body finds them all in place.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // M1 and S1 are the same values that bien() writes on its goods and that the receipt lookups
    // ask for. The Admin role is needed by supprimer(), which refuses a User.
    reglerPreferences({"idm=M1", "idsuc=S1", "id=7", "nom=Caissier", "email=caisse@exemple.cd", "role=Admin",
                       "devise=FC", "auto_sync_active=non"});
    // With time stopped, several invoices fall in the same second, which lets the tests check that
    // their numbers still differ.
    horloge::fixer(kMaintenant);
  }
  // The clock is shared by the whole process, so it is given back before the base class cleans up;
  // otherwise the next test would start with a frozen time.
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // Built anew at each call with a fresh context, so a preference changed in mid-test, such as the
  // role, counts from the next call.
  BiensService service() const { return BiensService(ContexteBiens::lire()); }
  // Waits for the asynchronous rental and hands back its result; a refusal or failure comes out as
  // an exception, which the tests catch.
  ResultatLocation louer(const Row& b, const SaisieLocation& s) const {
    return attendre(service().louer(b, s));
  }
  // A good of the branch, read back as the board holds it.
  Row bien(const QString& nom, const QString& frequence, double prix, double tva = 0, Row extra = {}) {
    // The iu is "B" followed by the name, so "Salle" is looked up later as BSalle. Names must
    // therefore differ within a test, or the lookups by iu would mix two goods.
    Row r{{"nom", nom},   {"idm", "M1"}, {"id_suc", "S1"}, {"categorie", "Salles"}, {"frequence", frequence},
          {"prix", prix}, {"tva", tva},  {"devise", "FC"}, {"iu", "B" + nom},       {"status", "0"}};
    // Applied after the defaults, so a key given by the test replaces the default of the same
    // name.
    for (auto it = extra.begin(); it != extra.end(); ++it) r.insert(it.key(), it.value());
    // The row is read back rather than returned as built, so it also carries the table's own
    // defaults, such as the client "no" that marks a free good.
    const qint64 id = semis(DatabaseService::instance()).insert("biens", r);
    return relire(id);
  }
  // An unknown id gives an empty Row instead of an out-of-range access, so the comparisons that
  // follow fail plainly.
  Row relire(qint64 id) {
    return DatabaseService::instance().rawQuery("SELECT * FROM biens WHERE id = ?", {id}).value(0);
  }
  // The count and the amount stay text, as typed, because parsing them is part of what is tested.
  // The start is the frozen day, and the tests adjust the other fields on the copy they get.
  // Static, so that the captureless lambdas of the failure test can call it.
  static SaisieLocation saisie(const QString& nombre, const QString& montant) {
    SaisieLocation s;
    s.client = "Kabila";
    s.tel = "0990000000";
    s.nombre = nombre;
    s.dateDebut = QDate(2026, 3, 10);
    s.heureDebut = "10:00";
    s.montant = montant;
    return s;
  }
  // Makes one kind of write fail: the argument gives the trigger's timing, event and table, and
  // RAISE(ABORT) turns the statement into an error. The trigger's name is fixed, so it must be
  // dropped before another is created.
  static void panne(const char* declencheur) {
    semis(DatabaseService::instance())
        .execute(QStringLiteral("CREATE TRIGGER panne_essai ") + declencheur +
                 " BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  }
};

// A line counts as lacking a currency when the column is empty as well as when it was never given.
// The filling can be run again without touching anything.
TEST_F(BiensServiceTest, LesLignesSansDeviseRecoiventCelleDeLaFirme) {
  auto& db = DatabaseService::instance();
  // An older goods table without a currency column, brought up by the schema; no firm currency: USD.
  PreferencesStore::instance().remove("devise");
  semis(db).execute("DROP TABLE biens");
  semis(db).execute(
      "CREATE TABLE biens (id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, idm TEXT, id_suc TEXT, "
      "status TEXT NOT NULL DEFAULT 0, etat TEXT DEFAULT 'no', iu TEXT)");
  etapeSeule(MigrationV123(), *attendre(db.database()), PreferencesStore::instance());
  // One good without a currency, then two rent rows, one with an empty currency and one with none
  // given. That is why the journal reports 2 for the rent rows first and then 1 for the goods.
  semis(db).insert("biens", {{"nom", "Salle"}, {"idm", "M1"}, {"id_suc", "S1"}});
  semis(db).insert("paiementloyer", {{"client", "A"}, {"devise", ""}});
  semis(db).insert("paiementloyer", {{"client", "B"}});
  CaptureJournal journal;
  attendre(BiensService::preparerTables());
  EXPECT_EQ(journal.lignes(), (QStringList{"✅ 2 enregistrement(s) mis à jour avec la devise: USD",
                                           "✅ 1 enregistrement(s) mis à jour avec la devise: USD"}));
  EXPECT_EQ(valeur("SELECT devise FROM biens").toString(), "USD");
  // On the second run both tables find nothing to fill, so the message appears twice, once for
  // each.
  CaptureJournal second;
  attendre(BiensService::preparerTables());
  EXPECT_EQ(second.compte("ℹ️ Tous les enregistrements ont déjà une devise"), 2);
}

// Hours run from the start time and may pass midnight: 22:30 plus 3 hours is 01:30 the next day.
// The other frequencies ignore the time and end at 23:59. A month or year landing on a missing day
// falls back to the last one: 31 January gives 28 February, and 29 February 2024 gives 28 February
// 2025. A count of 0 ends on the start day.
TEST_F(BiensServiceTest, FinDeLocationSelonLaFrequence) {
  struct Cas {
    const char* frequence;
    QDate debut;
    const char* heure;
    qint64 nombre;
    const char* date;
    const char* fin;
  } const cas[] = {
      {"Heure", QDate(2025, 3, 1), "22:30", 3, "2025-03-02", "01:30"},
      {"Jour", QDate(2025, 3, 1), "", 2, "2025-03-03", "23:59"},
      {"Mois", QDate(2025, 1, 31), "", 1, "2025-02-28", "23:59"},
      {"Mois", QDate(2025, 3, 1), "", 1, "2025-04-01", "23:59"},
      {"Année", QDate(2024, 2, 29), "", 1, "2025-02-28", "23:59"},
      {"Jour", QDate(2025, 3, 1), "", 0, "2025-03-01", "23:59"},
  };
  for (const Cas& c : cas) {
    const FinCalculee f =
        BiensService::calculerFin(QString::fromUtf8(c.frequence), c.debut, c.heure, c.nombre);
    EXPECT_EQ(f.date, c.date) << c.frequence << " " << c.nombre;
    EXPECT_EQ(f.heure, c.fin) << c.frequence << " " << c.nombre;
  }
}

// Lateness and units are separate answers: an hourly good due at 09:30 is late at 10:00 with 0
// whole hours, one due at 08:30 has 1. Spaces inside a time are tolerated. A monthly good, a good
// whose client is "no", a missing end and an end that is not a date are not late.
TEST_F(BiensServiceTest, RetardEtUnitesEcoulees) {
  struct Cas {
    const char* frequence;
    const char* client;
    // An empty optional stands for a good with no known end, as opposed to an end whose text is
    // "no".
    std::optional<FinLocation> fin;
    bool enRetard;
    // Whole units gone by, days or hours by frequency, with the started one left out.
    qint64 unites;
  } const cas[] = {
      // A daily good is late from midnight of its end day.
      {"Jour", "A", FinLocation{"2026-03-10", "23:59"}, true, 0},
      {"Jour", "A", FinLocation{"2026-03-06", "23:59"}, true, 4},
      {"Jour", "A", FinLocation{"2026-03-11", "23:59"}, false, 0},
      {"Heure", "A", FinLocation{"2026-03-10", "08:30"}, true, 1},
      {"Heure", "A", FinLocation{"2026-03-10", " 9 : 30 "}, true, 0},
      {"Heure", "A", FinLocation{"2026-03-10", "10:00"}, false, 0},
      {"Mois", "A", FinLocation{"2020-01-01", "23:59"}, false, 0},
      {"Jour", "no", FinLocation{"2020-01-01", "23:59"}, false, 0},
      {"Jour", "A", std::nullopt, false, 0},
      {"Jour", "A", FinLocation{"no", "no"}, false, 0},
  };
  for (const Cas& c : cas) {
    const Row b{{"frequence", QString::fromUtf8(c.frequence)}, {"client", c.client}};
    const Retard r = BiensService::retard(b, c.fin, kMaintenant);
    EXPECT_EQ(r.enRetard, c.enRetard) << c.frequence << " " << (c.fin ? c.fin->dateFin.toStdString() : "-");
    EXPECT_EQ(r.unites, c.unites) << c.frequence << " " << (c.fin ? c.fin->dateFin.toStdString() : "-");
  }
  // Three and a half days: three whole days.
  const Row jour{{"frequence", "Jour"}, {"client", "A"}};
  // Counting starts at 00:00 on 10 March. From the 23:59 in the row it would be two and a half
  // days, so only 2.
  horloge::fixer(QDateTime(QDate(2026, 3, 13), QTime(12, 0)));
  EXPECT_EQ(BiensService::retard(jour, FinLocation{"2026-03-10", "23:59"}, horloge::maintenant()).unites, 3);
}

// A free good gets no end even when an old rental row still carries its iu; an occupied one gets a
// single end although it has two rows.
TEST_F(BiensServiceTest, LaFinLueEstCelleDeLaLocationLaPlusRecente) {
  const Row a = bien("A", "Jour", 20, 0, {{"client", "X"}});
  const Row libre = bien("L", "Jour", 20);
  auto& db = DatabaseService::instance();
  {
    // This scope object lives until the closing brace, so it covers the three direct inserts and
    // not the reading that follows.
    const proprietaires::PorteeEssai essai;
    db.insert("clients", {{"iutable", "BA"}, {"date_fin", "2026-03-01"}, {"heure_fin", "23:59"}});
    db.insert("clients", {{"iutable", "BA"}, {"date_fin", "2026-03-20"}, {"heure_fin", "23:59"}});
    db.insert("clients", {{"iutable", "BL"}, {"date_fin", "2026-03-01"}, {"heure_fin", "23:59"}});
  }
  const auto fins = BiensService::finsLocation({a, libre});
  // Only BA is present: L has a row in clients, but its client is "no".
  ASSERT_EQ(fins.size(), 1);
  EXPECT_EQ(fins.value("BA").dateFin, "2026-03-20");
}

// A price or rate kept as text the way it was typed ("50,5") is read, never taken for 0.
TEST_F(BiensServiceTest, ApercuDUnPrixGardeEnTexte) {
  // 50.5 times 2 is 101, the 10 percent tax adds 10.1, and the total is 111.1.
  const Row b{{"prix", QStringLiteral("50,5")}, {"tva", QStringLiteral("10")}};
  const ApercuLocation a = BiensService::apercu(b, 2);
  EXPECT_DOUBLE_EQ(a.tva, 10.1);
  EXPECT_DOUBLE_EQ(a.total, 111.1);
}

// Shows where the money goes. Paid in full, the rental writes a ventes line and its clients row
// holds zeros; paid in part, it writes a journaliers line and the clients row holds the total, the
// paid part and the rest.
TEST_F(BiensServiceTest, LocationPayeeEnEntierOuEnPartie) {
  const Row b = bien("Salle", "Jour", 50, 16);
  // Three days at 50 make 150, 16 percent of that is 24, hence 174. The sale line keeps these
  // apart: tot_pv is 150 without tax, and tva is the 24 for the whole line, not for one day.
  const ApercuLocation a = BiensService::apercu(b, 3);
  EXPECT_DOUBLE_EQ(a.total, 174);
  EXPECT_DOUBLE_EQ(a.tva, 24);

  const ResultatLocation r = louer(b, saisie("3", "174"));
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.payeEnEntier);
  EXPECT_TRUE(r.facture.startsWith("FS20260310100000"));
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  EXPECT_EQ(v.value("qte").toDouble(), 3);
  EXPECT_EQ(v.value("pv").toDouble(), 50);
  EXPECT_EQ(v.value("tot_pv").toDouble(), 150);
  EXPECT_EQ(v.value("tva").toDouble(), 24);
  EXPECT_EQ(v.value("devise").toString(), "FC");
  EXPECT_EQ(v.value("status").toString(), "0");
  EXPECT_EQ(v.value("barcode").toString(), "BSalle");
  EXPECT_EQ(v.value("facture").toString(), r.facture);
  // The time stamp and newIu's random tail.
  EXPECT_EQ(v.value("iu").toString().size(), 18);
  EXPECT_TRUE(v.value("iu").toString().startsWith("20260310100000"));
  EXPECT_EQ(compte("journaliers"), 0);
  const Row c =
      DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE iutable = 'BSalle'").value(0);
  // The three amounts are 0 because nothing is owed any more; the sale line alone tells what was
  // paid.
  EXPECT_EQ(c.value("montant").toDouble(), 0);
  EXPECT_EQ(c.value("montant_paye").toDouble(), 0);
  EXPECT_EQ(c.value("montant_restant").toDouble(), 0);
  EXPECT_EQ(c.value("date_fin").toString(), "2026-03-13");
  EXPECT_EQ(c.value("heure_fin").toString(), "23:59");
  // A daily rental drops the start time even though the form gave 10:00. An hourly one keeps it,
  // as the next test shows with 22:30.
  EXPECT_EQ(c.value("heure_debut").toString(), "");
  EXPECT_EQ(c.value("numero_ticket").toString(), r.facture);
  const Row loue = relire(b.value("id").toLongLong());
  EXPECT_EQ(loue.value("client").toString(), "Kabila");
  EXPECT_EQ(loue.value("date_fin").toString(), "2026-03-13");
  EXPECT_EQ(loue.value("etat").toString(), "no");
  // What the rental left for the receipt to pick up; it must name the same invoice as the rows, or
  // the receipt would look up another rental.
  const TransmissionRecu h = TransmissionRecu::lire();
  EXPECT_EQ(h.facture, r.facture);
  EXPECT_EQ(h.client, "Kabila");
  EXPECT_EQ(h.modepai, "Cash");
  EXPECT_EQ(h.datedebut, "2026-03-10");
  EXPECT_EQ(h.heuredebut, "");
  EXPECT_EQ(h.frequence, "Jour");
  EXPECT_EQ(h.expirationdate, "2026-03-13");
  EXPECT_EQ(h.expirationheure, "23:59");

  // Paid in part: a payment line in the good's currency, the rest on the rental row.
  const Row b2 = bien("Studio", "Jour", 50, 16);
  const ResultatLocation r2 = louer(b2, saisie("3", "100"));
  EXPECT_FALSE(r2.payeEnEntier);
  // Both rentals happen in the same frozen second, so the time stamp alone would give the same
  // number twice.
  EXPECT_NE(r2.facture, r.facture);
  // Still the one line of the first rental: a part payment writes no sale.
  EXPECT_EQ(compte("ventes"), 1);
  const Row j = DatabaseService::instance().rawQuery("SELECT * FROM journaliers").value(0);
  EXPECT_EQ(j.value("montant").toDouble(), 100);
  EXPECT_EQ(j.value("devise").toString(), "FC");
  EXPECT_EQ(j.value("facture").toString(), r2.facture);
  const Row c2 =
      DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE iutable = 'BStudio'").value(0);
  EXPECT_EQ(c2.value("montant").toDouble(), 174);
  EXPECT_EQ(c2.value("montant_paye").toDouble(), 100);
  EXPECT_EQ(c2.value("montant_restant").toDouble(), 74);
}

TEST_F(BiensServiceTest, LocationHoraireMensuelleEtCentimes) {
  // The lambda is called on the spot, to change the default form without leaving a named copy
  // behind.
  const ResultatLocation h = louer(bien("Poste", "Heure", 2), [] {
    SaisieLocation s = saisie("3", "6");
    s.dateDebut = QDate(2025, 3, 1);
    s.heureDebut = "22:30";
    return s;
  }());
  EXPECT_EQ(h.fin.date, "2025-03-02");
  EXPECT_EQ(h.fin.heure, "01:30");
  EXPECT_EQ(TransmissionRecu::lire().heuredebut, "22:30");

  SaisieLocation m = saisie("1", "100");
  m.dateDebut = QDate(2026, 1, 31);
  m.garantie = true;
  m.valeurGarantie = "cent";
  // The guarantee's value is typed text like the amount, so a word is refused, while "100,50"
  // below is read as 100.5.
  EXPECT_THROW(louer(bien("Villa", "Mois", 100), m), RefusBiens);
  m.valeurGarantie = "100,50";
  m.natureGarantie = "Bien";
  const ResultatLocation r = louer(bien("Maison", "Mois", 100), m);
  // One month from 31 January 2026 stops at the last day of February.
  EXPECT_EQ(r.fin.date, "2026-02-28");
  const Row c =
      DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE iutable = 'BMaison'").value(0);
  EXPECT_EQ(c.value("garantie").toDouble(), 100.5);
  EXPECT_EQ(c.value("nature_garantie").toString(), "Bien");

  // The proposed 1.11 of a 1.114 total is paid in full.
  const ResultatLocation p = louer(bien("Console", "Jour", 1.114), saisie("1", "1.11"));
  EXPECT_TRUE(p.payeEnEntier);
}

// Checks the kind of error as well as its exact text: a RefusBiens is meant for the user as it
// stands, the others come out as an ErreurMeruva. The count is checked for being a whole number,
// the amount for being a number no higher than the total, here 2 times 50.
TEST_F(BiensServiceTest, SaisiesRefuseesNEcriventRien) {
  const Row b = bien("Salle", "Jour", 50);
  struct Cas {
    const char* nombre;
    const char* montant;
    const char* client;
    bool refus;  // RefusBiens (shown as is) rather than a failure
    const char* message;
  } const cas[] = {
      {"2.5", "125", "Kabila", false, "Le nombre doit être un nombre entier"},
      {"", "50", "Kabila", false, "Nombre invalide"},
      {"deux", "50", "Kabila", false, "Nombre invalide"},
      {"-2", "0", "Kabila", true, "Le nombre ne peut pas être négatif"},
      {"2", "abc", "Kabila", true, "Montant : « abc » n'est pas un nombre."},
      {"2", "", "Kabila", true, "Montant : montant requis."},
      {"2", "100", "", true, "Veuillez remplir tous les champs obligatoires."},
      // More than the rental's total would be money taken with no line to show it.
      {"2", "100,01", "Kabila", true, "Montant : il dépasse ce qui reste dû (100,00\u00a0FC)."},
  };
  for (const Cas& c : cas) {
    SaisieLocation s = saisie(c.nombre, c.montant);
    s.client = c.client;
    // Reaching the line after louer() means that a bad form was accepted, so it is reported as a
    // failure instead of passing silently.
    try {
      louer(b, s);
      ADD_FAILURE() << c.nombre << " / " << c.montant << " recorded";
    } catch (const RefusBiens& r) {
      EXPECT_TRUE(c.refus) << c.nombre;
      EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
    } catch (const ErreurMeruva& e) {
      EXPECT_FALSE(c.refus) << c.nombre;
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
  }
  // Checked once after the loop: a row left by any case would show, and the good must still be
  // free for the rental below.
  EXPECT_EQ(compte("clients"), 0);
  EXPECT_EQ(relire(b.value("id").toLongLong()).value("client").toString(), "no");

  // A count of 0 holds the good from its start only, without a line.
  const ResultatLocation r = louer(b, saisie("0", "0"));
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(compte("clients"), 1);
  EXPECT_EQ(compte("ventes") + compte("journaliers"), 0);
  const Row tenu = relire(b.value("id").toLongLong());
  EXPECT_EQ(tenu.value("client").toString(), "Kabila");
  EXPECT_EQ(tenu.value("date_debut").toString(), "2026-03-10");
  EXPECT_EQ(tenu.value("date_fin").toString(), "no");
}

// A call writes to several tables and must do so as a whole. Each case breaks one write and checks
// that the others of the same call are gone too.
TEST_F(BiensServiceTest, UnePanneALaSecondeEcritureNeLaisseRien) {
  struct Cas {
    const char* declencheur;
    // A std::function lets calls that must be waited for and the direct reglerRetard() share one
    // table of cases.
    std::function<void(const BiensService&, const Row&)> enregistrer;
    const char* frequence;
  };
  // The amount picks the table reached: for 2 days at 50, paying 100 leads to ventes and paying 10
  // to journaliers. The last case breaks the freeing of the good, so the sale for the late days
  // must vanish with it.
  const Cas cas[] = {
      {"BEFORE INSERT ON ventes",
       [](const BiensService& s, const Row& b) { attendre(s.louer(b, saisie("2", "100"))); }, "Jour"},
      {"BEFORE INSERT ON journaliers",
       [](const BiensService& s, const Row& b) { attendre(s.louer(b, saisie("2", "10"))); }, "Jour"},
      {"BEFORE INSERT ON paiementloyer",
       [](const BiensService& s, const Row& b) { attendre(s.payerLoyer(b, "Mars", "2026", "300")); }, "Mois"},
      // The rental's first months are written with it: cut at them, nothing of the rental stays.
      {"BEFORE INSERT ON paiementloyer",
       [](const BiensService& s, const Row& b) { attendre(s.louer(b, saisie("2", "100"))); }, "Mois"},
      {"BEFORE UPDATE ON biens", [](const BiensService& s, const Row& b) { s.reglerRetard(b, 3, "60"); },
       "Jour"},
  };
  int n = 0;
  for (const Cas& c : cas) {
    // A tenant is set beforehand, so that the lateness case can show that the good was not freed.
    // The running number keeps the names, and so the iu values, apart.
    const Row b = bien(QString("Bien%1").arg(++n), c.frequence, 50, 0, {{"client", "Kabila"}});
    panne(c.declencheur);
    EXPECT_THROW(c.enregistrer(service(), b), std::exception) << c.declencheur;
    // Dropped at once, as the next case creates a trigger of the same name.
    semis(DatabaseService::instance()).execute("DROP TRIGGER panne_essai");
    // The tables start empty and each case must leave them so, which lets one sum serve for every
    // turn of the loop.
    EXPECT_EQ(compte("clients") + compte("ventes") + compte("journaliers") + compte("paiementloyer"), 0)
        << c.declencheur;
    EXPECT_EQ(relire(b.value("id").toLongLong()).value("client").toString(), "Kabila") << c.declencheur;
  }
}

// The rent is entered without tax: 300 at 16 percent adds 48. As only 300 is paid of the 348 due,
// the rent row keeps a solde of 48.
TEST_F(BiensServiceTest, LoyerMensuel) {
  const Row a = bien("A", "Mois", 300, 16, {{"client", "Tenant A"}});
  const Row b = bien("B", "Mois", 300, 0, {{"client", "Tenant B"}});
  const QString f = attendre(service().payerLoyer(a, "Mars", "2026", "300"));
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  EXPECT_EQ(v.value("pv").toDouble(), 300);
  EXPECT_EQ(v.value("tot_pv").toDouble(), 300);
  EXPECT_EQ(v.value("tva").toDouble(), 48);
  EXPECT_EQ(v.value("devise").toString(), "FC");
  EXPECT_EQ(v.value("mode_paiement").toString(), "CASH");
  // The sale holds the month as two digits, while the rent row below keeps the name "Mars" as it
  // was chosen.
  EXPECT_EQ(v.value("mois").toString(), "03");
  const Row p = DatabaseService::instance().rawQuery("SELECT * FROM paiementloyer").value(0);
  EXPECT_EQ(p.value("tva").toDouble(), 48);
  EXPECT_EQ(p.value("paye").toDouble(), 300);
  EXPECT_EQ(p.value("solde").toDouble(), 48);
  EXPECT_EQ(p.value("mois").toString(), "Mars");
  EXPECT_EQ(p.value("devise").toString(), "FC");
  EXPECT_EQ(p.value("idbien").toString(), "BA");
  EXPECT_EQ(p.value("facture").toString(), f);
  const TransmissionRecu h = TransmissionRecu::lire();
  EXPECT_EQ(h.facture, f);
  EXPECT_EQ(h.client, "Tenant A");
  EXPECT_EQ(h.frequence, "Mois");

  // The same month of the same good is refused; the other good pays its own March, in the same second.
  EXPECT_THROW(attendre(service().payerLoyer(a, "Mars", "2026", "300")), RefusBiens);
  // The space groups thousands and the comma marks decimals, giving 1200.5. Rent above the good's
  // price of 300 is accepted here, whereas louer() refuses more than its total.
  const QString fb = attendre(service().payerLoyer(b, "Mars", "2026", "1 200,50"));
  EXPECT_NE(fb, f);
  EXPECT_EQ(valeur("SELECT paye FROM paiementloyer WHERE idbien = 'BB'").toDouble(), 1200.5);
  EXPECT_THROW(attendre(service().payerLoyer(b, "Avril", "2026", "abc")), RefusBiens);
  // One row for each good: neither the repeated March nor the "abc" amount left anything.
  EXPECT_EQ(compte("paiementloyer"), 2);

  // A deleted invoice frees its month.
  semis(DatabaseService::instance()).rawUpdate("UPDATE paiementloyer SET status = 1 WHERE facture = ?", {f});
  EXPECT_NO_THROW(attendre(service().payerLoyer(a, "Mars", "2026", "300")));
}

// A rental by the month or the year pays its first periods with its contract: they are paid months
// for the rent sheet, the receipt names the first, and the money goes to the periods in order, the
// rest of a part payment being the client's credit.
TEST_F(BiensServiceTest, LesPeriodesPayeesAvecLaLocationSontDesMoisPayes) {
  // Duplex shows the sharing out: 3 months at 200 with 300 paid give 200 to March, 100 to April
  // with 100 still due, and 0 to May with 200 due. May is refused afterwards all the same, since
  // its row exists. A year writes a single row under its first month but covers twelve, so
  // February 2027 is refused and March 2027 accepted.
  const struct {
    const char* nom;
    const char* frequence;
    const char* nombre;
    const char* montant;
    const char* lignes;  // mois:annee:paye:solde of its rent rows
    QList<std::pair<const char*, const char*>> refuses, acceptes;
    // Studio and Villa are paid in full, so they count the rental's sale and one later rent;
    // Duplex, paid in part, has only the later rent.
    int ventes;  // the rental's sale line when paid in full, and the rent taken after it
  } cas[] = {
      {"Studio", "Mois", "1", "200", "Mars:2026:200:0", {{"Mars", "2026"}}, {{"Avril", "2026"}}, 2},
      {"Duplex",
       "Mois",
       "3",
       "300",
       "Mars:2026:200:0|Avril:2026:100:100|Mai:2026:0:200",
       {{"Mars", "2026"}, {"Mai", "2026"}},
       {{"Juin", "2026"}},
       1},
      {"Villa",
       "Année",
       "1",
       "200",
       "Mars:2026:200:0",
       {{"Mars", "2026"}, {"Fevrier", "2027"}},
       {{"Mars", "2027"}},
       2},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const Row b = bien(c.nom, c.frequence, 200);
    const ResultatLocation r = louer(b, saisie(c.nombre, c.montant));
    // The rows are flattened into one text in the order they were written, so a wrong month,
    // amount or order shows in a single comparison.
    QStringList lignes;
    for (const Row& l : DatabaseService::instance().rawQuery(
             "SELECT * FROM paiementloyer WHERE idbien = ? ORDER BY id", {"B" + QString(c.nom)})) {
      lignes << QStringList{l.value("mois").toString(), l.value("annee").toString(),
                            QString::number(l.value("paye").toDouble()),
                            QString::number(l.value("solde").toDouble())}
                    .join(':');
      EXPECT_EQ(l.value("facture").toString(), r.facture);
      EXPECT_EQ(l.value("client").toString(), "Kabila");
      EXPECT_EQ(l.value("devise").toString(), "FC");
      EXPECT_EQ(l.value("status").toString(), "0");
    }
    EXPECT_EQ(lignes.join('|'), QString::fromUtf8(c.lignes));
    // The three rows of Duplex share one invoice, and the receipt must still name the first
    // period.
    const DonneesFacture recu = attendre(DonneesFacture::chargerDonneesFactureLocal(
        "Kabila", r.facture, "M1", "", "S1", "LOCATION DES BIENS", "non"));
    EXPECT_EQ(recu.mois + ' ' + recu.annee, "Mars 2026");
    // Read again because b dates from before the rental and does not hold the new tenant.
    const Row loue = relire(b.value("id").toLongLong());
    for (const auto& [mois, annee] : c.refuses) {
      try {
        attendre(service().payerLoyer(loue, mois, annee, "200"));
        ADD_FAILURE() << mois << ' ' << annee << " taken again";
      } catch (const RefusBiens& e) {
        // The text is compared so that a refusal for some other reason does not pass for this one.
        EXPECT_EQ(e.message(), "Un paiement existe déjà pour ce mois et cette année.");
      }
    }
    for (const auto& [mois, annee] : c.acceptes)
      EXPECT_NO_THROW(attendre(service().payerLoyer(loue, mois, annee, "200"))) << mois;
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE barcode = ?", {"B" + QString(c.nom)}).toInt(),
              c.ventes);
  }
  // Freed, the studio rented again from a month already paid is refused whole: no rental row, no rent
  // row, no sale.
  const Row studio =
      DatabaseService::instance().rawQuery("SELECT * FROM biens WHERE iu = 'BStudio'").value(0);
  // Freeing the good does not free its paid months: March 2026 still blocks a new rental starting
  // then.
  service().liberer(studio);
  // Counted after the release, so the comparison covers the refused rental alone.
  const int avant = compte("clients") + compte("paiementloyer") + compte("ventes");
  EXPECT_THROW(louer(relire(studio.value("id").toLongLong()), saisie("1", "200")), RefusBiens);
  EXPECT_EQ(compte("clients") + compte("paiementloyer") + compte("ventes"), avant);
}

// The amount is split over the late units to get the unit price: 60 over 3 days gives pv 20.
// Settling also frees the good, putting its client, dates and times back to "no".
TEST_F(BiensServiceTest, RetardRegleOuLibereSansFrais) {
  const Row b = bien("Salle", "Jour", 20, 0, {{"client", "Kabila"}, {"date_fin", "2026-03-07"}});
  const QString f = service().reglerRetard(b, 3, "60.0");
  EXPECT_FALSE(f.isEmpty());
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  EXPECT_EQ(v.value("qte").toDouble(), 3);
  EXPECT_EQ(v.value("pv").toDouble(), 20);
  EXPECT_EQ(v.value("tot_pv").toDouble(), 60);
  EXPECT_EQ(v.value("devise").toString(), "FC");
  const Row libre = relire(b.value("id").toLongLong());
  for (const char* c : {"client", "date_debut", "date_fin", "heure_debut", "heure_fin"})
    EXPECT_EQ(libre.value(c).toString(), "no") << c;
  EXPECT_EQ(TransmissionRecu::lire().facture, f);

  // Empty or 0 frees without a line; no number is refused; units 0 keep the amount as the price.
  for (const char* montant : {"", "0"}) {
    const Row r = bien(QString("R") + montant, "Heure", 20, 0, {{"client", "X"}});
    EXPECT_TRUE(service().reglerRetard(r, 0, montant).isEmpty());
    EXPECT_EQ(relire(r.value("id").toLongLong()).value("client").toString(), "no");
  }
  // Still the line of the first settlement; the two goods freed without a fee added none.
  EXPECT_EQ(compte("ventes"), 1);
  const Row r = bien("Z", "Heure", 20, 0, {{"client", "X"}});
  EXPECT_THROW(service().reglerRetard(r, 1, "abc"), RefusBiens);
  EXPECT_EQ(relire(r.value("id").toLongLong()).value("client").toString(), "X");
  // With 0 units there is nothing to divide by, so 15 itself becomes the unit price.
  service().reglerRetard(r, 0, "15");
  EXPECT_EQ(valeur("SELECT pv FROM ventes WHERE barcode = 'BZ'").toDouble(), 15);
}

TEST_F(BiensServiceTest, AjoutModificationEtSuppressionDesBiens) {
  // The fields run name, category, price, tax, currency, frequency. An empty tax is stored as 0,
  // and an empty currency stays empty rather than taking the firm's FC.
  SaisieBien s{"Salle", "Salles", "50,5", "", "", "Jour"};
  EXPECT_TRUE(service().ajouter(s));
  const Row r = DatabaseService::instance().rawQuery("SELECT * FROM biens WHERE nom = 'Salle'").value(0);
  EXPECT_EQ(r.value("prix").toDouble(), 50.5);
  EXPECT_EQ(r.value("tva").toDouble(), 0);
  EXPECT_EQ(r.value("devise").toString(), "");
  EXPECT_EQ(r.value("composition").toString(), "");
  EXPECT_TRUE(r.value("iu").toString().startsWith("20260310100000"));
  // A deleted good's name stays taken.
  semis(DatabaseService::instance()).rawUpdate("UPDATE biens SET status = 1");
  // A taken name is answered with false, not with an exception, unlike the incomplete forms below.
  EXPECT_FALSE(service().ajouter(s));
  EXPECT_EQ(compte("biens"), 1);
  // Each form lacks one required field, name, category, frequency or price, except the last, whose
  // price is not a number. Tax and currency are empty throughout and are not what is refused.
  for (const SaisieBien& refus :
       {SaisieBien{"", "Salles", "5", "", "", "Jour"}, SaisieBien{"X", "", "5", "", "", "Jour"},
        SaisieBien{"X", "Salles", "5", "", "", ""}, SaisieBien{"X", "Salles", "", "", "", "Jour"},
        SaisieBien{"X", "Salles", "cinq", "", "", "Jour"}})
    EXPECT_THROW(service().ajouter(refus), RefusBiens);

  const qint64 id = r.value("id").toLongLong();
  service().modifier(id, {"Grande salle", "Salles", "60", "16", "USD", "Heure"});
  EXPECT_EQ(relire(id).value("frequence").toString(), "Heure");
  EXPECT_EQ(relire(id).value("tva").toDouble(), 16);
  EXPECT_THROW(service().modifier(id, {"Grande salle", "Salles", "abc", "", "", "Heure"}), RefusBiens);

  // The new role takes effect because service() reads its context again at the next call.
  PreferencesStore::instance().setString("role", "User");
  EXPECT_THROW(service().supprimer(id), RefusBiens);
  PreferencesStore::instance().setString("role", "Admin");
  // The good was marked deleted above. It is brought back, with etat set to 'ok', so that both
  // values checked after supprimer() have really been changed by it.
  semis(DatabaseService::instance()).rawUpdate("UPDATE biens SET status = 0, etat = 'ok'");
  service().supprimer(id);
  // The row stays in the table with status 1, which is how its name can remain taken.
  EXPECT_EQ(relire(id).value("status").toString(), "1");
  EXPECT_EQ(relire(id).value("etat").toString(), "no");
}

TEST_F(BiensServiceTest, LeRecuRetrouveLaLigneEtLaPeriodeEcrites) {
  // Takes the client from what the last call left for the receipt, so it has to run before another
  // rental or rent replaces it.
  const auto contexte = [](const QString& facture) {
    const TransmissionRecu h = TransmissionRecu::lire();
    return attendre(DonneesFacture::chargerDonneesFactureLocal(h.client, facture, "M1", "", "S1",
                                                               "LOCATION DES BIENS", "non"));
  };
  const ResultatLocation r = louer(bien("Salle", "Jour", 50, 16), saisie("3", "174"));
  DonneesFacture c = contexte(r.facture);
  // Stops the test here if the line is missing, since first() on an empty list is not allowed.
  ASSERT_EQ(c.produits.size(), 1);
  EXPECT_EQ(c.produits.first().value("devise").toString(), "FC");
  EXPECT_EQ(c.datedebut1, "2026-03-10");

  const QString f = attendre(
      service().payerLoyer(bien("Villa", "Mois", 300, 0, {{"client", "Tshala"}}), "Mars", "2026", "300"));
  c = contexte(f);
  ASSERT_EQ(c.produits.size(), 1);
  EXPECT_EQ(c.mois, "Mars");
  EXPECT_EQ(c.annee, "2026");
}

// The receipts of a rental read what the rental wrote: the partly paid one owes its rest in the good's
// currency, the paid one has no stray word from the table's defaults in its foot.
TEST_F(BiensServiceTest, LesRecusDUneLocationNeDisentPasInconnu) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext manquant";
  raccorderLocation({});
  reglerPreferences({"secteur=LOCATION DES BIENS", "entreprise=Location Kivu", "meruva=oui"});
  // The PDF goes in through standard input and the text comes out on standard output, hence the
  // two dashes. Closing the write channel marks the end of the data; pdftotext would otherwise
  // keep waiting for more. -layout keeps a label and its amount on the same line for the pattern
  // below.
  const auto texte = [](const QByteArray& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-", "-"});
    p.write(pdf);
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
  };
  const ResultatLocation partielle = louer(bien("Studio", "Jour", 50, 16), saisie("3", "100"));
  const Row c =
      DatabaseService::instance().rawQuery("SELECT * FROM clients WHERE iutable = 'BStudio'").value(0);
  EXPECT_EQ(c.value("devise").toString(), "FC");
  EXPECT_EQ(c.value("description").toString(), "");
  // Made before the second rental: the call names no invoice.
  const QString thermique = texte(attendre(RecuThermique::genererPdf10({})));
  EXPECT_FALSE(thermique.contains("inconnu")) << thermique.toStdString();
  // Not paid in full, it writes no sale: its line is the rental's own, and the lines add up to it.
  EXPECT_TRUE(thermique.contains("Studio")) << thermique.toStdString();
  EXPECT_TRUE(thermique.contains(QRegularExpression("Total TTC:\\s*174\\sFC"))) << thermique.toStdString();
  // The line is worked out from the rental row, as no sale exists: 3 days at 50 with 24 of tax,
  // which add up to the printed 174 and not to the 100 paid.
  const std::optional<Row> l =
      BiensService::ligneRecu(partielle.facture, c.value("idm").toString(), c.value("id_suc").toString());
  // The optional must hold a row before it is dereferenced below.
  ASSERT_TRUE(l);
  EXPECT_DOUBLE_EQ(l->value("qte").toDouble(), 3);
  EXPECT_DOUBLE_EQ(l->value("pv").toDouble(), 50);
  EXPECT_DOUBLE_EQ(l->value("tva").toDouble(), 24);
  const ResultatLocation payee = louer(bien("Salle", "Jour", 50, 16), saisie("3", "174"));
  const QString a4 = texte(attendre(RecuA4::genererPdfA4({})));
  EXPECT_FALSE(a4.contains("inconnu")) << a4.toStdString();
  EXPECT_TRUE(a4.contains("Salle")) << a4.toStdString();
  EXPECT_NE(partielle.facture, payee.facture);
}

}  // namespace biensServiceTest
