/*
 * Checks a gym subscription receipt from the payment map to its lines, its A4 and roll PDFs, the
 * shared text and the print job. The fixture sets the firm's details, fixes the clock, and
 * collects print jobs in spool and shares in partages. Opening the receipt screen prints at once,
 * so the tests wait for that job and for occupe() to turn false before they act on the screen.
 * EntreesRecuSalle::lire() turns the payment and the preferences into what the PDF builders print.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>

#include "core/chemins.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "salle_support.h"
#include "secteurs/salle_sport/imprimer_abonnement_salle.h"
#include "support/ecran_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/partage.h"

namespace recuTest {

namespace {
// A complete payment; tests remove or empty keys in a copy to reach the fallbacks.
QVariantMap paiement() {
  return {{"nom", "Ali Kasongo"},
          {"telephone", "0810000001"},
          {"categorie", "ACCES"},
          {"montant", 15000.0},
          {"devise", "FC"},
          {"mode_paiement", "MPESA"},
          {"date_paiement", "2025-03-01"},
          {"date_echeance", "2025-04-01"},
          {"iu", "V1234567890120ABC"},
          {"user", "Josée"}};
}
// Flattens the lines to "label=value", so that one comparison covers their order, their wording
// and the lines left out.
QStringList valeurs(const QVariantMap& m) {
  QStringList l;
  for (const auto& [libelle, v] : recuSalle::lignes(m)) l << libelle + "=" + v;
  return l;
}
}  // namespace

class RecuSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    // The mention is the text "null", which has to be treated as no mention; the ticket test
    // checks that the word is not printed.
    reglerPreferences(
        {"entreprise=Gym Olympe", "adresse=Av. du Stade 4", "telephone=0990001122", "mention_facture=null"});
    impression.emplace(QDir(dossier()).filePath("docs"), "Imprimante caisse", partages);
    spool = impression->spool;
    horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30)));
  }
  void TearDown() override {
    // Released before the base fixture is torn down. It was also given partages, which is declared
    // after it and would otherwise be destroyed first.
    impression.reset();
    TestSalle::TearDown();
  }
  std::optional<ImpressionRecuEssai> impression;
  std::shared_ptr<SpoolImpression> spool;
  QList<Partage> partages;
};

TEST_F(RecuSalle, OuvertureImprimeUneFoisEnA4PuisLeFormatResteChoisi) {
  auto* e = new ImprimerAbonnementSalle(paiement());
  _nav->push(e);
  // Both conditions are needed: the job can reach the spool while the screen is still busy.
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1 && !e->occupe(); }));
  laisserPasserTempsReel(80);  // a second receipt, were one sent, would show up meanwhile
  ASSERT_EQ(spool->travaux().size(), 1u);
  const QJsonObject t = spool->travaux()[0];
  EXPECT_EQ(t["imprimante"].toString(), "Imprimante caisse");  // the receipt printer: usage recu
  // The job name ends with the clock's milliseconds, which can be compared exactly because the
  // clock is fixed.
  EXPECT_EQ(t["tache"].toString(), "Recu_abonnement_" + QString::number(horloge::epochMs()));
  const QByteArray pdf = spool->pdf(1);
  ASSERT_FALSE(taillesPagesPdf(pdf).empty());
  // An A4 page is 210 mm wide, or 210 × 72 / 25.4 ≈ 595 points.
  EXPECT_NEAR(taillesPagesPdf(pdf)[0].width(), 595, 1);
  const std::vector<QImage> pages = rendrePagesPdf(pdf, 150);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(lireCodes(pages[0]).value(0), "V1234567890120ABC");
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(pdf);
    for (const char* attendu : {"REÇU D'ABONNEMENT", "Gym Olympe", "Tel: 0990001122", "Opérateur : Josée",
                                "Date d'édition : 01/03/2025 10:20", "Abonnement accès salle", "15 000,00 FC",
                                "Scannez pour vérifier"})
      EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  }
  for (const QImage& p : pages) capturer(p, "salle_recu_a4");
  capturerSalle(e, "recu_ecran");
  // The thousands are grouped by a narrow no-break space and the currency follows a no-break
  // space, so ordinary spaces would not compare equal.
  EXPECT_EQ(e->findChild<QLabel*>("valeur_Montant payé")->text(), "15\u202F000,00\u00a0FC");

  QDialog* d = e->montrerChoixFormat();
  EXPECT_TRUE(d->findChild<QRadioButton*>("format_a4")->isChecked());
  capturerSalle(d, "recu_format");
  // The format is recorded when the button is toggled, not when the dialogue is confirmed.
  d->findChild<QRadioButton*>("format_thermique")->setChecked(true);
  cliquer(d, "annuler");
  EXPECT_EQ(e->format(), "thermique");  // kept although the dialog was cancelled
  e->montrerChoixFormat();
  d = fenetreOuverte("formatImpression");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QRadioButton*>("format_thermique")->isChecked());
  cliquer(d, "imprimer");
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2 && !e->occupe(); }));
  // The second job must be as wide as the roll, about 164 points, which proves that the remembered
  // format reached the printer.
  EXPECT_NEAR(taillesPagesPdf(spool->pdf(2))[0].width(), 164, 1);
}

// An absent key and an empty one differ. Without mode_paiement the receipt says Cash and without
// date_echeance it shows a dash, but an empty value prints as empty. An empty telephone drops its
// line altogether, and an amount that cannot be read becomes 0,00.
TEST_F(RecuSalle, LignesSelonLesClesPresentesOuAbsentes) {
  QVariantMap m = paiement();
  m["categorie"] = "JOUR";
  m["telephone"] = "";
  m.remove("date_echeance");
  m.remove("mode_paiement");
  m["montant"] = "pas un nombre";
  EXPECT_EQ(valeurs(m).join('|'),
            "Abonné=Ali Kasongo|Type=Abonnement accès salle|Montant payé=0,00\u00a0FC|Mode de paiement=Cash|"
            "Date de paiement=01/03/2025|Date de fin=—|N° Reçu=V1234567890120ABC");
  // Works on the map already altered above, so the telephone is still empty and its line still
  // missing.
  m["categorie"] = "COACHING";
  m["date_echeance"] = "";
  m["mode_paiement"] = "";
  m["montant"] = "2500.5";
  EXPECT_EQ(
      valeurs(m).join('|'),
      "Abonné=Ali Kasongo|Type=Coaching personnalisé|Montant payé=2\u202F500,50\u00a0FC|Mode de paiement=|"
      "Date de paiement=01/03/2025|Date de fin=|N° Reçu=V1234567890120ABC");

  // The operator: the payment's user, else the user signed in, even when the payment's is empty.
  EXPECT_EQ(EntreesRecuSalle::lire(paiement()).operateur, "Josée");
  m.remove("user");
  EXPECT_EQ(EntreesRecuSalle::lire(m).operateur, "Caissier");
  m["user"] = "";
  EXPECT_EQ(EntreesRecuSalle::lire(m).operateur, "");
}

TEST_F(RecuSalle, TicketLargeurMentionEtTextePartage) {
  EntreesRecuSalle e = EntreesRecuSalle::lire(paiement());
  // Read before a width is chosen below: with no choice made, the default passed in is returned.
  EXPECT_DOUBLE_EQ(LargeurTicket::largeurPdfOu(recuSalle::kLargeurRouleauDefaut), 164.41);
  const QByteArray sans = recuSalle::pdfThermique(e, 164.41);
  ASSERT_FALSE(taillesPagesPdf(sans).empty());
  EXPECT_NEAR(taillesPagesPdf(sans)[0].width(), 164, 1);
  EXPECT_NEAR(taillesPagesPdf(sans)[0].height(), 255, 1);
  LargeurTicket::choisir(LargeurTicket::de(80));
  const double l80 = LargeurTicket::largeurPdfOu(recuSalle::kLargeurRouleauDefaut);
  // For a chosen roll the PDF takes the printable width, not the 80 mm of the paper, converted to
  // points.
  EXPECT_NEAR(l80, LargeurTicket::de(80).imprimableMm * kPointsParMm, 0.01);
  // Changed after the first PDF was built, so the same entries give one ticket without the mention
  // and one with it.
  e.mention = "Merci et à bientôt";
  const QByteArray avec = recuSalle::pdfThermique(e, l80);
  EXPECT_NEAR(taillesPagesPdf(avec)[0].width(), l80, 1);
  if (pdftotextDisponible()) {
    EXPECT_FALSE(texteDuPdf(sans).contains("null"));
    EXPECT_TRUE(texteDuPdf(avec).contains("Merci et à bientôt"));
    EXPECT_TRUE(texteDuPdf(sans).contains("0810000001"));
  }
  const std::vector<QImage> pages = rendrePagesPdf(avec, 300);
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(lireCodes(pages[0]).value(0), "V1234567890120ABC");
  for (const QImage& p : pages) capturer(p, "salle_recu_rouleau");

  auto* ecran = new ImprimerAbonnementSalle(paiement());
  _nav->push(ecran);
  ASSERT_TRUE(attendreQue([&] { return !spool->travaux().empty() && !ecran->occupe(); }));
  cliquer(ecran, "partager");
  ASSERT_EQ(partages.size(), 1);
  // The share carries text alone, with no file attached. That text leaves out the telephone and
  // the operator, although the payment has both.
  EXPECT_TRUE(partages[0].fichier.isEmpty());
  EXPECT_EQ(
      partages[0].texte,
      "REÇU D'ABONNEMENT — Gym Olympe\n-------------------\nAbonné : Ali Kasongo\n"
      "Type : Abonnement accès salle\nMontant : 15\u202F000,00\u00a0FC\nMode : MPESA\nPayé le : 01/03/2025\n"
      "Valable jusqu'au : 01/04/2025\nN° Reçu : V1234567890120ABC\n-------------------\n"
      "Merci de votre confiance\n");
}

}  // namespace recuTest
