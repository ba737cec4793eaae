#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "fixture_taxes.h"
#include "impression/aide_pdf.h"
#include "secteurs/taxes/chercher_recu_taxes_screen.h"
#include "secteurs/taxes/imprimer_recu_taxes_screen.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "secteurs/taxes/recu_taxes.h"
#include "ui/barre_message.h"

namespace recuTaxesTest {

namespace {
const QString kChemin = "/meruva/mob/api_taxes_mobile.php";

Row operation() {
  return {{"iu", "20260201143000AB12"},
          {"date_operation", "2026-02-01"},
          {"heure", "14:30"},
          {"nom_service", "Voirie"},
          {"libelle_taxes", "Taxe de marché"},
          {"nom_contribuable", "Mukendi"},
          {"code_contribuable", "K7"},
          {"mode_paiement", "Cash"},
          {"nom_user", "Kasongo"},
          {"user", "agent@taxes.cd"},
          {"montant", 17000.0},
          {"devise", "FC"},
          {"idm", "M1"},
          {"status", "0"}};
}

EnteteRecuTaxes entete(const QString& succursale = "Commune de Dilala", const QString& meruva = {}) {
  EnteteRecuTaxes e;
  e.entreprise = "Mairie de Kolwezi";
  e.succursale = succursale;
  e.adresse = "Av. de la Mairie 1";
  e.telephone = "0990001122";
  e.meruva = meruva;
  return e;
}
}  // namespace

class RecuTaxes : public FixtureTaxes {
 protected:
  ImprimerRecuTaxesScreen* ouvrir(const Row& op, size_t travaux) {
    auto* e = new ImprimerRecuTaxesScreen(op);
    _nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return spool->travaux().size() == travaux && !e->impressionEnCours(); }));
    return e;
  }
  static QDialog* formatDialogue(ImprimerRecuTaxesScreen* e) {
    e->montrerChoixFormat();
    return dialogue("dialogueFormat");
  }
};

// The opening prints one A4 page whose QR codes hold the iu; the thermal format chosen then the
// dialog cancelled stays chosen and prints a ticket of the roll's width on 227 pt pages; the next
// opening prints A4 again.
TEST_F(RecuTaxes, OuvertureA4PuisTicketAuFormatChoisi) {
  auto* e = ouvrir(operation(), 1);
  EXPECT_EQ(spool->travaux()[0]["imprimante"].toString(), "Ticket 58");
  EXPECT_EQ(spool->travaux()[0]["tache"].toString(), "Recu_Taxe_" + QString::number(horloge::epochMs()));
  const QByteArray a4 = pdfDuTravail(1);
  ASSERT_EQ(taillesPagesPdf(a4).size(), 1u);
  EXPECT_NEAR(taillesPagesPdf(a4)[0].width(), 595, 1);
  EXPECT_NEAR(taillesPagesPdf(a4)[0].height(), 842, 1);
  const QImage page = rendrePagesPdf(a4, 200).at(0);
  for (const QImage& moitie : {page.copy(0, 0, page.width(), page.height() / 2),
                               page.copy(0, page.height() / 2, page.width(), page.height() / 2)})
    EXPECT_EQ(lireCodes(moitie), QStringList{"20260201143000AB12"});
  EXPECT_EQ(e->findChild<QLabel*>("total")->text(), "17\u202F000,00\u00a0FC");
  EXPECT_EQ(e->findChild<QLabel*>("valeur_1")->text(), "2026-02-01 14:30");
  EXPECT_EQ(e->findChild<QPushButton*>("reimprimer")->text(), "🖨  Reimprimer");
  capturer(e, "recu_ecran");
  capturerPdf(a4, "taxes_recu_a4");
  ::capturer(page, "taxes_recu_a4");

  LargeurTicket::choisir(LargeurTicket::de(80));
  QDialog* d = formatDialogue(e);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QRadioButton*>("formatThermique")->text(), "Format Thermique (58mm)");
  EXPECT_TRUE(d->findChild<QRadioButton*>("formatA4")->isChecked());
  d->findChild<QRadioButton*>("formatThermique")->setChecked(true);
  capturer(d, "recu_format");
  d->findChild<QPushButton*>("annulerFormat")->click();
  EXPECT_EQ(spool->travaux().size(), 1u);
  d = formatDialogue(e);
  EXPECT_TRUE(d->findChild<QRadioButton*>("formatThermique")->isChecked());
  d->findChild<QPushButton*>("imprimerFormat")->click();
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2 && !e->impressionEnCours(); }));
  const QByteArray ticket = pdfDuTravail(2);
  const double largeur = LargeurTicket::largeurPdfOu(0);
  EXPECT_GT(largeur, 58 * kPointsParMm + 10);
  for (const QSizeF& p : taillesPagesPdf(ticket)) {
    EXPECT_NEAR(p.width(), largeur, 1);
    EXPECT_NEAR(p.height(), 227, 0.5);
  }
  EXPECT_EQ(lireCodes(rendrePagesPdf(ticket, 300).back()), QStringList{"20260201143000AB12"});
  capturerPdf(ticket, "taxes_recu_ticket");
  const std::vector<QImage> bandes = rendrePagesPdf(ticket, 150);
  for (size_t i = 0; i < bandes.size(); ++i)
    ::capturer(bandes[i], QString("taxes_recu_ticket_%1").arg(i + 1));

  ouvrir(operation(), 3);
  EXPECT_NEAR(taillesPagesPdf(pdfDuTravail(3))[0].width(), 595, 1);
}

// Branch line, currency, agent, QR, footer and date on both documents.
TEST_F(RecuTaxes, ContenuDesDocuments) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  const QDateTime impression(QDate(2026, 3, 4), QTime(9, 8, 7));
  Row op = operation();
  QString a4 = texteDuPdf(recuTaxes::pdfA4(op, entete(), impression));
  QString ticket = texteDuPdf(recuTaxes::pdfThermique(op, entete(), impression));
  for (const QString& t : {a4, ticket}) {
    EXPECT_TRUE(t.contains("MAIRIE DE KOLWEZI"));
    EXPECT_TRUE(t.contains("01/02/2026 14:30"));  // the payment's day, not the printing's
    EXPECT_FALSE(t.contains("04/03/2026"));
    EXPECT_TRUE(t.contains("Kasongo"));
    EXPECT_TRUE(t.contains("Voirie"));
    EXPECT_FALSE(t.contains("MERUVA"));
  }
  EXPECT_TRUE(a4.contains("Succursale: Commune de Dilala"));
  EXPECT_TRUE(a4.contains("Code: K7"));
  EXPECT_TRUE(a4.contains("Scannez pour verifier"));
  EXPECT_TRUE(ticket.contains("Commune de Dilala"));
  EXPECT_TRUE(ticket.contains("PREUVE DE PAIEMENT"));

  // Same name as the firm, no currency, no agent's name, no taxpayer's name, no iu, no date, footer.
  op["devise"] = "";
  op["nom_user"] = "";
  op["nom_contribuable"] = "";
  op["nom_service"] = "";
  op["iu"] = "";
  op["date_operation"] = "";
  op["heure"] = "";
  a4 = texteDuPdf(recuTaxes::pdfA4(op, entete("Mairie de Kolwezi", "oui"), impression));
  ticket = texteDuPdf(recuTaxes::pdfThermique(op, entete("", "oui"), impression));
  EXPECT_TRUE(a4.contains("04/03/2026 09:08:07"));
  EXPECT_TRUE(ticket.contains("04/03/2026 09:08"));
  for (const QString& t : {a4, ticket}) {
    EXPECT_FALSE(t.contains("Succursale")) << t.toStdString();
    EXPECT_FALSE(t.contains("Dilala"));
    EXPECT_TRUE(t.contains("17 000,00 FC")) << t.toStdString();
    EXPECT_TRUE(t.contains("agent@taxes.cd"));
    EXPECT_TRUE(t.contains("Application : MERUVA") && t.contains("par Quovane"));
    EXPECT_FALSE(t.contains("Service"));
    EXPECT_FALSE(t.contains("Contribuable"));
  }
  EXPECT_TRUE(a4.contains("Code: K7"));  // the A4 page keeps a code without a name
  EXPECT_FALSE(ticket.contains("K7"));
  EXPECT_TRUE(a4.contains("Scannez pour verifier"));
  for (const QByteArray& pdf :
       {recuTaxes::pdfA4(op, entete(), impression), recuTaxes::pdfThermique(op, entete(), impression)})
    EXPECT_TRUE(lireCodes(rendrePagesPdf(pdf, 200).at(0)).isEmpty());
  EXPECT_FALSE(texteDuPdf(recuTaxes::pdfA4(op, entete({}, "Oui"), impression)).contains("MERUVA"));
}

TEST_F(RecuTaxes, CarteEtTexteDuPartage) {
  Row op = operation();
  op["nom_service"] = "";
  op["devise"] = QVariant();
  auto* e = ouvrir(op, 1);
  EXPECT_EQ(e->findChild<QLabel*>("valeur_2")->text(), "—");
  EXPECT_EQ(e->findChild<QLabel*>("total")->text(), "17\u202F000,00\u00a0FC");
  e->partagerTicket();
  ASSERT_EQ(partages.size(), 1);
  const QStringList lignes = partages[0].texte.split('\n');
  ASSERT_EQ(lignes.size(), 14);  // 13 lines, each ending in a line feed
  const QString regle(25, '-');
  EXPECT_EQ(lignes, QStringList({"RECU DE PAIEMENT DE TAXE", regle, "N° Operation: 20260201143000AB12",
                                 "Date: 2026-02-01 14:30", "Service: ", "Libelle: Taxe de marché",
                                 "Contribuable: Mukendi", regle, "MONTANT PAYE: 17\u202F000,00\u00a0FC",
                                 "Mode: Cash", "Agent: Kasongo", regle, "Merci.", ""}));
}

TEST_F(RecuTaxes, EchecDImpressionSignale) {
  spool->echouent << "Ticket 58";
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  auto* e = new ImprimerRecuTaxesScreen(operation());
  _nav->push(e);
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier().startsWith("Erreur impression: "); }));
  ASSERT_TRUE(attendreQue([e] { return !e->impressionEnCours(); }));
  EXPECT_TRUE(e->findChild<QPushButton*>("reimprimer")->isEnabled());
}

class ChercherRecuTaxes : public FixtureTaxes {
 protected:
  void SetUp() override {
    FixtureTaxes::SetUp();
    semer("services_taxes", {{"nom_service", "Voirie renommée"}, {"iu", "SV1"}});
    Row op = operation();
    op.remove("iu");
    op["iu_service_taxes"] = "SV1";
    op["montant"] = 1500.0;
    for (const auto& [iu, idm, status] :
         {std::tuple{"R1", "M1", "0"}, std::tuple{"R2", "M1", "1"}, std::tuple{"R3", "M2", "0"}}) {
      op["iu"] = iu;
      op["idm"] = idm;
      op["status"] = status;
      semer("operations_paiement_taxes", op);
    }
  }
  ChercherRecuTaxesScreen* ouvrir() {
    auto* e = new ChercherRecuTaxesScreen;
    _nav->push(e);
    return e;
  }
  // Types the code into the scanner screen and ends it with Enter.
  void scanner(ChercherRecuTaxesScreen* e, const QString& code) {
    e->findChild<QPushButton*>("scanner")->click();
    ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ScannerScreen"; }));
    auto* champ = _nav->courant()->findChild<QLineEdit*>("champScanner");
    champ->setText(code);
    champ->setFocus();
    QTest::keyClick(champ, Qt::Key_Return);
    ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() != "ScannerScreen"; }));
  }
  static QString erreurAffichee() {
    QDialog* d = dialogue("erreurRecu");
    return d ? d->findChild<QLabel*>("messageErreur")->text() : QString();
  }
};

// A found payment: its sheet with the services register's name and "1 500,00 FC", then the reprint
// in A4; deleted and other firms' payments are not found.
TEST_F(ChercherRecuTaxes, RechercheLocale) {
  auto* e = ouvrir();
  capturer(e, "chercher_recu");
  scanner(e, "  R1  ");
  ASSERT_TRUE(attendreQue([] { return dialogue("recuTrouve") != nullptr; }))
      << erreurAffichee().toStdString() << e->dernierScan().value_or("rien").toStdString() << e->recherche();
  EXPECT_EQ(*e->dernierScan(), "R1");
  EXPECT_EQ(e->findChild<QLabel*>("dernierScan")->text(), "Dernier scan : R1");
  QDialog* d = dialogue("recuTrouve");
  EXPECT_EQ(d->findChild<QLabel*>("montantRecu")->text(), QString("1") + QChar(0x202F) + "500,00\u00a0FC");
  EXPECT_EQ(d->findChild<QLabel*>("serviceRecu")->text(), "Voirie renommée");
  EXPECT_EQ(d->findChild<QLabel*>("numeroRecu")->text(), "N° R1");
  EXPECT_TRUE(d->findChild<QLabel*>("contribuableRecu"));
  capturer(e, "chercher_recu_trouve");
  d->findChild<QPushButton*>("reimprimerRecu")->click();
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 1; }));
  auto* recu = qobject_cast<ImprimerRecuTaxesScreen*>(_nav->courant());
  ASSERT_TRUE(recu);
  EXPECT_EQ(recu->operation()["nom_service"], "Voirie renommée");
  EXPECT_NEAR(taillesPagesPdf(pdfDuTravail(1))[0].width(), 595, 1);
  _nav->back();
  ASSERT_TRUE(attendreQue([e] { return !e->recherche(); }));

  for (const QString code : {"R2", "R3", "R9"}) {
    scanner(e, code);
    ASSERT_TRUE(attendreQue([] { return dialogue("erreurRecu") != nullptr; })) << code.toStdString();
    EXPECT_EQ(erreurAffichee(), "Reçu introuvable");
    if (code == "R2") capturer(e, "chercher_recu_introuvable");
    dialogue("erreurRecu")->findChild<QPushButton*>("ok")->click();
    ASSERT_TRUE(attendreQue([e] { return !e->recherche(); }));
  }
  // An empty typed code is refused by the scanner screen and never searched.
  e->findChild<QPushButton*>("scanner")->click();
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ScannerScreen"; }));
  _nav->back();
  epuiserEvenements();
  EXPECT_EQ(*e->dernierScan(), "R9");
}

// Online: refusals with and without message, a broken answer, a data that is no object, a hang.
TEST_F(ChercherRecuTaxes, RechercheEnLigne) {
  setEnLigne(true);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("INSERT INTO essai_services_taxes (idm, iu, nom_service) VALUES ('M1', 'SV1', 'Voirie')");
    b.execute(
        "INSERT INTO essai_operations_paiement_taxes (idm, iu, iu_service_taxes, libelle_taxes, montant, "
        "devise, status) VALUES ('M1', 'R1', 'SV1', 'Patente', 'x', NULL, '0')");
  });
  auto* e = ouvrir();
  attendre(e->_searchRecu("R1"));
  QDialog* d = dialogue("recuTrouve");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLabel*>("montantRecu")->text(), "0,00\u00a0FC");
  EXPECT_EQ(d->findChild<QLabel*>("serviceRecu")->text(), "Voirie");
  EXPECT_FALSE(d->findChild<QLabel*>("contribuableRecu"));
  d->close();

  struct Cas {
    ComportementEssai reponse;
    QString attendu;
  };
  const QList<Cas> cas = {
      {{0, 200, R"({"status":"error"})", "application/json", 1}, "Reçu introuvable"},
      {{0, 404, R"({"status":"error","message":"Opération annulée"})", "application/json", 1},
       "Opération annulée"},
      {{0, 200, "<html>", "text/html", 1}, "Erreur: Exception: "},
      {{0, 200, R"({"status":"success","data":[1]})", "application/json", 1}, "Erreur: "}};
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kChemin, c.reponse);
    attendre(e->_searchRecu("R1"));
    const QString vu = erreurAffichee();
    EXPECT_TRUE(c.attendu.endsWith(' ') ? vu.startsWith(c.attendu) : vu == c.attendu) << vu.toStdString();
    dialogue("erreurRecu")->close();
  }

  horloge::simulerDelais(true);
  serveurEssai().setComportement(kChemin, {60000, 0, {}, {}, 1});
  bool fini = false;
  auto t = [](ChercherRecuTaxesScreen* s, bool& f) -> QCoro::Task<> {
    co_await s->_searchRecu("R1");
    f = true;
  }(e, fini);
  ASSERT_TRUE(expirerRequetes(14999));
  epuiserEvenements();
  EXPECT_FALSE(fini);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(erreurAffichee(), "Erreur: Exception: Délai d’attente de la requête dépassé");
}

}  // namespace recuTaxesTest
