/*
 * Drives the SMS purchase sheet against a local test server, with time moved by hand. A click on
 * the pay button sends the payment request; once it is accepted, the sheet asks for the payment's
 * status every 5 s until an answer settles it or the 90 s countdown ends. Tests wait for the "En
 * attente du PIN" status before they advance the clock, because the polls and the countdown run
 * from there. The server's request log and the success counter build up within a test, so expected
 * counts are taken from a reset or from an earlier reading.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <atomic>

#include "auth/suivi_paiement_sms.h"
#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "notifications/achat_sms.h"
#include "serveur_essai/endpoint_portail_parent.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/theme.h"

namespace {

class AchatSms : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // The countdown, the 5 s polls and the requests' time-outs move only with the fake clock.
    horloge::simulerDelais(true);
    theme::appliquer(false);
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(900, 720);
    fenetre->show();
  }
  // The sheet is deleted before the window that is its parent. If it is already gone, the QPointer
  // is null and the delete does nothing.
  void TearDown() override {
    delete feuille;
    fenetre.reset();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  // Takes over the feuille pointer that the helpers below read, so a test deletes the sheet it has
  // before opening another. Running the pending events lets the opening finish before the fields
  // are used.
  AchatSmsSheet* ouvrir(double montant, double prix, OptionsAchatSms options = {},
                        const QString& payeur = QStringLiteral("0810000009")) {
    feuille = new AchatSmsSheet(
        fenetre.get(), [this] { ++succes; }, payeur, montant, prix, std::move(options));
    feuille->open();
    epuiserEvenements();
    return feuille;
  }
  QLineEdit* champ(const char* nom) { return feuille->findChild<QLineEdit*>(QString::fromLatin1(nom)); }
  QString texte(const char* nom) { return feuille->findChild<QLabel*>(QString::fromLatin1(nom))->text(); }
  QPushButton* bouton() { return feuille->findChild<QPushButton*>(QStringLiteral("achatSmsPayer")); }
  // Counts the status requests received since the log was last cleared.
  int statuts() { return serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(); }
  // One second of the countdown at a time, as the sheet lives them.
  static void secondes(int n) {
    for (int i = 0; i < n; ++i) avancerHorloge(1000);
  }
  int demandes() { return serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).size(); }
  void capturer(const QString& nom) { capturerWidget(feuille, nom, 40); }

  std::unique_ptr<QWidget> fenetre;
  QPointer<AchatSmsSheet> feuille;
  int succes = 0;
};

TEST_F(AchatSms, EstimationLibellesEtRefusAvantEnvoi) {
  ouvrir(2, 0.05);
  EXPECT_EQ(champ("achatSmsMontant")->text(), "2,00");
  champ("achatSmsMontant")->setText("2,5");
  // 2.5 / 0.05 gives 50 messages; the comma is read as a decimal sign.
  EXPECT_EQ(feuille->estimation(), 50);
  EXPECT_EQ(texte("achatSmsEstimation"), "Vous recevrez ≈ 50 SMS (prix unitaire : 0,050 $).");
  delete feuille;

  // A price of 0 counts as 0.05; text that is no number buys nothing.
  ouvrir(1.5, 0);
  EXPECT_EQ(feuille->prixUnitaire(), 0.05);
  EXPECT_EQ(texte("achatSmsEstimation"), "Vous recevrez ≈ 30 SMS (prix unitaire : 0,050 $).");
  champ("achatSmsMontant")->setText("..");
  EXPECT_EQ(feuille->estimation(), 0);
  delete feuille;

  struct Cas {
    double montant;
    bool modifiable;
    double minimum;
    const char* saisie;  // null: the amount as given
    const char* payeur;
    const char* libelle;
    const char* status;  // null: the request goes out
  };
  // With both fields empty the missing number is reported and not the amount, which fixes the
  // order of the checks. A minimum of 0 drops "min" from the label and leaves only the rule that
  // an amount must exceed zero. The fixed 1.5 goes out although the minimum is 2.
  const Cas cas[] = {
      {2, true, 2, "1.5", "0810000009", "Montant (USD, min 2 $)", "Montant minimum : 2 USD."},
      {2, true, 2, "", "", "Montant (USD, min 2 $)", "Veuillez saisir votre numéro."},  // number first
      {2, true, 0, "0", "0810000009", "Montant (USD)",
       "Montant invalide. — Montant : le montant doit dépasser zéro."},
      {2, true, 0, "abc", "0810000009", "Montant (USD)",
       "Montant invalide. — Montant : « abc » n'est pas un nombre."},
      {2, true, 0, "-5000", "0810000009", "Montant (USD)",
       "Montant invalide. — Montant : un montant ne peut pas être négatif."},
      {2, true, 0, "0,001", "0810000009", "Montant (USD)",
       "Montant invalide. — Montant : deux décimales au plus."},
      {2, true, 0, "", "0810000009", "Montant (USD)", "Montant invalide. — Montant : montant requis."},
      {2, true, 0, "1 500,50", "0810000009", "Montant (USD)", nullptr},
      {1.5, false, 2, nullptr, "0810000009", "Montant (USD) — fixe", nullptr},  // never compared
  };
  for (const Cas& c : cas) {
    ouvrir(c.montant, 0.05, {c.modifiable, {}, c.minimum, {}}, QString::fromLatin1(c.payeur));
    // This label is found by its text among the sheet's labels, not by an object name.
    const QList<QLabel*> libelles = feuille->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(libelles.begin(), libelles.end(), [&](QLabel* l) {
      return l->text() == QString::fromUtf8(c.libelle);
    })) << c.libelle;
    EXPECT_EQ(champ("achatSmsMontant")->isReadOnly(), !c.modifiable);
    if (c.saisie) champ("achatSmsMontant")->setText(QString::fromLatin1(c.saisie));
    // The log isn't cleared between cases, so each one compares with the count before its own
    // click.
    const int avant = demandes();
    bouton()->click();
    if (c.status) {
      EXPECT_EQ(feuille->status(), QString::fromUtf8(c.status));
      EXPECT_EQ(feuille->couleurStatus(), AchatSmsSheet::kOrange);
      EXPECT_FALSE(feuille->occupe());
      laisserPasserTempsReel(30);  // a request, were one sent, would reach the stand-in meanwhile
      EXPECT_EQ(demandes(), avant);
    } else {
      // Read right after the click, before any event runs, so the sheet must set this status at
      // once.
      EXPECT_EQ(feuille->status(), "Envoi de la demande de paiement…");
      ASSERT_TRUE(attendreQue([&] { return demandes() == avant + 1; }));
    }
    delete feuille;
  }
}

TEST_F(AchatSms, EnAttentePuisPayeUneSeuleFois) {
  // The 1 makes the server answer "pending" once before it reports the payment as made.
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // The second theme repeats the whole payment, so the counter and the log start again from
    // zero.
    succes = 0;
    serveurEssai().oublierRequetes();
    ouvrir(2, 0.05, {true, {}, 2, QStringLiteral("0990000001")});
    // The spaces around the number must be gone from the request body checked below.
    champ("achatSmsPayeur")->setText(" 0970000009 ");
    capturer("achat_sms_pret");
    bouton()->click();
    // The button is disabled while the payment runs, so a second click can't send another request.
    EXPECT_EQ(bouton()->text(), "Paiement en cours…");
    EXPECT_FALSE(bouton()->isEnabled());
    ASSERT_TRUE(attendreQue([&] { return feuille->status().startsWith("En attente du PIN"); }));
    secondes(5);
    ASSERT_TRUE(attendreQue([&] { return feuille->status() == "Paiement en attente de validation…"; }));
    // status() gives the bare message, while the label adds the time left: 90 - 5 = 85.
    EXPECT_TRUE(texte("achatSmsStatus").endsWith("(85s)"));
    capturer("achat_sms_attente");
    // The second poll, at 10 s, brings the final answer. 2 / 0.05 gives the 40 messages credited.
    secondes(5);
    ASSERT_TRUE(attendreQue([&] { return feuille->termine(); }));
    EXPECT_EQ(feuille->status(), "Paiement réussi. 40 SMS crédités sur votre compte.");
    EXPECT_EQ(feuille->couleurStatus(), AchatSmsSheet::kVert);
    EXPECT_EQ(bouton()->text(), "Fermer");
    EXPECT_FALSE(feuille->suivi()->timersActifs());
    capturer("achat_sms_paye");
    ASSERT_TRUE(attendreQue([&] { return succes == 1; }));
    // Ten seconds are two more polling periods: they must bring no request and no second call of
    // the success callback.
    secondes(10);
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
    EXPECT_EQ(succes, 1);
    EXPECT_EQ(statuts(), 2);  // "2" then "0"

    const QJsonObject corps =
        QJsonDocument::fromJson(serveurEssai().requetesRecues(cheminsEssai::kPaiementSms).first().corps)
            .object();
    EXPECT_EQ(corps.value("Amount").toDouble(), 2.0);
    EXPECT_EQ(corps.value("Telephone").toString(), "0970000009");
    EXPECT_EQ(corps.value("PayType").toString(), "1");
    EXPECT_EQ(corps.value("CurrencyCode").toString(), "USD");
    EXPECT_EQ(corps.value("email").toString(), "");
    EXPECT_EQ(corps.value("nom").toString(), "Achat SMS");
    EXPECT_TRUE(corps.value("produit").toString().startsWith("SMS"));
    EXPECT_EQ(corps.value("idm_sms").toString(), "");
    // The last option given to ouvrir comes out here, apart from the payer's number in
    // "Telephone".
    EXPECT_EQ(corps.value("tel_parent").toString(), "0990000001");
    bouton()->click();  // "Fermer"
    // The sheet may be hidden or already destroyed once closed; either will do, since deleting a
    // null QPointer is harmless.
    ASSERT_TRUE(attendreQue([&] { return feuille.isNull() || !feuille->isVisible(); }));
    delete feuille;
  }
  // Both passes credit the same account, 40 + 40 = 80. Clearing the request log doesn't touch the
  // balance.
  EXPECT_EQ(soldeParentPortail(serveurEssai(), "+243 990 000 001"), 80);  // however the number is written
  theme::appliquer(false);
}

TEST_F(AchatSms, RefusEtEchecsDeLaDemande) {
  // With 0 pending answers, the first poll at 5 s already brings the refusal.
  scenarioPaiementSms(serveurEssai(), "refuse", 0);
  ouvrir(2, 0.05, {true, QStringLiteral("77"), 0, {}});
  bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return feuille->status().startsWith("En attente du PIN"); }));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return feuille->termine(); }));
  EXPECT_EQ(feuille->status(), "Paiement refusé : solde insuffisant.");
  EXPECT_EQ(feuille->couleurStatus(), AchatSmsSheet::kRouge);
  // A refusal by the payment service ends the sheet, so the button closes it. The failed requests
  // further down leave "Payer" for another try.
  EXPECT_EQ(bouton()->text(), "Fermer");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer("achat_sms_refuse");
  }
  theme::appliquer(false);
  EXPECT_EQ(succes, 0);
  delete feuille;

  struct Cas {
    ComportementEssai comportement;
    const char* attendu;
  };
  // A "Success" without a usable transaction number still fails, as there would be nothing to
  // poll. The server's own error text is shown when it sends one, with a general sentence
  // otherwise. An HTTP error, a body that isn't JSON and a time-out share the same connection
  // message.
  const Cas cas[] = {
      {{0, 200, "{\"ResponseStatus\":\"Success\"}", "application/json", 1}, "Transaction non initialisée."},
      {{0, 200, "{\"ResponseStatus\":\"Success\",\"TransactionID\":\"\"}", "application/json", 1},
       "Transaction non initialisée."},
      {{0, 200, "{\"ResponseStatus\":\"Failed\",\"ResponseError\":\"Solde du compte insuffisant\"}",
        "application/json", 1},
       "Solde du compte insuffisant"},
      {{0, 200, "{\"ResponseStatus\":\"Failed\"}", "application/json", 1},
       "Échec de l'initialisation du paiement."},
      {{0, 500, "Erreur interne", "text/plain", 1}, "Connexion impossible. Réessayez."},
      {{0, 200, "<html>", "text/html", 1}, "Connexion impossible. Réessayez."},
      {{40000, 0, {}, {}, 1}, "Connexion impossible. Réessayez."},  // past the 30 s time-out
  };
  // One sheet serves every case, which also shows that a failure leaves it ready for a new
  // request.
  ouvrir(2, 0.05);
  for (const Cas& c : cas) {
    serveurEssai().oublierRequetes();
    serveurEssai().setComportement(cheminsEssai::kPaiementSms, c.comportement);
    bouton()->click();
    // The delayed answer would come after 40 s, so the clock is moved to the 30 s limit for the
    // request to expire first.
    if (c.comportement.delaiMs > 0) {
      ASSERT_TRUE(expirerRequetes(30000));
    }
    ASSERT_TRUE(attendreQue([&] { return !feuille->occupe(); })) << c.attendu;
    EXPECT_EQ(feuille->status(), QString::fromUtf8(c.attendu));
    EXPECT_EQ(feuille->couleurStatus(), AchatSmsSheet::kRouge);
    EXPECT_EQ(bouton()->text(), "Payer");
    EXPECT_FALSE(feuille->suivi()->timersActifs());
    // Two polling periods pass to show that a failed request never starts the status polls.
    secondes(10);
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0) << c.attendu;
    EXPECT_EQ(statuts(), 0) << c.attendu;
  }
  // "sans_id" of the stand-in itself.
  serveurEssai().setComportement(cheminsEssai::kPaiementSms, {});
  scenarioPaiementSms(serveurEssai(), "sans_id");
  bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return !feuille->occupe(); }));
  EXPECT_EQ(feuille->status(), "Transaction non initialisée.");
}

// Each status request answers "pending" with its number, so every step waits for the very answer it
// expects.
TEST_F(AchatSms, UnStatutALaFoisPuisLaLimiteDe90s) {
  scenarioPaiementSms(serveurEssai(), "silence");
  auto script = repondreEnAttente(cheminsEssai::kStatutPaiement, "Attente %1");
  ouvrir(2, 0.05);
  bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return feuille->status().startsWith("En attente du PIN"); }));
  ASSERT_TRUE(feuille->suivi()->timersActifs());

  // A poll due while a request is under way is skipped.
  script->retenir = true;
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return script->recus == 1; }));
  secondes(5);
  epuiserEvenements();
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
  EXPECT_EQ(script->recus, 1);
  script->retenir = false;
  ASSERT_TRUE(attendreQue([&] { return feuille->status() == "Attente 1"; }));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return feuille->status() == "Attente 2"; }));

  // A poll every 5 s up to the 90th second, where the countdown stops everything.
  for (int s = 16; s < 90; ++s) {
    secondes(1);
    if (s % 5 == 0) {
      ASSERT_TRUE(attendreQue([&] { return feuille->status() == QString("Attente %1").arg(s / 5 - 1); }))
          << s;
    }
  }
  EXPECT_TRUE(feuille->occupe());
  // 89 s have passed, so one second is left and the last answer is still that of the 85th.
  EXPECT_EQ(texte("achatSmsStatus"), "Attente 16 (1s)");
  secondes(1);
  EXPECT_EQ(feuille->status(), "Délai dépassé. Si vous avez payé, patientez puis réessayez.");
  EXPECT_EQ(feuille->couleurStatus(), AchatSmsSheet::kBleuGris);
  // Running out of time isn't a final result: the sheet stops being busy and offers "Payer" again.
  EXPECT_FALSE(feuille->occupe());
  EXPECT_FALSE(feuille->suivi()->timersActifs());
  EXPECT_EQ(bouton()->text(), "Payer");
  secondes(10);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  // One poll at 5 s and fifteen from 15 s to 85 s make 16. None is sent at 90 s, where the
  // countdown wins.
  EXPECT_EQ(script->recus, 16);
  capturer("achat_sms_delai");
  theme::appliquer(true);
  capturer("achat_sms_delai");
  theme::appliquer(false);

  // "Payer" again starts a new payment.
  bouton()->click();
  // The log still holds the first payment, so the new one makes two.
  ASSERT_TRUE(
      attendreQue([&] { return demandes() == 2 && feuille->status().startsWith("En attente du PIN"); }));
  // The new payment gets the full 90 s, not what was left of the first.
  EXPECT_EQ(feuille->suivi()->secondesRestantes(), 90);
  serveurEssai().setIntercepteur(nullptr);
}

TEST_F(AchatSms, LaFonctionSeTermineALaFermeture) {
  bool fini = false;
  // The window and the flag are passed as parameters because a coroutine copies those into its
  // frame, while captures would stay in the lambda. The flag is set only after the awaited
  // function returns.
  auto tache = [](QWidget* w, bool* f) -> QCoro::Task<> {
    co_await showSmsPurchaseSheet(
        w, [] {}, QStringLiteral("0810000009"), 2, 0.05);
    *f = true;
  };
  lancerTache(tache(fenetre.get(), &fini), QStringLiteral("essai"));
  // The function creates its own sheet, so it is looked up under the window and the fixture's
  // feuille stays null.
  AchatSmsSheet* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = fenetre->findChild<AchatSmsSheet*>()) != nullptr; }));
  epuiserEvenements();
  // The sheet is open and the pending events have run, yet the function must still be waiting:
  // opening alone doesn't complete it.
  EXPECT_FALSE(fini);
  f->findChild<QToolButton*>(QStringLiteral("achatSmsFermer"))->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
}
}  // namespace
