/*
 * Drives the mobile money screen through a real navigator and a local test server that plays the
 * payment gateway. A confirmation validates the input, posts one request, then polls for the
 * status until success, failure or the end of a 60-second countdown. On success the screen runs
 * the finisher given by its opener, then shows the receipt or, for a parking exit, goes back. Most
 * tests compare request counts before and after an action, because the central rule is that a
 * payer already charged is not charged again when only the recording failed.
 */
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "paiements/paiement_mobile_screen.h"
#include "paiements/passerelle_mobile_money.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// The capture takes the top-level window rather than the widget passed in, so the navigator around
// the screen is in the picture; a null widget is skipped.
void capturerMobile(QWidget* w, const QString& nom) {
  if (w) capturerWidget(w->window(), QStringLiteral("mobile_money_") + nom);
}

// Gives the tests a fixed clock, a known user session and a navigator with one page already on it,
// so that going back from the payment screen has somewhere to land.
class PaiementMobile : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // 5 s polls every 250 ms, the 60 s countdown in 3 s, the 20 s request limit in 1 s.
    horloge::setFacteurDelais(0.05);
    // The product reference in the request is built from this time: 2026-12-16 09:30:05 becomes
    // FS20261216093005, which the body test compares literally.
    horloge::fixer(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)));
    // These values come back in the expectations: idm, idsuc, nom and email appear in the request
    // body, and the rate of 2800 turns 10 USD into 28 000 FC.
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa", "email=firme@x.cd", "taux=2800"});
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 720);
    nav->push(new QWidget);  // the opener, below
    nav->show();
  }
  void TearDown() override {
    // The navigator goes first, taking its screens with it while the test clock and the server are
    // still in place. The clock, the delay factor and the theme are shared by the whole process,
    // so leaving them changed would affect the next test.
    nav.reset();
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // Pending events are run before returning, so the fields can be read at once. The navigator
  // holds the screen: the tests do not delete it, and do not use the pointer again after going
  // back.
  PaiementMobileScreen* ouvrir(double montant = 10, const QString& devise = "USD",
                               ActionPaiementMobile action = {}, const QString& remise = "0") {
    auto* e = new PaiementMobileScreen({{"modePaiement", "MPESA"},
                                        {"nomClient", "Jean"},
                                        {"telephone", "0812345678"},
                                        {"montant", montant},
                                        {"libelle", "Vente comptoir"},
                                        {"dateOperation", "2026-12-16"},
                                        {"remise", remise},
                                        {"devise", devise},
                                        {"ouvrirRecu", true},
                                        {"onFinalize", QVariant::fromValue(action)}});
    nav->push(e);
    epuiserEvenements();
    return e;
  }
  // A car's exit: 95 minutes, 5 000 FC, the plate as the customer's name.
  PaiementMobileScreen* ouvrirParking(ActionPaiementMobile action) {
    QVariantMap args{{"modePaiement", "Airtel Money"},
                     {"nomClient", "AB123"},
                     {"telephone", ""},
                     {"montant", 5000.0},
                     {"libelle", "Stationnement"},
                     {"dateOperation", "2026-12-16"},
                     {"remise", "0"},
                     {"devise", "FC"},
                     {"ouvrirRecu", true},
                     {"parking", true},
                     {"ticketId", 7},
                     {"codeTicket", "PK123"},
                     {"plaque", "AB123"},
                     {"deviseSortie", "FC"},
                     {"dureeMinutes", 95}};
    // An empty action leaves the key out altogether, which is how the last test gets a parking
    // exit without a finisher.
    if (action) args.insert("onFinalize", QVariant::fromValue(action));
    auto* e = new PaiementMobileScreen(args);
    nav->push(e);
    epuiserEvenements();
    // The number is typed in here because the ticket supplies none, and a confirmation with an
    // empty number is refused.
    champ(e, "telephoneMobile")->setText("0991234567");
    return e;
  }
  QLineEdit* champ(QWidget* e, const char* nom) { return e->findChild<QLineEdit*>(nom); }
  // Call this only once a request has reached the server, since last() needs a list that is not
  // empty.
  QJsonObject derniereDemande() {
    return QJsonDocument::fromJson(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps)
        .object();
  }

  std::unique_ptr<Navigateur> nav;
};

TEST_F(PaiementMobile, MontantDeviseEtReste) {
  auto* e = ouvrir();
  EXPECT_EQ(e->phase(), "idle");
  EXPECT_EQ(e->compteARebours(), 60);
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->text(), "Reste à payer: 0,00\u00a0USD");
  // Changing the currency converts the amount as well: 10 USD x 2800 = 28 000 FC, so nothing
  // remains to be paid.
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("FC");
  EXPECT_EQ(champ(e, "montantMobile")->text(), montants::formatFr(28000));
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->text(), "Reste à payer: 0,00\u00a0FC");
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->property("role").toString(), "succes");
  // The role follows the sign of what remains out of 28 000 FC: 27 000 leaves 1 000 and gives
  // "attention", 29 000,5 leaves -1 000,5 and gives "erreur", and exactly zero gave "succes"
  // above.
  champ(e, "montantMobile")->setText("27000");
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->property("role").toString(), "attention");
  champ(e, "montantMobile")->setText("29000,5");  // a decimal comma is read
  // The comparison is exact down to the spaces: a narrow no-break space between thousands and a
  // no-break space before the currency.
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->text(),
            QStringLiteral("Reste à payer: -1\u202F000,50\u00a0FC"));
  EXPECT_EQ(e->findChild<QLabel*>("resteAPayer")->property("role").toString(), "erreur");
  // Unlike the change from USD to FC, asking for FCFA leaves the typed text exactly as it was.
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("FCFA");
  EXPECT_EQ(champ(e, "montantMobile")->text(), "29000,5");
  nav->back();

  // The discount the checkout took off is not asked again; a missing rate is 2800.
  PreferencesStore::instance().setString("taux", "abc");
  EXPECT_EQ(PaiementMobileScreen::taux(), 2800);
  // The discount is an amount, not a percentage: 50 - 12,5 = 37,50, whereas 12,5 % off would give
  // 43,75.
  e = ouvrir(50, "USD", {}, "12,5");
  EXPECT_EQ(champ(e, "montantMobile")->text(), "37,50");
}

TEST_F(PaiementMobile, RefusAvantEnvoiEtCorpsDeLaDemande) {
  auto* e = ouvrir();
  // A row fills either message, when the input is refused on the spot, or envoye, the number the
  // gateway should receive. An empty message is what selects the second path in the loop.
  struct Cas {
    QString telephone, montant, message, envoye;
  };
  // The rows refused locally come first, while the screen has sent nothing, because they expect
  // the phase to be "idle". In the rows that are sent, 0812345678 and 812345678 both become
  // 243812345678: the leading zero gives way to the country code.
  const QList<Cas> cas = {
      {"", "10", "Veuillez remplir tous les champs obligatoires", ""},
      {"0812345678", "dix", "Montant invalide — Montant à payer : « dix » n'est pas un nombre.", ""},
      {"0812345678", "0", "Montant invalide — Montant à payer : le montant doit dépasser zéro.", ""},
      {"0812345678", "-5000", "Montant invalide — Montant à payer : un montant ne peut pas être négatif.",
       ""},
      {"0812345678", "0,001", "Montant invalide — Montant à payer : deux décimales au plus.", ""},
      {"0812345678", "", "Montant invalide — Montant à payer : montant requis.", ""},
      {"0812345678", "10", "", "243812345678"},
      {"812345678", "10", "", "243812345678"},
      {"+243 81234", "10", "", "243243 81234"},
      {"81234", "10", "", "24381234"}};
  // The gateway turns down whatever reaches it, so one screen can serve the whole table without a
  // payment going through and closing it.
  scenarioPaiementSms(serveurEssai(), "demande_refusee");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.telephone.toStdString());
    champ(e, "telephoneMobile")->setText(c.telephone);
    champ(e, "montantMobile")->setText(c.montant);
    // The count is compared with itself rather than with zero, so the check does not depend on
    // what earlier rows sent.
    const int avant = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
    e->_confirmerPaiement();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(e->message(), c.message);
      EXPECT_EQ(e->phase(), "idle");
      EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), avant);
      continue;
    }
    // Waiting for the exchange to end ensures that the last request on the server is the one from
    // this row, and that the screen is free for the next.
    ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
    EXPECT_EQ(e->message(), "Numéro Mobile Money non pris en charge.");
    EXPECT_EQ(derniereDemande().value("Telephone").toString(), c.envoye);
  }
  capturerMobile(e, "refus");
  // The gateway reads the members in its own order; 10 stays a real.
  const QByteArray corps = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps;
  // The raw bytes are compared because parsing would hide both points: QJsonObject sorts its keys,
  // and 10.0 would read the same as 10. This is the request of the last row, hence 24381234.
  // Members after soldeLivraison are not checked.
  EXPECT_TRUE(
      corps.startsWith(R"({"Amount":10.0,"Telephone":"24381234","PayType":"1","CurrencyCode":"USD",)"
                       R"("email":"firme@x.cd","nom":"Jean","adresse":"","modePaiement":"MPESA",)"
                       R"("produit":"FS20261216093005","montantTotal":10.0,"montantPaye":10.0,)"
                       R"("idm":"M1","idsuc":"S1","nomClient":"Jean","user":"Awa","soldeLivraison":0})"))
      << corps.toStdString();
  EXPECT_EQ(QString::fromUtf8(
                serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().entete("Content-Type")),
            "application/json");

  // Francs go as CDF; an answer that is no JSON object, or none at all.
  scenarioPaiementSms(serveurEssai(), "accepte", 99);
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("FC");
  // The body is valid JSON but an array, so it fails on its format and not on the connection. The
  // request itself still went out, which lets the currency code be read from it.
  serveurEssai().setComportement(cheminsEssai::kPaiementMobile, {.statut = 200, .corps = "[]", .fois = 1});
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(e->message(), "Format de réponse invalide");
  EXPECT_EQ(derniereDemande().value("CurrencyCode").toString(), "CDF");
  // A server error gets the connection message instead, and the phase stays at "envoi" although
  // the screen is no longer busy.
  serveurEssai().setComportement(cheminsEssai::kPaiementMobile, {.statut = 500, .corps = "panne", .fois = 1});
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
  EXPECT_EQ(e->message(), "Erreur! Veuillez vérifier votre connexion internet, puis réessayez.");
  EXPECT_EQ(e->phase(), "envoi");
}

TEST_F(PaiementMobile, PhasesJusquAuDelaiPuisNouvelleVerification) {
  // The polls and the countdown at their real pace, on the fake clock moved second by second; each
  // poll is answered before the next second.
  horloge::setFacteurDelais(1);
  horloge::simulerDelais(true);
  PaiementMobileScreen* e = nullptr;
  // Returns how many simulated seconds passed before the phase appeared, or 0 if it was already
  // there. The screen is captured by reference because the loop below opens a new one on each
  // pass. The cap of 120 turns a phase that never comes into a wrong count rather than an endless
  // loop.
  const auto secondesJusqua = [&e](const char* phase) {
    int s = 0;
    while (e->phase() != QLatin1String(phase) && s < 120) {
      avancerHorloge(1000);
      ++s;
      EXPECT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
    }
    return s;
  };
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    scenarioPaiementSms(serveurEssai(), "silence");
    e = ouvrir();
    capturerMobile(e, "idle");
    e->_confirmerPaiement();
    EXPECT_EQ(e->phase(), "envoi");
    // The answer to the payment request arrives in real time, so the clock is not moved until the
    // phase has left "envoi"; otherwise seconds spent on sending would distort the counts below.
    ASSERT_TRUE(attendreQue([&] { return e->phase() != "envoi"; }));
    const int premierSondage = secondesJusqua("reseau");
    EXPECT_EQ(premierSondage, 5);
    EXPECT_EQ(e->message(), "Paiement en attente de validation…");
    capturerMobile(e, "reseau");
    // The first poll took 5 of these seconds, so this call must return 56: the countdown uses up
    // 60, and the 61st brings the phase "delai".
    EXPECT_EQ(premierSondage + secondesJusqua("delai"), 61);  // 60 s counted down, then the end
    EXPECT_EQ(e->message(), "Délai dépassé. Le paiement a peut-être abouti — vérifiez à nouveau.");
    EXPECT_TRUE(e->findChild<QPushButton*>("verifierANouveau")->isVisible());
    capturerMobile(e, "delai");
    const int demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
    // Checking again restarts the full 60 seconds without a new payment request. The phase must
    // leave "delai" during this call, or the count below would stop at 0.
    e->_resumeCheck();
    EXPECT_EQ(e->message(), "Nouvelle vérification en cours…");
    EXPECT_EQ(e->compteARebours(), 60);
    EXPECT_EQ(secondesJusqua("delai"), 61);
    EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(),
              demandes);  // the same transaction
    nav->back();
  }
}

TEST_F(PaiementMobile, EchecPuisSuccesAvecRecu) {
  // Records sounds over both attempts; the single click expected at the end means that the failed
  // attempt added none.
  EnregistreurSons sons;
  scenarioPaiementSms(serveurEssai(), "refuse", 1);
  int actions = 0;
  // The finisher only counts its calls and reports success, which shows that it stays unused after
  // a refusal and runs once after the accepted payment.
  auto* e = ouvrir(10, "USD", [&actions](double, QString) -> QCoro::Task<bool> {
    ++actions;
    co_return true;
  });
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "echec"; }));
  EXPECT_EQ(e->message(), "Paiement refusé : solde insuffisant.");
  EXPECT_EQ(actions, 0);
  capturerMobile(e, "echec");

  // A payment that fails leaves room for a new request, with a new transaction.
  const QString premiere = e->transactionId();
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(sons.sons(), QStringList{sons::kClic});
  EXPECT_NE(premiere, serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery("SELECT transaction_id FROM session_paiements ORDER BY rowid DESC")
        .first()
        .first()
        .toString();
  }));
}

// The payer is charged once: from the gateway's success on, only the recording can be retried.
TEST_F(PaiementMobile, ApresLeSuccesSeuleLaVenteSeReenregistre) {
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  int actions = 0;
  bool actifPendantEnregistrement = true;
  PaiementMobileScreen* e = nullptr;
  // The first call returns false (1 > 1) and the second true (2 > 1), so the sale fails to record
  // once and then succeeds. The button state is read from inside the finisher, the only moment
  // that shows whether it was disabled during the recording. The screen pointer is captured by
  // reference because it is assigned only when ouvrir() returns.
  e = ouvrir(10, "USD", [&](double, QString) -> QCoro::Task<bool> {
    actifPendantEnregistrement = e->findChild<QPushButton*>("confirmerPaiement")->isEnabled();
    co_return ++actions > 1;
  });
  auto* confirmer = e->findChild<QPushButton*>("confirmerPaiement");
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QMessageBox*>("venteNonEnregistree") != nullptr; }));
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(actifPendantEnregistrement);
  EXPECT_FALSE(confirmer->isEnabled());
  const qsizetype demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
  // Qt ignores a click on a disabled button, so the direct call that follows is what tests the
  // screen's own refusal to charge twice.
  confirmer->click();
  e->_confirmerPaiement();
  laisserPasserTempsReel(300);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
  EXPECT_EQ(e->phase(), "succes");

  // The retry in the box calls the finisher again and then opens the receipt, while the number of
  // payment requests stays as it was.
  e->findChild<QMessageBox*>("venteNonEnregistree")->findChild<QPushButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
}

TEST_F(PaiementMobile, QuitterPendantLeSondageArreteTout) {
  scenarioPaiementSms(serveurEssai(), "accepte", 3);
  bool appele = false;
  auto* e = ouvrir(10, "USD", [&appele](double, QString) -> QCoro::Task<bool> {
    appele = true;
    co_return true;
  });
  // The polls would come on the fake clock, moved second by second once the screen is left.
  horloge::setFacteurDelais(1);
  horloge::simulerDelais(true);
  // After each second the requests in flight are allowed to finish, so a poll sent by mistake
  // would be counted before the clock moves on.
  const auto laisserPasser = [](int secondes) {
    for (int s = 0; s < secondes; ++s) {
      avancerHorloge(1000);
      EXPECT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
    }
  };
  e->_confirmerPaiement();
  // The screen is left only after the request has been accepted and polling is due, the point at
  // which a forgotten timer could still run the finisher.
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "pin"; }));
  nav->back();
  laisserPasser(30);  // six polls' worth: the gateway accepts at the third
  EXPECT_FALSE(appele);
  // The check is that the count stops growing, not that it is zero. At one poll every 5 s, 12 more
  // seconds would add at least two if polling were still alive.
  const int statuts = serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size();
  laisserPasser(12);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts);
}

// A parking exit runs its opener's finisher with what the gateway took, then goes back.
TEST_F(PaiementMobile, ParkingLeFinaliseurRecoitLeMontantEtLaDeviseEnvoyes) {
  QList<QPair<double, QString>> appels;
  const ActionPaiementMobile finaliseur = [&appels](double montant, QString devise) -> QCoro::Task<bool> {
    appels.append({montant, devise});
    co_return true;
  };
  // Kept so that the end of the test can tell a return to this page from a move to the receipt,
  // which the parking arguments ask for with ouvrirRecu.
  auto* opener = nav->courant();
  scenarioPaiementSms(serveurEssai(), "refuse", 0);
  auto* e = ouvrirParking(finaliseur);
  EXPECT_TRUE(e->modeParking());
  // Joining the label texts with a bar makes each check cover a caption and the value right after
  // it. The 95 minutes must read as 1h 35, since 95 = 60 + 35.
  const QString details = [e] {
    QStringList t;
    for (auto* l : e->findChildren<QLabel*>()) t << l->text();
    return t.join('|');
  }();
  EXPECT_TRUE(details.contains("Ticket:|PK123")) << details.toStdString();
  EXPECT_TRUE(details.contains("Durée:|1h 35")) << details.toStdString();
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "echec"; }));
  EXPECT_TRUE(appels.isEmpty());

  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  // The amount and the currency are both changed from the ticket's 5 000 FC, so the finisher must
  // receive what was sent, 1.8 USD, and not what the screen was opened with.
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("USD");
  champ(e, "montantMobile")->setText("1,8");
  e->_confirmerPaiement();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == opener; }));  // no receipt screen
  ASSERT_EQ(appels.size(), 1);
  EXPECT_DOUBLE_EQ(appels.first().first, 1.8);
  EXPECT_EQ(appels.first().second, "USD");
}

TEST_F(PaiementMobile, ParkingFinaliseurEnEchecPuisFinaliserANouveau) {
  CaptureJournal journal;
  int appels = 0;
  // The first call throws instead of returning false. The screen must treat this as a failed
  // recording: it logs the message and offers the retry, and the exception does not escape from
  // the payment flow.
  const ActionPaiementMobile finaliseur = [&appels](double, QString) -> QCoro::Task<bool> {
    if (++appels == 1) throw ErreurMeruva(QStringLiteral("base verrouillée"));
    co_return true;
  };
  auto* opener = nav->courant();
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  auto* e = ouvrirParking(finaliseur);
  e->_confirmerPaiement();
  QMessageBox* boite = nullptr;
  // The assignment inside the condition keeps the very box that ended the wait, for the text check
  // and the retry below.
  ASSERT_TRUE(
      attendreQue([&] { return (boite = e->findChild<QMessageBox*>("sortieNonEnregistree")) != nullptr; }));
  EXPECT_TRUE(journal.contient("Erreur finalisation parking: base verrouillée"));
  EXPECT_TRUE(
      boite->text().contains("la sortie du parking n'a pas été enregistrée. Le ticket reste ouvert."));
  capturerMobile(e, "parking_echec");
  // Status requests are counted too, because finalising again must neither charge the payer nor
  // ask the gateway about the payment a second time.
  const qsizetype demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
  const qsizetype statuts = serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size();
  e->_confirmerPaiement();      // the payer is charged: confirming again sends nothing
  laisserPasserTempsReel(100);  // as above: a second charge would reach the stand-in meanwhile
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
  boite->findChild<QPushButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == opener; }));
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts);
}

TEST_F(PaiementMobile, ParkingSansFinaliseurRefuseAvantToutEnvoi) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Without a finisher a successful payment could not be recorded as an exit, so the
    // confirmation is refused while the phase is still "idle" and no money has moved.
    auto* e = ouvrirParking({});
    e->_confirmerPaiement();
    EXPECT_EQ(e->phase(), "idle");
    EXPECT_TRUE(e->message().startsWith(
        "Paiement impossible : la sortie du parking ne pourrait pas être enregistrée."));
    capturerMobile(e, "parking_sans_finaliseur");
    laisserPasserTempsReel(100);  // as above
    // The list must be empty outright, with no earlier count to compare, since neither pass
    // through the loop may send a payment request.
    EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).isEmpty());
    nav->back();
  }
}

}  // namespace
