/*
 * Drives the mobile payment screen for school fees from the request to the recorded sale, against
 * a scripted gateway and a fake clock. The script answers the payment request, then the status
 * requests one after another; advancing the clock is what triggers those requests, and the
 * screen's phase tells how far it has got. Outcomes are read from the local sales table and from
 * the requests the test server received. The script is shared between the test and the server's
 * thread, so changes to it go under its lock. One test checks the currency conversion alone,
 * without a screen.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QStringList>

#include "core/conversion_devise.h"
#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "paiement_scolaire_support.h"
#include "secteurs/ecole/paiement_mobile_ecole.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace mobileFraisTest {

namespace {}  // namespace

// The gateway's answers, scripted per test: the request's body, then each status in turn (the last
// one repeats). Read on the server's thread.
struct ScriptPasserelle {
  // Guards the fields below, which the test rewrites while the server's thread may be reading
  // them.
  QMutex verrou;
  QByteArray demande = R"({"ResponseStatus":"Success","TransactionID":"TX1"})";
  // By default the gateway answers "2", which leaves the payment waiting.
  QList<QByteArray> statuts{R"({"code":"2"})"};
  // Counts the status requests answered. It is also the position in the list, and it goes on
  // growing once the last answer repeats.
  int vus = 0;
};

class MobileFrais : public TestPaiementEcole {
 protected:
  void SetUp() override {
    TestPaiementEcole::SetUp();
    theme::appliquer(false);
    // The rate used by the tests: 2800 francs to the dollar.
    PreferencesStore::instance().setString("taux", "2800");
    raccorderEcole();
    // From here on delays follow the fake clock, so a wait of a minute costs no real time and
    // happens just when a test advances it.
    horloge::simulerDelais(true);
    // The lambda holds its own shared pointer to the script, so a request still being answered
    // cannot outlive the data it reads.
    serveurEssai().setIntercepteur([s = script](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      QMutexLocker v(&s->verrou);
      ReponseHttp rep;
      rep.typeContenu = "application/json";
      if (r.chemin == cheminsEssai::kPaiementMobile) {
        rep.corps = s->demande;
        return rep;
      }
      if (r.chemin == cheminsEssai::kStatutPaiement) {
        // With three answers, successive requests get positions 0, 1, 2, 2 and so on. An empty
        // list gives position -1, for which QList::value returns an empty body.
        rep.corps = s->statuts.value(std::min(s->vus++, int(s->statuts.size()) - 1));
        return rep;
      }
      return std::nullopt;
    });
    nav = new Navigateur;
    nav->resize(900, 760);
    // A blank page sits under the payment screen, so that screen is not the navigator's first
    // page.
    nav->push(new QWidget);
    nav->show();
  }
  // Open dialogs are rejected and pending events run while the navigator still exists, since code
  // waiting on a dialog may go back to its screen. The interceptor and the fake delays are then
  // removed, so the next test does not inherit them.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    epuiserEvenements();
    delete nav;
    serveurEssai().setIntercepteur(nullptr);
    horloge::simulerDelais(false);
    TestPaiementEcole::TearDown();
  }
  // Opens the screen by its route name with the arguments of a fee payment. The iu is fixed, and
  // lignes and the checks on the sale rely on it. The payer's name differs from the pupil's so
  // that the tests can tell which one is stored.
  PaiementMobileScreen* ouvrir(double montant, const QString& devise, const QString& annee = "2026-2027") {
    nav->push("PaiementMobileEcoleScreen", {{"modePaiement", "MPESA"},
                                            {"nomClient", "Ilunga Kabeya Marie"},
                                            {"telephone", "0812345678"},
                                            {"montant", montant},
                                            {"libelle", "Paiement frais: FRSC - Année: " + annee},
                                            {"dateOperation", "2026-12-17"},
                                            {"codeFrais", "FRSC"},
                                            {"libelleFrais", "Frais Scolaire"},
                                            {"mois", "12"},
                                            {"anneeCivile", "2026"},
                                            {"iu", "20261217100000ABCD"},
                                            {"facture", "FS20261217100000"},
                                            {"idm", "M1"},
                                            {"idsuc", "S1"},
                                            {"nom", "Directrice"},
                                            {"email", "caisse@ecole.cd"},
                                            {"devise", devise},
                                            {"anneeScolaire", annee},
                                            {"apprenant", eleve}});
    auto* e = qobject_cast<PaiementMobileScreen*>(nav->courant());
    EXPECT_TRUE(e);
    return e;
  }
  // Waits until the phase leaves "envoi". It does not suit a refused request, which stays in that
  // phase and would make the wait fail.
  void confirmer(PaiementMobileScreen* e) {
    e->_confirmerPaiement();
    ASSERT_TRUE(attendreQue([&] { return e->phase() != "envoi"; }));
  }
  // Resets the position together with the list, otherwise a new script would start at the point
  // the old one had reached.
  void statuts(QList<QByteArray> l) {
    QMutexLocker v(&script->verrou);
    script->statuts = std::move(l);
    script->vus = 0;
  }
  // Searching by iu shows both a missing sale and one recorded twice.
  Rows lignes() { return lignesLocales("SELECT * FROM ventes WHERE iu = '20261217100000ABCD'"); }
  void capturer(QWidget* e, const QString& nom) {
    capturerDeuxThemes(e->window(), QStringLiteral("frais_mobile_") + nom, 60);
  }

  std::shared_ptr<ScriptPasserelle> script = std::make_shared<ScriptPasserelle>();
  Navigateur* nav = nullptr;
};

TEST_F(MobileFrais, EnvoiPinReseauSucces) {
  EnregistreurSons sons;
  PaiementMobileScreen* e = ouvrir(100, "USD", "2025-2026");
  capturer(e, "ouverture");
  // One answer per status request: still waiting, then the number 0, then the text "0". The last
  // alone confirms the payment.
  statuts({R"({"code":"2"})", R"({"code":0})", R"({"code":"0","message":"Payé"})"});
  confirmer(e);
  EXPECT_EQ(e->phase(), "pin");
  const QJsonObject demande =
      QJsonDocument::fromJson(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps)
          .object();
  // The local number 0812345678 loses its leading zero and takes the prefix 243.
  EXPECT_EQ(demande.value("Telephone").toString(), "243812345678");
  EXPECT_EQ(demande.value("CurrencyCode").toString(), "USD");
  capturer(e, "pin");
  // Five seconds bring the first status request, whose answer moves the screen from "pin" to
  // "reseau".
  avancerHorloge(5000);
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "reseau"; }));
  capturer(e, "reseau");
  avancerHorloge(5000);  // the number 0 is no confirmation
  // To prove that nothing changed, the second answer must have been sent, received and handled
  // first. Checking the phase earlier would pass without testing anything.
  ASSERT_TRUE(attendreQue([&] { return script->vus >= 2; }));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  EXPECT_EQ(e->phase(), "reseau");
  avancerHorloge(5000);
  // Reaching the print screen is the sign that the payment was confirmed and the sale written, so
  // the table is read after it.
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));

  const Rows v = lignes();
  ASSERT_EQ(v.size(), 1);
  const Row r = v.first();
  EXPECT_EQ(r.value("facture"), "FS20261217100000");
  EXPECT_DOUBLE_EQ(r.value("pv").toDouble(), 100);
  EXPECT_EQ(r.value("devise"), "USD");
  EXPECT_EQ(r.value("serveur"), "Ilunga Kabeya Marie");  // the pupil's name, not the payer's
  EXPECT_EQ(r.value("mode_paiement"), "MPESA");
  EXPECT_EQ(r.value("print_rired"), "C0");  // last year's class for last year's fee
  EXPECT_EQ(r.value("tableid"), "SB");
  EXPECT_EQ(r.value("nature"), "PAIEMENT FRAIS");
  EXPECT_EQ(PreferencesStore::instance().texte("modepai"), "MPESA");
  EXPECT_EQ(PreferencesStore::instance().texte("ann"), "2025-2026");
  // The payment also goes to the enrolment of the year the fee belongs to, 2025-2026, and not to
  // the current year's.
  EXPECT_DOUBLE_EQ(lignesLocales("SELECT montant_paye FROM inscriptions_ecole WHERE iu = 'INS0'")
                       .value(0)
                       .value("montant_paye")
                       .toDouble(),
                   100);
  // Unlike the cash desk, the daily register is not touched.
  EXPECT_TRUE(lignesLocales("SELECT * FROM produits_attente").isEmpty());
}

TEST_F(MobileFrais, EchecEtDelaiPuisNouvelleVerification) {
  PaiementMobileScreen* e = ouvrir(100, "USD");
  // The code "1" is a refusal, and the gateway's own message must reach the screen.
  statuts({R"({"code":"1","message":"Solde insuffisant"})"});
  confirmer(e);
  avancerHorloge(5000);
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "echec"; }));
  EXPECT_EQ(e->message(), "Solde insuffisant");
  capturer(e, "echec");

  // A second confirmation on the same screen: a failure must not prevent another attempt.
  statuts({R"({"code":"2"})"});
  confirmer(e);
  // Sixty steps of one second and not a single jump, so that the status requests due in between
  // can take place.
  for (int s = 0; s < 60; ++s) avancerHorloge(1000);
  epuiserEvenements();
  EXPECT_NE(e->phase(), "delai");  // 60 s: still waiting
  // The limit has to be passed, not just reached: second 61 ends the wait.
  avancerHorloge(1000);
  ASSERT_TRUE(attendreQue([&] { return e->phase() == "delai"; }));
  EXPECT_EQ(e->message(), "Délai dépassé. Le paiement a peut-être abouti — vérifiez à nouveau.");
  capturer(e, "delai");
  // Neither the refusal nor the timeout may leave a sale behind.
  EXPECT_TRUE(lignes().isEmpty());

  // The same transaction asked again: confirmed, recorded once. A status request still on its way
  // would swallow the next tick of the fake clock, so it lands first.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Noted before resuming, to show that checking again sends no second payment request, which
  // could charge the payer twice.
  const int demandes = int(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size());
  statuts({R"({"code":"0"})"});
  e->_resumeCheck();
  EXPECT_EQ(e->phase(), "reseau");
  avancerHorloge(5000);
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));
  EXPECT_EQ(lignes().size(), 1);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), demandes);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).last().champ("transactionId"),
            "TX1");
}

TEST_F(MobileFrais, EnregistrementRateRepriseAvecLeMemeIu) {
  // The trigger makes each insertion into ventes fail, which stands for a payment accepted by the
  // gateway but not recorded on the device.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  PaiementMobileScreen* e = ouvrir(100, "USD");
  // The payer pays in francs: the row records the dollars that makes at the rate used.
  e->findChild<QComboBox*>("deviseMobile")->setCurrentText("FC");
  // 140000 francs at 2800 make 50 dollars, the amount expected in the row. It replaces the 100 the
  // screen was opened with.
  e->findChild<QLineEdit*>("montantMobile")->setText("140000");
  statuts({R"({"code":"0"})"});
  confirmer(e);
  avancerHorloge(5000);
  QMessageBox* boite = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (boite = e->findChild<QMessageBox*>("venteNonEnregistree")) != nullptr; }));
  capturer(e, "non_enregistre");
  EXPECT_TRUE(lignes().isEmpty());
  // Leaving now would lose the record of money taken: the screen asks first.
  boite->hide();
  e->findChild<QAbstractButton*>("annulerPaiement")->click();
  QDialog* question = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "quitterSansEnregistrer" && w->isVisible()) question = qobject_cast<QDialog*>(w);
    return question != nullptr;
  }));
  // Answering no must leave the payment screen current, with the sale still to be recorded.
  question->findChild<QAbstractButton*>("non")->click();
  epuiserEvenements();
  EXPECT_EQ(nav->courant(), e);
  boite->show();
  // With the trigger gone the next attempt can succeed.
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne_ventes");
  // Kept to check that the retry repeats the recording alone: the payment is already confirmed.
  const int statutsVus = script->vus;
  boite->findChild<QAbstractButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(
      attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ImprimerScreen"; }));
  const Rows v = lignes();
  // lignes filters on the iu the screen was opened with, so finding the row here shows that the
  // retry kept it.
  ASSERT_EQ(v.size(), 1);
  EXPECT_DOUBLE_EQ(v.first().value("pv").toDouble(), 50);
  EXPECT_EQ(v.first().value("devise"), "USD");
  EXPECT_EQ(script->vus, statutsVus);  // the gateway was not asked again
}

// Francs to dollars divides by the rate and dollars to francs multiplies: 280000 / 2800 = 100 and
// 33.33 x 2800 = 93324. Results are rounded to two decimals, so 1000 / 2800 = 0.357 becomes 0.36.
// FCFA is not taken for FC, and its 50 stays 50.
TEST(MobileFraisConversion, MontantRameneALaDeviseDuFrais) {
  const struct {
    double montant;
    const char* devise;
    const char* deviseFrais;
    double attendu;
  } cas[] = {{100, "USD", "USD", 100},
             {280000, "FC", "USD", 100},
             {33.33, "USD", "FC", 93324},
             {1000, "FC", "USD", 0.36},
             {50, "FCFA", "USD", 50}};
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(conversionDevise::paiementMobile(c.montant, c.devise, c.deviseFrais, 2800), c.attendu)
        << c.montant << " " << c.devise;
}

TEST_F(MobileFrais, DemandesQuiNAboutissentPas) {
  // A success without a transaction number still moves on to "pin", but with an error message. The
  // other three answers stay in "envoi": a refusal with its reason, one without, which gets a
  // default text, and JSON that is not an object.
  const struct {
    QByteArray reponse;
    const char* phase;
    const char* message;
  } cas[] = {{R"({"ResponseStatus":"Success"})", "pin", "TransactionID non reçu"},
             {R"({"ResponseStatus":"Failed","ResponseError":"Numéro inconnu"})", "envoi", "Numéro inconnu"},
             {R"({"ResponseStatus":"Failed"})", "envoi", "Échec du paiement"},
             {R"([1,2])", "envoi", "Format de réponse invalide"}};
  PaiementMobileScreen* e = ouvrir(100, "USD");
  for (const auto& c : cas) {
    {
      // The lock is released at the end of this block, before the request goes out. The server's
      // thread needs it to answer, so holding it any longer would block the wait below.
      QMutexLocker v(&script->verrou);
      script->demande = c.reponse;
    }
    e->_confirmerPaiement();
    // Waits on occupe rather than on the phase, because three of these cases never leave "envoi".
    ASSERT_TRUE(attendreQue([&] { return !e->occupe(); }));
    EXPECT_EQ(e->phase(), c.phase) << c.reponse.constData();
    EXPECT_EQ(e->message(), c.message) << c.reponse.constData();
  }
  // Without a transaction number there is nothing to ask about, so no status request may go out
  // and no sale may be written.
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).isEmpty());
  EXPECT_TRUE(lignes().isEmpty());
}

}  // namespace mobileFraisTest
