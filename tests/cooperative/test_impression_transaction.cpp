/*
 * Checks transaction receipts by reading back the PDFs: page sizes, text and scanned codes.
 * Opening the ImpressionTransaction screen prints an A4 page by itself and sends the matching
 * operation to the test server, while the roll format is picked afterwards in a dialog;
 * SpoolImpression collects what is printed or previewed. Other tests render through
 * recuTransaction without a screen, to compare operations. The receipts start from one withdrawal
 * map whose keys are then changed, so its figures and the expected texts must be changed together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRadioButton>

#include "cooperative_support.h"
#include "impression/aide_pdf.h"
#include "impression/largeur_ticket.h"
#include "secteurs/cooperative/impression_transaction.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"

namespace impressionTransactionTest {

namespace {
// The figures agree with one another: 2% of 1234567.5 is the fee of 24691.35, and together they
// make the 1259258.85 debited. The digits 270305090407 in iu reappear in the A4 code as 05/03/2027
// 09:04:07, a time of day that the date key does not hold.
QVariantMap retrait() {
  return {
      {"iu", "C270305090407AB"},
      {"numero_compte", "2270305"},
      {"type", "Epargne"},
      {"produit", "Epargne 2%"},
      {"operation", "retrait"},
      {"montant", 1234567.5},
      {"devise", "USD"},
      {"client", "Bora P Jean"},
      {"type_client", "Effectif"},
      {"succursaleNom", "Goma"},
      {"mode_paiement", "Cash"},
      {"frais", 24691.35},
      {"produit_details",
       QVariantMap{{"pourcentage_dat", 5}, {"pourcentage_retrait", 2}, {"frequence_interet", "Mensuelle"}}},
      {"date", "2027-03-05"}};
}
const QString kFine = QString(QChar(0x202F));
}  // namespace

class RecuTransactionTest : public TestCooperative {
 protected:
  void SetUp() override {
    // The base fixture goes first. The spool and the preferences must be ready before a screen
    // opens, because opening prints at once and the receipt shows the cashier's name from nom.
    // mention_facture holds the word "null", which must not appear on the roll.
    TestCooperative::SetUp();
    raccorderCooperative();
    _spool = SpoolImpression::installer();
    reglerPreferences(
        {"entreprise=Coopec Umoja", "nom=Caissière Amani", "meruva=oui", "mention_facture=null"});
    _nav = ouvrirNavigateur(900, 700);
  }
  void TearDown() override {
    // Dialogs are closed before the navigator is deleted, and the spool is released after both, so
    // it outlasts the screens that print to it. The base fixture is taken down last.
    fermerDialogues();
    delete _nav;
    _spool.reset();
    TestCooperative::TearDown();
  }
  ImpressionTransaction* ouvrir(const QVariantMap& t) {
    auto* e = dynamic_cast<ImpressionTransaction*>(_nav->push("ImpressionTransaction", t));
    EXPECT_NE(e, nullptr);
    // Some output has to appear first, since impressionEnCours could also read false before the
    // automatic print has begun. A dialog or a job will do here, so a test that needs a dialog
    // waits for it again.
    EXPECT_TRUE(attendreQue([this] { return _spool->dialogues.size() + _spool->travaux().size() >= 1; }));
    EXPECT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
    return e;
  }
  std::shared_ptr<SpoolImpression> _spool;
  // Owned by the fixture: created in SetUp and deleted in TearDown.
  Navigateur* _nav = nullptr;
};

// Opening prints one A4 page by itself; the thermal page follows the roll width with the stamp.
TEST_F(RecuTransactionTest, ImpressionA4AutomatiqueEtRouleau) {
  semis(DatabaseService::instance())
      .insert("operations", {{"iu", "C270305090407AB"},
                             {"iu_membre", "IU-Bora"},
                             {"montant", 1234567.5},
                             {"idm", "M1"},
                             {"id_suc", "S1"},
                             {"status", "0"}});
  // A second operation of the same firm and branch, there to show that opening one receipt does
  // not send the others.
  semis(DatabaseService::instance())
      .insert("operations", {{"iu", "C-AUTRE"}, {"idm", "M1"}, {"id_suc", "S1"}});
  ImpressionTransaction* e = ouvrir(retrait());
  ASSERT_TRUE(attendreQue([&] { return !_spool->dialogues.empty(); }));
  ASSERT_EQ(_spool->dialogues.size(), 1u);
  EXPECT_EQ(_spool->dialogues.front().nomTache, "Reçu_Transaction_C270305090407AB");
  const QByteArray a4 = _spool->dialogues.front().pdf;
  // The longest receipt (a withdrawal, its fee and the product's terms) is one page, footer included.
  ASSERT_EQ(taillesPagesPdf(a4).size(), 1u);
  // A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.3 points.
  EXPECT_NEAR(taillesPagesPdf(a4).front().width(), 595, 1);
  const QString texte = texteDuPdf(a4);
  // The amount is expected here with a dot and no grouping, whereas the fee and the sum below use
  // French grouping and a comma.
  EXPECT_TRUE(texte.contains("1234567.50")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Taux de retrait:"));
  // The fee left the account with the amount: both are on the receipt, and their sum.
  EXPECT_TRUE(texte.contains("Frais de retrait")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("24 691,35 USD")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("1 259 258,85 USD")) << texte.toStdString();
  EXPECT_TRUE(texte.contains("Caissière Amani"));
  // The code is decoded from the rendered page image, so a code that is drawn but unreadable fails
  // the test.
  const QStringList codesA4 = lireCodes(rendrePagesPdf(a4).front());
  ASSERT_FALSE(codesA4.isEmpty());
  EXPECT_EQ(
      codesA4.first(),
      "ID:C270305090407AB|DATE:05/03/2027 09:04:07|MONTANT:1234567.5USD|TYPE:Epargne|OPERATION:retrait");
  // The one row sent: that reference only.
  ASSERT_TRUE(
      attendreQue([this] { return !serveurEssai().requetesRecues(suiviOperations::kEnvoi).isEmpty(); }));
  const QJsonArray envoyees =
      QJsonDocument::fromJson(
          serveurEssai().requetesRecues(suiviOperations::kEnvoi).last().champ("operations").toUtf8())
          .array();
  ASSERT_EQ(envoyees.size(), 1);
  EXPECT_EQ(envoyees[0].toObject().value("iu").toString(), "C270305090407AB");

  // The thermal page, chosen in the dialog.
  LargeurTicket::choisir(LargeurTicket::de(80));
  e->montrerChoixFormat();
  QDialog* d = nullptr;
  // montrerChoixFormat does not hand the dialog over, so it is polled for among the top-level
  // windows by object name and visibility.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "formatImpression" && w->isVisible()) d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  }));
  EXPECT_TRUE(d->findChild<QRadioButton*>("format_a4")->isChecked());
  d->findChild<QRadioButton*>("format_thermique")->setChecked(true);
  d->findChild<QPushButton*>("imprimerFormat")->click();
  // No receipt printer chosen: the roll opens in the viewer.
  ASSERT_TRUE(attendreQue([this] { return !_spool->apercus.empty(); }));
  ASSERT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
  const QByteArray rouleau = _spool->apercus.back().pdf;
  ASSERT_FALSE(rouleau.isEmpty());
  EXPECT_NEAR(taillesPagesPdf(rouleau).front().width(), LargeurTicket::largeurPdfOu(58 * kPointsParMm), 1);
  // fr_FR groups with a narrow no-break space (pdftotext shows it as a plain one).
  EXPECT_TRUE(caracteresCopiables(rouleau).contains(kFine));
  const QString t2 = texteDuPdf(rouleau);
  EXPECT_TRUE(t2.contains("1 234 567,50")) << t2.toStdString();
  EXPECT_TRUE(t2.contains("Frais:"));
  EXPECT_TRUE(t2.contains("24 691,35")) << t2.toStdString();
  EXPECT_TRUE(t2.contains("Total débité:"));
  EXPECT_TRUE(t2.contains("1 259 258,85")) << t2.toStdString();
  EXPECT_FALSE(t2.contains("null"));
  EXPECT_TRUE(t2.contains("Application: MERUVA"));
  // The roll is 80 mm high: the end flows onto a second page.
  QStringList codes;
  // Each page is scanned, because the code may land on either side of the page break.
  for (const QImage& page : rendrePagesPdf(rouleau)) codes << lireCodes(page);
  ASSERT_FALSE(codes.isEmpty());
  // Shorter than the A4 code: no labels, no time of day, no type and no operation.
  EXPECT_EQ(codes.first(), "C270305090407AB|05/03/2027|1234567.5USD");
  capturerPdf(a4, "cooperative_recu_a4");
  capturerPdf(rouleau, "cooperative_recu_rouleau");
  // Clears the chosen width so that later tests do not inherit 80 mm.
  LargeurTicket::choisir(std::nullopt);
}

// A deposit has no fee line, a grant prints its rate, an unlabeled code prints as stored; a row the
// device does not hold sends nothing and prints all the same.
TEST_F(RecuTransactionTest, LignesSelonLOperationEtEnvoiSansLigne) {
  struct Cas {
    const char* type;
    const char* operation;
    const char* present;
    const char* absent;
  } cas[] = {{"Epargne", "depot", "Dépôt", "Frais:"},
             {"Credit", "octroi", "Taux intérêt:", "Frais:"},
             {"Credit", "ajustement", "ajustement", "Taux intérêt:"}};
  for (const Cas& c : cas) {
    // Each case keeps the withdrawal's fee and product terms in the map, so a missing "Frais:" or
    // "Taux intérêt:" line comes from the operation and not from missing data.
    RecuTransaction r = RecuTransaction::depuisPreferences(retrait());
    r.transaction["type"] = c.type;
    r.transaction["operation"] = c.operation;
    const QString t = texteDuPdf(recuTransaction::pdfThermique(r));
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.present))) << c.operation;
    EXPECT_FALSE(t.contains(QString::fromUtf8(c.absent))) << c.operation;
  }
  EXPECT_EQ(attendre(suiviOperations::envoiOperations({}, "INCONNU")), "Aucune donnée à synchroniser !");
  QVariantMap sansIu = retrait();
  sansIu.remove("iu");
  // Without iu the receipt takes its number from numero_compte.
  EXPECT_EQ(RecuTransaction::depuisPreferences(sansIu).numero(), "2270305");
}

// A repayment receipt shows the loan after it, the remaining balance included, on both formats.
TEST_F(RecuTransactionTest, LeRecuDUnRemboursementDitCeQuiReste) {
  QVariantMap t = retrait();
  t["type"] = "Credit";
  t["operation"] = "rembours";
  t["montant"] = 100.5;
  // 500 + 12.5 + 0 - 100.5 leaves 412.00. rembours already counts this payment, so montant is not
  // subtracted again; doing so would print 311.50.
  t["pret"] = QVariantMap{{"octroi", 500.0}, {"interet", 12.5}, {"rembours", 100.5}, {"penalite", 0.0}};
  const RecuTransaction r = RecuTransaction::depuisPreferences(t);
  for (const QString& texte :
       {texteDuPdf(recuTransaction::pdfA4(r)), texteDuPdf(recuTransaction::pdfThermique(r))})
    for (const char* attendu : {"Octroi", "500,00 USD", "Intérêts", "12,50 USD", "Remboursé", "100,50 USD",
                                "Reste à payer", "412,00 USD"})
      EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  // A withdrawal has no pret, and its receipt must not show a balance line.
  EXPECT_FALSE(texteDuPdf(recuTransaction::pdfThermique(RecuTransaction::depuisPreferences(retrait())))
                   .contains(QString::fromUtf8("Reste à payer")));
}

}  // namespace impressionTransactionTest
