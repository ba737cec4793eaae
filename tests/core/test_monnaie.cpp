/*
 * Checks how amounts of money are summed, compared and shown when several currencies are involved.
 * Sommes gathers amounts per currency, rounding to whole cents at each addition and keeping
 * currencies in order of first appearance; its operations are compared as text in cents, so no
 * check hangs on binary noise. The free functions do the same rounding for a single amount, and
 * display goes through montants.
 */
#include <gtest/gtest.h>

#include "core/monnaie.h"
#include "core/montants.h"

namespace testMonnaie {
namespace {
// "USD=30 FC=-150" in cents, the currencies in their order.
QString enCentimes(const monnaie::Sommes& s) {
  // Follows the iteration order of the sums, so a comparison with this text checks the order of
  // the currencies as well as their values.
  QStringList t;
  for (const auto& [d, v] : s) t << d + "=" + QString::number(montants::centimes(v));
  return t.join(' ');
}
// A currency may appear several times in the pairs: USD 10 and USD 2.5 become one entry of 1250
// cents, at the place of the first.
monnaie::Sommes de(const QList<QPair<QString, double>>& paires) { return monnaie::Sommes(paires); }

// Each sum stays with its currency and is held in whole cents.
TEST(Monnaie, SommesParDevise) {
  struct Cas {
    const char* quoi;
    monnaie::Sommes obtenu;
    QString attendu;
  };
  // Worked through: 0.333 is held as 0.33, then 0.663 as 0.66, and so on up to 3.30. In
  // "remaining", 10 - 12 stops at 0, 500 - 499.999 is below half a cent and gives 0, and EURO is
  // dropped because nothing was due in it. "Less" keeps EURO instead, at -700.
  const Cas cas[] = {
      {"two currencies are kept apart, in the order they came", de({{"USD", 10}, {"FC", 1500}, {"USD", 2.5}}),
       "USD=1250 FC=150000"},
      {"0.1 + 0.2 is 0.30", de({{"USD", 0.1}, {"USD", 0.2}}), "USD=30"},
      {"each addition is rounded: ten 0.333 are 3.30, not 3.33",
       de(QList<QPair<QString, double>>(10, {"USD", 0.333})), "USD=330"},
      {"negative amounts subtract", de({{"FC", 100}, {"FC", -250.5}}), "FC=-15050"},
      {"a sum that comes back to nothing keeps its place", de({{"USD", 5}, {"FC", 1}, {"USD", -5}}),
       "USD=0 FC=100"},
      {"sums of sums stay per currency", de({{"FC", 1}}).ajouter(de({{"USD", 2}, {"FC", 3}})),
       "FC=400 USD=200"},
      {"less: a currency only taken off goes below zero",
       de({{"USD", 56}, {"FC", 0}}).moins(de({{"USD", 15}, {"EURO", 7}})), "USD=4100 FC=0 EURO=-700"},
      {"remaining: never below zero, only the due's currencies",
       de({{"USD", 10}, {"FC", 500}}).restes(de({{"USD", 12}, {"FC", 499.999}, {"EURO", 3}})), "USD=0 FC=0"},
      {"remaining to the cent", de({{"USD", 10}}).restes(de({{"USD", 0.1 + 0.2}})), "USD=970"},
      {"positive: only what is above nothing", de({{"USD", 0.004}, {"FC", -3}, {"EURO", 0.01}}).positives(),
       "EURO=1"},
  };
  for (const auto& c : cas) EXPECT_EQ(enCentimes(c.obtenu), c.attendu) << c.quoi;

  const monnaie::Sommes s = de({{"USD", 0.1}, {"FC", 2}, {"USD", 0.2}});
  // Compared exactly on purpose: the plain double sum 0.1 + 0.2 is slightly above 0.3 and would
  // fail here.
  EXPECT_EQ(s.valeur("USD"), 0.3);  // exact cents, so a stored or compared figure is the shown one
  EXPECT_EQ(s.centimes("FC"), 200);
  // Asking for a currency that was never added gives 0, not an error.
  EXPECT_EQ(s.valeur("EURO"), 0);
  EXPECT_EQ(s.devises(), (QStringList{"USD", "FC"}));
  EXPECT_TRUE(monnaie::Sommes().vide());
  EXPECT_EQ(de({{"USD", 0.1 + 0.2}}), de({{"USD", 0.3}}));
}

// One amount: compared in cents, and what is left never goes below nothing.
TEST(Monnaie, UnMontant) {
  struct Cas {
    const char* quoi;
    double du, paye;
    bool positif;
    double reste;
  };
  // Worked through: 10 - 9.995 is half a cent and rounds up to 0.01, while 10 - 9.996 is 0.004 and
  // rounds to nothing.
  const Cas cas[] = {
      {"paid in full through binary noise", 0.3, 0.1 + 0.2, false, 0},
      {"a cent left", 10, 9.99, true, 0.01},
      {"overpaid is nothing left", 10, 12, false, 0},
      {"half a cent left rounds away", 10, 9.995, true, 0.01},
      {"below half a cent is nothing", 10, 9.996, false, 0},
  };
  for (const auto& c : cas) {
    // The raw difference is passed, so positif has to round by itself; 0.3 - (0.1 + 0.2) is a tiny
    // negative number, not 0.
    EXPECT_EQ(monnaie::positif(c.du - c.paye), c.positif) << c.quoi;
    EXPECT_EQ(monnaie::reste(c.du, c.paye), c.reste) << c.quoi;
  }
  // Noise this small becomes exactly 0, though the function does not round to cents in general, as
  // 12.345 below shows.
  EXPECT_EQ(monnaie::auMoinsZero(1e-13), 0);
  EXPECT_EQ(monnaie::auMoinsZero(-4), 0);
  EXPECT_EQ(monnaie::auMoinsZero(12.345), 12.345);  // kept as given: the caller rounds where it stores
}

// Shown through montants: each currency by formatMontant, none added to another.
TEST(Monnaie, Affichage) {
  // Narrow no-break space between thousands and, below, the no-break space before the currency;
  // built from their codes because they look like plain spaces in a literal.
  const QString f = QString(QChar(0x202F));
  const QString n = QString(QChar(0x00A0));
  // FC comes to 1500 - 0.5 = 1499.50 and stays first, since it was added first.
  const monnaie::Sommes s = de({{"FC", 1500}, {"USD", 0.1}, {"USD", 0.2}, {"FC", -0.5}});
  EXPECT_EQ(s.texte(montants::kEntreDevises), "1" + f + "499,50" + n + "FC · 0,30" + n + "USD");
  EXPECT_EQ(s.texte(montants::kEntreDevises), montants::parDevise(s.liste(), montants::kEntreDevises));
  // The second argument replaces the text only when there is no sum at all.
  EXPECT_EQ(monnaie::Sommes().texte(", ", "Aucun"), "Aucun");
  EXPECT_EQ(de({{"USD", -2.5}}).texte(", "), "-2,50" + n + "USD");
}
}  // namespace
}  // namespace testMonnaie
