#include <gtest/gtest.h>

#include "core/comptes_paiement.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema140 {
namespace {

class ComptesPaiementAnciens : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    MigrationService::ecrireVersionBase(*db, 139);
  }
  QStringList cles() {
    QStringList c;
    for (const Row& r :
         db->rawQuery(QStringLiteral("SELECT COALESCE(iu, '') FROM compte_tresorerie ORDER BY id")))
      c << r.first().toString();
    return c;
  }
  Executor* db = nullptr;
};

// Two devices that each seeded Cash before payment accounts were synced (the table had no key then) hold
// it under the same key once opened, so the server keeps one; another firm's account stays apart, and a
// name held twice on one device keeps its second row for the push to key.
TEST_F(ComptesPaiementAnciens, LesComptesDejaTenusPrennentLaCleDeLaFirmeEtDuNom) {
  {
    const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
    db->execute(QStringLiteral("DROP TRIGGER IF EXISTS trg_compte_tresorerie_cle"));
    if (DatabaseService::colonnesDe(*db, QStringLiteral("compte_tresorerie"))->contains(QStringLiteral("iu")))
      db->execute(QStringLiteral("ALTER TABLE compte_tresorerie DROP COLUMN iu"));
  }
  DatabaseService::viderCacheColonnes();
  semis(db).execute(QStringLiteral(
      "INSERT INTO compte_tresorerie (compte, idm, status) VALUES ('Cash', 'M1', 0), ('MPESA', 'M1', 1), "
      "('Cash', 'M2', 0), ('Cash', 'M1', 0), ('Wave', NULL, 0)"));
  MigrationService().migrate(*db);
  DatabaseService::viderCacheColonnes();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  const auto cle = [](const char* idm, const char* compte) {
    return comptesPaiement::cle(QString::fromLatin1(idm), QString::fromLatin1(compte));
  };
  EXPECT_EQ(cles(), (QStringList{cle("M1", "Cash"), cle("M1", "MPESA"), cle("M2", "Cash"), QString(),
                                 cle("", "Wave")}));
}

}  // namespace
}  // namespace testSchema140
