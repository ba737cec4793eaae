/*
 * Builds deposit receipts from one sample transaction and checks them in each form they take: A4
 * page, thermal roll, QR code, shared text and labels on the screen. The fixture fixes the clock
 * and the documents folder, then opens the receipt screen, which starts printing by itself; the
 * print jobs land in a test spool where their PDF can be read back. Other tests skip the screen
 * and go straight from RecuCoopec::depuisPreferences to the PDF functions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "banque_coop_support.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "impression/aide_pdf.h"
#include "secteurs/banque_coop/impression_coopec_screen.h"
#include "secteurs/banque_coop/recu_coopec.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/partage.h"

namespace recuTest {

namespace {
// The currency is a QVariant so that a test can pass a null one. The amount 1234.5 needs both a
// thousands separator and a padded decimal, so formatted and raw forms differ.
QVariantMap transaction(const QVariant& devise = "USD") {
  return {{"idtrans", "090514151226E12D345"},
          {"nomMembre", "Mukendi Paul"},
          {"telephoneMembre", "0990000001"},
          {"montant", 1234.5},
          {"devise", devise},
          {"compte", "7001"},
          {"entreprise", "Coopec Espoir"},
          {"adresse", "Av. du Port 4"},
          {"telephone", "0810000000"},
          {"meruva", "oui"},
          {"userAgent", "Agent Kabila"}};
}
// U+202F is the narrow no-break space that French typography puts between thousands. It looks like
// a plain space but does not compare equal to one.
const QString kNbsp = QString(QChar(0x202F));
}  // namespace

class RecuCoopecTest : public TestBanqueCoop {
 protected:
  // The receipt's date comes from this fixed clock, which lets tests compare it to the second. The
  // documents folder lies under the test's own folder, so a logo saved there stays local to the
  // test.
  void SetUp() override {
    TestBanqueCoop::SetUp();
    horloge::fixer(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15)));
    chemins::setDossierDocuments(dossier() + "/documents");
  }
  // Waits first for a job, direct or through the dialog, and only then for printing to end,
  // because the screen could also look idle before it has started. Call it once per test: a job
  // already in the spool would satisfy the first wait. It uses EXPECT because GoogleTest's ASSERT
  // macros need a function returning void.
  ImpressionCoopecScreen* ouvrir(bool duplicata, const QVariantMap& t = transaction()) {
    auto* e = new ImpressionCoopecScreen(t, duplicata);
    nav()->push(e);
    EXPECT_TRUE(attendreQue([this] { return _spool->travaux().size() + _spool->dialogues.size() >= 1; }));
    EXPECT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
    return e;
  }
};

// Opening prints one A4 receipt by itself; the amount reads the French way while the QR holds the number.
TEST_F(RecuCoopecTest, UneImpressionA4AutomatiqueEtUnQrLisible) {
  ImpressionCoopecScreen* e = ouvrir(false);
  attendreQue([&] { return !_spool->dialogues.empty(); });
  // No receipt printer chosen: the one job goes through the print dialog.
  ASSERT_EQ(_spool->dialogues.size(), 1u);
  EXPECT_TRUE(_spool->travaux().empty());
  EXPECT_EQ(_spool->dialogues.front().nomTache, "Reçu_090514151226E12D345");
  const QByteArray doc = _spool->dialogues.front().pdf;
  ASSERT_EQ(taillesPagesPdf(doc).size(), 1u);
  // A4 is 210 mm wide, and 210 * 72 / 25.4 gives about 595 points.
  EXPECT_NEAR(taillesPagesPdf(doc).front().width(), 595, 1);
  EXPECT_TRUE(caracteresCopiables(doc).contains(kNbsp));
  const QString texte = texteDuPdf(doc);
  EXPECT_TRUE(texte.contains("1 234,50")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Ve Dizavi"));
  EXPECT_FALSE(texte.contains("DUPLICATA"));
  // The code is read from the rendered page, so this checks that it can be scanned as well as what
  // it holds.
  const QStringList codes = lireCodes(rendrePagesPdf(doc).front());
  ASSERT_FALSE(codes.isEmpty());
  EXPECT_EQ(codes.first(), "090514151226E12D345|Mukendi Paul|1234.5|USD|16/12/2026 09:30:15");
  capturer(rendrePagesPdf(doc, 100).front(), "banque_coop_recu_a4");
  capturerDeuxThemes(e->window(), "recu");
  EXPECT_EQ(e->findChild<QLabel*>("recap_4")->text(), "USD 1" + kNbsp + "234,50");
}

TEST_F(RecuCoopecTest, LeDuplicataPorteSaMarqueAuxQuatrePlaces) {
  // The preference holds the word "null", not an empty value. The exact list of shared lines below
  // leaves no room for it to be printed.
  PreferencesStore::instance().setString("mention_facture", "null");
  ImpressionCoopecScreen* e = ouvrir(true);
  EXPECT_NE(e->findChild<QLabel*>("duplicataBarre"), nullptr);
  EXPECT_NE(e->findChild<QLabel*>("duplicataCarte"), nullptr);
  EXPECT_TRUE(texteDuPdf(recuCoopec::pdfA4(RecuCoopec::depuisPreferences(transaction(), true)))
                  .contains("DUPLICATA"));
  const QByteArray ticket = recuCoopec::pdfThermique(RecuCoopec::depuisPreferences(transaction(), true));
  EXPECT_TRUE(texteDuPdf(ticket).contains("*** DUPLICATA ***"));
  capturer(rendrePagesPdf(ticket, 200).front(), "banque_coop_recu_ticket");
  // The shared text, line by line.
  Partage partage;
  // Replaces the real share with one that keeps a copy of what it was given; returning true
  // reports that the share opened.
  partage::setAction([&](const Partage& p) {
    partage = p;
    return true;
  });
  QTest::mouseClick(e->findChild<QPushButton*>("partager"), Qt::LeftButton);
  // The action holds a reference to the local partage, so it must be removed before that variable
  // goes out of scope.
  partage::setAction({});
  const QString tirets(19, '-');
  // The date stops at the minute here, while the QR code goes to the second. The last empty item
  // means the text ends with a line break.
  EXPECT_EQ(partage.texte.split('\n'),
            (QStringList{"DUPLICATA - REÇU DE DÉPÔT", tirets, "N° opération : 090514151226E12D345",
                         "Date : 16/12/2026 09:30", "Membre : Mukendi Paul", "Tél : 0990000001",
                         "Compte : 7001", "Opérateur : Agent Kabila", tirets,
                         "MONTANT : USD 1" + kNbsp + "234,50", tirets, "Merci pour votre confiance", ""}));
  // The shares of one operation write one file, named for it.
  EXPECT_EQ(partage.fichier, QDir(copieTravail::dossier()).filePath("recu_090514151226E12D345.txt"));
  QFile f(partage.fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), partage.texte);
  // A share that does not open is said.
  partage::setAction([](const Partage&) { return false; });
  QTest::mouseClick(e->findChild<QPushButton*>("partager"), Qt::LeftButton);
  partage::setAction({});
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors du partage: partage impossible");
}

// Without currency the receipt shows USD while the QR keeps "null"; the ticket shows the caller's firm.
TEST_F(RecuCoopecTest, SansDeviseEtTicketDuFormatChoisi) {
  PreferencesStore::instance().setString("meruva", "oui");
  const RecuCoopec r = RecuCoopec::depuisPreferences(transaction(QVariant()), false);
  EXPECT_EQ(r.devise(), "USD");
  EXPECT_EQ(r.payloadQr(), "090514151226E12D345|Mukendi Paul|1234.5|null|16/12/2026 09:30:15");
  const QByteArray ticket = recuCoopec::pdfThermique(r);
  const QString texte = texteDuPdf(ticket);
  EXPECT_TRUE(texte.contains("Coopec Espoir"));
  EXPECT_TRUE(texte.contains("Application: MERUVA"));
  // A 58 mm roll is about 164.4 points wide.
  EXPECT_NEAR(taillesPagesPdf(ticket).front().width(), 58 * 72 / 25.4, 1.5);
  // A deposit's id with its drawn tail still fits the roll's line, whole.
  QVariantMap recent = transaction();
  // This id has 23 characters against 19 for the usual one. Searching for it in one piece would
  // fail if the line were cut or wrapped.
  recent["idtrans"] = "090514151226E12D345K7QZ";
  EXPECT_TRUE(texteDuPdf(recuCoopec::pdfThermique(RecuCoopec::depuisPreferences(recent, false)))
                  .contains("090514151226E12D345K7QZ"));

  ImpressionCoopecScreen* e = ouvrir(false);
  QTest::mouseClick(e->findChild<QPushButton*>("reimprimer"), Qt::LeftButton);
  QDialog* d = dialogue("formatImpression");
  ASSERT_NE(d, nullptr);
  auto* thermique = d->findChild<QRadioButton*>("format_thermique");
  EXPECT_EQ(thermique->text(), "Format Thermique (58mm)");
  thermique->click();
  // Cancelling the dialog does not undo the choice: the screen's format is still the thermal one
  // afterwards.
  QTest::mouseClick(d->findChild<QPushButton*>("annulerFormat"), Qt::LeftButton);
  EXPECT_EQ(e->format(), "thermique");
}

TEST_F(RecuCoopecTest, UnEchecDImpressionSeDitEtLaisseReimprimer) {
  // Set before the screen opens, since opening prints at once. The journal capture must be in
  // place by then for the same reason.
  _spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  CaptureJournal journal;
  ImpressionCoopecScreen* e = ouvrir(false);
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur impression: "))
      << BarreMessage::dernier().toStdString();
  EXPECT_TRUE(journal.contient("Erreur impression: "));
  EXPECT_TRUE(e->findChild<QPushButton*>("reimprimer")->isEnabled());
  _spool->dialogueRepond = SpoolImpression::Dialogue::imprime;
  attendre(e->imprimer());
  // The failed attempt is counted too: one dialog from opening, one from the retry.
  EXPECT_EQ(_spool->dialogues.size(), 2u);
}

// A long roll continues on a second page of the same size.
TEST_F(RecuCoopecTest, UnTicketLongContinueSurUneDeuxiemePage) {
  QVariantMap t = transaction();
  // Eight copies of 62 characters make an address of 496, too long for one page of the roll.
  t["adresse"] = QString("Avenue de la Libération, quartier Matonge, commune de Kalamu, ").repeated(8);
  const QByteArray ticket = recuCoopec::pdfThermique(RecuCoopec::depuisPreferences(t, false));
  const auto tailles = taillesPagesPdf(ticket);
  ASSERT_GE(tailles.size(), 2u);
  EXPECT_EQ(tailles.at(0), tailles.at(1));
  // Each page is 80 mm high, about 226.8 points; extra text adds a page and does not stretch the
  // first.
  EXPECT_NEAR(tailles.at(0).height(), 80 * 72 / 25.4, 1.5);
}

TEST_F(RecuCoopecTest, LeLogoDuDossierImg) {
  const QString img = chemins::dossierDocuments("img");
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  image.save(img + "/logo_old.png");
  // A name that only begins with "logo" is not accepted, while LOGO.JPG in capitals is. The empty
  // result must not be remembered, since the next call has to find the file just added.
  EXPECT_TRUE(recuCoopec::chargerLogo().isEmpty());
  image.save(img + "/LOGO.JPG", "JPG");
  EXPECT_FALSE(recuCoopec::chargerLogo().isEmpty());
}

}  // namespace recuTest
