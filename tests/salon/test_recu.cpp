#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/montants.h"
#include "impression/aide_pdf.h"
#include "impression/format_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "salon_support.h"
#include "secteurs/salon/impression_vente_salon.h"
#include "secteurs/salon/recu_salon_pdf.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/partage.h"

namespace recuTest {

namespace {
// Paid 1 234,50 whatever the discount: the line's total is before it, as written.
Row ligne(double remise = 0) {
  // With a discount of 5, pv and tot_pv are 1239.5, and 1239.5 - 5 leaves the same 1234.5 to pay.
  return {{"iu", "F20261218101010AB12"},
          {"produit", "Lissage"},
          {"id_categorie", "Soins"},
          {"serveur", "Mado"},
          {"qte", 1.0},
          {"pv", 1234.5 + remise},
          {"remise", remise},
          {"tot_pv", 1234.5 + remise},
          {"devise", "USD"},
          {"mode_paiement", "Cash"},
          {"user", "Caissier"}};
}
}  // namespace

class RecuSalon : public TestSalon {
 protected:
  void SetUp() override {
    TestSalon::SetUp();
    auto& p = PreferencesStore::instance();
    p.setString("entreprise", "Salon Lumière");
    // This is the word "null" as text, which a receipt must treat as no mention; the tests look
    // for it in the PDF's text.
    p.setString("mention_facture", "null");
    impression.emplace(QDir(dossier()).filePath("docs"), "Ticket 80", partages);
    spool = impression->spool;
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 20, 30)));
  }
  void TearDown() override {
    impression.reset();
    TestSalon::TearDown();
  }
  // Builds the input of the PDF builders without a screen or preferences, so that the mention and
  // the credit can change from call to call. The moment comes from the fixed clock.
  EntreesRecuSalon entrees(double remise, const QString& mention, const QString& meruva) {
    EntreesRecuSalon e;
    e.ligne = ligne(remise);
    e.entreprise = "Salon Lumière";
    e.adresse = "Av. du Lac";
    e.telephone = "0990";
    e.mention = mention;
    e.meruva = meruva;
    e.moment = horloge::maintenant();
    return e;
  }
  // Members are destroyed in reverse order, so partages would go before impression, which records
  // shares in it. TearDown therefore resets impression while the list still exists.
  std::optional<ImpressionRecuEssai> impression;
  std::shared_ptr<SpoolImpression> spool;
  QList<Partage> partages;
};

TEST_F(RecuSalon, OuvertureImprimeUneFoisEnA4) {
  auto* e = new ImpressionVenteSalon(ligne());
  _nav->push(e);
  // Nothing but the push starts this print. The job can be in the spool before the screen has
  // finished, so the wait asks for both.
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1 && !e->impressionEnCours(); }));
  laisserPasserTempsReel(100);  // a second ticket, if one were sent, would show up meanwhile
  EXPECT_EQ(spool->travaux().size(), 1u);
  const QJsonObject t = spool->travaux()[0];
  EXPECT_EQ(t["imprimante"].toString(), "Ticket 80");
  EXPECT_TRUE(t["tache"].toString().startsWith("Ticket_Service_" + QString::number(horloge::epochMs())));
  const QByteArray pdf = spool->pdf(1);
  ASSERT_FALSE(taillesPagesPdf(pdf).empty());
  // A4 in points: 210 mm x 72 / 25.4 is about 595, and 297 mm about 842. The receipt starts in
  // this format even though the chosen printer is named "Ticket 80".
  EXPECT_NEAR(taillesPagesPdf(pdf)[0].width(), 595, 1);
  EXPECT_NEAR(taillesPagesPdf(pdf)[0].height(), 842, 1);
  // A narrow no-break space groups the thousands and a no-break space precedes the currency, so
  // the amount can't be split over two lines.
  EXPECT_EQ(e->findChild<QLabel*>("total")->text(), "1\u202F234,50\u00a0USD");
  // No discount: no "Remise" line on the screen.
  bool remise = false;
  for (QLabel* l : e->findChildren<QLabel*>()) remise |= l->text() == "Remise :";
  EXPECT_FALSE(remise);
  capturerSalon(e, "recu_ecran");
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(pdf);
    EXPECT_TRUE(texte.contains("FACTURE DE SERVICE"));
    EXPECT_TRUE(texte.contains("\n0 USD"));  // the discount column, round
    EXPECT_TRUE(texte.contains("234,50 USD"));
    EXPECT_FALSE(texte.contains("1234.5"));
    EXPECT_FALSE(texte.contains("null"));
  }
  // Looks for the narrow space among the characters that can be copied from the PDF, and stands
  // outside the block above because it doesn't depend on pdftotext.
  EXPECT_TRUE(caracteresCopiables(pdf).contains(QChar(0x202F)));
  for (const QImage& p : rendrePagesPdf(pdf, 60)) capturer(p, "salon_recu_a4");

  // A thermal reprint through the format dialog; the next receipt screen prints A4 again.
  e->montrerChoixFormat();
  QDialog* d = fenetreOuverte("dialogueFormat");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QRadioButton*>("formatA4")->isChecked());
  EXPECT_EQ(d->findChild<QRadioButton*>("formatThermique")->text(), "Format Thermique (80mm)");
  d->findChild<QRadioButton*>("formatThermique")->setChecked(true);
  capturerSalon(d, "recu_format");
  cliquer(d, "imprimerFormat");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2 && !e->impressionEnCours(); }));
  EXPECT_EQ(e->format(), "thermique");
  // The format belongs to one screen: the first one stays on "thermique" after its reprint, while
  // a new one starts again at A4.
  auto* e2 = new ImpressionVenteSalon(ligne());
  _nav->push(e2);
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 3; }));
  EXPECT_NEAR(taillesPagesPdf(spool->pdf(3))[0].width(), 595, 1);
}

TEST_F(RecuSalon, TicketThermiqueLargeurRemiseMentionEtCredits) {
  // No roll chosen and none readable from the printer's name: 58 mm.
  ImprimantesChoisies::choisirRecu("Imprimante");
  // largeurPdfOu gives its argument back as long as no width is known. Once 80 mm is chosen below,
  // the same call ignores the argument and returns that roll's printable width.
  const double defaut = LargeurTicket::largeurPdfOu(recuSalon::kLargeurDefautMm * kPointsParMm);
  EXPECT_NEAR(defaut, 58 * kPointsParMm, 0.01);
  const QByteArray sans = recuSalon::_createPdfThermique(entrees(0, "null", ""), defaut);
  const std::vector<QSizeF> pages = taillesPagesPdf(sans);
  ASSERT_FALSE(pages.empty());
  EXPECT_NEAR(pages[0].width(), 58 * kPointsParMm, 1);
  EXPECT_NEAR(pages[0].height(), 80 * kPointsParMm, 1);
  LargeurTicket::choisir(LargeurTicket::de(80));
  EXPECT_NEAR(LargeurTicket::largeurPdfOu(defaut), LargeurTicket::de(80).imprimableMm * kPointsParMm, 0.01);

  // Between them the tickets cover the optional parts: the first has none, this one has a
  // discount, a mention and the credit, and the next asks for the credit with a capital letter.
  const QByteArray avec = recuSalon::_createPdfThermique(entrees(10, "Merci !", "oui"), defaut);
  const QByteArray autre = recuSalon::_createPdfThermique(entrees(0, "", "Oui"), defaut);
  const std::vector<QImage> images = rendrePagesPdf(avec, 150);
  for (size_t i = 0; i < images.size(); ++i)
    capturer(images[i], QString("salon_recu_thermique_%1").arg(i + 1));
  EXPECT_TRUE(caracteresCopiables(sans).contains(QChar(0x202F)));
  // Skipping ends the test here, so the checks on widths, characters and images come first and run
  // on a machine without pdftotext too.
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  const QString tSans = texteDuPdf(sans), tAvec = texteDuPdf(avec), tAutre = texteDuPdf(autre);
  EXPECT_FALSE(tSans.contains("Remise"));
  EXPECT_TRUE(tAvec.contains("-10,00 USD"));
  EXPECT_FALSE(tSans.contains("null"));
  EXPECT_TRUE(tAvec.contains("Merci !"));
  EXPECT_FALSE(tSans.contains("Quantit"));
  EXPECT_TRUE(tAvec.contains("Application: MERUVA") && tAvec.contains("par Quovane"));
  EXPECT_FALSE(tSans.contains("MERUVA"));
  EXPECT_FALSE(tAutre.contains("MERUVA"));  // only exactly "oui"
  EXPECT_TRUE(tSans.startsWith("Salon Lumière") || tSans.trimmed().startsWith("Salon Lumière"));
}

TEST_F(RecuSalon, TexteParatageEnQuatorzeLignes) {
  auto* e = new ImpressionVenteSalon(ligne());
  _nav->push(e);
  e->partagerTicket();
  ASSERT_EQ(partages.size(), 1);
  const QString t = partages[0].texte;
  EXPECT_TRUE(t.endsWith('\n'));
  // Dropping the final line break first keeps split from adding a fifteenth, empty item.
  const QStringList l = t.chopped(1).split('\n');
  ASSERT_EQ(l.size(), 14);
  EXPECT_EQ(l[0], "TICKET DE SERVICE");
  EXPECT_EQ(l[1], QString(19, '-'));
  EXPECT_EQ(l[5], "Quantité : 1");
  EXPECT_EQ(l[6], "Prix unitaire : 1\u202F234,50\u00a0USD");
  // The shared text keeps its discount line at zero, where the screen leaves it out.
  EXPECT_EQ(l[7], "Remise : 0,00\u00a0USD");
  EXPECT_EQ(l[9], "MONTANT TOTAL : 1\u202F234,50\u00a0USD");
  EXPECT_EQ(l[11], "Date : 18/12/2026 10:20");
  EXPECT_EQ(l[13], "Merci de votre visite !");
  // The text is shared together with a file in the working folder, and that file must hold exactly
  // the same text, final line break included.
  EXPECT_EQ(partages[0].fichier, QDir(copieTravail::dossier()).filePath("ticket_service.txt"));
  QFile f(partages[0].fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), t);
}

TEST_F(RecuSalon, EchecDImpressionSignaleEtReessayable) {
  // The printer fails, then the system dialog it falls back on.
  spool->echouent << "Ticket 80";
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  // The log capture has to exist before the screen is pushed, because printing, and so its
  // failure, starts on opening.
  CaptureJournal journal;
  auto* e = new ImpressionVenteSalon(ligne(5));
  _nav->push(e);
  ASSERT_TRUE(attendreQue([&] { return journal.contient("Erreur impression: "); }));
  ASSERT_TRUE(attendreQue([&] { return !e->impressionEnCours(); }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur impression : "));
  // The button must be usable again after the failure, as it is the way to try once more.
  EXPECT_TRUE(e->findChild<QPushButton*>("imprimer")->isEnabled());
  bool remise = false;
  // The discount is stored as a positive 5 and shown with a minus sign.
  for (QLabel* l : e->findChildren<QLabel*>()) remise |= l->text() == "-5,00\u00a0USD";
  EXPECT_TRUE(remise);
}

// A franc service on the A4 invoice: each amount cell holds its number and its currency on one line.
TEST_F(RecuSalon, CellulesDuA4SansDeviseCoupee) {
  EntreesRecuSalon e = entrees(0, "", "");
  // insert replaces the values that ligne set, which gives a price of 30000 with 1500 off.
  e.ligne.insert("pv", 30000);
  e.ligne.insert("tot_pv", 30000);
  e.ligne.insert("remise", 1500);
  e.ligne.insert("devise", "FC");
  const QStringList lignes = textePdf(recuSalon::_createPdfA4(e)).split('\n');
  const auto ligne =
      std::find_if(lignes.begin(), lignes.end(), [](const QString& l) { return l.startsWith("Lissage"); });
  ASSERT_NE(ligne, lignes.end()) << lignes.join('|').toStdString();
  // Without its spaces the row reads product, category, quantity 1, price, discount and net
  // amount, 30000 - 1500 = 28500. A currency wrapped onto the next line would be missing from this
  // one, and the comparison would fail.
  EXPECT_EQ(QString(*ligne).remove(QRegularExpression("[\\s\\x{202F}\\x{00A0}\\x{2009}]")),
            "LissageSoins130000FC1500FC28500FC");
}

TEST_F(RecuSalon, LogoDuProfilLuSansEgardALaCasse) {
  EXPECT_TRUE(recuSalon::_loadLogo().isEmpty());  // no img folder
  QDir().mkpath(QDir(chemins::dossierDocuments()).filePath("img"));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The mixed capitals are the point of the test: the file must be found whatever the case of its
  // name and extension.
  ASSERT_TRUE(image.save(QDir(chemins::dossierDocuments("img")).filePath("Logo.PNG"), "PNG"));
  const QByteArray logo = recuSalon::_loadLogo();
  ASSERT_FALSE(logo.isEmpty());
  EntreesRecuSalon e = entrees(0, "", "");
  e.logo = logo;
  // The logo adds an image to both documents.
  EXPECT_GT(recuSalon::_createPdfA4(e).size(), recuSalon::_createPdfA4(entrees(0, "", "")).size());
  EXPECT_GT(recuSalon::_createPdfThermique(e, 200).size(),
            recuSalon::_createPdfThermique(entrees(0, "", ""), 200).size());
}

}  // namespace recuTest
