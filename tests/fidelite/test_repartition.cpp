/*
 * Table-driven checks of how a purchase's points are split between buyer, sponsors and company,
 * and of how a balance converts to money and back. The functions are called with plain values,
 * without database or fixture. partsTexte flattens a list of parts into one string, so a single
 * assertion covers their order, roles, clients and values. Amounts are rounded to units of 0.0001
 * point.
 */
#include <gtest/gtest.h>

#include "fidelite/fidelite_repartition.h"

namespace {

using RP = RepartitionPoints;

// Ten significant digits in 'g' format drop trailing zeros and binary noise, so 80.0 prints as 80.
QString partsTexte(const QList<PartPoints>& parts) {
  QStringList l;
  for (const PartPoints& p : parts)
    l << texteRole(p.role) + QLatin1Char(':') + p.client + QLatin1Char('=') +
             QString::number(p.points, 'g', 10);
  return l.join(QLatin1Char(' '));
}

// An empty iu means that the sponsor was not found, although the names Bo and Cy are passed in
// every case. The share then goes to ENTREPRISE: without either sponsor, 12 + 8 = 20.
struct CasRepartir {
  const char* nom;
  double total;
  const char* parrainIu;
  const char* parrain2Iu;
  const char* attendu;
};

TEST(Repartition, PartsDUnAchat) {
  const CasRepartir cas[] = {
      {"deux parrains", 100, "P1", "P2", "ACHETEUR:Ana=80 PARRAIN:Bo=12 PARRAIN2:Cy=8"},
      {"parrain direct seul", 100, "P1", "", "ACHETEUR:Ana=80 PARRAIN:Bo=12 ENTREPRISE:(entreprise)=8"},
      {"sans parrain", 100, "", "", "ACHETEUR:Ana=80 ENTREPRISE:(entreprise)=20"},
      {"parrain direct introuvable", 100, "", "P2",
       "ACHETEUR:Ana=80 PARRAIN2:Cy=8 ENTREPRISE:(entreprise)=12"},
      {"unites arrondies", 1.23456, "P1", "P2", "ACHETEUR:Ana=0.9876 PARRAIN:Bo=0.1482 PARRAIN2:Cy=0.0988"},
      {"une unite", 0.0001, "P1", "P2", "ACHETEUR:Ana=0.0001"},
      {"moins d'une unite", 0.00004, "P1", "P2", ""},
      {"zero", 0, "P1", "P2", ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The second sponsor's arguments come before the direct sponsor's, the reverse of the order in
    // CasRepartir.
    const auto parts =
        RP::repartir(QStringLiteral("A"), QStringLiteral("Ana"), QString::fromUtf8(c.parrain2Iu),
                     QStringLiteral("Cy"), QString::fromUtf8(c.parrainIu), QStringLiteral("Bo"), c.total);
    EXPECT_EQ(partsTexte(parts), QString::fromUtf8(c.attendu));
    // Summing whole units keeps the check exact: 1.23456 gives 9876 + 1482 + 988 = 12346 units,
    // the rounded total, so rounding loses nothing.
    qint64 somme = 0;
    for (const PartPoints& p : parts) somme += RP::enUnites(p.points);
    EXPECT_EQ(somme, RP::enUnites(c.total) >= 1 ? RP::enUnites(c.total) : 0);
  }
}

TEST(Repartition, PartsParRoleEtMonnaie) {
  EXPECT_EQ(partsTexte(RP::depuisProduit(QStringLiteral("A"), QStringLiteral("Ana"), QString(),
                                         QStringLiteral("Cy"), QStringLiteral("P1"), QStringLiteral("Bo"), 5,
                                         2, 1.5)),
            QStringLiteral("ACHETEUR:Ana=5 PARRAIN:Bo=2 ENTREPRISE:(entreprise)=1.5"));
  // The sponsors' 3 joins the company's 1, and the buyer's zero share is not listed.
  EXPECT_EQ(partsTexte(RP::depuisProduit(QStringLiteral("A"), QStringLiteral("Ana"), QString(), QString(),
                                         QString(), QString(), 0, 3, 1)),
            QStringLiteral("ENTREPRISE:(entreprise)=4"));
  EXPECT_EQ(partsTexte(RP::monnaieGardee(QStringLiteral("A"), QStringLiteral("Ana"), 2.345678)),
            QStringLiteral("MONNAIE:Ana=2.3457"));
  // 0.00004 rounds to zero units, so no line is produced at all.
  EXPECT_TRUE(RP::monnaieGardee(QStringLiteral("A"), QStringLiteral("Ana"), 0.00004).isEmpty());
}

TEST(Repartition, ArgentPayableEnPoints) {
  struct Cas {
    const char* nom;
    bool plafond;
    double pct, seuil, solde, montant, valeur, attendu;
  };
  // The percentage counts only when plafond is set. Without it, a balance worth 100 x 10 = 1000
  // covers all 600; with it, 50 % allows 300. A percentage of 250 acts as 100, and -5 as 0.
  const Cas cas[] = {
      {"valeur du solde au-dela", 0, 50, 0, 100, 600, 10, 600},
      {"plafond 50 %", 1, 50, 0, 100, 600, 10, 300},
      {"borne par la valeur du solde", 0, 50, 0, 100, 2000, 10, 1000},
      {"seuil minimum non atteint", 0, 50, 150, 100, 600, 10, 0},
      {"pourcentage au-dela de 100", 1, 250, 0, 100, 600, 10, 600},
      {"pourcentage negatif", 1, -5, 0, 100, 600, 10, 0},
      {"solde nul", 0, 50, 0, 0, 600, 10, 0},
      {"rien a payer", 0, 50, 0, 100, 0, 10, 0},
      {"valeur du point nulle", 0, 50, 0, 100, 600, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_DOUBLE_EQ(RP::argentPayableEnPoints(c.plafond, c.pct, c.seuil, c.solde, c.montant, c.valeur),
                     c.attendu);
  }
  EXPECT_DOUBLE_EQ(RP::pointsPourMontant(2500, 1000, 1), 2.5);
  // A zero step amount gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(RP::pointsPourMontant(2500, 0, 1), 0);
  EXPECT_DOUBLE_EQ(RP::pointsPourArgent(300, 10), 30);
  EXPECT_DOUBLE_EQ(RP::pointsPourArgent(1, 3), 0.3333);
}

}  // namespace
