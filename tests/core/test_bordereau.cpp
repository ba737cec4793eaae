/*
 * Checks the cleaning of slip numbers, their storage in a row and on a receipt line, and the
 * choice of payment modes for which a number is relevant. Storage and receipt both expect the
 * cleaned form, so blank input adds neither a field nor a line.
 */
#include <gtest/gtest.h>

#include "core/bordereau.h"

namespace {

// Blanks are collapsed and trimmed before the limit of 60 characters applies, and the cut result
// is trimmed again.
TEST(BordereauTest, Propre) {
  EXPECT_EQ(Bordereau::propre(QStringLiteral(" \t \n ")), QString());
  EXPECT_EQ(Bordereau::propre(QStringLiteral("  BC \t 12\n\n34  ")), QStringLiteral("BC 12 34"));
  const QString long75 = QString(75, QLatin1Char('A'));
  EXPECT_EQ(Bordereau::propre(long75), QString(60, QLatin1Char('A')));
  // 70 characters whose inner runs of blanks shrink them to 59: kept whole.
  const QString aireee =
      QString(29, QLatin1Char('x')) + QStringLiteral(" \t\n  \t  \n  ") + QString(29, QLatin1Char('y'));
  // Guards the sample itself: unless the raw text exceeds the limit, it could not show that
  // collapsing comes before cutting.
  ASSERT_GT(aireee.size(), 60);
  EXPECT_EQ(Bordereau::propre(aireee),
            QString(29, QLatin1Char('x')) + QLatin1Char(' ') + QString(29, QLatin1Char('y')));
  // A cut that would end on a blank leaves no trailing blank.
  EXPECT_EQ(Bordereau::propre(QString(59, QLatin1Char('z')) + QStringLiteral(" suite")),
            QString(59, QLatin1Char('z')));
}

TEST(BordereauTest, PoserEtLigneRecu) {
  Row row{{QStringLiteral("montant"), 10}};
  Bordereau::poser(row, QStringLiteral("   "));
  EXPECT_FALSE(row.contains(QStringLiteral("num_bordereau")));
  Bordereau::poser(row, QStringLiteral("  CHQ  0042 "));
  EXPECT_EQ(row.value(QStringLiteral("num_bordereau")), QVariant(QStringLiteral("CHQ 0042")));
  // Only "montant" and the new key are present, so the earlier blank call added nothing under
  // another name.
  EXPECT_EQ(row.size(), 2);

  EXPECT_EQ(Bordereau::ligneRecu(QStringLiteral(" \t")), QString());
  EXPECT_EQ(Bordereau::ligneRecu(QStringLiteral(" V-77  12 ")), QStringLiteral("N° bordereau : V-77 12"));
}

// Cash and mobile money modes need no slip number, nor does an empty mode; the bank modes do. "OM"
// counts only as a separate word, so "om-pay" matches but "Compte" does not.
TEST(BordereauTest, Pertinent) {
  const struct {
    const char* mode;
    bool pertinent;
  } cas[] = {
      {"", false},
      {"   ", false},
      {"Cash", false},
      {"CASH", false},
      {"Espèces", false},
      {"  liquide ", false},
      {"Comptant", false},
      {"Mobile Money", false},
      {"M-Pesa", false},
      {"mpesa vodacom", false},
      {"Orange Money", false},
      {"Airtel Money", false},
      {"MoMo", false},
      {"OM", false},
      {"Paiement OM", false},
      {"om-pay", false},
      {"Banque", true},
      {"Virement", true},
      {"Carte bancaire", true},
      {"Chèque", true},
      // "om" inside a word is not Orange Money.
      {"Compte bancaire", true},
      {"Nom du titulaire", true},
      // Cash words are compared whole.
      {"espèce liquide", true},
  };
  for (const auto& c : cas)
    EXPECT_EQ(Bordereau::pertinent(QString::fromUtf8(c.mode)), c.pertinent) << "«" << c.mode << "»";
  // The flattened form is trimmed, lower-cased and single-spaced.
  EXPECT_EQ(Bordereau::_plat(QStringLiteral("  Carte \t  BANCAIRE ")), QStringLiteral("carte bancaire"));
}

}  // namespace
