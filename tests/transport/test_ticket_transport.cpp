#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/chemins.h"
#include "fixture_accueil_transport.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/transport/impression_transaction_transport.h"
#include "secteurs/transport/ticket_transport.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/partage.h"

namespace ticketTransportTest {

namespace tt = ticketTransport;

namespace {
// 10 000 for the seat and two services: 17 000 in all.
QVariantMap ticketCourse(bool services = true, const QVariant& devise = "FC") {
  QVariantMap t{{"client", "Ilunga"},
                {"telephone", "0990001122"},
                {"adresse", "Av. Lumumba"},
                {"destination", "Kananga"},
                {"siege", "A1"},
                {"montant", 17000.0},
                {"montant_transport", 10000.0},
                {"facture", "F20250314081530123"}};
  if (devise.isValid()) t.insert("devise", devise);
  if (services)
    t.insert("services", QVariantList{QVariantMap{{"libelle", "Bagage"}, {"montant", 5000.0}},
                                      QVariantMap{{"libelle", "Colis"}, {"montant", "2000,0"}}});
  else
    t.insert("montant_transport", 17000.0);
  return t;
}

EtatCadreImpression etat(const QString& mention = {}, const QString& meruva = {}) {
  EtatCadreImpression e;
  e.entreprise = "Trans Kasaï";
  e.operateur = "Mbuyi";
  e.mention = mention;
  e.meruva = meruva;
  return e;
}

}  // namespace

class TicketTransport : public FixtureAccueilTransport {
 protected:
  bool enLigne() const override { return false; }
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    impression.emplace(QDir(dossier()).filePath("docs"), "Ticket 80", partages);
    spool = impression->spool;
  }
  void TearDown() override {
    impression.reset();
    FixtureAccueilTransport::TearDown();
  }
  ImpressionTransactionTransport* ouvrir(const QVariantMap& ticket, size_t travaux) {
    auto* e = new ImpressionTransactionTransport(ticket);
    _nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return spool->travaux().size() == travaux && !e->impressionEnCours(); }));
    return e;
  }
  std::optional<ImpressionRecuEssai> impression;
  std::shared_ptr<SpoolImpression> spool;
  QList<Partage> partages;
};

TEST(TicketTransportDonnees, ServicesEtQr) {
  QVariantMap t = ticketCourse();
  t["services"] = QVariantList{QVariantMap{{"libelle", "Bagage"}}, QString("pas une ligne"),
                               QVariantMap{{"montant", 300}}};
  const QList<tt::ServiceTicket> s = tt::_servicesDe(t);
  ASSERT_EQ(s.size(), 2);
  EXPECT_EQ(s[0].libelle, "Bagage");
  EXPECT_EQ(s[0].montant.toDouble(), 0);
  EXPECT_EQ(s[1].libelle, "");
  t["services"] = QString("rien");
  EXPECT_TRUE(tt::_servicesDe(t).isEmpty());
  const QDateTime m(QDate(2025, 3, 14), QTime(8, 15, 30));
  EXPECT_EQ(tt::contenuQr(ticketCourse(), m), "Ilunga|17000.0|Kananga|A1|14/03/2025 08:15:30");
  EXPECT_EQ(tt::deviseTotal(ticketCourse(true, QVariant())), "USD");
  const QList<std::pair<QVariant, QString>> simples = {
      {5000, "5000.0"}, {QString("1500,5"), "1500.5"}, {QString("abc"), "0.0"}, {QVariant(), "0.0"}};
  for (const auto& [v, attendu] : simples) EXPECT_EQ(cadreImpression::montantSimple(v), attendu);
}

// The opening prints one A4 ticket whose QR codes read back; a roll reprint falls back on 58 mm
// pages 80 mm high; the next ticket prints A4 again.
TEST_F(TicketTransport, OuvertureImprimeUnA4PuisLeRouleau) {
  auto* e = ouvrir(ticketCourse(), 1);
  const QJsonObject travail = spool->travaux()[0];
  EXPECT_EQ(travail["imprimante"].toString(), "Ticket 80");
  EXPECT_EQ(travail["tache"].toString(), "Ticket_Transport_" + QString::number(horloge::epochMs()));
  const QByteArray a4 = spool->pdf(1);
  ASSERT_EQ(taillesPagesPdf(a4).size(), 1u);
  EXPECT_NEAR(taillesPagesPdf(a4)[0].width(), 595, 1);
  EXPECT_NEAR(taillesPagesPdf(a4)[0].height(), 842, 1);
  EXPECT_EQ(e->findChild<QLabel*>("valeur_5")->text(), "FC 17\u202F000,00");
  const std::vector<QImage> pages = rendrePagesPdf(a4, 200);
  // One code per read: the header's and the foot's halves apart.
  const QImage page = pages.at(0);
  for (const QImage& moitie : {page.copy(0, 0, page.width(), page.height() / 2),
                               page.copy(0, page.height() / 2, page.width(), page.height() / 2)})
    EXPECT_EQ(lireCodes(moitie), QStringList{"Ilunga|17000.0|Kananga|A1|14/03/2025 08:15:30"});
  EXPECT_TRUE(caracteresCopiables(a4).contains(QChar(0x202F)));
  if (pdftotextDisponible()) {
    const QString texte = texteDuPdf(a4);
    for (const char* attendu : {"TICKET DE TRANSPORT", "Trans Kasaï", "Adresse non définie",
                                "Tel: Non disponible", "Transport", "10000.0 FC", "5000.0 FC", "2000.0 FC",
                                "Opérateur: Mbuyi", "Signature du client", "Scannez pour vérifier"})
      EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  }
  capturer(e, "ticket_ecran");
  capturerPdf(a4, "transport_ticket_a4");
  ::capturer(pages.at(0), "transport_ticket_a4");

  ImprimantesChoisies::choisirRecu("Imprimante");
  e->montrerChoixFormat();
  QDialog* d = dialogue("dialogueFormat");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QRadioButton*>("formatA4")->isChecked());
  d->findChild<QRadioButton*>("formatThermique")->setChecked(true);
  capturer(d, "ticket_format");
  d->findChild<QPushButton*>("imprimerFormat")->click();
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2 && !e->impressionEnCours(); }));
  EXPECT_EQ(e->format(), "thermique");
  const QByteArray rouleau = spool->pdf(2);
  for (const QSizeF& p : taillesPagesPdf(rouleau)) {
    EXPECT_NEAR(p.width(), 58 * kPointsParMm, 1);
    EXPECT_NEAR(p.height(), 227, 0.5);
  }
  EXPECT_FALSE(lireCodes(rendrePagesPdf(rouleau, 300).back()).isEmpty());
  capturerPdf(rouleau, "transport_ticket_rouleau");
  const std::vector<QImage> bandes = rendrePagesPdf(rouleau, 150);
  for (size_t i = 0; i < bandes.size(); ++i)
    ::capturer(bandes[i], QString("transport_ticket_rouleau_%1").arg(i + 1));

  ouvrir(ticketCourse(), 3);
  EXPECT_NEAR(taillesPagesPdf(spool->pdf(3))[0].width(), 595, 1);
}

// The roll: services rows only with services; the mention "null" or empty is no mention; the
// credit lines only for "oui"; without currency, "USD" beside the totals and nothing after the rows.
TEST_F(TicketTransport, ContenuDuRouleau) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  const QDateTime m = horloge::maintenant();
  const QString sans = texteDuPdf(tt::_createPdfThermique(ticketCourse(false), etat("null", ""), m));
  const QString avec =
      texteDuPdf(tt::_createPdfThermique(ticketCourse(true, QVariant()), etat("Bon voyage", "oui"), m));
  const QString vide = texteDuPdf(tt::_createPdfThermique(ticketCourse(), etat("", "Oui"), m));
  EXPECT_FALSE(sans.contains("Transport:"));
  EXPECT_FALSE(sans.contains("null"));
  EXPECT_FALSE(sans.contains("MERUVA"));
  EXPECT_FALSE(vide.contains("MERUVA"));
  EXPECT_TRUE(sans.contains("F20250314081530123"));
  EXPECT_TRUE(avec.contains("Transport:"));
  EXPECT_TRUE(avec.contains("Colis:"));
  EXPECT_TRUE(avec.contains("Bon voyage"));
  EXPECT_TRUE(avec.contains("Application : MERUVA") && avec.contains("par Quovane"));
  EXPECT_TRUE(avec.contains("USD"));
  EXPECT_FALSE(avec.contains("5000.0 USD"));
  EXPECT_TRUE(avec.contains("5000.0"));
  const QString a4 = texteDuPdf(tt::_createPdfA4(ticketCourse(false), etat("Bon voyage", "oui"), m));
  EXPECT_FALSE(a4.contains("Transport"));
  EXPECT_FALSE(a4.contains("MERUVA"));
  EXPECT_TRUE(a4.contains("Siège"));
}

TEST_F(TicketTransport, TexteDuPartage) {
  auto* e = ouvrir(ticketCourse(true, QVariant()), 1);
  e->partagerTicket();
  ASSERT_EQ(partages.size(), 1);
  const QString tirets(19, '-');
  EXPECT_EQ(partages[0].texte, "TICKET DE TRANSPORT\n" + tirets +
                                   "\nPassager : Ilunga\nTél: 0990001122\nDestination: Kananga\nSiège: A1\n"
                                   "Date: 14/03/2025 08:15\n" +
                                   tirets + "\nMONTANT: USD 17\u202F000,00\n" + tirets +
                                   "\nMerci de votre confiance\n");
}

// An amount kept as text the way it was typed, groups and comma included, is shared as that amount.
TEST(TicketTransportDonnees, MontantGardeEnTexte) {
  QVariantMap t = ticketCourse(false);
  t.insert("montant", QStringLiteral("17 000,50"));
  const QString texte = tt::messagePartage(t, QDateTime(QDate(2025, 3, 14), QTime(8, 15)));
  EXPECT_TRUE(texte.contains("\nMONTANT: " + tt::deviseTotal(t) + " 17\u202F000,50\n"))
      << texte.toStdString();
}

TEST_F(TicketTransport, EchecDImpressionSignale) {
  spool->echouent << "Ticket 80";
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  CaptureJournal journal;
  auto* e = new ImpressionTransactionTransport(ticketCourse());
  _nav->push(e);
  ASSERT_TRUE(attendreQue([&] { return journal.contient("Erreur impression: "); }));
  ASSERT_TRUE(attendreQue([&] { return !e->impressionEnCours(); }));
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur impression: "));
  EXPECT_TRUE(e->findChild<QPushButton*>("reimprimer")->isEnabled());
}

TEST_F(TicketTransport, LogoEtPreferencesDeLEntreprise) {
  const QString img = chemins::dossierDocuments("img");
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QDir(img).filePath("logo.gif"), "PNG"));
  EXPECT_TRUE(cadreImpression::chargerLogoEntreprise().isEmpty());
  ASSERT_TRUE(image.save(QDir(img).filePath("LOGO.JPG"), "JPG"));
  EXPECT_FALSE(cadreImpression::chargerLogoEntreprise().isEmpty());
  auto& p = PreferencesStore::instance();
  p.setString("adresse", "Bd du 30 Juin");
  p.setString("telephone", "0811");
  const EtatCadreImpression e = cadreImpression::lireEtat();
  EXPECT_EQ(e.entreprise, "Trans Kasaï");
  EXPECT_EQ(e.adresse, "Bd du 30 Juin");
  EXPECT_EQ(e.operateur, "Mbuyi");
  EXPECT_FALSE(e.logo.isEmpty());
  EtatCadreImpression sansLogo = e;
  sansLogo.logo.clear();
  const QDateTime m = horloge::maintenant();
  EXPECT_GT(tt::_createPdfA4(ticketCourse(), e, m).size(),
            tt::_createPdfA4(ticketCourse(), sansLogo, m).size());
}

}  // namespace ticketTransportTest
