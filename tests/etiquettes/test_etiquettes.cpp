#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QTest>
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "core/preferences_store.h"
#include "core/taches.h"
#include "etiquettes/etiquette_panel.h"
#include "etiquettes/etiquette_pdf.h"
#include "impression/format_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {

QDialog* dialogueEtq(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

void capturerEtq(QWidget* w, const QString& nom, bool lesDeux = true) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  if (lesDeux) {
    capturerEtq(w, nom, false);
    theme::appliquer(true);
    capturerEtq(w, nom, false);
    theme::appliquer(false);
    return;
  }
  QDir().mkpath(dossier);
  pomper(80);
  w->grab().save(QDir(dossier).filePath(
      QStringLiteral("etiquettes_") + nom +
      (theme::estSombre() ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png"))));
}

struct PdfLu {
  std::vector<QSizeF> tailles;
  std::vector<QImage> pages;
};

// Pages rendered on white at 300 dpi.
PdfLu lirePdfEtq(const QByteArray& pdf) {
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  PdfLu r;
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QSizeF pt = doc.pagePointSize(i);
    r.tailles.push_back(pt);
    const QImage rendu = doc.render(i, QSize(qRound(pt.width() * 300 / 72), qRound(pt.height() * 300 / 72)));
    QImage blanc(rendu.size(), QImage::Format_RGB32);
    blanc.fill(Qt::white);
    QPainter p(&blanc);
    p.drawImage(0, 0, rendu);
    p.end();
    r.pages.push_back(blanc);
  }
  return r;
}

QString lireCode128(const QImage& image) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                       int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  indices.setTryHarder(true);
  indices.setFormats(ZXing::BarcodeFormat::Code128);
  const auto r = ZXing::ReadBarcode(vue, indices);
  return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

class Etiquettes : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    spool = SpoolImpression::installer();
    PreferencesStore::instance().setString(QStringLiteral("entreprise"), QStringLiteral("Boutique Lumière"));
    ecran.resize(700, 900);
    ecran.show();
  }
  void TearDown() override {
    for (const char* n : {"panneauEtiquette", "etiquetteGeneree"})
      while (QDialog* d = dialogueEtq(n)) d->done(QDialog::Rejected), pomper(10);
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
    ImprimantesChoisies::choisirEtiquette(imprimante);
    lancerTache(etiquette::_genererEtiquette(&ecran, produit), QStringLiteral("essai"));
    attendreQue([] { return dialogueEtq("panneauEtiquette"); });
    return dialogueEtq("panneauEtiquette");
  }
  std::shared_ptr<SpoolImpression> spool;
  QWidget ecran;
};

TEST_F(Etiquettes, ReglagesLusEtBornes) {
  const PreferencesStore& p = PreferencesStore::instance();
  EXPECT_EQ(ReglagesEtiquette::lire(p, std::nullopt).format, 0);
  EXPECT_EQ(ReglagesEtiquette::lire(p, std::make_pair(50.0, 30.0)).format, 1);
  const auto perso = ReglagesEtiquette::lire(p, std::make_pair(58.0, 40.0));
  EXPECT_EQ(perso.format, -1);
  EXPECT_EQ(perso.curW(), 58);
  EXPECT_EQ(perso.curH(), 40);

  ReglagesEtiquette r;  // 70 x 50
  for (const auto& [texte, utile] : std::vector<std::pair<QString, double>>{
           {"60", 60}, {"90", 70}, {"5", 8}, {"", 70}, {"abc", 70}, {" 62,5 ", 62.5}}) {
    r.utile = texte;
    EXPECT_EQ(r.curUtile(), utile) << texte.toStdString();
  }
  // A custom width typed below the printable floor: bounds given backwards must not abort.
  r.format = -1;
  r.largeur = QStringLiteral("5");
  r.utile = QStringLiteral("60");
  EXPECT_GE(r.curUtile(), 5);
  EXPECT_LE(r.curUtile(), 8);
  for (const auto& [texte, n] :
       std::vector<std::pair<QString, int>>{{"0", 1}, {"500", 200}, {"abc", 1}, {" 3 ", 3}}) {
    r.copies = texte;
    EXPECT_EQ(r.nombreCopies(), n) << texte.toStdString();
  }
  EXPECT_EQ(etiquette::textePrix("12500", "", "FC"), QStringLiteral("12\u202f500 FC"));
  EXPECT_EQ(etiquette::textePrix("1234,5", "USD", "FC"), QStringLiteral("1\u202f234,5 USD"));
  EXPECT_EQ(etiquette::textePrix("0", "USD", "FC"), QString());
  EXPECT_EQ(etiquette::textePrix("x", "USD", "FC"), QString());
  EXPECT_EQ(etiquette::textePrix("3", " ", ""), QStringLiteral("3 FC"));
  const QString nom = etiquette::nomFichier(QStringLiteral("A/B\\..:C"), 42);
  EXPECT_FALSE(nom.contains('/'));
  EXPECT_FALSE(nom.contains('\\'));
  EXPECT_TRUE(nom.startsWith(QStringLiteral("etiquette_A_B")));
  EXPECT_TRUE(nom.endsWith(QStringLiteral("_42.pdf")));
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
  const QByteArray pdf = etiquette::_buildEtiquettePdf(m, &pages);
  EXPECT_EQ(pages, 3);
  const PdfLu lu = lirePdfEtq(pdf);
  ASSERT_EQ(lu.tailles.size(), 3u);
  // Qt keeps whole points.
  EXPECT_NEAR(lu.tailles[0].width(), std::round(50 * kPointsParMm), 1);
  EXPECT_NEAR(lu.tailles[0].height(), std::round(30 * kPointsParMm), 1);
  EXPECT_EQ(lireCode128(lu.pages[2]), QStringLiteral("ABC-123"));
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty())
    lu.pages[0].save(QDir(dossier).filePath(QStringLiteral("etiquettes_pdf_50x30.png")));

  // The defaults on 70 x 50: a 27.5 mm barcode over 69 mm.
  MiseEnPageEtiquette d;
  d.barcode = m.barcode;
  d.lignes = m.lignes;
  EXPECT_NEAR(etiquette::boiteContenu(d).width(), 69 * kPointsParMm, 0.01);
  EXPECT_NEAR(etiquette::hauteurCode(d), 27.5 * kPointsParMm, 0.01);
  // A printable width of 60 keeps the content within the first 60 mm.
  d.utile = 60;
  EXPECT_NEAR(etiquette::boiteContenu(d).right(), 59.5 * kPointsParMm, 0.01);
}

TEST_F(Etiquettes, PanneauFormatsFermerEtImprimer) {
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
  EXPECT_FALSE(PreferencesStore::instance().getBool(QStringLiteral("etq_nom_visible")).has_value());

  const auto fichiers = [] {
    return QDir::temp().entryList({QStringLiteral("etiquette_ABC-123_*.pdf")}).size();
  };
  const auto avant = fichiers();
  QDialog* d = ouvrir(QStringLiteral("Zebra E-58x40mm"));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QPushButton*>(QStringLiteral("format_4"))->isChecked());
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("largeur"))->text(), QStringLiteral("58"));
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("hauteur"))->text(), QStringLiteral("40"));
  capturerEtq(d, QStringLiteral("panneau_personnalise"));
  auto* largeur = d->findChild<QLineEdit*>(QStringLiteral("largeur"));
  // Typing down through widths below the printable floor never aborts the preview.
  d->findChild<QLineEdit*>(QStringLiteral("largeurUtile"))->setText(QString());
  QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("largeurUtile")), QStringLiteral("30"));
  largeur->clear();
  QTest::keyClicks(largeur, QStringLiteral("9"));
  pomper(20);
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
  EXPECT_TRUE(PreferencesStore::instance().getBool(QStringLiteral("etq_nom_visible")).value_or(false));
  dialogueEtq("etiquetteGeneree")->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
  ASSERT_TRUE(attendreQue([&] { return !spool->travaux().empty(); }));
  const QJsonObject travail = spool->travaux().front();
  EXPECT_EQ(travail.value(QStringLiteral("imprimante")).toString(), QStringLiteral("Zebra E-58x40mm"));
  EXPECT_EQ(travail.value(QStringLiteral("pages")).toInt(), 2);
  EXPECT_EQ(fichiers(), avant + 1);
}

TEST_F(Etiquettes, SansCodeBarresRienNeSOuvre) {
  EXPECT_FALSE(ouvrir(QString(), {{"barcode", "   "}, {"produit", "Riz"}}));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Ce produit n'a pas de code-barres."));
}

}  // namespace
