/*
 * Takes the database back to version 141 with the two cooperative bank tables rebuilt from their
 * base declaration, inserts rows that name neither iu nor etat, then migrates. The keys and states
 * read afterwards are therefore the migration's work. A member with a number must get the key
 * computed from firm and number, while the other rows must get real keys that differ from one
 * another.
 */
#include <gtest/gtest.h>

#include "core/cle_ligne.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/membres_banque_coop.h"
#include "core/migration_service.h"
#include "core/proprietaires.h"
#include "core/schema/schema_base.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema142 {
namespace {

class BanqueCoopAnciens : public TestDonnees {};

// A file from before the bank's rows were sent: a member takes the key of its server number, a row
// without one (a member never numbered, an operation) a key of its own, and every row is to send.
TEST_F(BanqueCoopAnciens, LesLignesDejaTenuesPrennentUneCleEtPartent) {
  ouvrirBasePrete();
  Executor* db = attendre(DatabaseService::instance().database());
  MigrationService::ecrireVersionBase(*db, 141);
  {
    const proprietaires::Portee schema(proprietaires::Proprietaire::schema);
    // Dropping and recreating the table removes whatever was added to it since the base
    // declaration, which dropping one known column would not do.
    for (const DefinitionTable& t : tablesBaseCooperative()) {
      const QString nom = QString::fromLatin1(t.table);
      if (nom != QLatin1String("membres") && nom != QLatin1String("operationsCoopec")) continue;
      db->execute(QStringLiteral("DROP TABLE ") + nom);
      db->execute(QStringLiteral("CREATE TABLE ") + nom + QLatin1Char(' ') + QString::fromLatin1(t.colonnes));
    }
  }
  DatabaseService::viderCacheColonnes();
  // The two ways of having no number, an empty string and NULL, are both present.
  semis(db).execute(
      QStringLiteral("INSERT INTO membres (tmp, idm, idsuc, nom) VALUES ('7', 'M1', 'S1', 'A'), "
                     "('', 'M1', 'S1', 'B'), (NULL, 'M1', 'S1', 'C')"));
  semis(db).execute(QStringLiteral("INSERT INTO operationsCoopec (idtrans, idm) VALUES ('T1', 'M1')"));
  MigrationService().migrate(*db);
  DatabaseService::viderCacheColonnes();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);

  const Rows m = db->rawQuery(QStringLiteral("SELECT iu, etat FROM membres ORDER BY id"));
  ASSERT_EQ(m.size(), 3);
  // With firm M1 and number 7 the key can be computed again from the same two values, so the test
  // compares it exactly.
  EXPECT_EQ(m[0].value(QStringLiteral("iu")).toString(),
            membresBanqueCoop::cle(QStringLiteral("M1"), QStringLiteral("7")));
  const QString b = m[1].value(QStringLiteral("iu")).toString();
  const QString c = m[2].value(QStringLiteral("iu")).toString();
  EXPECT_TRUE(cleLigne::reelle(b)) << b.toStdString();
  EXPECT_TRUE(cleLigne::reelle(c)) << c.toStdString();
  // Both rows share firm and branch and have no number, so a key derived from those values would
  // be the same twice.
  EXPECT_NE(b, c);
  const Row op = db->rawQuery(QStringLiteral("SELECT iu, etat FROM operationsCoopec")).value(0);
  EXPECT_TRUE(cleLigne::reelle(op.value(QStringLiteral("iu"))))
      << op.value(QStringLiteral("iu")).toString().toStdString();
  for (const Row& r : m + Rows{op})
    EXPECT_EQ(r.value(QStringLiteral("etat")).toString(), QStringLiteral("no"));
}

}  // namespace
}  // namespace testSchema142
