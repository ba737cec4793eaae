#include <gtest/gtest.h>

#include <QJsonValue>

#include "sync/pull_commun.h"

// A whole number is stored as an integer; any other, however large, as the real it is.
TEST(ValeurSql, NombresDeToutesTailles) {
  const struct {
    double envoye;
    bool entier;
  } cas[] = {
      {3, true},       {-0.0, true},   {2.5, false},    {8.9e15, true},  {9e15, false},
      {-9e15, false},  {1e300, false}, {-1e300, false}, {9.3e18, false}, {-9.223372036854775808e18, false},
      {1.8e19, false}, {5e-324, false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.envoye);
    const QVariant v = pull::valeurSql(QJsonValue(c.envoye));
    EXPECT_EQ(v.typeId(), c.entier ? QMetaType::LongLong : QMetaType::Double);
    EXPECT_EQ(v.toDouble(), c.envoye);
  }
}
