/*
 * Takes the database back to version 140 without the iu_item column, inserts rental items and
 * contracts, runs the migration and reads which item key each contract received. The column is
 * removed before the rows go in, so its values can come from the migration alone.
 */
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema141 {
namespace {

class ContratsLocationAnciens : public TestDonnees {};

// Contracts held before the step name their item by its key too; one whose item is gone stays without.
TEST_F(ContratsLocationAnciens, LesContratsDejaTenusNommentLaCleDeLeurArticle) {
  ouvrirBasePrete();
  Executor* db = attendre(DatabaseService::instance().database());
  MigrationService::ecrireVersionBase(*db, 140);
  {
    const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
    // The drop is conditional because ALTER TABLE fails on a column that is not there.
    if (DatabaseService::colonnesDe(*db, QStringLiteral("loc_contrats"))->contains(QStringLiteral("iu_item")))
      db->execute(QStringLiteral("ALTER TABLE loc_contrats DROP COLUMN iu_item"));
  }
  DatabaseService::viderCacheColonnes();
  semis(db).execute(
      QStringLiteral("INSERT INTO loc_items (id, iu, designation) VALUES (4, 'I4', 'Camion'), "
                     "(9, 'I9', 'Tente')"));
  // C2 points to item 7, which has no row, so its result is "C2=" while C1 finds I4.
  semis(db).execute(
      QStringLiteral("INSERT INTO loc_contrats (iu, id_item) VALUES ('C1', 4), ('C2', 7), "
                     "('C3', 9)"));
  MigrationService().migrate(*db);
  DatabaseService::viderCacheColonnes();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  QStringList cles;
  // Without COALESCE a NULL key would make the whole concatenation NULL, and C2 would lose its
  // name in the result.
  for (const Row& r : db->rawQuery(QStringLiteral("SELECT iu || '=' || COALESCE(iu_item, '') AS c FROM "
                                                  "loc_contrats ORDER BY iu")))
    cles << r.value(QStringLiteral("c")).toString();
  EXPECT_EQ(cles, (QStringList{"C1=I4", "C2=", "C3=I9"}));
}

}  // namespace
}  // namespace testSchema141
