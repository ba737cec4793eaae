/*
 * Checks that the migration step repairs older tables, and that the register of pending products
 * accepts a key once per day, machine and branch. The migration tests damage the schema with
 * direct SQL, empty the column cache, then run the single step on the same connection. The
 * register tests add identifiers and a fixed clock, because the day and the two identifiers are
 * part of what makes an entry unique.
 */
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "vente/service_produit_en_attente.h"

namespace {

class SchemaEtRegistre : public TestDonnees {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before the database is opened, and the connection can only
    // be requested after that.
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
  }
  QStringList colonnes(const QString& table) {
    QStringList n;
    for (const Row& r : db->rawQuery("PRAGMA table_info(" + table + ")")) n << r["name"].toString();
    return n;
  }
  bool indexExiste(const QString& nom) {
    return !db->rawQuery("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {nom}).isEmpty();
  }
  // Reads one number, so the query must return a row with a single column, as COUNT(*) does even
  // on an empty table.
  int lignes(const QString& sql, const QVariantList& args = {}) {
    return db->rawQuery(sql, args).first().first().toInt();
  }
  Executor* db = nullptr;
};

// The product is inserted while prix_gros is missing, so the value of 1500 read at the end can
// only come from the migration, which copies pv into the new column.
TEST_F(SchemaEtRegistre, ColonnesManquantesDeProduits) {
  semis(db).execute("ALTER TABLE produits DROP COLUMN prix_gros");
  semis(db).execute("ALTER TABLE produits DROP COLUMN remise");
  // The columns were dropped by direct SQL, so a cached column list would still name them and hide
  // the gap.
  DatabaseService::viderCacheColonnes();
  db->insert("produits", {{"produit", "Riz"}, {"pv", 1500.0}});
  etapeSeule(MigrationV120(), *db, PreferencesStore::instance());
  EXPECT_TRUE(colonnes("produits").contains("prix_gros"));
  EXPECT_TRUE(colonnes("produits").contains("remise"));
  // A product starts with a wholesale price equal to its sale price.
  EXPECT_DOUBLE_EQ(db->rawQuery("SELECT prix_gros FROM produits").first()["prix_gros"].toDouble(), 1500);
}

TEST_F(SchemaEtRegistre, ColonnesDUnitesAjouteesAUneVieilleTable) {
  semis(db).execute("DROP TABLE ventes");
  semis(db).execute("CREATE TABLE ventes (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, devise TEXT)");
  DatabaseService::viderCacheColonnes();
  // Capturing starts before the migration, so that a column it failed to add and merely logged
  // would also fail the test.
  CaptureJournal journal;
  etapeSeule(MigrationV120(), *db, PreferencesStore::instance());
  for (const char* c :
       {"unite_vente", "qte_vente", "pv_gros", "qte_par_gros", "date_expiration", "numero_lot"})
    EXPECT_TRUE(colonnes("ventes").contains(c)) << c;
  EXPECT_TRUE(journal.lignes().isEmpty());
}

class Registre : public SchemaEtRegistre {
 protected:
  void SetUp() override {
    SchemaEtRegistre::SetUp();
    PreferencesStore::instance().setString("idm", "M1");
    PreferencesStore::instance().setString("idsuc", "S1");
    // One minute before midnight, so a small step of the clock is enough to change the day.
    horloge::fixer(QDateTime(QDate(2024, 6, 1), QTime(23, 59)));
  }
  // True means that the key was new and has been recorded. False covers both a repeat and a
  // failure; only the journal tells them apart.
  bool verifier(const QString& cle) { return attendre(serviceProduitEnAttente().fonctionVerification(cle)); }
  int total() { return lignes("SELECT COUNT(*) FROM produits_attente"); }
};

TEST_F(Registre, UneFoisParJourParSuccursale) {
  EXPECT_TRUE(verifier("6001"));
  EXPECT_FALSE(verifier("6001"));
  EXPECT_EQ(total(), 1);
  const Row r = db->rawQuery("SELECT * FROM produits_attente").first();
  EXPECT_EQ(r["date_operation"].toString(), "2024-06-01");
  EXPECT_EQ(r["idm"].toString(), "M1");
  EXPECT_EQ(r["id_suc"].toString(), "S1");
  EXPECT_EQ(r["status_vente"].toInt(), 0);

  // 2 x 60 x 1000 ms moves the clock from 23:59 to 00:01 on 2 June, and the key is accepted again.
  horloge::avancer(2 * 60 * 1000);  // just after midnight: a new day
  EXPECT_TRUE(verifier("6001"));
  EXPECT_EQ(total(), 2);

  PreferencesStore::instance().setString("idsuc", "S2");
  EXPECT_TRUE(verifier("6001"));
  PreferencesStore::instance().setString("idm", "M2");
  // The branch is still S2 here, so only idm differs from the previous entry. The four rows are
  // two days for M1 and S1, then M1 with S2, then M2 with S2.
  EXPECT_TRUE(verifier("6001"));
  EXPECT_EQ(total(), 4);
}

// Keys are neither trimmed nor folded: a change of case or a trailing space makes another key.
// Five calls leave four rows because the last one repeats the key before it.
TEST_F(Registre, ClesComparéesExactement) {
  EXPECT_TRUE(verifier("Jean Kabila"));
  EXPECT_TRUE(verifier("jean kabila"));
  EXPECT_TRUE(verifier("Jean Kabila "));
  EXPECT_TRUE(verifier(""));
  EXPECT_FALSE(verifier(""));
  EXPECT_EQ(total(), 4);
}

// Both failures return false without throwing, so each must leave its own line in the journal. The
// count is cumulative: 1 after the missing preference, 2 after the missing table.
TEST_F(Registre, PreferencesManquantesOuBaseEnEchec) {
  PreferencesStore::instance().remove("idsuc");
  CaptureJournal journal;
  EXPECT_FALSE(verifier("6001"));
  EXPECT_EQ(total(), 0);
  ASSERT_EQ(journal.compte("Erreur fonctionVerification: "), 1);

  PreferencesStore::instance().setString("idsuc", "S1");
  semis(db).execute("DROP TABLE produits_attente");
  EXPECT_FALSE(verifier("6001"));
  EXPECT_EQ(journal.compte("Erreur fonctionVerification: "), 2);
}

}  // namespace
