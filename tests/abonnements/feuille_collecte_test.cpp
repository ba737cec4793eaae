/*
 * Prints the collection sheet from made-up entries and reads the PDF back: page size, text, and
 * more pages when there are more lines. The helper fills the same header at each call and varies
 * the number of lines.
 */
#include <gtest/gtest.h>

#include "impression/aide_pdf.h"
#include "secteurs/abonnements/feuille_collecte_pdf.h"

namespace {
EntreesFeuilleCollecte entreesFCT(int lignes) {
  EntreesFeuilleCollecte e;
  e.date = "2027-01-05";
  e.user = "Awa";
  e.count = lignes;
  e.client = "Kofi";
  // Taken in turn by `i % 3`, so three lines already give one per category, the unnamed one
  // included.
  const QStringList cats{"Chemises", "Draps", ""};
  for (int i = 0; i < lignes; ++i)
    e.lignes << Row{{"description", QString("Article %1").arg(i)}, {"qte", 3.0}, {"categorie", cats[i % 3]}};
  e.categories = cats;
  e.totaux = {3.0, 2.5, 0};
  return e;
}

TEST(FeuilleCollecte, FormatEtPagesSuivantes) {
  const QByteArray court = feuilleCollecte::produire(entreesFCT(3));
  const auto tailles = taillesPagesPdf(court);
  ASSERT_FALSE(tailles.empty());
  for (const QSizeF& s : tailles) {
    EXPECT_NEAR(s.width(), 229.6063, 1);
    EXPECT_NEAR(s.height(), 323.1496, 1);
  }
  const auto pages = rendrePagesPdf(court, 100);
  for (size_t i = 0; i < pages.size(); ++i)
    capturer(pages[i], QString("abonnements_feuille_collecte_%1").arg(i + 1));
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(court);
    // The totals 3.0, 2.5 and 0 must print as 3.0, 2.50 and 0.00.
    for (const char* attendu : {"Nom de l'entreprise", "Tel: Téléphone", "Date de retour : 2027-01-05",
                                "FICHE DE COLLECTE", "3.0", "2.50", "0.00", "Livreur :"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  }
  const auto longues = taillesPagesPdf(feuilleCollecte::produire(entreesFCT(60)));
  // Sixty lines must take at least two pages more than three lines do.
  EXPECT_GT(longues.size(), tailles.size() + 1);
  for (const QSizeF& s : longues) EXPECT_NEAR(s.height(), 323.1496, 1);
}
}  // namespace
