/*
 * Checks the business day of sales and expenses: an operation entered before the cut-off hour
 * counts for the day before. One group of tests inserts rows into a migrated SQLite file and reads
 * what the triggers made of them, with settings and a test clock placed in _meruva_meta. The same
 * table of cases then drives the bulk stamp, so both paths must agree. The last group saves the
 * setting through the test server and checks the preferences, the copy in _meruva_meta, the
 * request and the message shown.
 */
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>

#include "core/colonnes_tables.h"
#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/schema_ouverture.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// A null QVariant also converts to "", so NULL needs its own text or the tests could not tell it
// from an empty string.
QString texteJournee(const QVariant& v) { return v.isNull() ? QStringLiteral("<NULL>") : v.toString(); }

// Each test gets a file of its own, brought up to the full schema by the migrations, so the
// triggers under test are the ones the migrations install.
class JourneeBaseTest : public TestDonnees {
 protected:
  // The parent's set-up runs first, before dossier() is asked for the folder, and the connection
  // must be open before it is migrated.
  void SetUp() override {
    TestDonnees::SetUp();
    conn.ouvrir(dossier() + QStringLiteral("/journee.db"));
    MigrationService().migrate(conn);
  }
  // nullptr deletes the row while "" stores an empty value: the cases "sans date de depart" and
  // "depart vide" need the two kept apart.
  void meta(const QString& cle, const char* valeur) {
    if (valeur)
      conn.execute(QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES (?, ?)"),
                   {cle, QString::fromUtf8(valeur)});
    else
      conn.execute(QStringLiteral("DELETE FROM _meruva_meta WHERE cle = ?"), {cle});
  }
  // Inserts a row dated `date`, with the month and year of that date; gives journee|heure|mois|annee.
  QString inserer(const QString& table, const QString& date, const QVariant& heure = {},
                  const QVariant& journee = {}) {
    // Month and year are cut from the text, "2024-03-10" giving "03" and "2024", so a result with
    // other values shows that the trigger rewrote them. The hour and the business day are NULL
    // unless the caller gives them.
    const qint64 id =
        conn.rawInsert(QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral(" (date_operation, heure, journee, mois, annee, idm, id_suc) "
                                          "VALUES (?, ?, ?, ?, ?, 'F1', 'S1')"),
                       {date, heure, journee, date.mid(5, 2), date.left(4)});
    // The row is read again because the trigger changes it after the insert; the values bound
    // above are not the final ones.
    return ligne(table, id);
  }
  QString ligne(const QString& table, qint64 id) {
    const Rows r = conn.rawQuery(
        QStringLiteral("SELECT journee, heure, mois, annee FROM ") + table + QStringLiteral(" WHERE id = ?"),
        {id});
    QStringList l;
    // The order is that of CasJournee::attendu, which is compared as one text.
    for (const char* c : {"journee", "heure", "mois", "annee"})
      l << texteJournee(r.first().value(QString::fromUtf8(c)));
    return l.join(QLatin1Char('|'));
  }
  ConnexionSqlite conn;
};

// One situation: the clock and the three settings, the row as it is inserted, and the four columns
// expected afterwards. Both the trigger test and the bulk stamp test read it, so a new case covers
// the two paths.
struct CasJournee {
  const char* nom;
  const char* horloge;  // jc_horloge_test
  const char* actif;    // nullptr: no row
  const char* heure;
  const char* depuis;
  const char* date;
  const char* heureLigne;  // nullptr: none given
  const char* attendu;     // journee|heure|mois|annee
};

// clang-format off
const CasJournee kCasJournee[] = {
  {"arret", "2024-03-10 02:00:00", "non", "6", "2024-03-01", "2024-03-10", nullptr, "2024-03-10|02:00|03|2024"},
  {"avant la coupure", "2024-03-10 05:30:00", "oui", "6", "2024-03-01", "2024-03-10", nullptr, "2024-03-09|05:30|03|2024"},
  {"derniere seconde", "2024-03-10 05:59:59", "oui", "6", "2024-03-01", "2024-03-10", nullptr, "2024-03-09|05:59|03|2024"},
  {"a l'heure de coupure", "2024-03-10 06:00:00", "oui", "6", "2024-03-01", "2024-03-10", nullptr, "2024-03-10|06:00|03|2024"},
  {"nouvel an", "2024-01-01 02:00:00", "oui", "6", "2023-12-01", "2024-01-01", nullptr, "2023-12-31|02:00|12|2023"},
  {"fin fevrier bissextile", "2024-03-01 01:00:00", "oui", "6", "2024-01-01", "2024-03-01", nullptr, "2024-02-29|01:00|02|2024"},
  {"antidatee", "2024-03-10 03:00:00", "oui", "6", "2024-03-01", "2024-03-08", nullptr, "2024-03-08|03:00|03|2024"},
  {"sans date de depart", "2024-03-10 03:00:00", "oui", "6", nullptr, "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"depart vide", "2024-03-10 03:00:00", "oui", "6", "", "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"depart demain", "2024-03-10 03:00:00", "oui", "6", "2024-03-11", "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"depart aujourd'hui", "2024-03-10 03:00:00", "oui", "6", "2024-03-10", "2024-03-10", nullptr, "2024-03-09|03:00|03|2024"},
  {"heure zero", "2024-03-10 03:00:00", "oui", "0", "2024-03-01", "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"heure absente", "2024-03-10 03:00:00", "oui", nullptr, "2024-03-01", "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"actif absent", "2024-03-10 03:00:00", nullptr, "6", "2024-03-01", "2024-03-10", nullptr, "2024-03-10|03:00|03|2024"},
  {"heure donnee gardee", "2024-03-10 03:30:00", "oui", "6", "2024-03-01", "2024-03-10", "23:15", "2024-03-09|23:15|03|2024"},
  {"heure de la ligne ignoree", "2024-03-10 07:00:00", "oui", "6", "2024-03-01", "2024-03-10", "05:00", "2024-03-10|05:00|03|2024"},
};
// clang-format on

// A file migrated from nothing holds, after that one opening, the columns made on demand and the read
// indexes over them: a device's first session reads and writes them.
TEST_F(JourneeBaseTest, UneBaseNeuveALesColonnesALaDemandeEtLeursIndexDesSaPremiereOuverture) {
  // The first element spells out std::pair so that the type of the list can be deduced; the plain
  // braces after it then convert to that type.
  for (const auto& [table, colonne] : {std::pair{"hotel_loyers", "iu_locataire"},
                                       {"hotel_garanties", "iu_locataire"},
                                       {"hotel_paiements", "iu_facture"},
                                       {"ventes", "recompense"},
                                       {"ventes", "iu_recompense"}}) {
    const auto cols = ColonnesTables::colonnesDe(conn, QString::fromUtf8(table));
    // The columns come as an optional: stop here when there are none, since the next line
    // dereferences it.
    ASSERT_TRUE(cols.has_value()) << table;
    EXPECT_TRUE(cols->contains(QString::fromUtf8(colonne))) << table << "." << colonne;
  }
  // The names come from the migration service itself, so an index added to its list is checked
  // here without touching the test.
  for (const QString& index : MigrationService::nomsIndexesLecture())
    EXPECT_FALSE(
        conn.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {index})
            .isEmpty())
        << index.toStdString();
}

// The clock decides, not the hour of the row. At 05:30 with a cut-off of 6, a row dated 2024-03-10
// goes to the 9th; at 07:00 a row marked 05:00 stays on the 10th. The move needs a row dated today
// and a start date already reached. Month and year follow the business day: 2024-01-01 at 02:00
// becomes 2023-12-31, with 12 and 2023.
TEST_F(JourneeBaseTest, DeclencheursDInsertion) {
  for (const auto& c : kCasJournee) {
    meta(QStringLiteral("jc_horloge_test"), c.horloge);
    meta(QStringLiteral("jc_actif"), c.actif);
    meta(QStringLiteral("jc_heure"), c.heure);
    meta(QStringLiteral("jc_depuis"), c.depuis);
    // An invalid QVariant is bound as NULL, which leaves the hour for the trigger to fill from the
    // clock; a given "23:15" is kept.
    const QVariant heure = c.heureLigne ? QVariant(QString::fromUtf8(c.heureLigne)) : QVariant();
    // Both tables carry their own trigger and must give the same answer for the same settings.
    for (const char* t : {"ventes", "depenses"})
      EXPECT_EQ(inserer(QString::fromUtf8(t), QString::fromUtf8(c.date), heure), QString::fromUtf8(c.attendu))
          << c.nom << " (" << t << ")";
  }
}

// A bulk writer stamps its rows as the trigger would have, from settings read once.
TEST_F(JourneeBaseTest, EstampilleCommeLeDeclencheur) {
  for (const auto& c : kCasJournee) {
    meta(QStringLiteral("jc_horloge_test"), c.horloge);
    meta(QStringLiteral("jc_actif"), c.actif);
    meta(QStringLiteral("jc_heure"), c.heure);
    meta(QStringLiteral("jc_depuis"), c.depuis);
    // The stamp holds the settings as they were when it was made, so it has to be taken after the
    // meta() calls of this case.
    const std::optional<JourneeCommerciale::Estampille> e =
        JourneeCommerciale::estampille(conn, QStringLiteral("ventes"));
    ASSERT_TRUE(e) << c.nom;
    const QString date = QString::fromUtf8(c.date);
    // Empty strings stand here for values not given, where the inserted rows above had NULL. The
    // trigger's condition treats an empty business day like a missing one, and the stamp has to do
    // the same.
    QVariant journee = QString(), mois = date.mid(5, 2), annee = date.left(4);
    QVariant heure = c.heureLigne ? QVariant(QString::fromUtf8(c.heureLigne)) : QVariant(QString());
    // The four variants are changed in place; the date is only read.
    e->estamper(date, journee, heure, mois, annee);
    EXPECT_EQ(QStringList({journee.toString(), heure.toString(), mois.toString(), annee.toString()})
                  .join(QLatin1Char('|')),
              QString::fromUtf8(c.attendu))
        << c.nom;
  }
  // A sale line dated with its time is never moved, as in the trigger.
  meta(QStringLiteral("jc_horloge_test"), "2024-03-10 05:30:00");
  // With this clock and these settings a row dated plainly "2024-03-10" moves to the 9th, as in
  // the case "avant la coupure". The time inside the date is therefore the one thing that holds
  // this row back.
  meta(QStringLiteral("jc_actif"), "oui");
  meta(QStringLiteral("jc_heure"), "6");
  meta(QStringLiteral("jc_depuis"), "2024-03-01");
  const QString dateHeure = QStringLiteral("2024-03-10 01:00:00");
  QVariant journee, heure, mois = QStringLiteral("03"), annee = QStringLiteral("2024");
  JourneeCommerciale::estampille(conn, QStringLiteral("ventes"))
      ->estamper(dateHeure, journee, heure, mois, annee);
  // The expected text is not written out: it is whatever the trigger makes of the same date, so
  // the two are compared directly.
  EXPECT_EQ(QStringList({journee.toString(), heure.toString(), mois.toString(), annee.toString()})
                .join(QLatin1Char('|')),
            inserer(QStringLiteral("ventes"), dateHeure));
  // Without the trigger there is nothing to stand in for.
  semis(conn).execute(QStringLiteral("DROP TRIGGER trg_ventes_journee"));
  // No stamp is given once the trigger is gone, so a bulk writer must test the optional before
  // using it.
  EXPECT_FALSE(JourneeCommerciale::estampille(conn, QStringLiteral("ventes")));
}

// A business day that is already set keeps the insert trigger from running at all. The hour shows
// it: it stays NULL, although the trigger fills a missing hour in the other cases.
TEST_F(JourneeBaseTest, LigneAvecSaJourneeLaisseeTelleQuelle) {
  meta(QStringLiteral("jc_horloge_test"), "2024-03-10 03:00:00");
  meta(QStringLiteral("jc_actif"), "oui");
  meta(QStringLiteral("jc_depuis"), "2024-03-01");
  for (const char* t : {"ventes", "depenses"}) {
    EXPECT_EQ(
        inserer(QString::fromUtf8(t), QStringLiteral("2024-03-10"), QVariant(), QStringLiteral("2024-03-05")),
        QStringLiteral("2024-03-05|<NULL>|03|2024"))
        << t;
  }
}

// When the date of a row changes, its business day follows only if it was equal to the old date
// and the same statement did not change it. Four rows cover the outcomes: equal, moved by the
// cut-off, NULL, and written together with the date.
TEST_F(JourneeBaseTest, ChangementDeDate) {
  meta(QStringLiteral("jc_horloge_test"), "2024-03-10 03:00:00");
  meta(QStringLiteral("jc_actif"), "oui");
  meta(QStringLiteral("jc_depuis"), "2024-03-01");
  for (const char* nom : {"ventes", "depenses"}) {
    const QString t = QString::fromUtf8(nom);
    // inserer returns the text of the row, not its id, so the id is taken as the highest one just
    // after the insert.
    auto id = [&](const char* date) {
      inserer(t, QString::fromUtf8(date));
      return conn.rawQuery(QStringLiteral("SELECT MAX(id) AS id FROM ") + t)
          .first()
          .value(QStringLiteral("id"));
    };
    const QVariant suit = id("2024-03-08");     // journee = date
    const QVariant deplace = id("2024-03-10");  // moved to the 9th
    const QVariant nulle = id("2024-03-08");
    conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET journee = NULL WHERE id = ?"), {nulle});
    const QVariant ensemble = id("2024-03-08");
    // One statement changes three rows; SQLite runs a trigger once per row, so each is judged on
    // its own values.
    conn.execute(QStringLiteral("UPDATE ") + t +
                     QStringLiteral(" SET date_operation = '2024-03-07' WHERE id IN (?, ?, ?)"),
                 {suit, deplace, nulle});
    // Date and business day change together: the day written by the statement must win over the
    // one the trigger would derive.
    conn.execute(
        QStringLiteral("UPDATE ") + t +
            QStringLiteral(" SET date_operation = '2024-03-07', journee = '2024-03-01' WHERE id = ?"),
        {ensemble});
    auto journee = [&](const QVariant& i) {
      return texteJournee(
          conn.rawQuery(QStringLiteral("SELECT journee FROM ") + t + QStringLiteral(" WHERE id = ?"), {i})
              .first()
              .first());
    };
    // Before the update the business day was 2024-03-08, the same as the date, so it follows to
    // the 7th.
    EXPECT_EQ(journee(suit), QStringLiteral("2024-03-07")) << nom;
    // This one was on the 9th for a date of the 10th. The two differed, so it stays on the 9th.
    EXPECT_EQ(journee(deplace), QStringLiteral("2024-03-09")) << nom;
    // A comparison with NULL is never true in SQL, so the trigger leaves the row alone.
    EXPECT_EQ(journee(nulle), QStringLiteral("<NULL>")) << nom;
    EXPECT_EQ(journee(ensemble), QStringLiteral("2024-03-01")) << nom;
  }
}

// An emptied jc_horloge_test must count as no test clock, not as an unreadable time that would
// leave the hour blank.
TEST_F(JourneeBaseTest, HorlogeDeTestVideeRendLHorlogeReelle) {
  meta(QStringLiteral("jc_horloge_test"), "2024-03-10 03:30:00");
  const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Field 1 of journee|heure|mois|annee is the hour, the only part that this test looks at.
  EXPECT_EQ(inserer(QStringLiteral("ventes"), aujourdhui).section(QLatin1Char('|'), 1, 1),
            QStringLiteral("03:30"));
  meta(QStringLiteral("jc_horloge_test"), "");
  // The time is taken on both sides of the insert because the minute may turn in between; either
  // value is right.
  const QTime avant = QTime::currentTime();
  const QString heure = inserer(QStringLiteral("ventes"), aujourdhui).section(QLatin1Char('|'), 1, 1);
  const QTime apres = QTime::currentTime();
  EXPECT_TRUE(heure == avant.toString(QStringLiteral("HH:mm")) ||
              heure == apres.toString(QStringLiteral("HH:mm")))
      << qPrintable(heure);
}

// Two tables with an insert and an update trigger each, and a DROP before each CREATE, make eight
// statements. The order matters: without the DROP first, running the list on a file that has the
// triggers would fail.
TEST_F(JourneeBaseTest, InstructionsDesDeclencheurs) {
  const QStringList sql = JourneeCommerciale::sqlDeclencheurs();
  ASSERT_EQ(sql.size(), 8);
  QStringList tetes;
  // Only the first line of each statement is kept, enough to check names and order without fixing
  // the whole body.
  for (const QString& s : sql) tetes << s.section(QLatin1Char('\n'), 0, 0);
  EXPECT_EQ(tetes, (QStringList{QStringLiteral("DROP TRIGGER IF EXISTS trg_ventes_journee"),
                                QStringLiteral("CREATE TRIGGER trg_ventes_journee"),
                                QStringLiteral("DROP TRIGGER IF EXISTS trg_ventes_journee_maj"),
                                QStringLiteral("CREATE TRIGGER trg_ventes_journee_maj"),
                                QStringLiteral("DROP TRIGGER IF EXISTS trg_depenses_journee"),
                                QStringLiteral("CREATE TRIGGER trg_depenses_journee"),
                                QStringLiteral("DROP TRIGGER IF EXISTS trg_depenses_journee_maj"),
                                QStringLiteral("CREATE TRIGGER trg_depenses_journee_maj")}));
  // The condition appears in each of the three assignments, identical.
  EXPECT_EQ(sql[1].count(QStringLiteral(
                "(SELECT COALESCE(valeur, 'non') FROM _meruva_meta WHERE cle = 'jc_actif') = 'oui'")),
            3);
  // The condition accepts both NULL and "" as no business day; a row that has one does not fire
  // the trigger.
  EXPECT_TRUE(sql[1].contains(
      QStringLiteral("AFTER INSERT ON ventes\nFOR EACH ROW\nWHEN COALESCE(NEW.journee, '') = ''\nBEGIN\n")));
  EXPECT_TRUE(
      sql[7].endsWith(QStringLiteral("AND NEW.journee = OLD.journee\nBEGIN\nUPDATE depenses SET journee = "
                                     "NEW.date_operation WHERE rowid = NEW.rowid;\nEND")));
  // Installing them again replaces them.
  for (const QString& s : sql) conn.execute(s);
  // Still four triggers after a second run, so the list can be executed again on a file that
  // already has them.
  EXPECT_EQ(
      conn.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN "
                                   "('ventes', 'depenses') AND name LIKE '%journee%'"))
          .size(),
      4);
}

// Values are copied trimmed. A blank or missing preference is not copied, and the row already in
// the table then stays as it was.
TEST_F(JourneeBaseTest, CopieDesReglagesDansLaTableMeta) {
  PreferencesStore& prefs = PreferencesStore::instance();
  // The rows are cleared first, so what is read afterwards can only come from the copy.
  conn.execute(QStringLiteral("DELETE FROM _meruva_meta WHERE cle LIKE 'jc_%'"));
  prefs.setString(QStringLiteral("jc_actif"), QStringLiteral("  oui "));
  prefs.setString(QStringLiteral("jc_heure"), QStringLiteral("   "));
  JourneeCommerciale::appliquerAuxDeclencheurs(conn);
  // Sorted by key, so the comparison does not depend on the order of the writes.
  auto contenu = [&] {
    QStringList l;
    for (const Row& r : conn.rawQuery(
             QStringLiteral("SELECT cle, valeur FROM _meruva_meta WHERE cle LIKE 'jc_%' ORDER BY cle")))
      l << r.value(QStringLiteral("cle")).toString() + QLatin1Char('=') +
               r.value(QStringLiteral("valeur")).toString();
    return l;
  };
  // "  oui " arrives as "oui", and the hour made of spaces gives no row at all.
  EXPECT_EQ(contenu(), QStringList{QStringLiteral("jc_actif=oui")});
  conn.execute(QStringLiteral(
      "INSERT INTO _meruva_meta (cle, valeur) VALUES ('jc_heure', '4'), ('jc_depuis', '2024-01-01')"));
  prefs.setString(QStringLiteral("jc_actif"), QStringLiteral("non"));
  prefs.setInt(QStringLiteral("jc_heure"), 7);  // written as a number by an older screen
  prefs.remove(QStringLiteral("jc_depuis"));
  JourneeCommerciale::appliquerAuxDeclencheurs(conn);
  // "non" replaces "oui", the number 7 replaces '4' as text, and the start date removed from the
  // preferences keeps its 2024-01-01 in the table.
  EXPECT_EQ(contenu(), (QStringList{QStringLiteral("jc_actif=non"), QStringLiteral("jc_depuis=2024-01-01"),
                                    QStringLiteral("jc_heure=7")}));

  // A closed connection makes the copy fail; the failure goes to the log, where the capture looks
  // for it.
  CaptureJournal j;
  ConnexionSqlite fermee;
  JourneeCommerciale::appliquerAuxDeclencheurs(fermee);  // never throws
  EXPECT_TRUE(
      j.contient(QStringLiteral("JourneeCommerciale : réglages non recopiés (Base de données fermée)")));

  // The table is the schema's: a file that lost it gets it back from the runner, never from here.
  semis(conn).execute(QStringLiteral("DROP TABLE _meruva_meta"));
  CaptureJournal perdue;
  JourneeCommerciale::appliquerAuxDeclencheurs(conn);
  EXPECT_TRUE(perdue.contient(QStringLiteral("JourneeCommerciale : réglages non recopiés (")));
  EXPECT_TRUE(
      conn.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE name = '_meruva_meta'")).isEmpty());
}

class JourneeAxesTest : public TestDonnees {};

// The axis is the SQL expression that reports group by. NULLIF turns an empty business day into
// NULL, so COALESCE falls back to date_operation. axe() gives that form whatever the setting,
// while axeActuel() gives the bare date when the business day is off.
TEST_F(JourneeAxesTest, Axes) {
  PreferencesStore& prefs = PreferencesStore::instance();
  EXPECT_EQ(JourneeCommerciale::axe({}), QStringLiteral("COALESCE(NULLIF(journee, ''), date_operation)"));
  EXPECT_EQ(JourneeCommerciale::axe(QStringLiteral("v")),
            QStringLiteral("COALESCE(NULLIF(v.journee, ''), v.date_operation)"));
  // The preference is kept here and written back at the end of the test.
  const QString avant = prefs.texte(QStringLiteral("jc_actif"));
  prefs.setString(QStringLiteral("jc_actif"), QStringLiteral("non"));
  EXPECT_EQ(JourneeCommerciale::axeActuel(), QStringLiteral("date_operation"));
  EXPECT_EQ(JourneeCommerciale::axeActuel(QStringLiteral("v")), QStringLiteral("v.date_operation"));
  prefs.setString(QStringLiteral("jc_actif"), QStringLiteral("OUI"));  // exactly "oui"
  EXPECT_FALSE(JourneeCommerciale::active());
  prefs.setString(QStringLiteral("jc_actif"), QStringLiteral("oui"));
  EXPECT_TRUE(JourneeCommerciale::active());
  EXPECT_EQ(JourneeCommerciale::axeActuel(QStringLiteral("d")),
            QStringLiteral("COALESCE(NULLIF(d.journee, ''), d.date_operation)"));
  prefs.setString(QStringLiteral("jc_actif"), avant);
  // The year is padded to four digits, so that the order of the texts is also the order of the
  // dates.
  EXPECT_EQ(JourneeCommerciale::iso(QDate(987, 3, 4)), QStringLiteral("0987-03-04"));
}

// Saves the setting against the test server, as an administrator with a complete session. The file
// has only the _meruva_meta table, since no row is inserted here, and the clock is fixed.
class JourneeEnregistrementTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal assertion in the parent leaves only the parent's function; without this test the
    // set-up would go on with no server.
    if (HasFatalFailure()) return;
    // JourneeCommerciale keeps the outcome of the last save between calls, and message() reads it.
    // It is reset before and after, so no test sees what another left.
    JourneeCommerciale::reinitialiserEtat();
    conn.ouvrir(dossier() + QStringLiteral("/journee.db"));
    schemaOuverture::creerTableMeta(conn);  // the schema's table, which the settings are copied into
    prefs().setString(QStringLiteral("idm"), QStringLiteral("F1"));
    prefs().setString(QStringLiteral("id"), QStringLiteral("7"));
    prefs().setString(QStringLiteral("role"), QStringLiteral("Admin"));
    // The day is 2024-03-10, so a setting that starts tomorrow is expected with 2024-03-11.
    horloge::fixer(QDateTime(QDate(2024, 3, 10), QTime(22, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    JourneeCommerciale::reinitialiserEtat();
    TestServeurEssai::TearDown();
  }
  static PreferencesStore& prefs() { return PreferencesStore::instance(); }
  // The default text separates a key that is missing from one that holds an empty string.
  QString pref(const char* cle) { return prefs().texte(QString::fromUtf8(cle), QStringLiteral("<absent>")); }
  QString meta(const char* cle) {
    const Rows r = conn.rawQuery(QStringLiteral("SELECT valeur FROM _meruva_meta WHERE cle = ?"),
                                 {QString::fromUtf8(cle)});
    return r.isEmpty() ? QStringLiteral("<absent>") : r.first().first().toString();
  }
  // Runs the asynchronous save to its end, so the checks that follow see its final state.
  bool enregistrer(bool actif, int heure) {
    return attendre(JourneeCommerciale::enregistrer(actif, &conn, heure));
  }
  void repondre(int statut, const QByteArray& corps) {
    repondreJson(cheminsEssai::kJourneeCommerciale, statut, corps, 1);
  }
  ConnexionSqlite conn;
};

// The full path: preferences, copy for the triggers, request, server storage and message. The
// start date is tomorrow because the setting was off until now.
TEST_F(JourneeEnregistrementTest, AdministrateurAccepteParLeServeur) {
  EXPECT_TRUE(enregistrer(true, 5));
  EXPECT_EQ(pref("jc_actif"), QStringLiteral("oui"));
  EXPECT_EQ(pref("jc_heure"), QStringLiteral("5"));
  EXPECT_EQ(pref("jc_depuis"), QStringLiteral("2024-03-11"));
  // The three values are joined into one text: "oui", "5" and "2024-03-11".
  EXPECT_EQ(meta("jc_actif") + meta("jc_heure") + meta("jc_depuis"), QStringLiteral("oui52024-03-11"));
  const auto recues = serveurEssai().requetesRecues(cheminsEssai::kJourneeCommerciale);
  ASSERT_EQ(recues.size(), 1);
  // The whole set of fields is compared, so an extra or a missing one fails too.
  EXPECT_EQ(recues.first().champs,
            (ChampsHttp{{QStringLiteral("action"), QStringLiteral("ecrire_journee_reglages")},
                        {QStringLiteral("idm"), QStringLiteral("F1")},
                        {QStringLiteral("id"), QStringLiteral("7")},
                        {QStringLiteral("jc_actif"), QStringLiteral("oui")},
                        {QStringLiteral("jc_heure"), QStringLiteral("5")},
                        {QStringLiteral("jc_depuis"), QStringLiteral("2024-03-11")}}));
  EXPECT_EQ(
      JourneeCommerciale::message(true),
      QStringLiteral("Réglage enregistré pour toute l'entreprise. Les autres postes l'appliqueront dans "
                     "la minute."));
  // The value is looked up in the server's own database: the accepted answer must go with a stored
  // setting.
  const Rows stocke = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(
        QStringLiteral("SELECT valeur FROM reglages_entreprise WHERE idm = 'F1' AND cle = 'jc_heure'"));
  });
  ASSERT_EQ(stocke.size(), 1);
  EXPECT_EQ(stocke.first().first().toString(), QStringLiteral("5"));
}

// The start date moves to tomorrow when the setting is switched on or its hour changes while it is
// on, so days already past keep their grouping. The hour is clamped before it is compared: 15
// becomes 12, which equals the stored 12, and the old start date stays.
TEST_F(JourneeEnregistrementTest, DateDeDepartEtHeureBornee) {
  struct Cas {
    bool actif;
    int heure;
    const char* depuisAvant;
    const char* actifAvant;
    const char* heureAvant;
    const char* heureAttendue;
    const char* depuisAttendu;
  };
  const Cas cas[] = {
      {true, 0, nullptr, "non", nullptr, "6", "2024-03-11"},      // switched on: from tomorrow; hour 0 -> 6
      {true, 15, "2024-01-01", "oui", "12", "12", "2024-01-01"},  // stays on, same hour once clamped
      {true, 4, "2024-01-01", "oui", "6", "4", "2024-03-11"},     // another hour: from tomorrow
      {false, 3, "2024-01-01", "oui", "6", "3", "2024-01-01"},    // switching off keeps it
      {true, 6, "2024-01-01", "oui", " 6 ", "6", "2024-01-01"},   // the stored hour is read trimmed
      {true, 6, "2024-01-01", "oui", "six", "6", "2024-03-11"},   // unreadable counts as 0
  };
  for (const auto& c : cas) {
    // The three preferences are set or removed before each case, since the save of the case before
    // has rewritten them.
    for (const auto& [cle, valeur] :
         {std::pair{"jc_depuis", c.depuisAvant}, std::pair{"jc_actif", c.actifAvant},
          std::pair{"jc_heure", c.heureAvant}}) {
      if (valeur)
        prefs().setString(QString::fromUtf8(cle), QString::fromUtf8(valeur));
      else
        prefs().remove(QString::fromUtf8(cle));
    }
    // The result is not looked at: what counts here is what the preferences hold afterwards.
    enregistrer(c.actif, c.heure);
    EXPECT_EQ(pref("jc_heure"), QString::fromUtf8(c.heureAttendue)) << c.heure;
    EXPECT_EQ(pref("jc_depuis"), QString::fromUtf8(c.depuisAttendu)) << c.heure;
    EXPECT_EQ(pref("jc_actif"), c.actif ? QStringLiteral("oui") : QStringLiteral("non"));
  }
}

// A save that cannot go to the other devices still returns false, but it is applied here. The
// message gives the reason, first the role, then the missing user id.
TEST_F(JourneeEnregistrementTest, SurCePosteSeulement) {
  prefs().setString(QStringLiteral("role"), QStringLiteral("User"));
  EXPECT_FALSE(enregistrer(true, 6));
  EXPECT_EQ(meta("jc_actif"), QStringLiteral("oui"));  // in force on this device all the same
  EXPECT_EQ(JourneeCommerciale::message(false),
            QStringLiteral(
                "Réglage enregistré. Enregistré sur ce poste seulement : seul l'administrateur applique ce "
                "réglage à tous les postes."));
  // The role is accepted in lower case as well: the refusal that follows is about the session and
  // no longer about the role.
  prefs().setString(QStringLiteral("role"), QStringLiteral("admin"));
  prefs().remove(QStringLiteral("id"));
  EXPECT_FALSE(enregistrer(true, 6));
  EXPECT_EQ(JourneeCommerciale::message(false),
            QStringLiteral("Réglage enregistré. Session incomplète : reconnectez-vous."));
  // Neither of the two saves sent a request; both were stopped before reaching the network.
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kJourneeCommerciale).isEmpty());
}

// The order of the cases counts, because the map of armed triggers from one answer is still there
// for the next. A success with unarmed triggers is true all the same, with a warning that names
// them.
TEST_F(JourneeEnregistrementTest, ReponsesDuServeur) {
  struct Cas {
    int statut;
    const char* corps;
    bool resultat;
    const char* message;
  };
  // With ventes and caisse false, the warning reads "ventes et caisse". In the last case "true" is
  // a string and not a JSON boolean, so depenses counts as not armed.
  const Cas cas[] = {
      {500, "{}", false, "Réglage enregistré. Le serveur a répondu 500."},
      {200, R"({"status":"error","message":"Idm inconnu"})", false, "Réglage enregistré. Idm inconnu"},
      {200, R"({"status":"error"})", false, "Réglage enregistré. Réponse inattendue du serveur."},
      {200, R"(["success"])", false, "Réglage enregistré. Réponse inattendue du serveur."},
      {200, "pas du json", false,
       "Réglage enregistré. Enregistré sur ce poste. Les autres postes l'auront dès que la connexion "
       "revient."},
      {200, R"({"status":"success","declencheurs":{"ventes":false,"depenses":true,"caisse":false}})", true,
       "Réglage enregistré pour l'entreprise. Attention : le serveur n'a pas pu armer ventes et caisse - les "
       "opérations enregistrées sans passer par ce poste resteront à la date civile. Les rapports restent "
       "justes, "
       "simplement sans regroupement de nuit pour celles-là."},
      // No map in the answer: the previous one stays.
      {200, R"({"status":"success"})", true,
       "Réglage enregistré pour l'entreprise. Attention : le serveur n'a pas pu armer ventes et caisse - les "
       "opérations enregistrées sans passer par ce poste resteront à la date civile. Les rapports restent "
       "justes, "
       "simplement sans regroupement de nuit pour celles-là."},
      {200, R"({"status":"success","declencheurs":{"depenses":"true"}})", true,
       "Réglage enregistré pour l'entreprise. Attention : le serveur n'a pas pu armer depenses - les "
       "opérations "
       "enregistrées sans passer par ce poste resteront à la date civile. Les rapports restent justes, "
       "simplement "
       "sans regroupement de nuit pour celles-là."},
  };
  for (const auto& c : cas) {
    repondre(c.statut, QByteArray(c.corps));
    EXPECT_EQ(enregistrer(true, 6), c.resultat) << c.corps;
    // Read right after the save it describes, since the next save replaces the state behind it.
    EXPECT_EQ(JourneeCommerciale::message(c.resultat), QString::fromUtf8(c.message)) << c.corps;
  }
}

// With no answer from the server the save returns false and logs the cause, and the message says
// that the other devices will get the setting later.
TEST_F(JourneeEnregistrementTest, ServeurInjoignable) {
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9");
  CaptureJournal j;
  EXPECT_FALSE(enregistrer(true, 6));
  EXPECT_TRUE(j.contient(QStringLiteral("JourneeCommerciale : envoi impossible (")));
  EXPECT_EQ(
      JourneeCommerciale::message(false),
      QStringLiteral("Réglage enregistré. Enregistré sur ce poste. Les autres postes l'auront dès que la "
                     "connexion revient."));
  // The setting is in force on this device even though the request failed.
  EXPECT_EQ(pref("jc_actif"), QStringLiteral("oui"));
  // The environment belongs to the whole process, so the test server's address is put back before
  // the test ends.
  qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8());
}

}  // namespace
