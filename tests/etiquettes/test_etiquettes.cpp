/*
 * Follows a label from its settings to the printed job: sizes and texts are read from preferences,
 * the PDF is rendered and its code decoded again, and the panel is driven by clicks and typing.
 * Printing goes to a test spool whose jobs can be inspected. The panel runs as a background task,
 * so tests wait for its dialogs by object name. The second fixture runs the same panel and
 * geometry through the label tool, which keeps its settings under "brx_" keys and reads some of
 * the catalogue's as defaults.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/copie_travail.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "etiquettes/brivexbarcode_etiquette.h"
#include "etiquettes/brivexbarcode_service.h"
#include "etiquettes/etiquette_panel.h"
#include "etiquettes/etiquette_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/format_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "support/fixtures.h"
#include "support/lecture_code.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {

// Hidden dialogs are passed over, so a null result means "not open" and the function serves as a
// wait condition both for opening and for closing.
QDialog* dialogueEtq(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

void capturerEtq(QWidget* w, const QString& nom, bool lesDeux = true) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  // Without the environment variable this does nothing, so ordinary runs write no image and skip
  // the delay below.
  if (dossier.isEmpty() || !w) return;
  if (lesDeux) {
    // The first capture uses the theme in force and the second the dark one, then the light theme
    // is restored for the rest of the test. The inner calls pass false, which ends the recursion.
    capturerEtq(w, nom, false);
    theme::appliquer(true);
    capturerEtq(w, nom, false);
    theme::appliquer(false);
    return;
  }
  QDir().mkpath(dossier);
  laisserPasserTempsReel(80);  // an image for review: fades end on real time, which no event marks
  w->grab().save(QDir(dossier).filePath(
      QStringLiteral("etiquettes_") + nom +
      (theme::estSombre() ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png"))));
}

// Sizes are in PDF points, 72 to the inch, while the images are in pixels at 300 dpi. Checks that
// mix the two have to convert.
struct PagesEtq {
  std::vector<QSizeF> tailles;
  std::vector<QImage> pages;
};

// Pages rendered on white at 300 dpi.
PagesEtq lirePdfEtq(const QByteArray& pdf) { return {taillesPagesPdf(pdf), rendrePagesPdf(pdf, 300)}; }

class Etiquettes : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The spool has to be in place before a test prints, since the tests read their jobs back from
    // it.
    spool = SpoolImpression::installer();
    PreferencesStore::instance().setString(QStringLiteral("entreprise"), QStringLiteral("Boutique Lumière"));
    ecran.resize(700, 900);
    ecran.show();
  }
  void TearDown() override {
    // A failed assertion can leave a dialog open. Draining the events after each done() lets the
    // waiting task finish while the parent widget and the spool still exist.
    for (const char* n : {"panneauEtiquette", "etiquetteGeneree"})
      while (QDialog* d = dialogueEtq(n)) d->done(QDialog::Rejected), epuiserEvenements();
    ImprimantesChoisies::choisirEtiquette({});
    theme::appliquer(false);
    spool.reset();
    TestDonnees::TearDown();
  }
  // Opens the panel for a product with a label printer of that name.
  QDialog* ouvrir(const QString& imprimante, const Row& produit = {{"barcode", "ABC-123"},
                                                                   {"produit", "Savon de Marseille"},
                                                                   {"pv", "12500"},
                                                                   {"devise", "FC"}}) {
    // The printer is chosen before the panel opens because the starting format is taken from the
    // size written in the printer's name, such as "50x30mm".
    ImprimantesChoisies::choisirEtiquette(imprimante);
    lancerTache(etiquette::_genererEtiquette(&ecran, produit), QStringLiteral("essai"));
    // The wait's result is not checked here: if the panel never opens the function returns null,
    // so callers assert on the pointer first.
    attendreQue([] { return dialogueEtq("panneauEtiquette"); });
    return dialogueEtq("panneauEtiquette");
  }
  std::shared_ptr<SpoolImpression> spool;
  QWidget ecran;
};

TEST_F(Etiquettes, ReglagesLusEtBornes) {
  const PreferencesStore& p = PreferencesStore::instance();
  // No known size selects format 0, the 70 x 50 label. A size among the presets selects that
  // preset, and any other gives -1 with the width and height kept as custom values.
  EXPECT_EQ(ReglagesEtiquette::lire(p, std::nullopt).format, 0);
  EXPECT_EQ(ReglagesEtiquette::lire(p, std::make_pair(50.0, 30.0)).format, 1);
  const auto perso = ReglagesEtiquette::lire(p, std::make_pair(58.0, 40.0));
  EXPECT_EQ(perso.format, -1);
  EXPECT_EQ(perso.curW(), 58);
  EXPECT_EQ(perso.curH(), 40);

  ReglagesEtiquette r;  // 70 x 50
  // The printable width is held between 8 mm and the label's own width: 90 becomes 70 and 5
  // becomes 8. Empty or unreadable text means the full width, and a decimal comma is accepted.
  for (const auto& [texte, utile] : std::vector<std::pair<QString, double>>{
           {"60", 60}, {"90", 70}, {"5", 8}, {"", 70}, {"abc", 70}, {" 62,5 ", 62.5}}) {
    r.utile = texte;
    EXPECT_EQ(r.curUtile(), utile) << texte.toStdString();
  }
  // A custom width typed below the printable floor: bounds given backwards must not abort.
  r.format = -1;
  // With a 5 mm label the 8 mm floor lies above the upper bound. Either bound is an acceptable
  // answer, so a range is checked instead of one value.
  r.largeur = QStringLiteral("5");
  r.utile = QStringLiteral("60");
  EXPECT_GE(r.curUtile(), 5);
  EXPECT_LE(r.curUtile(), 8);
  // Copies stay between 1 and 200, and text that is not a number counts as 1.
  for (const auto& [texte, n] :
       std::vector<std::pair<QString, int>>{{"0", 1}, {"500", 200}, {"abc", 1}, {" 3 ", 3}}) {
    r.copies = texte;
    EXPECT_EQ(r.nombreCopies(), n) << texte.toStdString();
  }
  // Thousands are split by a narrow no-break space and the currency follows a no-break space, so a
  // price cannot wrap. Decimals appear only when there is a fraction: 12500 has none, 1234,5 gives
  // "234,50". Zero or unreadable prices print nothing. A blank currency falls back to the third
  // argument, then to FC.
  EXPECT_EQ(etiquette::prixAffiche("12500", "", "FC"), QStringLiteral("12\u202F500\u00a0FC"));
  EXPECT_EQ(etiquette::prixAffiche("1234,5", "USD", "FC"), QStringLiteral("1\u202F234,50\u00a0USD"));
  EXPECT_EQ(etiquette::prixAffiche("0", "USD", "FC"), QString());
  EXPECT_EQ(etiquette::prixAffiche("x", "USD", "FC"), QString());
  EXPECT_EQ(etiquette::prixAffiche("3", " ", ""), QStringLiteral("3\u00a0FC"));
  // Characters that could act as path separators become underscores and the two dots come out as
  // one, so a barcode cannot lead the file out of its folder.
  EXPECT_EQ(etiquette::prefixeFichier(QStringLiteral("A/B\\..:C")), QStringLiteral("etiquette_A_B_._C"));
}

TEST_F(Etiquettes, PdfTailleCopiesEtCodeRelu) {
  MiseEnPageEtiquette m;
  m.barcode = QStringLiteral("ABC-123");
  m.largeur = 50;
  m.hauteur = 30;
  m.utile = 50;
  m.copies = 3;
  m.lignes = TexteEtiquette::tous(PreferencesStore::instance(), m.barcode, {}, QStringLiteral("Savon"),
                                  QStringLiteral("2 FC"));
  int pages = 0;
  // The copies are pages of one document, which is why 3 copies report 3 pages. The code is
  // decoded from the last page, so a copy left blank would be noticed.
  const QByteArray pdf = etiquette::_buildEtiquettePdf(m, &pages);
  EXPECT_EQ(pages, 3);
  const PagesEtq lu = lirePdfEtq(pdf);
  ASSERT_EQ(lu.tailles.size(), 3u);
  // Qt keeps whole points.
  EXPECT_NEAR(lu.tailles[0].width(), std::round(50 * kPointsParMm), 1);
  // Rounding to whole points explains the tolerance: 30 mm is 85.04 points and 50 mm is 141.73, so
  // a page may differ from the exact size by a fraction of a point.
  EXPECT_NEAR(lu.tailles[0].height(), std::round(30 * kPointsParMm), 1);
  EXPECT_EQ(lireCode(lu.pages[2], ZXing::BarcodeFormat::Code128), QStringLiteral("ABC-123"));
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty())
    lu.pages[0].save(QDir(dossier).filePath(QStringLiteral("etiquettes_pdf_50x30.png")));

  // The defaults on 70 x 50: a 27.5 mm barcode over 69 mm.
  MiseEnPageEtiquette d;
  d.barcode = m.barcode;
  d.lignes = m.lignes;
  // Half a millimetre is kept free at each side: 70 - 0.5 - 0.5 = 69. The code takes 55 % of the
  // label's full height, 0.55 × 50 = 27.5.
  EXPECT_NEAR(etiquette::boiteContenu(d).width(), 69 * kPointsParMm, 0.01);
  EXPECT_NEAR(etiquette::hauteurCode(d), 27.5 * kPointsParMm, 0.01);
  // A printable width of 60 keeps the content within the first 60 mm.
  d.utile = 60;
  // The right edge moves in with the printable width, 60 - 0.5 = 59.5, while the page itself keeps
  // its 70 mm.
  EXPECT_NEAR(etiquette::boiteContenu(d).right(), 59.5 * kPointsParMm, 0.01);
}

TEST_F(Etiquettes, PanneauFormatsFermerEtImprimer) {
  // The first name carries a size and opens on that preset; "Aucune" carries none and opens on the
  // 70 x 50 default.
  for (const auto& [imprimante, bouton, capture] : std::vector<std::tuple<QString, QString, QString>>{
           {"Zebra E-50x30mm", "format_1", "panneau_50x30"}, {"Aucune", "format_0", "panneau_70x50"}}) {
    QDialog* d = ouvrir(imprimante);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->findChild<QPushButton*>(bouton)->isChecked()) << imprimante.toStdString();
    capturerEtq(d, capture);
    d->findChild<QPushButton*>(QStringLiteral("fermer"))->click();
    ASSERT_TRUE(attendreQue([] { return !dialogueEtq("panneauEtiquette"); }));
  }
  // "Fermer" changes no preference.
  EXPECT_FALSE(PreferencesStore::instance().getDouble(QStringLiteral("etiquette_marge_mm")).has_value());
  // An absent key is what counts here: a stored false would mean that closing had saved the
  // settings.
  EXPECT_FALSE(PreferencesStore::instance().getBool(QStringLiteral("etq_nom_visible")).has_value());

  // Files are counted before and after because the working folder may already hold labels for this
  // code.
  const auto fichiers = [] {
    return QDir(copieTravail::dossier()).entryList({QStringLiteral("etiquette_ABC-123_*.pdf")}).size();
  };
  const auto avant = fichiers();
  QDialog* d = ouvrir(QStringLiteral("Zebra E-58x40mm"));
  ASSERT_TRUE(d);
  // The custom size is button 4 in the panel although its format value in the settings is -1.
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("format_4"))->isChecked());
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("largeur"))->text(), QStringLiteral("58"));
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("hauteur"))->text(), QStringLiteral("40"));
  capturerEtq(d, QStringLiteral("panneau_personnalise"));
  auto* largeur = d->findChild<QLineEdit*>(QStringLiteral("largeur"));
  // Typing down through widths below the printable floor never aborts the preview.
  d->findChild<QLineEdit*>(QStringLiteral("largeurUtile"))->setText(QString());
  // Key clicks arrive one by one, so the preview is redrawn with "3" before it sees "30". That
  // passing value is below the 8 mm floor.
  QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("largeurUtile")), QStringLiteral("30"));
  largeur->clear();
  QTest::keyClicks(largeur, QStringLiteral("9"));
  epuiserEvenements();
  // The preview accepts a 9 mm width but generating does not: the notice appears and the panel
  // stays open with what was typed, so the "0" typed next makes it 90.
  d->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Taille minimale 10 × 10 mm."));
  EXPECT_TRUE(dialogueEtq("panneauEtiquette"));
  QTest::keyClicks(largeur, QStringLiteral("0"));  // 90
  auto* copies = d->findChild<QLineEdit*>(QStringLiteral("copies"));
  copies->clear();
  QTest::keyClicks(copies, QStringLiteral("2"));
  d->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  ASSERT_TRUE(attendreQue([] { return dialogueEtq("etiquetteGeneree"); }));
  EXPECT_EQ(PreferencesStore::instance().getDouble(QStringLiteral("etiquette_largeur_utile_mm")).value_or(-1),
            30);
  // The same key was absent after "Fermer", so it is generating that saves the panel's settings.
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("etq_nom_visible")).value_or(false));
  dialogueEtq("etiquetteGeneree")->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
  ASSERT_TRUE(attendreQue([&] { return !spool->travaux().empty(); }));
  // Two copies make one job of two pages and one new file, not two of either.
  const QJsonObject travail = spool->travaux().front();
  EXPECT_EQ(travail.value(QStringLiteral("imprimante")).toString(), QStringLiteral("Zebra E-58x40mm"));
  EXPECT_EQ(travail.value(QStringLiteral("pages")).toInt(), 2);
  EXPECT_EQ(fichiers(), avant + 1);
}

TEST_F(Etiquettes, SansCodeBarresRienNeSOuvre) {
  ImprimantesChoisies::choisirEtiquette(QString());
  // A barcode made of spaces counts as missing: the user gets the notice and the task ends before
  // a panel is shown.
  lancerTache(etiquette::_genererEtiquette(&ecran, {{"barcode", "   "}, {"produit", "Riz"}}),
              QStringLiteral("essai"));
  ASSERT_TRUE(
      attendreQue([] { return Avis::dernier() == QStringLiteral("Ce produit n'a pas de code-barres."); }));
  attendreQue([] { return !dialogueEtq("panneauEtiquette"); });
  EXPECT_FALSE(dialogueEtq("panneauEtiquette"));
}

// The label tool's designer over the catalogue's label.
class EtiquettesOutil : public Etiquettes {
 protected:
  // Builds the tool's settings for one fixed code and product, so a test names only what it
  // varies: the size, the stored QR default, the price or the firm. An empty price or firm hides
  // its line.
  static ReglagesEtiquette lire(const std::optional<std::pair<double, double>>& taille, bool qr = false,
                                const QString& prix = QStringLiteral("1 234.5 USD"),
                                const QString& entreprise = {}) {
    return BrxEtiquette::lire(PreferencesStore::instance(), taille, qr, QStringLiteral("2000000000015"),
                              entreprise, QStringLiteral("Savon"), prix);
  }
};

TEST_F(EtiquettesOutil, FormatsKeysAndReadings) {
  EXPECT_EQ(lire(std::make_pair(40.0, 30.0)).format, 2);
  const ReglagesEtiquette perso = lire(std::make_pair(60.0, 40.0));
  EXPECT_EQ(perso.format, -1);
  EXPECT_EQ(perso.largeur, QStringLiteral("60"));
  EXPECT_EQ(perso.hauteur, QStringLiteral("40"));
  ReglagesEtiquette r = lire(std::nullopt);
  EXPECT_EQ(r.format, 0);
  EXPECT_EQ(r.curW(), 70);
  EXPECT_EQ(r.curH(), 50);
  // The custom format has to be chosen first, as the typed width counts for that format; "52,5" is
  // then read with its decimal comma.
  r.choisirFormat(-1);
  r.largeur = QStringLiteral("52,5");
  EXPECT_DOUBLE_EQ(r.curW(), 52.5);

  // The catalogue's settings serve until the tool has its own; the tool never writes the catalogue's.
  PreferencesStore& p = PreferencesStore::instance();
  p.setDouble(QStringLiteral("etiquette_marge_mm"), 2);
  p.setDouble(QStringLiteral("etiquette_codebarres"), 0.7);
  // Hiding the name in the catalogue must not hide it in the tool: margin and barcode share are
  // taken over, line settings are not.
  p.setBool(QStringLiteral("etq_nom_visible"), false);
  r = lire(std::nullopt);
  EXPECT_EQ(r.marge, 2);
  EXPECT_EQ(r.partCode, 0.7);
  EXPECT_TRUE(r.lignes[1].visible) << "line settings are the tool's own";
  EXPECT_EQ(r.lignes[0].libelle, QStringLiteral("Code (chiffres sous le code)"));
  EXPECT_FALSE(r.lignes[3].visible) << "no firm name";
  EXPECT_FALSE(lire(std::nullopt, false, {}).lignes[2].visible) << "no price";
  r.marge = 1;
  r.qr = true;
  // 80 is wider than the label and is cut to 70, the full width. The store then receives 0 in its
  // place, so the value is not tied to the size of this label.
  r.utile = QStringLiteral("80");
  EXPECT_EQ(r.curUtile(), 70);
  r.enregistrer(p);
  EXPECT_EQ(p.getDouble(QStringLiteral("brx_etiquette_marge_mm")).value_or(-1), 1);
  EXPECT_EQ(p.getDouble(QStringLiteral("brx_etiquette_largeur_utile_mm")).value_or(-1), 0);
  // The catalogue's margin must still be 2 after the tool has saved its own margin of 1.
  EXPECT_EQ(p.getDouble(QStringLiteral("etiquette_marge_mm")).value_or(-1), 2);
  EXPECT_TRUE(p.getBool(QStringLiteral("brx_etq_qr")).value_or(false));
  EXPECT_TRUE(lire(std::nullopt, false).qr) << "the stored choice beats the card's";
  EXPECT_EQ(lire(std::nullopt).marge, 1);
  r.utile = QStringLiteral("5");
  EXPECT_EQ(r.curUtile(), 8);

  // The same limits as for the catalogue's copies, this time counted in pages of the finished PDF,
  // so the bound has to hold where the document is built.
  const struct {
    const char* saisie;
    int pages;
  } copies[] = {{"0", 1}, {"500", 200}, {"abc", 1}, {" 3 ", 3}};
  for (const auto& c : copies) {
    r.copies = QLatin1String(c.saisie);
    EXPECT_EQ(nombrePagesPdf(BrxEtiquette::_construirePdf(r, QStringLiteral("2000000000015"))), c.pages)
        << c.saisie;
  }
  // Characters other than letters and digits are dropped here, so "AB-12/3" gives AB123, whereas
  // the catalogue's prefix puts underscores in their place. Date and time follow, with a two-digit
  // year.
  EXPECT_EQ(BrxEtiquette::nomFichier(QStringLiteral("AB-12/3"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
            QStringLiteral("etiquette_AB123_260304_050607.pdf"));
}

TEST_F(EtiquettesOutil, GeometryOfA40By30LabelAndCodesReadBack) {
  ReglagesEtiquette r =
      lire(std::make_pair(40.0, 30.0), false, QStringLiteral("1 234.5 USD"), QStringLiteral("Boutique"));
  // All four lines are in use because a firm name was passed; the helper's default leaves it empty
  // and would give three.
  ASSERT_EQ(TexteEtiquette::imprimees(r.lignes).size(), 4);
  MiseEnPageEtiquette m = r.miseEnPage(QStringLiteral("2000000000015"));
  const QRectF boite = etiquette::boiteContenu(m);
  EXPECT_NEAR(boite.width() / kPointsParMm, 39, 1e-9);
  EXPECT_NEAR(boite.height() / kPointsParMm, 29, 1e-9);
  // The code's share is taken from the full height, 0.55 × 30 = 16.5, and not from the 29 mm of
  // content. With a share of 1 the result stops at 29, so the code stays inside the margins.
  EXPECT_NEAR(etiquette::hauteurCode(m) / kPointsParMm, 16.5, 1e-9);
  for (TexteEtiquette& t : m.lignes) t.visible = false;
  m.partCode = 1;
  EXPECT_NEAR(etiquette::hauteurCode(m) / kPointsParMm, 29, 1e-9) << "no line: the whole content height";

  r.copies = QStringLiteral("2");
  const PagesEtq barres = lirePdfEtq(BrxEtiquette::_construirePdf(r, QStringLiteral("2000000000015")));
  ASSERT_EQ(barres.pages.size(), 2u);
  EXPECT_NEAR(barres.tailles[0].width(), 40 * kPointsParMm, 0.5);
  EXPECT_NEAR(barres.tailles[0].height(), 30 * kPointsParMm, 0.5);
  EXPECT_EQ(lireCode(barres.pages[0], ZXing::BarcodeFormat::Code128), QStringLiteral("2000000000015"));

  r.qr = true;
  r.copies = QStringLiteral("1");
  const PagesEtq qr = lirePdfEtq(BrxEtiquette::_construirePdf(r, QStringLiteral("2000000000015")));
  ASSERT_EQ(qr.pages.size(), 1u);
  EXPECT_EQ(lireCode(qr.pages[0], ZXing::BarcodeFormat::QRCode, false), QStringLiteral("2000000000015"));
  // Square: as many dark columns as dark rows in the code's band.
  const QImage& page = qr.pages[0];
  // The bounds start inverted, left at the page width and right at -1, so the first dark pixel
  // sets them all.
  int gauche = page.width(), droite = -1, haut = page.height(), bas = -1;
  // Limits the scan to the code's band, since text below it would stretch the box. The margin is
  // in millimetres and the code's height in points, hence the two conversions to pixels.
  const int limite =
      int(m.margeHaut * 300 / 25.4 + etiquette::hauteurCode(r.miseEnPage(QStringLiteral("x"))) * 300 / 72);
  for (int y = 0; y < std::min(limite, page.height()); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128) {
        gauche = std::min(gauche, x), droite = std::max(droite, x);
        haut = std::min(haut, y), bas = std::max(bas, y);
      }
  EXPECT_NEAR(droite - gauche, bas - haut, 3);
  // At 300 dpi a side of 16.5 mm is about 195 pixels. The tolerances allow for module edges that
  // fall between pixels.
  EXPECT_NEAR((bas - haut) * 25.4 / 300, 16.5, 0.3);
}

TEST_F(EtiquettesOutil, LinesAreSetInTheEmbeddedFontAtTheirSizeInPoints) {
  ReglagesEtiquette r = lire(std::nullopt);
  ASSERT_GE(r.lignes.size(), 2);
  // Hiding the other lines leaves the word "Kinshasa" on the page exactly twice, once per size, so
  // its two positions can be told apart.
  for (TexteEtiquette& t : r.lignes) t.visible = false;
  const struct {
    double taille;
    bool gras;
  } tailles[] = {{6, false}, {12, true}};
  for (int i = 0; i < 2; ++i)
    r.lignes[i].visible = true, r.lignes[i].texte = QStringLiteral("Kinshasa"),
    r.lignes[i].taille = tailles[i].taille, r.lignes[i].gras = tailles[i].gras;
  const QByteArray pdf = BrxEtiquette::_construirePdf(r, QStringLiteral("2000000000015"));
  // Latin-1 maps each byte to one character, which lets the raw PDF be searched as text. The
  // pattern for the plain face refuses a following hyphen; otherwise "DejaVuSans-Bold" would
  // satisfy it too.
  const QString brut = QString::fromLatin1(pdf);
  EXPECT_TRUE(
      brut.contains(QRegularExpression(QStringLiteral("/BaseFont\\s*/(\\w+\\+)?DejaVuSans\\b(?!-)"))));
  EXPECT_TRUE(
      brut.contains(QRegularExpression(QStringLiteral("/BaseFont\\s*/(\\w+\\+)?DejaVuSans-Bold\\b"))));
  EXPECT_GE(brut.count(QStringLiteral("/FontFile2")), 2) << "both faces embedded";

  PdfLu lu(pdf);
  const QString texte = lu.texte(0);
  // The second search starts one character after the first match and so finds the other line. The
  // 8 passed to the selections is the length of "Kinshasa".
  const qsizetype premier = texte.indexOf(QStringLiteral("Kinshasa"));
  const qsizetype second = texte.indexOf(QStringLiteral("Kinshasa"), premier + 1);
  ASSERT_GE(premier, 0) << texte.toStdString();
  ASSERT_GT(second, premier) << texte.toStdString();
  const double petit = lu.doc().getSelectionAtIndex(0, int(premier), 8).boundingRectangle().height();
  const double grand = lu.doc().getSelectionAtIndex(0, int(second), 8).boundingRectangle().height();
  // Heights in points: the 12 pt line twice the 6 pt one, and about its size.
  EXPECT_NEAR(grand / petit, 2, 0.15) << petit << " " << grand;
  // The selection's box covers the height of the font and not just the letters, so it comes near
  // 12 points without being equal to it. The ratio above is the stricter check.
  EXPECT_NEAR(grand, 12, 4) << grand;
}

TEST_F(EtiquettesOutil, GeneratedCodesReadBackFromLabels) {
  ReglagesEtiquette r = lire(std::make_pair(50.0, 30.0));
  // Every generated code is printable; a sample is read back from its label.
  for (int i = 0; i < 1000; ++i) {
    const QString code = BrivexBareCodeService::genererEan13();
    // Rendering and decoding are slow, so i = 0, 100, ... 900 go through a real label, ten in all.
    // The other 990 are only encoded, which throws if a code cannot be drawn.
    if (i % 100) {
      ASSERT_NO_THROW(encoderCode(SymboleCode::code128, code));
      continue;
    }
    r.lignes[0].texte = code;
    EXPECT_EQ(
        lireCode(lirePdfEtq(BrxEtiquette::_construirePdf(r, code)).pages[0], ZXing::BarcodeFormat::Code128),
        code);
  }
}

TEST_F(EtiquettesOutil, DesignerGeneratesSavesAndPrints) {
  // Stored before the panel opens, to show that generating writes back a line style the user did
  // not touch.
  PreferencesStore::instance().setBool(QStringLiteral("brx_etq_nom_gras"), true);
  ImprimantesChoisies::choisirEtiquette(QStringLiteral("Zebra E-40x30mm"));
  lancerTache(BrxEtiquette::ouvrir(&ecran, QStringLiteral("AB-12/3"), QStringLiteral("Boutique"),
                                   QStringLiteral("Savon"), QStringLiteral("1 234.5 USD"), true),
              QStringLiteral("essai"));
  ASSERT_TRUE(attendreQue([] { return dialogueEtq("panneauEtiquette"); }));
  QDialog* d = dialogueEtq("panneauEtiquette");
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("format_2"))->isChecked());
  // The QR choice passed to ouvrir() applies because no choice has been stored yet. Switching to
  // bars below must then save false.
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("typeCode_1"))->isChecked());
  capturerEtq(d, QStringLiteral("outil_panneau"));
  d->findChild<QPushButton*>(QStringLiteral("typeCode_0"))->click();
  d->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  ASSERT_TRUE(attendreQue([] { return dialogueEtq("etiquetteGeneree"); }));
  // The fallback is true, so a key that was never written fails the check as surely as a wrong
  // value.
  EXPECT_FALSE(PreferencesStore::instance().getBool(QStringLiteral("brx_etq_qr")).value_or(true));
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("brx_etq_nom_gras")).value_or(false));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("etiquette_marge_mm")));
  capturerEtq(dialogueEtq("etiquetteGeneree"), QStringLiteral("outil_actions"));
  dialogueEtq("etiquetteGeneree")->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
  ASSERT_TRUE(attendreQue([&] { return !spool->travaux().empty(); }));
  const QJsonObject travail = spool->travaux().front();
  EXPECT_EQ(travail.value(QStringLiteral("tache")).toString(), QStringLiteral("Etiquette"));
  // The job carries its page size in points, about 113.4 by 85.0 for 40 x 30 mm, so the printer
  // receives the label's format and not a sheet's.
  EXPECT_NEAR(travail.value(QStringLiteral("largeur")).toDouble(), 40 * kPointsParMm, 0.5);
  EXPECT_NEAR(travail.value(QStringLiteral("hauteur")).toDouble(), 30 * kPointsParMm, 0.5);
  EXPECT_EQ(QDir(copieTravail::dossier()).entryList({QStringLiteral("etiquette_AB123_*.pdf")}).isEmpty(),
            false);
}

}  // namespace
