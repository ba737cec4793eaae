/*
 * Drives MigrationService against a new SQLite file with fake steps, and checks which steps run,
 * in what order and what version is left behind. The fixture hands the service a factory whose
 * steps share two containers with the test: one records each run, the other names the versions
 * that must fail. A version lives in two places, the meta table of the database and the
 * database_version preference, so a test seeds one or both, calls migrate, then reads both back.
 * The last test calls the schema helpers directly, without the service.
 */
#include <QFile>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etape_schema.h"
#include "core/schema/schema_base.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testMigrationService {

namespace {

// The fake steps run up to the real target, so the checks follow it.
constexpr int kCible = MigrationService::kVersionCible;

// Fake step that logs its version, then either throws or creates table t<version>. The containers
// are shared pointers because the service gets its steps from the factory, so the test never holds
// a step itself.
class EtapeEssai : public Migration {
 public:
  EtapeEssai(int v, std::shared_ptr<QList<int>> journalRuns, std::shared_ptr<QSet<int>> enEchec)
      : _v(v), _runs(std::move(journalRuns)), _echec(std::move(enEchec)) {}
  int version() const override { return _v; }
  QString description() const override { return QStringLiteral("Étape d'essai %1").arg(_v); }
  void upgrade(Executor& db, PreferencesStore&) override {
    // Recorded before the possible throw, so a failing version still shows up in the runs: with 32
    // set to fail, runs->last() is 32.
    _runs->append(_v);
    // Throwing ahead of the table creation means a failed step leaves nothing of its own behind,
    // and the same version can run again later.
    if (_echec->contains(_v)) throw ErreurMeruva(QStringLiteral("échec voulu"));
    creerTableSchema(db, QStringLiteral("(id INTEGER PRIMARY KEY)"), QStringLiteral("t%1").arg(_v));
  }

 private:
  int _v;
  std::shared_ptr<QList<int>> _runs;
  std::shared_ptr<QSet<int>> _echec;
};

class MigrationTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    runs = std::make_shared<QList<int>>();
    echec = std::make_shared<QSet<int>>();
    // Local copies let the factory capture the shared pointers by value instead of `this`; the
    // factory is set through a static call and must not depend on the fixture still being alive.
    auto r = runs;
    auto e = echec;
    MigrationService::setFabriqueEtapes([r, e] {
      MigrationService::ListeEtapes l;
      // Built from kCible down to 1, so a service that ran steps in the order received would start
      // with kCible and fail the checks on runs->first().
      for (int v = kCible; v >= 1; --v)
        l.append(std::make_shared<EtapeEssai>(v, r, e));  // unsorted on purpose
      return l;
    });
    conn.ouvrir(dossier() + QStringLiteral("/essai.db"));
  }
  // Gives 0 both when the meta table is missing and when its value is not a number.
  int versionMeta() { return MigrationService::lireVersionBase(conn); }
  // An absent preference reads as -1, which keeps it apart from a stored 0 and matches the -1 used
  // in the case tables.
  qint64 versionPref() {
    return PreferencesStore::instance().getInt(QStringLiteral("database_version")).value_or(-1);
  }
  ConnexionSqlite conn;
  std::shared_ptr<QList<int>> runs;
  std::shared_ptr<QSet<int>> echec;
};

TEST_F(MigrationTest, BaseNeuveVaJusquALaCibleAvecProgres) {
  QList<MigrationProgres> vus;
  // The signal also fires when the value is cleared, hence the test on the optional. The lambda
  // writes to a local list, so it has to be disconnected before the test ends.
  auto c = QObject::connect(&MigrationService::progres(), &ProgresMigration::modifie, [&] {
    if (auto v = MigrationService::progres().valeur()) vus.append(*v);
  });
  CaptureJournal j;
  MigrationService().migrate(conn);
  QObject::disconnect(c);
  EXPECT_EQ(runs->size(), kCible);
  EXPECT_EQ(runs->first(), 1);
  EXPECT_EQ(runs->last(), kCible);
  EXPECT_EQ(versionMeta(), kCible);
  EXPECT_EQ(versionPref(), kCible);
  ASSERT_FALSE(vus.isEmpty());
  // Progress is announced with 0 steps done before the first one runs, so a watcher has a total
  // from the start.
  EXPECT_EQ(vus.first(), (MigrationProgres{0, kCible, QStringLiteral("Préparation…")}));
  EXPECT_EQ(vus.last().fait, kCible);
  EXPECT_DOUBLE_EQ(vus.last().ratio(), 1.0);
  // An empty value is how the end of a migration is told; leaving the last progress in place would
  // look like one still running.
  EXPECT_FALSE(MigrationService::progres().valeur().has_value());
  EXPECT_TRUE(j.contient(QStringLiteral("🚀 Migration de v0 vers v%1").arg(kCible)));
  EXPECT_TRUE(j.contient(QStringLiteral("📋 Migration v1: Étape d'essai 1")));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Migration terminée avec succès (v%1) !").arg(kCible)));
  // On-demand tables are there, first.
  for (const char* t : {"travailleurs", "presences_travailleur", "sorties_travailleur", "horaires_service",
                        "abonnes_service", "prestation_abonnes", "zones_abonnes"})
    EXPECT_TRUE(DatabaseService::colonnesDe(conn, QString::fromUtf8(t)).has_value()) << t;
  // Run twice: nothing more.
  runs->clear();
  MigrationService().migrate(conn);
  EXPECT_TRUE(runs->isEmpty());
}

TEST_F(MigrationTest, SourcesDeVersion) {
  struct Cas {
    int meta;  // 0: no meta table
    int pref;  // -1: absent
    int premiere;
    int attenduMeta;
  };
  // The preference speaks for a database that holds its tables.
  PreferencesStore& prefs = PreferencesStore::instance();
  // Runs the real first migration alone to give the file its tables. Without them the preference
  // would be ignored and the first case would start again from version 1.
  etapeSeule(MigrationV1(), conn, prefs);
  const QList<Cas> cas = {
      {0, kCible, -1, kCible},  // meta missing, preference at the target: nothing runs, meta written
      {40, 50, 41, kCible},     // meta wins
  };
  for (const auto& c : cas) {
    // Both cases use the same database, so the meta table left by the previous one has to go.
    // ecrireVersionBase creates it again when a case needs it.
    semis(conn).execute(QStringLiteral("DROP TABLE IF EXISTS _meruva_meta"));
    if (c.meta > 0) MigrationService::ecrireVersionBase(conn, c.meta);
    if (c.pref >= 0)
      PreferencesStore::instance().setInt(QStringLiteral("database_version"), c.pref);
    else
      PreferencesStore::instance().remove(QStringLiteral("database_version"));
    runs->clear();
    CaptureJournal j;
    MigrationService().migrate(conn);
    // QList::first() needs a non-empty list, so "nothing ran" is turned into -1. With meta 40 and
    // preference 50 the first run is 41; it would be 51 if the preference won.
    EXPECT_EQ(runs->isEmpty() ? -1 : runs->first(), c.premiere);
    EXPECT_EQ(versionMeta(), c.attenduMeta);
    if (c.premiere < 0) {
      EXPECT_TRUE(j.contient(QStringLiteral("✅ Base de données déjà à jour (v%1)").arg(c.attenduMeta)));
    }
  }
  // An unreadable meta value counts as 0: the preference decides.
  conn.execute(QStringLiteral("UPDATE _meruva_meta SET valeur = 'abc'"));
  EXPECT_EQ(versionMeta(), 0);
}

// produits.db deleted or emptied under preferences that survived: the preference's version is
// no longer this file's.
TEST_F(MigrationTest, BaseSansSesTablesRepartDeZeroMalgreLaPreference) {
  // The preference alone claims the target is reached, but this file is empty, unlike in
  // SourcesDeVersion where the first migration had filled it.
  PreferencesStore::instance().setInt(QStringLiteral("database_version"), kCible);
  CaptureJournal j;
  MigrationService().migrate(conn);
  ASSERT_EQ(runs->size(), kCible);
  EXPECT_EQ(runs->first(), 1);
  EXPECT_EQ(versionMeta(), kCible);
  EXPECT_EQ(versionPref(), kCible);
  EXPECT_TRUE(j.contient(QStringLiteral("🚀 Migration de v0 vers v%1").arg(kCible)));
  // Its own meta table is trusted from then on.
  runs->clear();
  MigrationService().migrate(conn);
  EXPECT_TRUE(runs->isEmpty());
}

// A version above kCible must make migrate throw before it touches anything, whether that version
// comes from the meta table or from the preference.
TEST_F(MigrationTest, BasePlusRecenteRefuseeSansRienEcrire) {
  struct Cas {
    int meta;
    int pref;
  };
  for (const Cas& c : {Cas{kCible + 20, kCible}, Cas{kCible + 1, -1}, Cas{0, kCible + 4}}) {
    SCOPED_TRACE(testing::Message() << "meta " << c.meta << " pref " << c.pref);
    // Each case needs an empty database. The connection is closed before its file is deleted, and
    // SQLite's -wal and -shm companions go too, so nothing from the previous case is read back
    // into the new file.
    conn.fermer();
    for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(dossier() + "/essai.db" + ext);
    conn.ouvrir(dossier() + QStringLiteral("/essai.db"));
    // Only this case relies on the preference, and a preference counts only for a database that
    // has its tables.
    if (c.pref == kCible + 4) etapeSeule(MigrationV1(), conn, PreferencesStore::instance());
    if (c.meta > 0) MigrationService::ecrireVersionBase(conn, c.meta);
    if (c.pref >= 0)
      PreferencesStore::instance().setInt(QStringLiteral("database_version"), c.pref);
    else
      PreferencesStore::instance().remove(QStringLiteral("database_version"));
    // Taken after the seeding, so any table the refused migration created, the meta table
    // included, would show as a difference.
    const Rows avant = conn.rawQuery(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name"));
    runs->clear();
    try {
      MigrationService().migrate(conn);
      ADD_FAILURE() << "a newer schema was used";
    } catch (const ErreurMeruva& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("version plus récente"))) << e.what();
    }
    EXPECT_TRUE(runs->isEmpty());
    EXPECT_EQ(conn.rawQuery(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")), avant);
    // The helpers give 0 for a missing meta table and -1 for a missing preference, so these
    // comparisons also prove that neither was created.
    EXPECT_EQ(versionMeta(), c.meta);
    EXPECT_EQ(versionPref(), c.pref);
  }
}

// A step that throws does not make migrate throw: the run stops there, keeps the last version
// reached and picks up from it next time.
TEST_F(MigrationTest, EtapeEnEchecArreteEtReprendAuProchainLancement) {
  // Starting at 25 with 32 failing, the runs are 26 to 32 and both versions stay at 31, the last
  // step that succeeded.
  MigrationService::ecrireVersionBase(conn, 25);
  echec->insert(32);
  CaptureJournal j;
  MigrationService().migrate(conn);
  EXPECT_EQ(runs->first(), 26);
  EXPECT_EQ(runs->last(), 32);
  EXPECT_EQ(versionMeta(), 31);
  EXPECT_EQ(versionPref(), 31);
  EXPECT_TRUE(j.contient(QStringLiteral("⚠️ Migration v32 échouée (non bloquant) : échec voulu")));
  EXPECT_TRUE(
      j.contient(QStringLiteral("ℹ️ Migration partielle : base en v31 (reprise au prochain lancement)")));
  EXPECT_FALSE(MigrationService::progres().valeur().has_value());
  // The steps look at this same set, so emptying it is enough for version 32 to pass on the second
  // call.
  echec->clear();
  runs->clear();
  MigrationService().migrate(conn);
  EXPECT_EQ(runs->first(), 32);
  EXPECT_EQ(versionMeta(), kCible);
}

TEST_F(MigrationTest, AjoutDeColonneEtCreationDeTable) {
  CaptureJournal j;
  // Adding a column to a missing table is logged and skipped, not an error, since the table will
  // be created with the column in it.
  ajouterColonneSchema(conn, QStringLiteral("absente"), QStringLiteral("c"), QStringLiteral("TEXT"));
  EXPECT_TRUE(j.contient(QStringLiteral(
      "ℹ️ Table absente absente : ajout de c ignoré (colonne incluse à la création de la table)")));
  creerTableSchema(conn, QStringLiteral("(id INTEGER PRIMARY KEY)"), QStringLiteral("x"));
  // Same name with another definition: existence is judged by the table's name, and the second
  // call only logs.
  creerTableSchema(conn, QStringLiteral("(id INTEGER PRIMARY KEY, autre TEXT)"), QStringLiteral("x"));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Table x créée")));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Table x existe déjà")));
  // SQLite refuses to add a NOT NULL column without a non-null default, so the constraint and its
  // default travel together.
  ajouterColonneSchema(conn, QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("TEXT"),
                       QStringLiteral(" NOT NULL DEFAULT 'z'"));
  ajouterColonneSchema(conn, QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("TEXT"));
  EXPECT_TRUE(j.contient(QStringLiteral("✅ Colonne c ajoutée à x")));
  EXPECT_TRUE(j.contient(QStringLiteral("ℹ️ Colonne c existe déjà dans x")));
  // The row leaves c out, so reading 'z' back shows that the default came with the column and
  // outlived the second, ignored call.
  conn.execute(QStringLiteral("INSERT INTO x (id) VALUES (1)"));
  EXPECT_EQ(conn.rawQuery(QStringLiteral("SELECT c FROM x")).first().value("c").toString(),
            QStringLiteral("z"));
  // The unclosed parenthesis makes the SQL invalid. Unlike a table that exists already, this is
  // both logged and thrown, so a step using the helper fails too.
  EXPECT_THROW(creerTableSchema(conn, QStringLiteral("(id INTEGER PRIMARY KEY,"), QStringLiteral("y")),
               ErreurMeruva);
  EXPECT_TRUE(j.contient(QStringLiteral("❌ Erreur création table y: ")));
}

}  // namespace

}  // namespace testMigrationService
