/*
 * Checks the sums behind the receipts without a base or a server: totals per currency, the change
 * between dollars and francs, the reading of numbers typed as text, and the printed form of
 * amounts. depuisLignes takes the lines, a default currency, the wish to show dollars in francs,
 * and a rate. The other answers, such as the suffix, the debt and the recap, are asked of the
 * object it returns. Expected values are small enough to be worked out by hand.
 */
#include <gtest/gtest.h>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taux_change.h"
#include "recus/totaux_facture.h"

namespace {
// An argument left out is an invalid QVariant and its column is missing from the row. A null
// QString still makes a valid QVariant, so passing QString() gives a devise column that is present
// but blank.
Row ligneTotaux(const QVariant& devise, const QVariant& total, const QVariant& remise = {},
                const QVariant& tva = {}) {
  Row r{{QStringLiteral("total"), total}};
  if (devise.isValid()) r[QStringLiteral("devise")] = devise;
  if (remise.isValid()) r[QStringLiteral("remise")] = remise;
  if (tva.isValid()) r[QStringLiteral("tva")] = tva;
  return r;
}
// The narrow no-break space separates thousands and the ordinary no-break space stands before the
// currency; a plain space in an expected text would not match.
const QString nnbsp(QChar(0x202F));
const QString nbsp(QChar(0x00A0));
}  // namespace

TEST(TotauxFacture, SansLignes) {
  // With no line the suffix comes from the default currency, trimmed and read without regard to
  // case, and from FC when that is blank. Asking for conversion changes nothing, as there are no
  // dollars to convert.
  for (const auto& [defaut, suffixe] : {std::pair{"USD", "$"}, {"FC", "FC"}, {"", "FC"}, {" usd ", "$"}}) {
    const auto t = TotauxFacture::depuisLignes({}, QString::fromUtf8(defaut), true, 0);
    EXPECT_TRUE(t.devises.isEmpty());
    EXPECT_TRUE(t.ttcs.isEmpty());
    EXPECT_FALSE(t.plusieursDevises);
    EXPECT_FALSE(t.dollarsEnFc);
    EXPECT_EQ(t.deviseUnique(), QString());
    EXPECT_EQ(t.suffixeAffichage(), QString::fromUtf8(suffixe)) << defaut;
    EXPECT_FALSE(t.recap().has_value());
    // A rate of 0 is replaced by 2300.
    EXPECT_EQ(t.taux, 2300);
  }
}

TEST(TotauxFacture, DevisesNormaliseesEtMontantsEnTexte) {
  // Both blank codes count as FC because the default is blank too: 1500 + 10 = 1510, less the
  // discount of 100 gives 1410. In dollars, 2.5 + 0.5 of tax + 3 makes 6.
  const auto t = TotauxFacture::depuisLignes(
      {ligneTotaux(QString(), QStringLiteral("1 500,00"), QStringLiteral("100")),
       ligneTotaux(QStringLiteral("  "), 10), ligneTotaux(QStringLiteral(" usd "), 2.5, 0, 0.5),
       ligneTotaux(QStringLiteral("USD"), 3)},
      QString(), false, QStringLiteral("2 450"));
  EXPECT_EQ(t.devises, (QStringList{"FC", "USD"}));
  EXPECT_DOUBLE_EQ(t.totaux["FC"], 1510);
  EXPECT_DOUBLE_EQ(t.remises["FC"], 100);
  EXPECT_DOUBLE_EQ(t.nets["FC"], 1410);
  EXPECT_DOUBLE_EQ(t.tvas["FC"], 0);
  EXPECT_DOUBLE_EQ(t.ttcs["FC"], 1410);
  EXPECT_DOUBLE_EQ(t.ttcs["USD"], 6);
  EXPECT_DOUBLE_EQ(t.remises["USD"], 0);
  EXPECT_DOUBLE_EQ(t.taux, 2450);
  EXPECT_TRUE(t.plusieursDevises);
  // Two currencies have no common suffix, so it is left empty.
  EXPECT_EQ(t.suffixeAffichage(), QString());
  // A blank code goes to the default currency when there is one.
  const auto u = TotauxFacture::depuisLignes({ligneTotaux(QString(), 4)}, QStringLiteral(" usd"), false, 0);
  EXPECT_EQ(u.devises, QStringList{"USD"});
  EXPECT_EQ(u.deviseUnique(), "USD");
}

TEST(TotauxFacture, DollarsEnFrancsEtDette) {
  const Rows usd{ligneTotaux("USD", 10)};
  auto t = TotauxFacture::depuisLignes(usd, "USD", true, 2500);
  EXPECT_TRUE(t.dollarsEnFc);
  EXPECT_EQ(t.suffixeAffichage(), "FC");
  EXPECT_TRUE(t.detteAConvertir());
  EXPECT_EQ(t.suffixeDette(), "FC");
  // The debt is held in dollars here, so 2 becomes 2 × 2500 = 5000 FC.
  EXPECT_DOUBLE_EQ(t.detteAffichee(2), 5000);

  // The firm works in francs: its open credit is already in francs.
  t = TotauxFacture::depuisLignes(usd, "FC", true, 2500);
  EXPECT_TRUE(t.dollarsEnFc);
  EXPECT_FALSE(t.detteAConvertir());
  EXPECT_EQ(t.suffixeDette(), "FC");
  EXPECT_DOUBLE_EQ(t.detteAffichee(2), 2);

  t = TotauxFacture::depuisLignes(usd, "", false, 2500);
  EXPECT_FALSE(t.dollarsEnFc);
  EXPECT_EQ(t.suffixeAffichage(), "$");
  EXPECT_EQ(t.suffixeDette(), "$");

  // Dollars are shown in francs when they are the invoice's one currency; a single franc line is
  // enough to turn this off, even when asked for.
  t = TotauxFacture::depuisLignes({ligneTotaux("USD", 10), ligneTotaux("FC", 100)}, "USD", true, 2500);
  EXPECT_FALSE(t.dollarsEnFc);
  EXPECT_EQ(t.suffixeAffichage(), QString());

  // EUR has no suffix of its own here and falls back to FC.
  t = TotauxFacture::depuisLignes({ligneTotaux("EUR", 10)}, "", true, 2500);
  EXPECT_FALSE(t.dollarsEnFc);
  EXPECT_EQ(t.suffixeAffichage(), "FC");
}

TEST(TotauxFacture, Recap) {
  // Each total takes in the other currency at 2300: 10 + 23000 / 2300 = 20 USD, and 10 × 2300 +
  // 23000 = 46000 FC.
  auto t = TotauxFacture::depuisLignes({ligneTotaux("USD", 10), ligneTotaux("FC", QStringLiteral("23 000"))},
                                       "", false, 2300);
  ASSERT_TRUE(t.recap().has_value());
  EXPECT_DOUBLE_EQ(t.recap()->totalUsd, 20);
  EXPECT_DOUBLE_EQ(t.recap()->totalFc, 46000);
  EXPECT_DOUBLE_EQ(t.recap()->taux, 2300);
  // The recap needs exactly dollars and francs with something to add up. A third currency, totals
  // of zero or a single currency give none.
  t = TotauxFacture::depuisLignes({ligneTotaux("USD", 10), ligneTotaux("FC", 23000), ligneTotaux("EUR", 1)},
                                  "", false, 2300);
  EXPECT_FALSE(t.recap().has_value());
  t = TotauxFacture::depuisLignes({ligneTotaux("USD", 0), ligneTotaux("FC", 0)}, "", false, 2300);
  EXPECT_FALSE(t.recap().has_value());
  t = TotauxFacture::depuisLignes({ligneTotaux("USD", 10)}, "", false, 2300);
  EXPECT_FALSE(t.recap().has_value());
}

TEST(TotauxFacture, LecturesEtTaux) {
  // The first comma or point is the decimal mark and later ones are dropped, so "1,234.56" reads
  // as 1.23456, not as a thousand. Blanks and a currency sign are ignored. A minus sign in the
  // middle, or text without digits, gives 0.
  const std::vector<std::pair<QVariant, double>> nombres{{QVariant(), 0},
                                                         {QStringLiteral("1 234,50"), 1234.5},
                                                         {QStringLiteral("12.345.678"), 12.345678},
                                                         {QStringLiteral("1,234.56"), 1.23456},
                                                         {QStringLiteral("1-2"), 0},
                                                         {QStringLiteral("-"), 0},
                                                         {QStringLiteral("."), 0},
                                                         {QStringLiteral("abc"), 0},
                                                         {7, 7},
                                                         {2.5, 2.5},
                                                         {QStringLiteral(" -3,5\u00a0$"), -3.5}};
  for (const auto& [v, attendu] : nombres)
    EXPECT_DOUBLE_EQ(lecteurNombre::souple(v), attendu) << v.toString().toStdString();

  // A rate is kept when it is above 1, as 1.5 is. The value 1, zero, a negative number and
  // unreadable text all give 2300.
  const std::vector<std::pair<QVariant, double>> taux{{QStringLiteral("2 450"), 2450},
                                                      {QStringLiteral("1"), 2300},
                                                      {QStringLiteral("0"), 2300},
                                                      {QStringLiteral("abc"), 2300},
                                                      {QVariant(), 2300},
                                                      {-5, 2300},
                                                      {1.5, 1.5}};
  for (const auto& [v, attendu] : taux)
    EXPECT_DOUBLE_EQ(tauxChange::effectif(v), attendu) << v.toString().toStdString();
}

TEST(TotauxFacture, ConsoliderVers) {
  const QMap<QString, double> m{{"USD", 10}, {"FC", 2300}};
  // Towards francs, 10 × 2300 + 2300 = 25300; towards dollars, 10 + 2300 / 2300 = 11.
  EXPECT_EQ(consoliderVers(m, "FC", 2300), std::optional<double>(25300));
  EXPECT_EQ(consoliderVers(m, " usd ", 2300), std::optional<double>(11));
  EXPECT_FALSE(consoliderVers(m, "EUR", 2300).has_value());
  // One amount that cannot be converted voids the whole result instead of being left out of the
  // sum. An empty map, on the other hand, is a valid total of 0.
  EXPECT_FALSE(consoliderVers({{"USD", 10}, {"EUR", 1}}, "FC", 2300).has_value());
  EXPECT_EQ(consoliderVers({}, "FC", 2300), std::optional<double>(0));
}

TEST(Montants, FormatsDesRecus) {
  struct Cas {
    QString obtenu, attendu;
  };
  // formatMontantDocument drops the decimals of a whole amount, judged before rounding: 12.004 is
  // not whole and prints as 12,00. formatTableau does the same without grouping thousands.
  // formatQuantite uses a point and two or three decimals, so 1.5 gives 1.50 and a third gives
  // 0.333.
  const std::vector<Cas> cas{
      {montants::formatMontant(1234.5, "FC"), "1" + nnbsp + "234,50" + nbsp + "FC"},
      {montants::formatMontant(-5, "$"), "-5,00" + nbsp + "$"},
      {montants::formatMontant(0.005), "0,01"},
      {montants::formatMontantDocument(0), "0"},
      {montants::formatMontantDocument(2300), "2" + nnbsp + "300"},
      {montants::formatMontantDocument(2300.5), "2" + nnbsp + "300,50"},
      {montants::formatMontantDocument(12.004), "12,00"},
      {montants::formatMontantDocument(1234567, "$"), "1" + nnbsp + "234" + nnbsp + "567" + nbsp + "$"},
      {montants::formatTableau(1500), "1500"},
      {montants::formatTableau(12.5), "12,50"},
      {montants::formatTableau(1234567.125), "1234567,13"},
      {montants::formatTableau(-2), "-2"},
      {montants::formatQuantite(2), "2"},
      {montants::formatQuantite(1.5), "1.50"},
      {montants::formatQuantite(0.125), "0.125"},
      {montants::formatQuantite(1.0 / 3), "0.333"},
      {montants::formatQuantite(1.3333), "1.333"},
      {montants::formatQuantite(0.1), "0.10"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.obtenu, c.attendu);
}
