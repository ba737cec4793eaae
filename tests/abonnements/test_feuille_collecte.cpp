/*
 * Produces the collection sheet as PDF bytes and checks them by page size, by extracted text and
 * by the pixels of rendered pages. entrees() supplies known input, so the expected texts and
 * totals are fixed. The text checks run just where pdftotext is installed; the size and colour
 * checks do not depend on it.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "impression/aide_pdf.h"
#include "secteurs/abonnements/feuille_collecte_pdf.h"

namespace feuilleCollecteTest {

namespace {
// Categories go round by i % 3, so the third line of each three has an empty one. The totals are
// fixed and do not follow the number of lines.
EntreesFeuilleCollecte entrees(int lignes) {
  EntreesFeuilleCollecte e;
  e.date = "2027-01-05";
  e.user = "Awa";
  e.count = lignes;
  e.client = "Kofi";
  const QStringList cats{"Chemises", "Draps", ""};
  for (int i = 0; i < lignes; ++i)
    e.lignes << Row{{"description", QString("Article %1").arg(i)}, {"qte", 3.0}, {"categorie", cats[i % 3]}};
  e.categories = cats;
  e.totaux = {3.0, 2.5, 0};
  return e;
}

TEST(FeuilleCollecte, FormatEtPagesSuivantes) {
  const QByteArray court = feuilleCollecte::produire(entrees(3));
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
    // entrees() gives no firm name and no telephone, so the sheet prints its default texts for
    // them. The totals 2.5 and 0 come out as 2,50 and 0,00.
    for (const char* attendu : {"Nom de l'entreprise", "Tel: Téléphone", "Date de retour : 2027-01-05",
                                "FICHE DE COLLECTE", "3", "2,50", "0,00", "Livreur :"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  }
  // Sixty lines must add at least two pages to the short sheet; the page height stays the same.
  const auto longues = taillesPagesPdf(feuilleCollecte::produire(entrees(60)));
  EXPECT_GT(longues.size(), tailles.size() + 1);
  for (const QSizeF& s : longues) EXPECT_NEAR(s.height(), 323.1496, 1);
}
// The logo heads the sheet, centred above the branch name; without one the branch name comes first.
TEST(FeuilleCollecte, LogoEnTete) {
  QImage rouge(60, 60, QImage::Format_RGB32);
  rouge.fill(Qt::red);
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  rouge.save(&tampon, "PNG");
  // Counts the nearly pure red pixels in the top 70 rows of the first page. It returns -1 when
  // nothing was rendered, so a failed rendering cannot pass for a sheet without red.
  auto rougesEnHaut = [](const QByteArray& pdf) {
    const auto pages = rendrePagesPdf(pdf, 72);
    if (pages.empty()) return -1;
    const QImage& p = pages.front();
    int n = 0;
    for (int y = 0; y < 70 && y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const QColor c = p.pixelColor(x, y);
        if (c.alpha() > 200 && c.red() > 200 && c.green() < 60 && c.blue() < 60) ++n;
      }
    return n;
  };
  EntreesFeuilleCollecte e = entrees(2);
  const QByteArray sans = feuilleCollecte::produire(e);
  e.logo = png;
  const QByteArray avec = feuilleCollecte::produire(e);
  EXPECT_EQ(rougesEnHaut(sans), 0);
  // More than 900 red pixels are needed, so a logo reduced to a speck would fail.
  EXPECT_GT(rougesEnHaut(avec), 30 * 30);
  capturer(rendrePagesPdf(avec, 100).front(), "abonnements_feuille_collecte_logo");
  if (pdftotextDisponible()) {
    EXPECT_TRUE(texteDuPdf(sans).trimmed().startsWith("Nom de l'entreprise"))
        << texteDuPdf(sans).toStdString();
  }
}
}  // namespace

}  // namespace feuilleCollecteTest
