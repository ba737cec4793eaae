/*
 * Checks the savings passbook from its running balance to its printed pages. Stored operations
 * become numbered lines with a balance, then totals, then a PDF that the tests read back as text
 * or as rendered pixels. The cases cover mixed amount types, blank fields, a table spread over
 * three pages and a logo that may be absent.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/erreur.h"
#include "impression/aide_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"

namespace testCarnetEpargne {

namespace {
// The amounts are a double, a string and an int, so the calculation has to read the three alike.
// The balance is 0 after the sale, 500 after the deposit and 400 once the fee of 100 is taken.
Rows operations() {
  return {{{"operation", "carte"}, {"montant", 50.0}, {"date_operation", "2025-03-07"}},
          {{"operation", "depot"}, {"montant", "500"}, {"date_operation", "2025-03-07"}, {"nombre_case", 5}},
          {{"operation", "frais"}, {"montant", 100}, {"date_operation", "2025-03-07"}}};
}
const Row kCarte{{"iu", "C1"},     {"numero", "48213"}, {"mise", 100.0},
                 {"devise", "FC"}, {"mois", "Mars"},    {"annee", "2025"}};
const Row kMembre{{"nom", "Mukendi"}, {"prenom", "Jean"}, {"telephone", "0990001122"}};

QString plat(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  return t;
}

QByteArray logoPng() {
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(QColor(0xC6, 0x28, 0x28));
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return png;
}
}  // namespace

TEST(CarnetEpargne, LignesSoldeCourantEtTotauxDeLExemple) {
  const carnetEpargne::Carnet c = carnetEpargne::calculer(operations());
  ASSERT_EQ(c.lignes.size(), 3);
  EXPECT_EQ(c.lignes[0].solde, 0);  // the card sale moves nothing
  EXPECT_EQ(c.lignes[1].solde, 500);
  EXPECT_EQ(c.lignes[2].solde, 400);
  EXPECT_EQ(c.lignes[2].numero, 3);
  // In order: deposits, withdrawals, fees, balance. The 50 paid for the card enters none of them.
  const rapportPdf::Paires t = carnetEpargne::totaux(c, "FC");
  QStringList valeurs;
  for (const auto& [l, v] : t) valeurs << plat(v);
  EXPECT_EQ(valeurs, (QStringList{"500,00\u00a0FC", "0,00\u00a0FC", "100,00\u00a0FC", "400,00\u00a0FC"}));
  EXPECT_EQ(carnetEpargne::calculer({}).solde(), 0);
  // A stored amount is read as it was written; one that is no number stops the passbook.
  EXPECT_EQ(carnetEpargne::calculer({{{"operation", "depot"}, {"montant", "1000,5"}}}).solde(), 1000.5);
  EXPECT_THROW(carnetEpargne::calculer({{{"operation", "retrait"}, {"montant", "abc"}}}), ErreurMeruva);
  // A space between the thousands is accepted along with the decimal comma.
  EXPECT_EQ(carnetEpargne::nombre(QVariant("1 000,5")), 1000.5);

  const QByteArray pdf = carnetEpargne::pdfCarnet(
      {"Likelemba", "Av. du Lac", "099", "Likelemba", "Agent Kabila", {}}, kMembre, kCarte, operations());
  const QString texte = plat(texteDuPdf(pdf));
  for (const char* attendu :
       {"Likelemba", "CARNET D'ÉPARGNE", "MEMBRE", "Nom: Mukendi Jean", "Téléphone: 0990001122",
        "Numéro: 48213", "Mise: 100,00 FC", "Période: Mars 2025", "Agent: Agent Kabila", "Total dépôts",
        "Total retraits", "Carte", "Dépôt", "Frais", "400,00 FC", "MERUVA par Quovane", "Page 1/1"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
  // The branch equal to the firm is not repeated; no profession, no address line.
  EXPECT_EQ(texte.count("Likelemba"), 1);
  EXPECT_FALSE(texte.contains("Profession"));
  EXPECT_FALSE(texte.contains("Adresse"));
  capturer(rendrePagesPdf(pdf, 100).front(), QStringLiteral("epargne_carnet"));
}

TEST(CarnetEpargne, TroisPagesEnteteRepeteEtPieds) {
  Rows ops;
  // 95 deposits of 1000 fill three pages and bring the last balance to 95 000.
  for (int i = 0; i < 95; ++i)
    ops.append({{"operation", "depot"}, {"montant", 1000.0}, {"date_operation", "2025-03-07"}});
  Row carte = kCarte;
  // A month of blanks counts as empty, so with no year either the period line is left out.
  carte["mois"] = " ";
  carte["annee"] = "";
  auto doc = carnetEpargne::documentCarnet({}, kMembre, carte, ops);
  const QByteArray pdf = doc->produire();
  ASSERT_EQ(doc->nombrePages(), 3);
  // A form feed separates the pages in the extracted text.
  const QStringList pages = plat(texteDuPdf(pdf)).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1/3").arg(i + 1))) << i;
    EXPECT_TRUE(pages[i].contains("Opération")) << i;  // the header row on every page
  }
  EXPECT_TRUE(pages[0].contains("MERUVA"));  // an empty firm name
  EXPECT_FALSE(pages[0].contains("Période"));
  EXPECT_TRUE(pages[2].contains("95 000,00 FC"));
  // The fr_FR group separator prints as itself.
  EXPECT_TRUE(caracteresCopiables(pdf).contains(QChar(0x202F)));
}

TEST(CarnetEpargne, BoiteDuLogoSeulementAvecUnLogo) {
  const auto pixel = [](const QByteArray& logo) {
    auto doc = carnetEpargne::document();
    doc->ajouterBloc(carnetEpargne::barreTitre({"Likelemba", {}, {}, "Goma", {}, logo}, "Carnet d'épargne"));
    // At 72 dots per inch a PDF point is one pixel, so layout distances serve as pixel
    // coordinates, here (59, 38).
    const QImage page = rendrePagesPdf(doc->produire(), 72).front();
    // The middle of the logo box: 20 of margin, 16 inside the bar, 3 around the logo.
    return page.pixelColor(20 + 16 + 23, 20 + 12 + 6);
  };
  const QColor sans = pixel({});
  // The sum tells the two cases apart: the logo's red is 198 + 40 + 40 = 278, above this limit.
  EXPECT_LT(sans.blue() + sans.green() + sans.red(), 200) << sans.name().toStdString();  // navy bar
  const QColor avec = pixel(logoPng());
  EXPECT_GT(avec.red(), 150);
  EXPECT_LT(avec.green(), 100);
  // No operation and no firm or member details still give one page.
  EXPECT_EQ(rendrePagesPdf(carnetEpargne::pdfCarnet({}, {}, kCarte, {}), 72).size(), 1u);
}

}  // namespace testCarnetEpargne
