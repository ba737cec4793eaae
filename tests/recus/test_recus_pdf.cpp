/*
 * Prints receipts to PDF, on the thermal roll and on A4, and checks the text, page sizes and QR
 * codes read back from them. A test puts sales in the table, hands the receipt's header over
 * through TransmissionRecu, then calls a generator with an empty argument; the generator finds the
 * invoice through that header, so the header must be written first. The secteur preference decides
 * which wording and which blocks appear. The clock is fixed, so dates and day ranks do not depend
 * on when the tests run.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <functional>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "impression/aide_pdf.h"
#include "impression/largeur_ticket.h"
#include "recus/recu_a4.h"
#include "recus/recu_thermique.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
// tot_pv is worked out before champs is applied: 2 at 5 gives 10. A caller that overrides qte or
// pv through champs must give tot_pv as well.
qint64 venteRecu(const QString& facture, const QString& produit, double qte, double pv, const QString& devise,
                 const QVariantMap& champs = {}) {
  Row r{{"facture", facture},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"status", "0"},
        {"produit", produit},
        {"qte", qte},
        {"pv", pv},
        {"tot_pv", qte * pv},
        {"devise", devise},
        {"client", "Kabila"},
        {"date_operation", "2026-12-17"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    return semis(DatabaseService::instance()).insert("ventes", r);
  }
}

void remettre(const QString& facture, const QString& client,
              const std::function<void(TransmissionRecu&)>& plus = {}) {
  TransmissionRecu h;
  h.facture = facture;
  h.client = client;
  h.modepai = "Cash";
  // The callback runs after the common fields and before the write, so it can add to them or
  // replace them. Calling an empty std::function would throw, hence the test.
  if (plus) plus(h);
  h.ecrire();
}

// Each line of the page as pdftotext lays it out, blanks removed, so that a label and its value
// at the two edges of the roll read as one word.
QString texteSansEspaces(const QByteArray& pdf) {
  QProcess p;
  // The two dashes make pdftotext read the PDF from standard input and write the text to standard
  // output, so no temporary file is needed.
  p.start("pdftotext", {"-layout", "-", "-"});
  p.write(pdf);
  // Closing the channel marks the end of the PDF; without it pdftotext would go on waiting for
  // input until the timeout.
  p.closeWriteChannel();
  p.waitForFinished(20000);
  QString t = QString::fromUtf8(p.readAllStandardOutput());
  // Line breaks are kept, so an expected text must sit on one printed line to be found. The two
  // no-break spaces used in amounts go as well: an amount printed as 25 000 FC is looked for as
  // 25000FC.
  t.remove(QRegularExpression("[ \\t\\x{202F}\\x{00A0}]"));
  return t;
}
}  // namespace

class RecusPdf : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The skip leaves SetUp at once, before the base is opened and the clock fixed. GoogleTest
    // still calls TearDown, which therefore must not count on either.
    if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext manquant";
    raccorderEcole();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.ecrireEnLot([&] {
      reglerPreferences({"idm=M1", "idsuc=S1", "entreprise=Ets Lumière Kinshasa", "nomsuccursale=Gombe",
                         "adresse=12, av. du Commerce", "telephone=+243 810 000 000", "nom=Amani",
                         "taux=2300", "afficher_qrcode=oui", "numero_ordre_facture=oui", "meruva=oui"});
    });
    // This is the day venteRecu gives its sales by default. Sales of the day's receipt and the
    // printed date agree because of it; change both together.
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    // The width is chosen through a static call and would otherwise carry over from one test to
    // the next.
    LargeurTicket::choisir(std::nullopt);
    TestDonnees::TearDown();
  }
  static QByteArray thermique() { return attendre(RecuThermique::genererPdf10({})); }
  static QByteArray a4() { return attendre(RecuA4::genererPdfA4({})); }
};

TEST_F(RecusPdf, BoutiqueDeuxDevisesAvecCredit) {
  PreferencesStore::instance().setString("secteur", "BOUTIQUE");
  // Two earlier sales with status 5 to the same client make up his open credit: 20000 + 5000 =
  // 25000 FC, the total due checked below. Their dates also keep them out of the day's ranking, so
  // F7 is number 1.
  venteRecu("C1", "Riz", 1, 20000, "FC", {{"status", "5"}, {"date_operation", "2026-12-01"}});
  venteRecu("C2", "Sucre", 1, 5000, "FC", {{"status", "5"}, {"date_operation", "2026-12-05"}});
  venteRecu("F7", "Huile de palme raffinée 5 L", 2, 5, "USD");
  // The unit price is chosen so that the line comes to 23000 FC, which is 10 USD at the rate of
  // 2300. With the 10 USD of oil the invoice is worth 20 USD, or 23000 + 23000 = 46000 FC.
  venteRecu("F7", "Savon", 1.5, 23000 / 1.5, "FC");
  remettre("F7", "Kabila");
  for (int mm : {80, 58}) {
    LargeurTicket::choisir(LargeurTicket::de(mm));
    const QByteArray pdf = thermique();
    const QString t = texteSansEspaces(pdf);
    EXPECT_TRUE(t.contains("FactureN°C1")) << mm;
    EXPECT_TRUE(t.contains("FactureN°C2"));
    EXPECT_TRUE(t.contains("FACTURE(ASOLDER)"));
    EXPECT_TRUE(t.contains("TOTALGENERAL"));
    EXPECT_TRUE(t.contains("N°Ord:1"));
    // Read from the PDF itself, because texteSansEspaces has already removed this character from
    // t.
    EXPECT_TRUE(caracteresCopiables(pdf).contains(QChar(0x202F)));  // the grouping space prints
    const auto tailles = taillesPagesPdf(pdf);
    ASSERT_FALSE(tailles.empty());
    EXPECT_NEAR(tailles.front().height(), 323, 1);
    // PDF sizes are in points, 72 to an inch of 25.4 mm: a printable width of 50.8 mm would give
    // 144 points. One point of rounding is allowed.
    EXPECT_NEAR(tailles.front().width(), LargeurTicket::de(mm).imprimableMm * 72 / 25.4, 1);
    QStringList codes;
    // Codes are gathered from all pages, so the check does not depend on which page the QR code
    // falls on.
    for (const QImage& page : rendrePagesPdf(pdf)) codes << lireCodes(page);
    EXPECT_TRUE(codes.contains("F7")) << codes.join('|').toStdString();
    capturerPdf(pdf, QStringLiteral("recu_boutique_%1mm").arg(mm));
    if (mm != 80) continue;
    // On the narrow roll the rows wrap at the firm's sizes; the wide one holds each on a line.
    EXPECT_TRUE(t.contains("SITUATIONCREDITDUCLIENT"));
    EXPECT_TRUE(t.contains("Totaldu(FC)25000"));
    EXPECT_TRUE(t.contains("Equiv.USD:20,00$"));
    EXPECT_TRUE(t.contains("Equiv.FC:46000,00FC"));
    EXPECT_TRUE(t.contains("Date:2026-12-1709:05:03"));
    EXPECT_TRUE(t.contains("Succursale:Gombe"));
  }
}

TEST_F(RecusPdf, DollarsEnFrancs) {
  reglerPreferences({"secteur=BOUTIQUE", "convertir_enfc=oui", "taux=2500"});
  // 2 at 5 USD is 10 USD, and at 2500 the receipt shows 25000 FC with the 10 USD as a reminder.
  venteRecu("D1", "Clavier", 2, 5, "USD");
  remettre("D1", "");
  const QByteArray pdf = thermique();
  const QString t = texteSansEspaces(pdf);
  EXPECT_TRUE(t.contains("25000FC")) << t.toStdString();  // line total in francs, no sign in the table
  EXPECT_TRUE(t.contains("TotalTTC:25000FC"));
  EXPECT_TRUE(t.contains("SoitUSD:10"));
  EXPECT_FALSE(t.contains("SITUATIONCREDIT"));
  capturerPdf(pdf, "recu_dollars_en_francs");
}

TEST_F(RecusPdf, EcoleHopitalRestaurant) {
  auto& p = PreferencesStore::instance();
  auto& db = DatabaseService::instance();
  p.setString("secteur", "ECOLE");
  // The sale below points to this pupil through its barcode, which equals the code here. Of the
  // 300 in fees, the sale pays 100 and 200 remain.
  db.insert("apprenants", {{"code", "MAT1"}, {"tot_frais", 300}, {"idm", "M1"}, {"id_suc", "S1"}});
  venteRecu("E1", "Frais scolaires T1", 1, 100, "FC",
            {{"id_categorie", "FRSC"}, {"operation", "2026-2027"}, {"barcode", "MAT1"}});
  remettre("E1", "Mwamba Grace");
  QString t = texteSansEspaces(thermique());
  EXPECT_TRUE(t.contains("BORDEREAUDEPAIEMENT")) << t.toStdString();
  EXPECT_TRUE(t.contains("Apprenant(e):MwambaGrace"));
  EXPECT_TRUE(t.contains("Totalapayer:300FC"));
  EXPECT_TRUE(t.contains("Totalpaye:100FC"));
  EXPECT_TRUE(t.contains("Resteapayer:200FC"));
  // The order number stays off a school receipt although the preference is on in SetUp.
  EXPECT_FALSE(t.contains("N°Ord"));

  p.setString("secteur", "HOPITAL");
  // The balance comes from this row, found through iup: 50 - 20 = 30. The sale of 20 below is not
  // taken off a second time, which would leave 10.
  semis(db).insert("patients", {{"iu", "P1"},
                                {"nom", "Mbuyi"},
                                {"total_facture", 50},
                                {"total_paye", 20},
                                {"idm", "M1"},
                                {"id_suc", "S1"}});
  venteRecu("H1", "Consultation", 1, 20, "USD");
  remettre("H1", "Mbuyi", [](TransmissionRecu& h) { h.iup = "P1"; });
  t = texteSansEspaces(thermique());
  EXPECT_TRUE(t.contains("Patient(e):Mbuyi"));
  EXPECT_TRUE(t.contains("Resteapayer:30$"));
  EXPECT_FALSE(t.contains("Client(e)"));
  // The A4 invoice says the cost and what is still owed too, in the line's currency.
  t = texteSansEspaces(a4());
  EXPECT_TRUE(t.contains("Montantapayer:50$")) << t.toStdString();
  EXPECT_TRUE(t.contains("Montantpaye:20$"));
  EXPECT_TRUE(t.contains("Resteapayer:30$"));
  EXPECT_FALSE(t.contains("20FC"));

  p.setString("secteur", "RESTAURANT");
  venteRecu("R1", "Poulet mayo", 1, 12.5, "USD");
  remettre("R1", "", [](TransmissionRecu& h) {
    h.tab = "T4";
    h.serveur = "Josué";
  });
  const QByteArray pdf = thermique();
  t = texteSansEspaces(pdf);
  EXPECT_TRUE(t.contains("Table:T4"));
  EXPECT_TRUE(t.contains("Serveur:Josué"));
  EXPECT_TRUE(t.contains("12,50$"));
  // 12.5 USD at the rate of 2300 from SetUp is 28750 FC.
  EXPECT_TRUE(t.contains("Equiv.enFC:28750"));
  capturerPdf(pdf, "recu_restaurant");
}

// A school fee receipt printed after a loyalty sale at a restaurant table shows nothing of that sale:
// every screen hands its receipt over through the one writer, which sets every key.
TEST_F(RecusPdf, RecuScolaireApresUneVenteFidelite) {
  reglerPreferences({"secteur=ECOLE", "fidelite_client=non"});
  remettre("R9", "Kasongo", [](TransmissionRecu& h) {
    h.telClient = "+243 990 111 222";
    h.tab = "T4";
    h.serveur = "Josué";
  });
  // The loyalty points are written by a separate call, after the header. They are thus among the
  // values that the school receipt has to clear.
  TransmissionRecu::ecrirePoints(QStringLiteral("12"), QStringLiteral("2027-01-31"), QStringLiteral("40"));
  DatabaseService::instance().insert("apprenants",
                                     {{"code", "MAT2"}, {"tot_frais", 300}, {"idm", "M1"}, {"id_suc", "S1"}});
  venteRecu("E2", "Frais scolaires T1", 1, 100, "FC",
            {{"id_categorie", "FRSC"}, {"operation", "2026-2027"}, {"barcode", "MAT2"}});
  PaiementScolaire::remettreRecu("E2", "Cash", "Mwamba Grace", "2026-2027");
  const TransmissionRecu lu = TransmissionRecu::lire();
  // The six fields are joined so that one comparison fails if a single one of them still holds
  // text.
  EXPECT_EQ(lu.pointFacture + lu.validitePoints + lu.soldePointsRestant + lu.telClient + lu.tab + lu.serveur,
            QString());
  const QString t = texteSansEspaces(thermique());
  EXPECT_TRUE(t.contains("Apprenant(e):MwambaGrace")) << t.toStdString();
  for (const char* ancien : {"ExpirationPts", "Pointsdecetachat", "Table:T4", "Serveur:Josué", "990111222"})
    EXPECT_FALSE(t.contains(QString::fromUtf8(ancien))) << ancien;
}

TEST_F(RecusPdf, LoyerAnnuelDonneSaPeriode) {
  auto& p = PreferencesStore::instance();
  p.setString("secteur", "LOCATION DES BIENS");
  // The printed period comes from this row, which shares its invoice number with the sale; neither
  // the sale nor the header names the month.
  semis(DatabaseService::instance())
      .insert("paiementloyer",
              {{"facture", "L1"}, {"mois", "Mars"}, {"annee", "2026"}, {"idm", "M1"}, {"id_suc", "S1"}});
  venteRecu("L1", "Loyer dépôt", 1, 300, "USD");
  // The board's word and the older one.
  for (const char* frequence : {"Année", "Annee", "Mois"}) {
    remettre("L1", "Kabila", [frequence](TransmissionRecu& h) { h.frequence = frequence; });
    EXPECT_TRUE(texteSansEspaces(thermique()).contains("Periode:Mars2026")) << frequence;
    EXPECT_TRUE(texteSansEspaces(a4()).contains("Mars2026")) << frequence;
  }
}

TEST_F(RecusPdf, A4) {
  auto& p = PreferencesStore::instance();
  p.setString("secteur", "BOUTIQUE");
  venteRecu("C1", "Riz", 1, 20000, "FC", {{"status", "5"}, {"date_operation", "2026-12-01"}});
  venteRecu("C2", "Sucre", 1, 5000, "FC", {{"status", "5"}, {"date_operation", "2026-12-05"}});
  // The 45 lines of 1 USD run the invoice over to a second page. With the 23000 FC added next,
  // worth 10 USD at 2300, the total is 55 USD.
  for (int i = 0; i < 45; ++i) venteRecu("A9", QStringLiteral("Article n° %1").arg(i + 1), 1, 1, "USD");
  venteRecu("A9", "Pagne wax", 1, 23000, "FC");
  remettre("A9", "Kabila");
  QByteArray pdf = a4();
  QString t = texteSansEspaces(pdf);
  EXPECT_GE(taillesPagesPdf(pdf).size(), 2u);
  // A4 is 210 mm wide, about 595 points.
  EXPECT_NEAR(taillesPagesPdf(pdf).front().width(), 595, 1);
  EXPECT_EQ(t.count("DESIGNATION"), 1);  // the header is not repeated on the next page
  EXPECT_TRUE(t.contains("SITUATIONCREDITDUCLIENT"));
  EXPECT_TRUE(t.contains("FactureN°C2"));
  EXPECT_TRUE(t.contains("TOTALGENERAL(taux2300)"));
  EXPECT_TRUE(t.contains("Equiv.USD:55,00$"));
  EXPECT_TRUE(t.contains("N°Ord:"));
  EXPECT_TRUE(t.contains("Articlen°45"));
  QStringList codes;
  for (const QImage& page : rendrePagesPdf(pdf)) codes << lireCodes(page);
  // The A4 code carries the client's name after the invoice number, whereas the thermal one holds
  // the number alone.
  EXPECT_TRUE(codes.contains("A9 -- Kabila")) << codes.join('|').toStdString();
  capturerPdf(pdf, "recu_a4_boutique");

  p.setString("secteur", "ECOLE");
  p.setString("convertir_enfc", "oui");
  // The amount due is found here through id_categorie, since this test records no pupil MAT9. With
  // conversion on, 120 USD at 2300 is 276000 FC; after the payment of 20, the 100 left make 230000
  // FC.
  DatabaseService::instance().insert(
      "fraisAutres", {{"code", "MIN"}, {"montant", 120}, {"devise", "USD"}, {"idm", "M1"}, {"id_suc", "S1"}});
  venteRecu("E5", "Minerval", 1, 20, "USD",
            {{"id_categorie", "MIN"}, {"operation", "2026-2027"}, {"barcode", "MAT9"}});
  remettre("E5", "Mwamba Grace");
  pdf = a4();
  t = texteSansEspaces(pdf);
  EXPECT_TRUE(t.contains("BORDEREAUDE"));  // wraps in the 150 pt title box
  EXPECT_TRUE(t.contains("INFORMATIONSAPPRENANT"));
  EXPECT_TRUE(t.contains("Totalapayer:276000,00FC")) << t.toStdString();
  EXPECT_TRUE(t.contains("Resteapayer:230000,00FC"));
  EXPECT_TRUE(t.contains("SoitUSD:20,00$"));
  capturerPdf(pdf, "recu_a4_ecole");
}
