#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema143 {
namespace {

class LignesHospitalisationAnciennes : public TestDonnees {};

// Bill and care lines a discharge archived before the step keep out of the stay and go out once, so
// that the other devices take them out too; the others keep their state.
TEST_F(LignesHospitalisationAnciennes, LesLignesArchiveesPassentALeurColonneEtRepartent) {
  ouvrirBasePrete();
  Executor* db = attendre(DatabaseService::instance().database());
  MigrationService::ecrireVersionBase(*db, 141);
  for (const char* table : {"facturepatient", "soins"}) {
    SCOPED_TRACE(table);
    const QString t = QString::fromLatin1(table);
    {
      const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
      if (DatabaseService::colonnesDe(*db, t)->contains(QStringLiteral("archive")))
        db->execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP COLUMN archive"));
    }
    DatabaseService::viderCacheColonnes();
    semis(db).execute(QStringLiteral("INSERT INTO ") + t +
                      QStringLiteral(" (iu, etat) VALUES ('A', 'archive'), ('B', 'ok'), ('C', 'no')"));
  }
  MigrationService().migrate(*db);
  DatabaseService::viderCacheColonnes();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  for (const char* table : {"facturepatient", "soins"}) {
    QStringList l;
    for (const Row& r : db->rawQuery(QStringLiteral("SELECT iu || ':' || archive || ':' || etat AS c FROM ") +
                                     QString::fromLatin1(table) + QStringLiteral(" ORDER BY iu")))
      l << r.value(QStringLiteral("c")).toString();
    EXPECT_EQ(l, (QStringList{"A:1:no", "B:0:ok", "C:0:no"})) << table;
  }
}

}  // namespace
}  // namespace testSchema143
