/*
 * Checks how a label PDF becomes the raw ESC/POS byte stream sent to a label printer. The plain
 * tests feed small pixel buffers to EtiquetteWindows and compare exact bytes: band headers, black
 * and white dots, cropping and paper feeds. The fixture tests run the whole path, from PDF through
 * raster and stream to a temporary file and the print script, with ScriptEssai standing in for the
 * script and recording what it received. decoder() turns a stream back into an image, so that a
 * barcode can be read from the very bytes meant for the printer.
 */
#include <gtest/gtest.h>
#include <QFileInfo>

#include "aide_pdf.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/etiquette_windows.h"
#include "script_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// One page of pixels as the rasteriser gives them.
QByteArray pixels(int largeur, int hauteur, std::array<uchar, 4> couleur) {
  // Four bytes per pixel in the order red, green, blue, alpha, row after row without padding.
  QByteArray p;
  for (int i = 0; i < largeur * hauteur; ++i) p.append(reinterpret_cast<const char*>(couleur.data()), 4);
  return p;
}

// lr and hr are the size the raster claims, le and he the size of the label in dots. The byte
// count is passed apart from them, so a test can give a buffer shorter than lr x hr x 4.
QByteArray escPos(const QByteArray& px, int lr, int hr, int le, int he) {
  return EtiquetteWindows::_escPos(reinterpret_cast<const uchar*>(px.constData()), px.size(), lr, hr, le, he);
}

// Back to a bitmap: the bands of a stream laid one under the other, feeds skipped.
QImage decoder(const QByteArray& flux) {
  std::vector<QByteArray> lignes;
  int octetsLigne = 0;
  qsizetype i = 0;
  while (i < flux.size()) {
    // ESC @ resets the printer and takes two bytes, ESC J n feeds paper and takes three, and GS v
    // 0 opens a raster band with an eight-byte header.
    if (flux.mid(i, 2) == hex("1b40")) {
      i += 2;
    } else if (flux.mid(i, 2) == hex("1b4a")) {
      i += 3;
    } else if (flux.mid(i, 4) == hex("1d763000")) {
      // The header gives the bytes per row, then the number of rows, each as two bytes with the
      // low one first: 28 00 18 00 is 40 bytes by 24 rows.
      octetsLigne = uchar(flux[i + 4]) | uchar(flux[i + 5]) << 8;
      const int n = uchar(flux[i + 6]) | uchar(flux[i + 7]) << 8;
      i += 8;
      for (int r = 0; r < n; ++r, i += octetsLigne) lignes.push_back(flux.mid(i, octetsLigne));
    } else {
      ADD_FAILURE() << "octet inattendu à " << i;
      // Has to leave the loop: i did not move, so going on would meet the same byte for ever.
      break;
    }
  }
  QImage image(octetsLigne * 8, int(lignes.size()), QImage::Format_RGB32);
  image.fill(Qt::white);
  // A set bit is a black dot, and the highest bit of each byte is the leftmost dot.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (uchar(lignes[y][x / 8]) & (0x80 >> (x % 8))) image.setPixel(x, y, qRgb(0, 0, 0));
  return image;
}

TEST(EtiquetteWindows, PointsDuNom) {
  // The name gives width x height in millimetres but the pair comes back as height, then width, in
  // dots, at 8 dots per mm: 40x30 gives (240, 320). When a name holds two sizes the first one
  // counts, and the "E" must be a capital.
  EXPECT_EQ(EtiquetteWindows::pointsDe("BrivexPrinter E-40x30mm"), std::make_pair(240, 320));
  EXPECT_EQ(EtiquetteWindows::pointsDe("E-70x50mm E-40x30mm"), std::make_pair(400, 560));
  EXPECT_FALSE(EtiquetteWindows::pointsDe("BrivexPrinter R-58mm"));
  EXPECT_FALSE(EtiquetteWindows::pointsDe("e-40x30mm"));
}

TEST(EtiquetteWindows, BandesDesEtiquettesTypes) {
  struct Cas {
    int largeur, hauteur, bandes;
    QByteArray entete, derniereEntete;
  };
  // Bands are 24 rows high. 240 rows make exactly 10 bands; 400 make 16 full bands and a last one
  // of 16 rows, hence 17 and the 10 (hex) in its header. 320 dots are 40 bytes a row (28 hex), 560
  // are 70 (46 hex).
  for (const auto& c : std::vector<Cas>{{320, 240, 10, hex("1d76300028001800"), hex("1d76300028001800")},
                                        {560, 400, 17, hex("1d76300046001800"), hex("1d76300046001000")}}) {
    const QByteArray b = escPos(pixels(c.largeur, c.hauteur, {255, 255, 255, 255}), c.largeur, c.hauteur,
                                c.largeur, c.hauteur);
    const int octets = c.largeur / 8;
    // The pages are all white, so this size also shows that blank bands are sent in full rather
    // than skipped.
    EXPECT_EQ(b.size(), c.bandes * 8 + octets * c.hauteur);
    EXPECT_EQ(b.left(8), c.entete);
    // Skips the earlier bands, all of them full: for the 70 mm label, 16 x (8 + 70 x 24) = 27008.
    const qsizetype derniere = (c.bandes - 1) * (8 + octets * 24);
    EXPECT_EQ(b.mid(derniere, 8), c.derniereEntete);
  }
}

TEST(EtiquetteWindows, PointsNoirsEtBlancs) {
  // A dot is black when its luma is under 128 and its alpha is at least 128. Transparent black
  // therefore counts as paper, although its colour alone would print.
  struct Cas {
    const char* titre;
    std::array<uchar, 4> couleur;
    bool noir;
  };
  // Luma = (299 r + 587 g + 114 b) / 1000, rounded down.
  for (const auto& c : std::vector<Cas>{{"noir", {0, 0, 0, 255}, true},
                                        {"gris luma 127", {127, 127, 127, 255}, true},
                                        {"gris luma 128", {128, 128, 128, 255}, false},
                                        {"noir transparent", {0, 0, 0, 0}, false},
                                        {"noir alpha 127", {0, 0, 0, 127}, false},
                                        {"noir alpha 128", {0, 0, 0, 128}, true},
                                        {"rouge pur (luma 76)", {255, 0, 0, 255}, true},
                                        {"vert pur (luma 149)", {0, 255, 0, 255}, false}}) {
    // Eight identical pixels make one data byte, right after the eight-byte header.
    const QByteArray b = escPos(pixels(8, 1, c.couleur), 8, 1, 8, 1);
    EXPECT_EQ(uchar(b[8]), c.noir ? 0xFF : 0x00) << c.titre;
  }
}

TEST(EtiquetteWindows, RasterRogneOuCompleteAuFormat) {
  // 10 dots wide: two bytes a row, the 6 last bits white even on a black raster wider than the label.
  const QByteArray large = escPos(pixels(16, 2, {0, 0, 0, 255}), 16, 2, 10, 2);
  EXPECT_EQ(large, hex("1d76300002000200") + hex("ffc0ffc0"));
  // A raster smaller than the label: what is outside stays white.
  const QByteArray petit = escPos(pixels(4, 1, {0, 0, 0, 255}), 4, 1, 8, 2);
  // f0 is the four black dots of the only raster row, padded to eight; 00 is the second row, which
  // the raster does not have.
  EXPECT_EQ(petit, hex("1d76300001000200") + hex("f000"));
  // Pixel data shorter than the raster claims: never read past it.
  const QByteArray court = pixels(8, 1, {0, 0, 0, 255}).left(12);
  EXPECT_EQ(escPos(court, 8, 1, 8, 1), hex("1d76300001000100") + hex("e0"));
}

TEST(EtiquetteWindows, AvancesEtFluxMultipage) {
  struct Cas {
    int ecart;
    QByteArray attendu;
  };
  // One feed command moves at most 255 dots, so 320 is split into 255 + 65 (ff, then 41 hex). A
  // gap of 0 adds no command at all.
  for (const auto& c :
       std::vector<Cas>{{0, {}}, {24, hex("1b4a18")}, {255, hex("1b4aff")}, {320, hex("1b4aff1b4a41")}}) {
    QByteArray f;
    EtiquetteWindows::ajouterAvance(f, c.ecart);
    EXPECT_EQ(f, c.attendu) << c.ecart;
  }
  QImage page(8, 1, QImage::Format_RGBA8888);
  page.fill(Qt::black);
  // The reset is sent once for the whole job, while the feed follows each page, the last included.
  const QByteArray f = EtiquetteWindows::flux({page, page}, 24, 1, 8);
  const QByteArray unePage = hex("1d76300001000100ff") + hex("1b4a18");
  EXPECT_EQ(f, hex("1b40") + unePage + unePage);
}

class EtiquetteImpressionTest : public TestDonnees {
 protected:
  void TearDown() override {
    // Removes the print service a test may have installed, so that it does not serve the next one.
    ServiceImpression::definir(nullptr);
    TestDonnees::TearDown();
  }
  static QByteArray etiquetteCode128(const QString& code, int pages = 1) {
    DocumentPdf doc(FormatPdf::etiquette(40, 30).avecMarge(2 * kPointsParMm));
    for (int i = 0; i < pages; ++i) doc.ajouter<CodeBarresPdf>(SymboleCode::code128, code, 100, 60);
    return doc.produire();
  }
};

TEST_F(EtiquetteImpressionTest, Code128LuDansLeFluxBrut) {
  ScriptEssai script;
  const QByteArray pdf = etiquetteCode128("2026090100033");
  // The arguments run gap, height, printer name, width, then the PDF; height comes before width,
  // as in the pair from pointsDe().
  ASSERT_TRUE(attendre(EtiquetteWindows::imprimer(24, 240, "BrivexPrinter E-40x30mm", 320, pdf)));
  ASSERT_EQ(script.lancements.size(), 1u);
  EXPECT_EQ(ScriptEssai::valeur(script.lancements[0], "-Nom"), "BrivexPrinter E-40x30mm");
  EXPECT_EQ(script.lancements[0].arguments[1], "envoyer-brut");
  EXPECT_TRUE(QFileInfo(script.fichiersRecus[0]).fileName().startsWith("meruva_etiquettes_"));
  EXPECT_TRUE(script.brut.startsWith(hex("1b40") + hex("1d76300028001800")));
  EXPECT_TRUE(script.brut.endsWith(hex("1b4a18")));
  const QImage bitmap = decoder(script.brut);
  EXPECT_EQ(bitmap.size(), QSize(320, 240));
  capturer(bitmap, "etiquette_flux_brut");
  // Reading the code back fails if the bit order, row width or band order is wrong, which the
  // header checks alone would not show.
  EXPECT_EQ(lireCodes(bitmap), QStringList{"2026090100033"});
}

TEST_F(EtiquetteImpressionTest, FichierTemporaireToujoursSupprime) {
  struct Cas {
    const char* titre;
    std::optional<QByteArray> reponse;
    bool resultat;
  };
  for (const auto& c : std::vector<Cas>{{"oui", QByteArray(R"({"ok":true})"), true},
                                        {"non", QByteArray(R"({"ok":false,"erreur":"Hors ligne"})"), false},
                                        {"rien", std::nullopt, false}}) {
    // A new script for each case, so that the list of received files starts empty. An empty answer
    // stands for a script that returned nothing, and counts as a failure.
    ScriptEssai script([&](const LancementScript&) { return c.reponse; });
    EXPECT_EQ(
        attendre(EtiquetteWindows::imprimer(0, 240, "BrivexPrinter E-40x30mm", 320, etiquetteCode128("A1"))),
        c.resultat)
        << c.titre;
    ASSERT_EQ(script.fichiersRecus.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(script.fichiersRecus[0])) << c.titre;
    // The folder made for the file must go too, not just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(script.fichiersRecus[0]).path())) << c.titre;
  }
}

TEST_F(EtiquetteImpressionTest, DeuxPagesEtPdfSansPage) {
  ScriptEssai script;
  const QByteArray deuxPages = etiquetteCode128("A1", 2);
  ASSERT_EQ(nombrePagesPdf(deuxPages), 2);
  ASSERT_TRUE(attendre(EtiquetteWindows::imprimer(24, 240, "BrivexPrinter E-40x30mm", 320, deuxPages)));
  EXPECT_EQ(script.brut.count(hex("1b40")), 1);
  // Ten bands a page for two pages, with one feed after each.
  EXPECT_EQ(script.brut.count(hex("1d76300028001800")), 20);
  EXPECT_EQ(script.brut.count(hex("1b4a18")), 2);

  struct SansPage : SpoolImpression {
    std::vector<QImage> rasteriser(const QByteArray&, int) override { return {}; }
  };
  // A PDF that rasterises to no page gives false before the script is started, so the launch count
  // below stays at the 1 left by the first print.
  ServiceImpression::definir(std::make_shared<SansPage>());
  EXPECT_FALSE(attendre(EtiquetteWindows::imprimer(24, 240, "BrivexPrinter E-40x30mm", 320, deuxPages)));
  EXPECT_EQ(script.lancements.size(), 1u);
}
}  // namespace
