/*
 * Renders parking tickets and receipts to PDF, reads each PDF back as text, page sizes and images,
 * and checks what a customer would see. The row or options passed in supply the document's own
 * data, while the header and cashier come from preferences, so those are set before generating.
 * The last test saves raw bytes through a screen and checks both the file and the notice shown.
 * File names there depend on the test clock, which is moved forward by hand to get a new name.
 */
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/chemins.h"
#include "documents_parking.h"
#include "parking_fixture.h"
#include "secteurs/parking/feuille_document_parking.h"
#include "secteurs/parking/parking_pdf.h"
#include "ui/avis.h"

namespace testParkingDocuments {

namespace {

Row ticket(const QVariant& paye, const QString& place = {}, const QString& agent = {}) {
  Row t{{"code_ticket", "PK25030711000042"},
        {"heure_entree", "2025-03-07 11:00:00"},
        {"type_vehicule", "Voiture"},
        {"devise", "FC"},
        {"mode_paiement", "Cash"},
        {"place_id", place},
        {"agent_entree", agent}};
  // An invalid QVariant leaves the key out of the row, whereas QVariant(QString()) is valid and
  // stores an empty value. The loop below relies on that difference to test both "missing" and
  // "empty".
  if (paye.isValid()) t.insert("montant_paye", paye);
  return t;
}

}  // namespace

TEST_F(ParkingTest, TicketEntreeEnteteQrEtBlocPrepaye) {
  pref("telephone", "+243 81 000 0000");
  const PdfParking t = lirePdfParking(ParkingPdf::genererTicketEntree(ticket(5000.0, "A-01", "Kahindo")));
  enregistrerPng(t, "ticket_entree");
  ASSERT_EQ(t.pages.size(), 1u);
  EXPECT_NEAR(t.tailles[0].width(), 204, 1);
  const QString texte = t.texte();
  for (const char* attendu :
       {"PARKING", "Tel: +243 81 000 0000", "TICKET DE STATIONNEMENT", "N° Ticket", "Plaque", "Place", "A-01",
        "Agent", "Kahindo", "PAYE (forfait)", "Sortie libre - ne paie plus a la sortie.",
        "Conservez ce ticket. Présentez-le à la sortie."})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
  // The pattern lets the blanks inside the amount be plain spaces or line breaks, so the check
  // does not depend on where the reader splits the text.
  EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("5\\s000\\sFC - Cash"))))
      << texte.toStdString();
  // Decoded from the page image, so this proves that the printed code can be scanned and holds
  // exactly the ticket code.
  EXPECT_EQ(lireCode(t.pages[0]), "PK25030711000042");

  // No prepaid block for 0, empty, missing or non-numeric; no empty Place or Agent line; "-" for no plate.
  double hauteurSansBloc = 0;
  for (const QVariant& paye :
       {QVariant(0.0), QVariant(QString()), QVariant(), QVariant(QStringLiteral("abc"))}) {
    const PdfParking s = lirePdfParking(ParkingPdf::genererTicketEntree(ticket(paye)), 150);
    EXPECT_FALSE(s.texte().contains("PAYE")) << paye.toString().toStdString();
    EXPECT_FALSE(s.texte().contains("Place"));
    EXPECT_FALSE(s.texte().contains("Agent"));
    EXPECT_TRUE(s.texte().contains("Plaque -") || s.texte().contains("Plaque\n-")) << s.texte().toStdString();
    // Overwritten on each turn, so the "abc" ticket's height is the one compared afterwards. The
    // gap to the first ticket covers its Place and Agent lines as well as the prepaid block.
    hauteurSansBloc = s.tailles[0].height();
  }
  // The page is as tall as its content.
  EXPECT_GT(t.tailles[0].height(), hauteurSansBloc + 30);
  // A text amount is read as a number and printed like any other.
  EXPECT_TRUE(lirePdfParking(ParkingPdf::genererTicketEntree(ticket(QStringLiteral("2500"))), 100)
                  .texte()
                  .contains(QRegularExpression(QStringLiteral("2\\s500\\sFC - Cash"))));
}

TEST_F(ParkingTest, RecuDePaiementLignesEtMontant) {
  pref("entreprise", "Parking Tshatshi");
  pref("adresse", "Av. du Port 12");
  OptionsRecuParking o;
  o.codeTicket = "PK25030711000042";
  o.entree = "2025-03-07 09:00:00";
  o.sortie = "2025-03-07 11:00:00";
  // Deliberately not the gap between the two times, which is 120 minutes. Finding "2h 05" rather
  // than "2h 00" proves that the receipt prints this field and does not compute the stay.
  o.dureeMinutes = 125;
  const PdfParking r =
      lirePdfParking(ParkingPdf::genererRecu("FC", "Stationnement", "Cash", "AB123", 25000, o));
  enregistrerPng(r, "recu");
  EXPECT_NEAR(r.tailles[0].width(), 204, 1);
  // Qt Pdf reads the narrow no-break space of "25 000,00" back as a plain one.
  const QString texte = r.texte().replace(QChar(0x202f), u' ');
  // The cashier is never passed to genererRecu: the name is read from preferences, which is why
  // emptying "nom" further down removes the line.
  for (const char* attendu : {"Parking Tshatshi", "Av. du Port 12", "REÇU DE PAIEMENT", "2025-03-07 11:00:00",
                              "Stationnement", "PK25030711000042", "AB123", "2h 05", "TOTAL", "25 000,00 FC",
                              "Caissier: Kahindo", "Merci de votre visite"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();

  // The bare receipt: Date, Objet and Mode only; a zero duration still printed; no cashier without a name.
  pref("nom", "");
  OptionsRecuParking zero;
  // Zero is not the same as unset: the default options used for "nu" print no "Durée", while this
  // one must print "0 min".
  zero.dureeMinutes = 0;
  const QString nu =
      lirePdfParking(ParkingPdf::genererRecu("USD", "Pénalité ticket perdu", "", "", 10)).texte();
  for (const char* absent : {"Ticket", "Plaque", "Client", "Entrée", "Sortie", "Durée", "Caissier"})
    EXPECT_FALSE(nu.contains(QString::fromUtf8(absent))) << absent;
  // The label stays even though the mode passed in is empty, unlike the plate, whose line
  // disappears.
  EXPECT_TRUE(nu.contains("Mode"));
  EXPECT_TRUE(lirePdfParking(ParkingPdf::genererRecu("FC", "Stationnement", "Cash", "", 0, zero))
                  .texte()
                  .contains("0 min"));
}

TEST(ParkingDocuments, DureeLisible) {
  // Minutes take two digits once there is an hour, and hours are never turned into days: 1600 = 26
  // × 60 + 40 gives "26h 40".
  const struct {
    int minutes;
    const char* attendu;
  } cas[] = {{0, "0 min"}, {59, "59 min"}, {60, "1h 00"}, {125, "2h 05"}, {1500, "25h 00"}, {1600, "26h 40"}};
  for (const auto& c : cas) EXPECT_EQ(ParkingPdf::_formatDuree(c.minutes), c.attendu) << c.minutes;
}

TEST_F(ParkingTest, SauvegardeDansQuovaneEtDossierImpossible) {
  QTemporaryDir documents;
  chemins::setDossierDocuments(documents.path());
  QWidget ecran;
  ecran.resize(400, 300);
  // The screen must be visible for the notices to appear; the end of the test hides it to check
  // the opposite.
  ecran.show();
  feuilleDocumentParking::sauvegarder(&ecran, "un", "recu_parking");
  const QString chemin = documents.path() + "/Quovane/recu_parking_250307_110000.pdf";
  EXPECT_TRUE(QFileInfo::exists(chemin));
  EXPECT_EQ(Avis::dernier(), "Enregistré : " + QDir::toNativeSeparators(chemin));
  // The same second replaces the file.
  feuilleDocumentParking::sauvegarder(&ecran, "deux", "recu_parking");
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Exactly "deux": the second save neither appends to the first nor picks another name.
  EXPECT_EQ(f.readAll(), "deux");

  // A name that cannot be written: the failure is told, not a success.
  QDir().mkpath(documents.path() + "/Quovane/ticket_parking_250307_110000.pdf");
  // A directory already bears the name this save will build, so the file cannot be opened for
  // writing.
  feuilleDocumentParking::sauvegarder(&ecran, "x", "ticket_parking");
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur de sauvegarde : ")) << Avis::dernier().toStdString();
  // A screen already closed hears nothing, though the file is written.
  ecran.hide();
  // One second later the name ends in 110001, so the file found below can only come from this
  // save.
  horloge::avancer(1000);
  feuilleDocumentParking::sauvegarder(&ecran, "y", "recu_parking");
  EXPECT_TRUE(QFileInfo::exists(documents.path() + "/Quovane/recu_parking_250307_110001.pdf"));
  // Still the notice of the earlier failure: the successful save on the hidden screen has not
  // replaced it.
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur de sauvegarde : "));
  // The folder setting outlives the test, while the temporary directory is deleted when
  // "documents" goes out of scope.
  chemins::setDossierDocuments({});
}

}  // namespace testParkingDocuments
