/*
 * Checks that a hospital table dropped from the database comes back through the migration exactly
 * as it was, and that generated identifiers have a fixed form and do not repeat within a second.
 * For each table the shape is recorded, the table dropped, the migration run again and the two
 * shapes compared.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/migration_service.h"
#include "secteurs/hopital/tables_hopital.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

class TablesHopitalTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // The table's columns and indexes as SQLite describes them.
  static QStringList forme(const QString& table) {
    auto& db = DatabaseService::instance();
    QStringList f;
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")")))
      f << QStringList{c.value("name").toString(), c.value("type").toString(), c.value("notnull").toString(),
                       c.value("dflt_value").toString(), c.value("pk").toString()}
               .join('|');
    for (const Row& i : db.rawQuery(
             QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? ORDER BY name"),
             {table}))
      f << i.value("sql").toString();
    return f;
  }
  static QStringList tablesSuivies() {
    return {"patients",      "soins",    "facturepatient",   "consultations",
            "litigeHopital", "medecins", "personnelsHopital"};
  }
};

// Recreated at the next opening by the steps that made it, with etat, iu and the sync index they add:
// without etat the engine would never send the table's rows.
TEST_F(TablesHopitalTest, UneTableSupprimeeRevientCommeLaMigrationLaLaisse) {
  for (const QString& t : tablesSuivies()) {
    SCOPED_TRACE(t.toStdString());
    const QStringList migree = forme(t);
    ASSERT_TRUE(migree.join(' ').contains("idx_" + t + "_sync"));
    // A row written without etat takes the same state in the recreated table as in the migrated one.
    auto& db = DatabaseService::instance();
    const auto etatParDefaut = [&] {
      semis(db).execute("INSERT INTO " + t + " (idm, id_suc) VALUES ('M9', 'S9')");
      const QVariant v = db.rawQuery("SELECT etat FROM " + t + " WHERE idm = 'M9'").value(0).value("etat");
      semis(db).execute("DELETE FROM " + t + " WHERE idm = 'M9'");
      return v;
    };
    const QVariant etatMigre = etatParDefaut();
    // A second table is watched as well: bringing one back must leave the shape of the other
    // alone.
    const QStringList autres = forme(t == "patients" ? "soins" : "patients");
    semis(DatabaseService::instance()).execute("DROP TABLE " + t);
    MigrationService().migrate(*attendre(DatabaseService::instance().database()));
    EXPECT_EQ(forme(t), migree);
    EXPECT_EQ(forme(t == "patients" ? "soins" : "patients"), autres);
    EXPECT_EQ(etatParDefaut(), etatMigre);
  }
}

TEST(IdentifiantHopital, PrefixePuisQuatorzeChiffresEtUneQueueUniqueDansLaSeconde) {
  horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)));
  QSet<QString> vus;
  for (const QString p : {"", "P", "UH", "FS", "BS"}) {
    for (int i = 0; i < 300; ++i) {
      const QString id = identifiantHopital(p);
      EXPECT_TRUE(QRegularExpression("^" + p + "20260304070809[A-Z0-9]{4}$").match(id).hasMatch())
          << id.toStdString();
      // The part after the prefix is compared across all five prefixes, 1500 identifiers in one
      // second. With 36^4 = 1679616 possible tails, independent random draws would collide in
      // about half of such runs, so chance alone would not pass this reliably.
      EXPECT_FALSE(vus.contains(id.mid(p.size())));
      vus.insert(id.mid(p.size()));
    }
  }
  horloge::reinitialiser();
}
