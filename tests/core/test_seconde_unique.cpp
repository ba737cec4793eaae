#include <gtest/gtest.h>
#include <QDateTime>

#include "core/database_service.h"
#include "core/seconde_unique.h"
#include "support/fixtures.h"

namespace {

class SecondeUnique : public TestDonnees {};

// Numbers built from the clock to the second: distinct within one second on a database, each series
// its own; another file opened starts again from the clock, whatever the last one gave.
TEST_F(SecondeUnique, DistincteDansLaSecondeEtRepriseAvecUneAutreBase) {
  ouvrirBasePrete();
  const QDateTime s(QDate(2024, 3, 7), QTime(14, 30, 0));
  EXPECT_EQ(secondeUnique(QStringLiteral("a"), s.addMSecs(250)), s);
  EXPECT_EQ(secondeUnique(QStringLiteral("a"), s.addMSecs(750)), s.addSecs(1));
  EXPECT_EQ(secondeUnique(QStringLiteral("b"), s.addMSecs(750)), s);
  EXPECT_EQ(secondeUnique(QStringLiteral("a"), s.addSecs(5)), s.addSecs(5));
  // A clock set back on the same file still follows the last second given.
  EXPECT_EQ(secondeUnique(QStringLiteral("a"), s.addSecs(-60)), s.addSecs(6));
  const auto prise = [&](const QDateTime& t) { return t < s.addSecs(3); };
  EXPECT_EQ(secondeUnique(QStringLiteral("c"), s, prise), s.addSecs(3));
  DatabaseService::instance().close();

  ouvrirBase();
  EXPECT_EQ(secondeUnique(QStringLiteral("a"), s.addSecs(-60)), s.addSecs(-60));
  DatabaseService::instance().close();
}

}  // namespace
