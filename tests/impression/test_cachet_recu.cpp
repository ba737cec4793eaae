/*
 * Checks the stamp drawn over receipts from three sides: the settings that CachetRecu loads, the
 * layer it draws on a page, and the screen that edits them. CachetRecu keeps its loaded settings
 * in static state, so a test that writes raw preferences must call charger() before it reads them
 * back. Drawing is checked by rendering a real PDF and looking for red pixels, which ties the
 * stored numbers to what lands on paper. The screen test follows one path through a single window:
 * open, failed pick, good pick, edits in the preview, save, switch off.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "aide_pdf.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/cachet_recu_screen.h"
#include "impression/largeur_ticket.h"
#include "support/fixtures.h"

namespace {
// A plain red stamp twice as wide as tall: its pixels are easy to find on a white page.
QString ecrireCachet(const QString& dossier, const QString& nom = "tampon.png") {
  // The 2:1 shape is relied on further down: it is the 0.5 height ratio given to placer(), and the
  // reason a preview box 115 wide is 57.5 tall.
  QImage im(200, 100, QImage::Format_ARGB32);
  im.fill(QColor(255, 0, 0));
  const QString chemin = QDir(dossier).filePath(nom);
  im.save(chemin, "PNG");
  return chemin;
}

// The box of the reddish pixels, and the colour at its centre.
QRect boiteRouge(const QImage& im) {
  // Starts null and grows by union, so a page without a stamp gives an empty rectangle of width 0
  // instead of an error.
  QRect r;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QColor c = im.pixelColor(x, y);
      // Red laid over white keeps its red at 255 and only its green rises. At the faintest opacity
      // tested, 0.1, green is about 229, still under 245 and 26 below red, so the stamp is found.
      // White paper fails the green test and black text fails the red one.
      if (c.alpha() > 0 && c.red() > 200 && c.green() < 245 && c.red() - c.green() > 10)
        r |= QRect(x, y, 1, 1);
    }
  return r;
}

class CachetRecuTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // Set before any image is picked, so that the screen's copy goes under the test's own folder,
    // in Documents/img.
    CachetRecu::setDossierDocuments(QDir(dossier()).filePath("Documents"));
    attendre(CachetRecu::charger());
  }
  PreferencesStore& prefs() { return PreferencesStore::instance(); }
  // Writes the raw preference keys rather than going through enregistrer(), so that out-of-range
  // values reach charger() exactly as given.
  void activer(const QString& chemin, double taille, double opacite, int position) {
    prefs().setString("cachet_recu_actif", "oui");
    prefs().setString("cachet_recu_chemin", chemin);
    prefs().setDouble("cachet_recu_taille", taille);
    prefs().setDouble("cachet_recu_opacite", opacite);
    prefs().setInt("cachet_recu_position", position);
    attendre(CachetRecu::charger());
  }
  // An 80 mm receipt with the stamp as its foreground, rendered at 72 dpi (1 px = 1 pt).
  QImage recuTamponne(double largeur) {
    DocumentPdf doc(FormatPdf::rouleau(largeur, 6));
    doc.ajouter<TextePdf>(QStringLiteral("Reçu de transaction"));
    // The blank space makes the page tall enough for the top, middle and bottom positions to land
    // in clearly different places.
    doc.ajouter<EspacePdf>(280);
    auto calque = CachetRecu::calque(largeur);
    // Without a layer the page is still rendered, unstamped, and boiteRouge() then finds nothing.
    if (calque) doc.setPremierPlan(*calque);
    return rendrePagesPdf(doc.produire(), 72).front();
  }
};
TEST_F(CachetRecuTest, ReglagesParDefautEtBornes) {
  EXPECT_FALSE(CachetRecu::actif());
  EXPECT_EQ(CachetRecu::chemin(), "");
  EXPECT_EQ(CachetRecu::taillePct(), 35);
  EXPECT_EQ(CachetRecu::opacite(), 0.85);
  EXPECT_EQ(CachetRecu::position(), PositionCachet::basDroite);
  EXPECT_FALSE(CachetRecu::calque(229.61));

  // An index outside 0 to 5 goes to the nearest end, not to the default: 9 becomes 5 (bottom
  // right) but -1 becomes 0 (top left).
  const std::pair<int, PositionCachet> positions[] = {
      {9, PositionCachet::basDroite}, {-1, PositionCachet::hautGauche}, {2, PositionCachet::centre}};
  for (const auto& [index, attendue] : positions) {
    prefs().setInt("cachet_recu_position", index);
    attendre(CachetRecu::charger());
    EXPECT_EQ(CachetRecu::position(), attendue) << index;
  }
}

TEST_F(CachetRecuTest, SansImageLisiblePasDeCachet) {
  const QString chemin = ecrireCachet(dossier());
  // A working stamp comes first, so that each refusal below is due to the one thing changed after
  // it.
  activer(chemin, 35, 0.85, 5);
  ASSERT_TRUE(CachetRecu::image());
  EXPECT_TRUE(CachetRecu::calque(229.61));

  activer("", 35, 0.85, 5);  // on, but no image chosen
  EXPECT_FALSE(CachetRecu::image());
  EXPECT_FALSE(CachetRecu::calque(229.61));

  activer(QDir(dossier()).filePath("absent.png"), 35, 0.85, 5);
  EXPECT_FALSE(CachetRecu::calque(229.61));

  // With the switch off the image is not kept in memory, even though the path points to a readable
  // file.
  prefs().setString("cachet_recu_actif", "non");
  prefs().setString("cachet_recu_chemin", chemin);
  attendre(CachetRecu::charger());
  EXPECT_FALSE(CachetRecu::image());

  // A key stored with another type switches the stamp off; what was read before stays.
  activer(chemin, 35, 0.85, 5);
  // The path is read before the size and the opacity after it. Loading stops at the size, so the
  // new path is kept while the 0.5 written for the opacity has no effect.
  prefs().setString("cachet_recu_taille", "grand");
  prefs().setDouble("cachet_recu_opacite", 0.5);
  attendre(CachetRecu::charger());
  EXPECT_FALSE(CachetRecu::actif());
  EXPECT_FALSE(CachetRecu::image());
  EXPECT_EQ(CachetRecu::chemin(), chemin);
  EXPECT_EQ(CachetRecu::opacite(), 0.85);  // not reached
}

TEST_F(CachetRecuTest, EnregistrerNeChangeQueCeQuiEstDonne) {
  // Fields left out of the initializer stay empty and their keys are not written, which is what
  // the two containsKey checks below confirm.
  attendre(CachetRecu::enregistrer({.actif = true, .taille = 40, .position = PositionCachet::centre}));
  EXPECT_EQ(prefs().getString("cachet_recu_actif"), "oui");
  EXPECT_EQ(prefs().valeur("cachet_recu_taille"), QVariant(40.0));
  EXPECT_EQ(prefs().valeur("cachet_recu_position"), QVariant(qint64(2)));
  EXPECT_FALSE(prefs().containsKey("cachet_recu_opacite"));
  EXPECT_FALSE(prefs().containsKey("cachet_recu_chemin"));
  // Two separate saves: the second carries only a path, so the "off" of the first and the size and
  // position saved earlier must all survive it.
  attendre(CachetRecu::enregistrer({.actif = false}));
  attendre(CachetRecu::enregistrer({.chemin = QStringLiteral("/x/cachet_recu.png")}));
  attendre(CachetRecu::charger());
  EXPECT_FALSE(CachetRecu::actif());  // choosing an image does not switch the stamp on
  EXPECT_EQ(CachetRecu::chemin(), "/x/cachet_recu.png");
  EXPECT_EQ(CachetRecu::taillePct(), 40);
  EXPECT_EQ(CachetRecu::position(), PositionCachet::centre);
}

TEST_F(CachetRecuTest, CalqueAuxSixPositions) {
  const QString chemin = ecrireCachet(dossier());
  const double largeur = LargeurTicket::de(80).imprimableMm * kPointsParMm;  // 229.61 pt
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    activer(chemin, 35, 1, i);
    const QImage page = recuTamponne(largeur);
    // The stamp is placed inside the page less 4 pt on each side. At 72 dpi a pixel is a point, so
    // page pixels can be compared directly with placer()'s result.
    const QRectF zone = QRectF(0, 0, page.width(), page.height()).adjusted(4, 4, -4, -4);
    // placer() supplies the expected box, so this checks that calque() draws where placer() says.
    // Here the box is 229.61 x 0.35 = 80.36 wide and half that, 40.18, tall.
    const QRectF attendue = CachetRecu::placer(zone, largeur * 0.35, 0.5, PositionCachet(i));
    EXPECT_NEAR(attendue.width(), 80.36, 0.01);
    const QRect trouvee = boiteRouge(page);
    // The tolerance covers edges that fall between two whole pixels.
    EXPECT_NEAR(trouvee.left(), attendue.left(), 1.5);
    EXPECT_NEAR(trouvee.top(), attendue.top(), 1.5);
    EXPECT_NEAR(trouvee.width(), attendue.width(), 2);
    EXPECT_NEAR(trouvee.height(), attendue.height(), 2);
    if (i == 5)
      capturer(rendrePagesPdf(
                   [&] {
                     DocumentPdf doc(FormatPdf::rouleau(largeur, 6));
                     doc.ajouter<TextePdf>(QStringLiteral("Reçu de transaction — cachet en bas à droite"));
                     doc.ajouter<EspacePdf>(200);
                     doc.setPremierPlan(*CachetRecu::calque(largeur));
                     return doc.produire();
                   }(),
                   144)
                   .front(),
               QStringLiteral("recu_cachet_bas_droite"));
  }
}

TEST_F(CachetRecuTest, TailleEtOpaciteBornees) {
  const QString chemin = ecrireCachet(dossier());
  const double largeur = 229.61;
  // The size is held between 5 and 90 % of the width and the opacity between 0.1 and 1. So 100
  // gives 206.6 pt, 2 gives 11.5 pt, opacity 0 still leaves a faint stamp (255 x 0.9 = 229.5) and
  // 1.5 counts as 1. The last case is within range and passes unchanged.
  struct Cas {
    double taille, opacite, largeurAttendue, vertAttendu;
  };
  // Over white, red at opacity o leaves green at 255 x (1 - o).
  const Cas cas[] = {
      {100, 0, largeur * 0.9, 229.5}, {2, 1.5, largeur * 0.05, 0}, {50, 0.5, largeur * 0.5, 127.5}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.taille);
    // Position 2 is the centre, where even the widest stamp fits in the zone and stays clear of
    // the text line at the top.
    activer(chemin, c.taille, c.opacite, 2);
    const QImage page = recuTamponne(largeur);
    const QRect r = boiteRouge(page);
    EXPECT_NEAR(r.width(), c.largeurAttendue, 2);
    // Sampled at the centre, away from edge pixels that are blended with the paper.
    EXPECT_NEAR(page.pixelColor(r.center()).green(), c.vertAttendu, 8);
  }
}

TEST_F(CachetRecuTest, EcranAvecApercu) {
  prefs().setString("entreprise", "  kivu change sarl ");
  prefs().setDouble("cachet_recu_taille", 100);  // outside the slider: shown at its end
  CachetRecuScreen ecran;
  ecran.resize(720, 1100);
  ecran.show();
  // The screen loads its settings asynchronously, so nothing can be read from its widgets before
  // estCharge() is true.
  ASSERT_TRUE(attendreQue([&] { return ecran.estCharge(); }));
  EXPECT_EQ(ecran.reglages().entreprise, "KIVU CHANGE SARL");
  auto* taille = ecran.findChild<QSlider*>("curseurTaille");
  auto* legendeTaille = ecran.findChild<QLabel*>("legendeTaille");
  // The slider stops at 80 while the legend keeps the stored 100, so opening the screen does not
  // quietly alter the value.
  EXPECT_EQ(taille->value(), 80);
  EXPECT_EQ(legendeTaille->text(), "100 % de la largeur du ticket");
  EXPECT_EQ(ecran.findChild<QLabel*>("legendeOpacite")->text(),
            "85 %  ·  en dessous de 100 %, le texte reste lisible sous le tampon");
  auto* bouton = ecran.findChild<QPushButton*>("choisirImage");
  EXPECT_EQ(bouton->text(), "Choisir l'image du cachet");
  EXPECT_TRUE(ecran.findChild<QPushButton*>("position5")->isChecked());
  auto* apercu = ecran.findChild<ApercuCachet*>("apercuCachet");
  // No image has been chosen yet, so the preview has no box to report.
  EXPECT_TRUE(apercu->boiteCachet().isEmpty());

  // A picker that fails reports it, in red.
  ecran.setChoisisseurImage([&] { return QDir(dossier()).filePath("absent.png"); });
  QTest::mouseClick(bouton, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return ecran.findChild<QLabel*>("texteMessage")->isVisible(); }));
  EXPECT_TRUE(ecran.findChild<QLabel*>("texteMessage")->text().startsWith("Image non chargée : "));

  // Picking stores the copy at once, without switching the stamp on.
  const QString source = ecrireCachet(dossier(), "Tampon.PNG");
  ecran.setChoisisseurImage([&] { return source; });
  QTest::mouseClick(bouton, Qt::LeftButton);
  const QString copie = QDir(dossier()).filePath("Documents/img/cachet_recu.png");
  ASSERT_TRUE(
      attendreQue([&] { return ecran.findChild<QLabel*>("texteMessage")->text() == "Cachet enregistré."; }));
  EXPECT_TRUE(QFile::exists(copie));
  // The preference holds the path of the copy, under a fixed lower-case name, not the path of the
  // picked file "Tampon.PNG".
  EXPECT_EQ(prefs().getString("cachet_recu_chemin"), copie);
  EXPECT_FALSE(prefs().containsKey("cachet_recu_actif"));
  EXPECT_EQ(bouton->text(), "Changer l'image");

  // Controls change only the screen's copy and the preview.
  QTest::mouseClick(ecran.findChild<QCheckBox*>("interrupteurCachet"), Qt::LeftButton);
  taille->setValue(50);
  QTest::mouseClick(ecran.findChild<QPushButton*>("position0"), Qt::LeftButton);
  EXPECT_EQ(legendeTaille->text(), "50 % de la largeur du ticket");
  const QRectF boite = apercu->boiteCachet();
  // 115 is 50 % of a preview ticket 230 wide, and the height follows from the image ratio.
  // Position 0 puts the box 10 in from the left and the top.
  EXPECT_EQ(boite, QRectF(10, 10, 115, 57.5));
  // Rendered at scale 2, so the box doubles: 10 becomes 20 and 115 becomes 230.
  const QRect rouge = boiteRouge(apercu->rendre(2));
  EXPECT_NEAR(rouge.left(), 20, 2);
  EXPECT_NEAR(rouge.top(), 20, 2);
  EXPECT_NEAR(rouge.width(), 230, 3);
  EXPECT_FALSE(prefs().containsKey("cachet_recu_actif"));
  capturer(ecran.grab().toImage(), "cachet_recu_screen");

  QTest::mouseClick(ecran.findChild<QPushButton*>("enregistrer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] {
    return ecran.findChild<QLabel*>("texteMessage")->text() ==
           "Le cachet apparaîtra sur les prochains reçus.";
  }));
  EXPECT_EQ(prefs().getString("cachet_recu_actif"), "oui");
  EXPECT_EQ(prefs().getDouble("cachet_recu_taille"), 50);
  // The opacity was never touched, yet saving from the screen writes it too, with the value shown.
  EXPECT_EQ(prefs().getDouble("cachet_recu_opacite"), 0.85);
  EXPECT_EQ(prefs().getInt("cachet_recu_position"), 0);
  // No charger() call is needed here: saving from the screen also refreshes the state that
  // calque() uses.
  EXPECT_TRUE(CachetRecu::calque(229.61));
  capturer(ecran.grab().toImage(), "cachet_recu_screen_enregistre");

  QTest::mouseClick(ecran.findChild<QCheckBox*>("interrupteurCachet"), Qt::LeftButton);
  QTest::mouseClick(ecran.findChild<QPushButton*>("enregistrer"), Qt::LeftButton);
  ASSERT_TRUE(
      attendreQue([&] { return ecran.findChild<QLabel*>("texteMessage")->text() == "Cachet désactivé."; }));
  EXPECT_FALSE(CachetRecu::calque(229.61));
}

}  // namespace
