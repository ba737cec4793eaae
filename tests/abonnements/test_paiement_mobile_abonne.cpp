/*
 * Drives the subscriber mobile payment screen against a test server and a simulated clock,
 * checking what it shows, what it sends and what it hands to its opener. A test chooses a server
 * scenario, pushes the screen onto a navigator above a plain opener widget, confirms, then moves
 * the clock by poll periods until the payment succeeds, fails or times out. The scenario has to be
 * in place before the request it should answer, and the clock has to be moved by hand because
 * polls and timeouts follow it. Requests are counted on the server side, which is how the tests
 * prove that nothing more was sent.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "core/conversion_devise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "secteurs/abonnements/paiement_mobile_abonne.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace paiementMobileAbonneTest {

namespace {

// Does nothing unless MERUVA_CAPTURES names a folder, so a normal run writes no image. Otherwise
// it saves the whole window holding w twice, for example abonnements_mobile_idle_clair.png and
// abonnements_mobile_idle_sombre.png.
void capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The theme change has to reach the widgets through the event loop before the grab, or the
    // image could still show the previous colours.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    w->window()->grab().save(dossier + "/abonnements_mobile_" + nom + (sombre ? "_sombre" : "_clair") +
                             ".png");
  }
  // The loop ends on the dark theme; the light one is put back so that the rest of the test does
  // not depend on whether captures are on.
  theme::appliquer(false);
}

// Lets the request under way come back and its answer be applied.
void reponses() {
  // The count falling to zero ends the network part; the event passes that follow run what the
  // answer has queued for the screen. Assertions made without them could read the state from
  // before the answer.
  attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Shared set-up for the tests: a server, a frozen clock, known preferences and a navigator showing
// the opener. Tests recognise that the payment screen has closed by comparing the navigator's
// current widget with ouvreur.
class PaiementMobileAbonneTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    horloge::simulerDelais(true);
    // The request body carries this instant in its product number: 2026-12-16 09:30:05 gives
    // FS20261216093005. Changing the time here breaks that expectation.
    horloge::fixer(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5)));
    // These values come back in the request body as idm, idsuc, user and email. The rate of 2800
    // is the one behind 10 USD showing as 28000 FC.
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa", "email=firme@x.cd", "taux=2800"});
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 760);
    ouvreur = new QWidget;
    nav->push(ouvreur);
    nav->show();
  }
  void TearDown() override {
    // The screens go first, while the simulated clock is still in place; the clock, the theme and
    // the base fixture are restored after them, in the reverse order of SetUp.
    nav.reset();
    horloge::simulerDelais(false);
    horloge::reinitialiser();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // Pushes a new screen on top of the current one and returns it with its first events processed.
  // A second call without nav->back() leaves the earlier screen in the navigator. With the default
  // empty action, the test must not count on a payment being recorded.
  PaiementMobileAbonne* ouvrir(double montant = 10, const QString& devise = "USD",
                               ActionPaiementMobile action = {}) {
    auto* e = new PaiementMobileAbonne({{"modePaiement", "Orange Money"},
                                        {"nomClient", "Zoé Kabila"},
                                        {"telephone", "0812345678"},
                                        {"montant", montant},
                                        {"devise", devise},
                                        {"libelle", "Paiement abonnement"},
                                        {"remise", "5"},  // not the subscription's: ignored
                                        {"onFinalize", QVariant::fromValue(action)}});
    nav->push(e);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return e;
  }
  // Finds a field by its object name. findChild gives null for an unknown name and callers use the
  // result directly, so renaming a field in the screen crashes the test instead of failing an
  // assertion.
  static QLineEdit* champ(QWidget* e, const char* nom) { return e->findChild<QLineEdit*>(nom); }
  static QLabel* reste(QWidget* e) { return e->findChild<QLabel*>("resteAPayer"); }
  // Needs at least one payment request already received, since last() may not be called on an
  // empty list.
  QJsonObject derniereDemande() {
    return QJsonDocument::fromJson(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps)
        .object();
  }
  // Confirms, then lets the gateway's answer to the request arrive.
  void confirmer(PaiementMobileAbonne* e) {
    e->_confirmerPaiement();
    reponses();
  }
  // One poll period: the status request and its answer.
  void sonder() {
    // 5000 ms is the poll period: the clock has to move first to send the status request, and only
    // then is there an answer to wait for.
    avancerHorloge(5000);
    reponses();
  }

  std::unique_ptr<Navigateur> nav;
  QWidget* ouvreur = nullptr;
};

TEST_F(PaiementMobileAbonneTest, MontantCompletDeviseEtReste) {
  auto* e = ouvrir();
  EXPECT_EQ(champ(e, "montantMobile")->text(), "10,00");  // the whole amount, nothing taken off
  EXPECT_EQ(e->phase(), "idle");
  EXPECT_EQ(e->compteARebours(), 60);
  EXPECT_EQ(e->message(), "");
  auto* devises = e->findChild<QComboBox*>("deviseMobile");
  EXPECT_EQ(devises->currentText(), "USD");
  EXPECT_EQ(reste(e)->text(), "Reste à payer: 0,00\u00a0USD");
  // Changing the currency rewrites the amount at the stored rate: 10 USD × 2800 = 28000 FC, shown
  // with a narrow no-break space between thousands and a decimal comma. The remainder follows in
  // the new currency and stays at zero.
  devises->setCurrentText("FC");
  EXPECT_EQ(champ(e, "montantMobile")->text(), QString("28") + QChar(0x202F) + "000,00");
  EXPECT_EQ(reste(e)->text(), "Reste à payer: 0,00\u00a0FC");
  EXPECT_EQ(reste(e)->property("role").toString(), "succes");
  struct Cas {
    const char* saisi;
    const char* texte;
    const char* role;
  };
  // The remainder is the amount due less the amount typed: 28000 − 27000 = 1000 is a warning,
  // 28000 − 28000.5 = −0.5 is an error, and exactly zero is a success.
  for (const Cas& c : {Cas{"27000", "Reste à payer: 1\u202F000,00\u00a0FC", "attention"},
                       Cas{"28000,5", "Reste à payer: -0,50\u00a0FC", "erreur"},
                       Cas{"28000", "Reste à payer: 0,00\u00a0FC", "succes"}}) {
    champ(e, "montantMobile")->setText(c.saisi);
    EXPECT_EQ(reste(e)->text(), c.texte);
    EXPECT_EQ(reste(e)->property("role").toString(), c.role);
  }
  // The loop leaves 28000 in the field; under FCFA that figure is expected with neither grouping
  // space nor decimals.
  devises->setCurrentText("FCFA");
  EXPECT_EQ(champ(e, "montantMobile")->text(), "28000");
  capturer(e, "idle");
  nav->back();

  // Remainders under half a cent, either way, are decided in cents.
  for (const auto& [montant, texte, role] : {std::tuple{10.004, "Reste à payer: 0,00\u00a0USD", "succes"},
                                             std::tuple{9.994, "Reste à payer: -0,01\u00a0USD", "erreur"}}) {
    e = ouvrir(montant);
    champ(e, "montantMobile")->setText("10.00");
    EXPECT_EQ(reste(e)->text(), texte);
    EXPECT_EQ(reste(e)->property("role").toString(), role);
    nav->back();
  }
  // A currency outside the list comes last; a rate that is no number is 2800.
  e = ouvrir(3, "EURO");
  QStringList items;
  for (int i = 0; i < e->findChild<QComboBox*>("deviseMobile")->count(); ++i)
    items << e->findChild<QComboBox*>("deviseMobile")->itemText(i);
  EXPECT_EQ(items, (QStringList{"FC", "USD", "FCFA", "EURO"}));
  PreferencesStore::instance().setString("taux", "deux mille");
  EXPECT_EQ(PaiementMobileScreen::taux(), 2800);
}

TEST_F(PaiementMobileAbonneTest, TelephonesMontantEtCorpsDeLaDemande) {
  auto* e = ouvrir(10, "FC");
  // With every request refused the screen becomes free again after each answer, which lets one
  // screen be confirmed four times in the loop.
  scenarioPaiementSms(serveurEssai(), "demande_refusee");
  struct Cas {
    const char* telephone;
    const char* envoye;
  };
  // A leading zero gives way to the country prefix, so 0812345678 and 812345678 both leave as
  // 243812345678. The number of digits is not checked: eight digits are sent behind the prefix
  // too.
  for (const Cas& c : {Cas{"0812345678", "243812345678"}, Cas{"812345678", "243812345678"},
                       Cas{"+243 81234", "243243 81234"}, Cas{"81234567", "24381234567"}}) {
    SCOPED_TRACE(c.telephone);
    champ(e, "telephoneMobile")->setText(c.telephone);
    champ(e, "montantMobile")->setText("12,5");
    confirmer(e);
    EXPECT_EQ(e->message(), "Numéro Mobile Money non pris en charge.");
    EXPECT_EQ(derniereDemande().value("Telephone").toString(), c.envoye);
  }
  const QByteArray corps = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps;
  // Compared as raw bytes, so key order and number format count as well as values. The amount
  // typed goes out as Amount and montantPaye (12.5) while montantTotal keeps the 10 due, and FC is
  // sent as CDF.
  EXPECT_EQ(corps, R"({"Amount":12.5,"Telephone":"24381234567","PayType":"1","CurrencyCode":"CDF",)"
                   R"("email":"firme@x.cd","nom":"Zoé Kabila","adresse":"","modePaiement":"Orange Money",)"
                   R"("produit":"FS20261216093005","montantTotal":10.0,"montantPaye":12.5,)"
                   R"("idm":"M1","idsuc":"S1","nomClient":"Zoé Kabila","user":"Awa","soldeLivraison":0})")
      << corps.toStdString();
  // Refused before any request: the phase stays.
  const qsizetype demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
  // The phase is still "envoi" from the refused requests above; these input errors change the
  // message and leave the phase alone. The request count checked after the loop shows that none of
  // the three reached the server.
  for (const auto& [tel, montant, message] :
       {std::tuple{"", "10", "Veuillez remplir tous les champs obligatoires"},
        std::tuple{"0812345678", "0", "Montant invalide — Montant à payer : le montant doit dépasser zéro."},
        std::tuple{"0812345678", "dix",
                   "Montant invalide — Montant à payer : « dix » n'est pas un nombre."}}) {
    champ(e, "telephoneMobile")->setText(tel);
    champ(e, "montantMobile")->setText(montant);
    e->_confirmerPaiement();
    EXPECT_EQ(e->message(), message);
    EXPECT_EQ(e->phase(), "envoi");
  }
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);

  // A gateway that never answers gives up at 20 s, on the fake clock.
  serveurEssai().setComportement(cheminsEssai::kPaiementMobile, {.delaiMs = 120000, .fois = 1});
  champ(e, "telephoneMobile")->setText("0812345678");
  champ(e, "montantMobile")->setText("10");
  // Called directly because confirmer would start waiting for the request to end, and it ends only
  // once the clock has been moved to the timeout.
  e->_confirmerPaiement();
  ASSERT_TRUE(expirerRequetes(20000));
  reponses();
  EXPECT_EQ(e->message(), "Erreur! Veuillez vérifier votre connexion internet, puis réessayez.");
  EXPECT_FALSE(e->occupe());
}

TEST_F(PaiementMobileAbonneTest, ChaqueReponseDeLaPasserelle) {
  auto* e = ouvrir();
  auto* statut = e->findChild<QWidget*>("statutPaiement");
  ASSERT_TRUE(statut);
  // No transaction id: nothing to follow.
  serveurEssai().setComportement(cheminsEssai::kPaiementMobile, {.statut = 200,
                                                                 .corps = R"({"ResponseStatus":"Success"})",
                                                                 .typeContenu = "application/json",
                                                                 .fois = 1});
  // An answer marked Success but carrying no transaction id still brings the phase to "pin". The
  // screen must then free itself, since without an id no status request can follow.
  confirmer(e);
  EXPECT_EQ(e->phase(), "pin");
  EXPECT_EQ(e->message(), "TransactionID non reçu");
  EXPECT_FALSE(e->occupe());
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).isEmpty());

  // A code that is the number 0 is not "0": still pending.
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  // Set after the scenario so that it takes over the first status answer; with fois at 1, the next
  // poll goes back to the scenario's own pending answer.
  serveurEssai().setComportement(cheminsEssai::kStatutPaiement,
                                 {.statut = 200,
                                  .corps = R"({"code":0,"message":"Toujours en cours"})",
                                  .typeContenu = "application/json",
                                  .fois = 1});
  confirmer(e);
  EXPECT_EQ(e->phase(), "pin");
  EXPECT_EQ(e->message(), "En attente du PIN — le client doit valider sur son téléphone.");
  EXPECT_TRUE(e->occupe());
  capturer(e, "pin");
  const QString id = e->transactionId();
  sonder();
  EXPECT_EQ(e->phase(), "reseau");
  EXPECT_EQ(e->message(), "Toujours en cours");
  sonder();  // "2"
  EXPECT_EQ(e->message(), "Paiement en attente de validation…");

  // "1": refused, the confirm button free again for a new request.
  scenarioPaiementSms(serveurEssai(), "refuse", 0);
  auto* e2 = ouvrir();
  confirmer(e2);
  sonder();
  EXPECT_EQ(e2->phase(), "echec");
  EXPECT_EQ(e2->message(), "Paiement refusé : solde insuffisant.");
  EXPECT_FALSE(e2->occupe());
  EXPECT_TRUE(e2->findChild<QPushButton*>("confirmerPaiement")->isEnabled());
  capturer(e2, "echec");
  const qsizetype statuts = serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size();
  // 20 s would hold four more polls. The count is the server's, so it would also show one coming
  // from the first screen, which was never closed.
  avancerHorloge(20000);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts);  // polling over
  EXPECT_FALSE(id.isEmpty());
}

TEST_F(PaiementMobileAbonneTest, DelaiA61SecondesPuisNouvelleVerificationDuMemeIdentifiant) {
  scenarioPaiementSms(serveurEssai(), "silence");
  auto* e = ouvrir();
  confirmer(e);
  const QString id = e->transactionId();
  // The clock moves second by second because the countdown loses one per tick. Every fifth second
  // a poll leaves, and its answer has to be taken in before the clock goes on.
  for (int s = 1; s <= 60; ++s) {
    avancerHorloge(1000);
    if (s % 5 == 0) reponses();
  }
  EXPECT_EQ(e->compteARebours(), 0);
  EXPECT_EQ(e->phase(), "reseau");
  // Reaching 0 at the 60th tick is not yet a timeout: the phase changes on the tick that finds the
  // countdown already at zero.
  avancerHorloge(1000);  // the 61st tick
  EXPECT_EQ(e->phase(), "delai");
  EXPECT_EQ(e->message(), "Délai dépassé. Le paiement a peut-être abouti — vérifiez à nouveau.");
  EXPECT_FALSE(e->occupe());
  EXPECT_TRUE(e->findChild<QPushButton*>("verifierANouveau")->isVisible());
  capturer(e, "delai");
  const qsizetype demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
  const qsizetype statuts = serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size();
  avancerHorloge(10000);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts);

  // Checking again restarts the countdown at 60 and polls under the same transaction id. A new
  // payment request here could charge the customer twice, hence the comparison of both counts
  // below.
  e->findChild<QPushButton*>("verifierANouveau")->click();
  EXPECT_EQ(e->phase(), "reseau");
  EXPECT_EQ(e->message(), "Nouvelle vérification en cours…");
  EXPECT_EQ(e->compteARebours(), 60);
  sonder();
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts + 1);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).last().valeur("transactionId"), id);
  EXPECT_EQ(e->transactionId(), id);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(),
            demandes);  // no new payment request

  // Leaving mid-poll stops both timers; nothing is reported afterwards.
  nav->back();
  const int compte = e->compteARebours();
  // Long enough for six polls and thirty ticks had either timer survived the screen's closing.
  avancerHorloge(30000);
  reponses();
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts + 1);
  EXPECT_EQ(e->compteARebours(), compte);
}

TEST_F(PaiementMobileAbonneTest, SuccesSonEtEnregistrementDeLOuvreur) {
  EnregistreurSons sons;
  QList<QPair<double, QString>> recus;
  // Stands in for the opener's recording: it notes the amount and currency received and returns
  // true, which lets the screen close.
  const ActionPaiementMobile action = [&recus](double montant, QString devise) -> QCoro::Task<bool> {
    recus.append({montant, devise});
    co_return true;
  };
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  auto* e = ouvrir(10, "USD", action);
  // The screen was opened for 10 USD but is paid in FC, so the action must receive 28000 and "FC",
  // the amount and currency chosen on screen rather than those it was opened with.
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("FC");
  confirmer(e);
  sonder();
  EXPECT_EQ(e->phase(), "reseau");
  sonder();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == ouvreur; }));  // no receipt screen
  EXPECT_EQ(sons.sons(), QStringList{sons::kLivechat});
  ASSERT_EQ(recus.size(), 1);
  EXPECT_DOUBLE_EQ(recus.first().first, 28000);
  EXPECT_EQ(recus.first().second, "FC");
  // What the opener records, in its own currency at the screen's rate.
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(28000, "FC", "USD", 2800), 10);
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(1, "USD", "FC", 2800), 2800);
  // No rate is applied to FCFA here: 7 stays 7, whatever the rate passed.
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(7, "FCFA", "USD", 2800), 7);
  // Results are rounded to the cent: 10 / 3 = 3.333… becomes 3.33.
  EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(10, "FC", "USD", 3), 3.33);

  // A player that fails shows its error and the payment goes on.
  sons.refuser("pas de sortie audio");
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  e = ouvrir(5, "USD", action);
  confirmer(e);
  sonder();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == ouvreur; }));
  EXPECT_EQ(Avis::dernier(), "Erreur son : pas de sortie audio");
  EXPECT_EQ(recus.size(), 2);
}

TEST_F(PaiementMobileAbonneTest, EnregistrementEchoueFinaliseUneSeuleFois) {
  int appels = 0;
  // The first call fails as a locked database would and the second succeeds, so the number of
  // calls tells how often the recording was tried.
  const ActionPaiementMobile action = [&appels](double, QString) -> QCoro::Task<bool> {
    if (++appels == 1) throw ErreurMeruva(QStringLiteral("base verrouillée"));
    co_return true;
  };
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  auto* e = ouvrir(10, "USD", action);
  confirmer(e);
  sonder();
  QMessageBox* boite = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (boite = e->findChild<QMessageBox*>("paiementNonEnregistre")) != nullptr; }));
  EXPECT_EQ(boite->windowTitle(), "Paiement non enregistré");
  EXPECT_TRUE(boite->text().contains("mais il n'a pas été enregistré. Le montant reste dû."));
  capturer(boite, "non_enregistre");
  // Both counts are taken after the charge and before the retry; they must not move, because
  // finishing again repeats the recording alone.
  const qsizetype demandes = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size();
  const qsizetype statuts = serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size();
  e->_confirmerPaiement();  // the payer is charged: no second request
  boite->findChild<QPushButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant() == ouvreur; }));
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(), statuts);
}
}  // namespace

}  // namespace paiementMobileAbonneTest
