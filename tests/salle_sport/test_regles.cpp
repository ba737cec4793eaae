/*
 * Checks the gym's calculation rules without a screen or a database: due dates, expiry chips,
 * amounts, identifiers, sale labels and weekdays. Payment moments and today's date are passed in
 * as arguments, so the date cases give the same result whatever day they run. Tables of cases hold
 * the limits, and the message after a failed check names the case.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "core/montants.h"
#include "secteurs/salle_sport/regles_salle.h"

namespace reglesTest {

using namespace salleSport;

namespace {
QDateTime moment(int a, int m, int j, int h = 0, int mi = 0) {
  return QDateTime(QDate(a, m, j), QTime(h, mi));
}
}  // namespace

// Months are added to the current due date when it falls after the payment day, otherwise to the
// payment day. A day missing from the target month spills over: 31 January plus one month is "31
// February", so 3 March in 2025 and 2 March in the leap year 2024. QDate::addMonths would stop at
// the end of February and break these cases. An empty or unreadable due date counts as none.
TEST(ReglesSalle, EcheanceSelonLaDateCouranteEtLesMois) {
  struct Cas {
    const char* actuelle;
    const char* categorie;
    QDateTime paiement;
    int mois;
    QDate attendue;
  } cas[] = {
      // Renewed before the due date: the days still paid carry over.
      {"2025-03-10", "ACCES", moment(2025, 3, 1), 2, QDate(2025, 5, 10)},
      // Due on the payment day: restarts from the payment.
      {"2025-03-01", "ACCES", moment(2025, 3, 1, 10), 1, QDate(2025, 4, 1)},
      {"2025-02-01", "ACCES", moment(2025, 3, 1), 1, QDate(2025, 4, 1)},
      {"", "ACCES", moment(2025, 11, 15), 3, QDate(2026, 2, 15)},
      // The day's overflow runs into the next month.
      {"", "ACCES", moment(2025, 1, 31), 1, QDate(2025, 3, 3)},
      {"", "COACHING", moment(2024, 1, 31), 1, QDate(2024, 3, 2)},
      {"", "ACCES", moment(2025, 11, 30), 3, QDate(2026, 3, 2)},
      {"", "ACCES", moment(2025, 5, 20), 36, QDate(2028, 5, 20)},
      {"2025-12-31 18:00:00", "ACCES", moment(2025, 12, 1), 2, QDate(2026, 3, 3)},
      {"pas une date", "ACCES", moment(2025, 6, 1), 1, QDate(2025, 7, 1)},
      // A day pass is valid on its day only, whatever the access due date.
      {"2025-09-01", "JOUR", moment(2025, 3, 5, 17, 30), 4, QDate(2025, 3, 5)},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(calculerEcheance(c.actuelle, c.categorie, c.paiement, c.mois), c.attendue)
        << c.actuelle << " " << c.categorie << " " << c.mois;
  EXPECT_TRUE(prolonge("2025-03-10", moment(2025, 3, 1)));
  // Days are compared, not hours, and strictly: a due date equal to the payment day extends
  // nothing.
  EXPECT_FALSE(prolonge("2025-03-01", moment(2025, 3, 1, 10)));
  EXPECT_FALSE(prolonge("", moment(2025, 3, 1)));
}

// The colour follows the days left: red below 0, dark orange at 0, amber at 3 and green from 4.
// The time in a stored date is ignored.
TEST(ReglesSalle, PucesSelonLesJoursRestants) {
  const QDate aujourdhui(2025, 3, 5);
  struct Cas {
    QString echeance;
    QString texte;
    TonPuce ton;
  } cas[] = {
      {"2025-03-04", "Salle : expiré (1 j)", TonPuce::rouge},
      {"2025-03-05", "Salle : expire ce jour", TonPuce::orangeFonce},
      {"2025-03-08", "Salle : J-3", TonPuce::ambre},
      {"2025-03-09", "Salle : 4 j", TonPuce::vert},
      {"2025-03-05 23:59:00", "Salle : expire ce jour", TonPuce::orangeFonce},
      {"", "Salle : —", TonPuce::gris},
      {"2025-03-0", "Salle : —", TonPuce::gris},
      {"2025-13-45", "Salle : —", TonPuce::gris},
  };
  for (const Cas& c : cas) {
    // A truncated or impossible date must stay distinct from 0 days between the two calls, or its
    // chip would read "expire ce jour" instead of a dash.
    const PuceEcheance p = puceEcheance(QStringLiteral("Salle"), joursRestants(c.echeance, aujourdhui));
    EXPECT_EQ(p.texte, c.texte) << c.echeance.toStdString();
    EXPECT_EQ(p.ton, c.ton) << c.echeance.toStdString();
  }
}

TEST(ReglesSalle, MontantsSaisisEtStockes) {
  // What the form shows is read back: grouping by narrow or no-break spaces, a decimal comma.
  EXPECT_EQ(lireMontant(montants::formatFr(15000)), 15000);
  EXPECT_EQ(lireMontant(QString::fromUtf8("15\u00a0000,50")), 15000.5);
  EXPECT_EQ(lireMontant("12.5"), 12.5);
  // Unreadable or empty input gives 0 and no error, so a caller cannot tell it from a typed zero.
  EXPECT_EQ(lireMontant("abc"), 0);
  EXPECT_EQ(lireMontant(""), 0);
  // Stored amounts may arrive as a number, as text or as null, and the last case also gives 0.
  EXPECT_EQ(montantValeur(QVariant(2500)), 2500);
  EXPECT_EQ(montantValeur(QVariant(QStringLiteral("2500.75"))), 2500.75);
  EXPECT_EQ(montantValeur(QVariant()), 0);
  EXPECT_EQ(montantValeur(QVariant(QStringLiteral("n/a"))), 0);
  EXPECT_EQ(montants::formatFr(montantValeur(QVariant(QStringLiteral("n/a")))), "0,00");
}

TEST(ReglesSalle, IdentifiantsUniquesEtVente) {
  // Two identifiers made one right after the other must already differ, so the time alone cannot
  // be what separates them.
  const QString a = nouvelIu(), b = nouvelIu();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 16);
  // toLongLong() returns 0 for text that is not a number, so a positive result shows that the
  // first 12 of the 16 characters are numeric.
  EXPECT_TRUE(a.left(12).toLongLong() > 0);
  EXPECT_EQ(categorieVente("COACHING"), "SALLE_COACHING");
  EXPECT_EQ(produitVente("ACCES", "Ali"), "Abonnement salle - ACCES - Ali");
  // A day pass has its own wording, without the category code that the other products carry.
  EXPECT_EQ(produitVente("JOUR", "Ali"), "Accès journalier salle - Ali");
  EXPECT_EQ(jourSemaine(QDate(2025, 3, 3)), "Lundi");
  EXPECT_EQ(jourSemaine(QDate(2025, 3, 9)), "Dimanche");
  EXPECT_TRUE(estMobileMoney("Orange Money"));
  EXPECT_FALSE(estMobileMoney("Banque"));
}

}  // namespace reglesTest
