#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/proprietaires.h"
#include "core/unites_mesure.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema138 {
namespace {

class UnitesAnciennes : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    MigrationService::ecrireVersionBase(*db, 137);
  }
  QStringList cles() {
    QStringList c;
    for (const Row& r : db->rawQuery(QStringLiteral("SELECT COALESCE(iu, '') FROM unite_mesure ORDER BY id")))
      c << r.first().toString();
    return c;
  }
  Executor* db = nullptr;
};

// Two devices that each seeded KG before units were synced (the table had no key then) hold it under
// the same key once opened, so the server keeps one; another firm's unit stays apart, and a name held
// twice on one device keeps its second row for the push to key.
TEST_F(UnitesAnciennes, LesUnitesDejaTenuesPrennentLaCleDeLaFirmeEtDuNom) {
  {
    const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
    db->execute(QStringLiteral("DROP TRIGGER IF EXISTS trg_unite_mesure_cle"));
    if (DatabaseService::colonnesDe(*db, QStringLiteral("unite_mesure"))->contains(QStringLiteral("iu")))
      db->execute(QStringLiteral("ALTER TABLE unite_mesure DROP COLUMN iu"));
  }
  DatabaseService::viderCacheColonnes();
  semis(db).execute(QStringLiteral(
      "INSERT INTO unite_mesure (unite, contenant, idm, status) VALUES ('KG', 'Sac', 'M1', 0), "
      "('PIECES', '', 'M1', 0), ('KG', 'Sac', 'M2', 0), ('KG', 'Carton', 'M1', 1), ('M', '', NULL, 0)"));
  MigrationService().migrate(*db);
  DatabaseService::viderCacheColonnes();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  const auto cle = [](const char* idm, const char* unite) {
    return unitesMesure::cle(QString::fromLatin1(idm), QString::fromLatin1(unite));
  };
  EXPECT_EQ(cles(),
            (QStringList{cle("M1", "KG"), cle("M1", "PIECES"), cle("M2", "KG"), QString(), cle("", "M")}));
}

}  // namespace
}  // namespace testSchema138
