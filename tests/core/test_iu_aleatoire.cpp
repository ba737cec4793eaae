#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/iu_aleatoire.h"

// The key travels in form fields and SQL: letters and digits only, of the length asked.
TEST(IuAleatoire, LongueurEtAlphabet) {
  const QRegularExpression alphanum(QStringLiteral("^[A-Za-z0-9]*$"));
  for (int n : {0, 1, 10, 64}) {
    const QString iu = iuAleatoire(n);
    EXPECT_EQ(iu.size(), n);
    EXPECT_TRUE(alphanum.match(iu).hasMatch()) << iu.toStdString();
  }
  // Both cases and digits come out over enough draws: the whole alphabet is used.
  const QString long_ = iuAleatoire(2000);
  EXPECT_TRUE(long_.contains(QRegularExpression(QStringLiteral("[a-z]"))));
  EXPECT_TRUE(long_.contains(QRegularExpression(QStringLiteral("[A-Z]"))));
  EXPECT_TRUE(long_.contains(QRegularExpression(QStringLiteral("[0-9]"))));
}
