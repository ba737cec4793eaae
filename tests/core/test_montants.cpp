#include <gtest/gtest.h>

#include <cmath>

#include "core/montants.h"

// Money is compared in whole cents: sums that binary doubles cannot hold exactly still settle.
TEST(Montants, ComparaisonsEnCentimes) {
  struct Cas {
    const char* quoi;
    qint64 obtenu;
    qint64 attendu;
  };
  const Cas cas[] = {
      {"0.1 + 0.2 settles 0.3", montants::centimes(0.1 + 0.2) - montants::centimes(0.3), 0},
      {"a balance of 0.7 + 0.1 allows 0.8", montants::centimes(0.7 + 0.1) - montants::centimes(0.8), 0},
      {"29.995 settles 30", montants::centimes(30) - montants::centimes(29.995), 0},
      {"29.994 leaves 0.01", montants::centimes(30) - montants::centimes(29.994), 1},
      {"-0.004 is zero", montants::centimes(-0.004), 0},
      {"halves away from zero, below zero", montants::centimes(-0.005), -1},
      {"2.675 is stored below its half", montants::centimes(2.675), 268},
      {"1.005 too", montants::centimes(1.005), 101},
      {"large amounts keep their cents", montants::centimes(12345678.905), 1234567891},
      {"not a number is nothing", montants::centimes(std::nan("")), 0},
  };
  for (const auto& c : cas) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
  EXPECT_EQ(montants::arrondi(0.1 + 0.2), 0.3);
  EXPECT_EQ(montants::arrondi(29.995), 30.0);
  EXPECT_FALSE(std::signbit(montants::arrondi(-0.004)));
}

// What is shown is decided the same way: no red "-0,00", no 29,99 for a typed 29.995.
TEST(Montants, AffichageArrondiCommeLesComparaisons) {
  EXPECT_EQ(montants::formatFr(-0.004), "0,00");
  EXPECT_EQ(montants::formatFr(29.995), "30,00");
  EXPECT_EQ(montants::formatFr(1.005), "1,01");
  EXPECT_EQ(montants::formatFr(-2.675), "-2,68");
}

// The forms every screen, receipt and report shows amounts in: a decimal comma, groups of three
// joined by the narrow no-break space, the sign before the first digit, the currency after a no-break
// space so that a narrow cell never puts it on a line of its own.
TEST(Montants, FormesAffichees) {
  const QString f = QString(QChar(0x202F));
  const QString n = QString(QChar(0x00A0));
  struct Cas {
    const char* quoi;
    QString obtenu;
    QString attendu;
  };
  const Cas cas[] = {
      {"two decimals, grouped", montants::formatFr(28300), "28" + f + "300,00"},
      {"millions", montants::formatFr(1234567.891), "1" + f + "234" + f + "567,89"},
      {"below a thousand, no group", montants::formatFr(999.5), "999,50"},
      {"negative grouped", montants::formatFr(-8700), "-8" + f + "700,00"},
      {"no decimals", montants::formatFr(1500.4, 0), "1" + f + "500"},
      {"three decimals", montants::formatFr(0.05, 3), "0,050"},
      {"not a number", montants::formatFr(std::nan("")), "0,00"},
      {"screen amount", montants::formatMontant(8700, "FC"), "8" + f + "700,00" + n + "FC"},
      {"screen amount in dollars", montants::formatMontant(7.5, "$"), "7,50" + n + "$"},
      {"screen amount, no currency", montants::formatMontant(0.005), "0,01"},
      {"document amount, whole", montants::formatMontantDocument(15000, "FC"), "15" + f + "000" + n + "FC"},
      {"document amount, cents", montants::formatMontantDocument(2500.5, "USD"),
       "2" + f + "500,50" + n + "USD"},
      {"document amount, bare", montants::formatMontantDocument(-3000), "-3" + f + "000"},
      {"table cell, no group", montants::formatTableau(15000, "FC"), "15000" + n + "FC"},
      {"table cell, cents", montants::formatTableau(12.5), "12,50"},
      {"sums per currency, in their order", montants::parDevise({{"USD", 30}, {"FC", 46000}}, " · "),
       "30,00" + n + "USD · 46" + f + "000,00" + n + "FC"},
      {"a sum without currency stands bare", montants::parDevise({{"", 2.5}}, " · "), "2,50"},
      {"no sum", montants::parDevise({}, " · ", "—"), "—"},
  };
  for (const auto& c : cas) EXPECT_EQ(c.obtenu, c.attendu) << c.quoi;
}

// A quantity on a screen: French writing, no useless zero, down to the gram of a weighed line.
TEST(Montants, QuantitesAffichees) {
  const QString f = QString(QChar(0x202F));
  const QPair<double, QString> cas[] = {
      {2.5, "2,5"},        {2.125, "2,125"},        {3, "3"},
      {2.500, "2,5"},      {1500, "1" + f + "500"}, {1234.75, "1" + f + "234,75"},
      {0.0004, "0"},       {1.0 / 3, "0,333"},      {-2.5, "-2,5"},
      {std::nan(""), "0"},
  };
  for (const auto& [valeur, attendu] : cas) EXPECT_EQ(montants::formatQuantiteFr(valeur), attendu) << valeur;
}

// A percentage keeps its sign on the number's line, whatever the rate stored ("250.0" in the row).
TEST(Montants, Pourcentages) {
  const QString f = QString(QChar(0x202F)), n = QString(QChar(0x00A0));
  const QPair<double, QString> cas[] = {{250.0, "250" + n + "%"},
                                        {2.5, "2,5" + n + "%"},
                                        {0, "0" + n + "%"},
                                        {2800, "2" + f + "800" + n + "%"}};
  for (const auto& [valeur, attendu] : cas) EXPECT_EQ(montants::formatPourcent(valeur), attendu) << valeur;
}
