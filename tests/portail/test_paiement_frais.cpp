/*
 * Takes a fee payment through its states: checks on the input, the request to the mobile gateway,
 * status polls every 5 seconds, a limit of 90 seconds, and the record sent to the portal once the
 * gateway confirms. Most tests drive the tracker directly; the last one goes through the sheet and
 * its widgets. Timers follow a fake clock while requests run in real time, so tests advance the
 * clock with secondes() and then wait for the network to settle before the next step. A script
 * shared with the server's interceptor chooses status answers per transaction and can hold them
 * back.
 */
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <atomic>
#include <map>
#include <mutex>

#include "auth/connexion_parent.h"
#include "core/serveur_client_suivi.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/frais_payment.h"
#include "secteurs/ecole/portail/suivi_paiement_frais.h"
#include "serveur_essai/endpoint_session.h"
#include "support/chemins_essai.h"

namespace {
using Etat = SuiviPaiementFrais::Etat;

// Status answers chosen per transaction, some held until released.
struct ScriptPasserelle {
  // Guards both maps: the test changes them while the server's handler may be waiting on them in
  // its loop.
  std::mutex m;
  std::map<QString, QJsonObject> reponses;  // transaction -> answer; "2" when none
  std::map<QString, bool> retenues;
  // Atomic because tests read it without taking the mutex.
  std::atomic<int> recus{0};
  // The answer stays in force for later polls of that transaction until another replaces it.
  void repondre(const QString& id, QJsonObject r) {
    std::lock_guard l(m);
    reponses[id] = std::move(r);
  }
  // Passing false lets a held request go at the next round of the handler's loop; its answer is
  // looked up only then.
  void retenir(const QString& id, bool oui) {
    std::lock_guard l(m);
    retenues[id] = oui;
  }
};

class PaiementFrais : public TestPortail {
 protected:
  void SetUp() override {
    TestPortail::SetUp();
    // The countdown, the polls and the time-outs move only with the fake clock.
    horloge::simulerDelais(true);
    // This time becomes the invoice number FS20250305090407 expected below.
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(9, 4, 7)));
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
    // The due is a text with a comma and the balance a text with a point, so both forms go through
    // the reading of amounts.
    donneesEnfantPortail(
        serveurEssai(), "M1", "A001", "situation:2025-2026",
        R"([{"code":"MIN","libelle":"Minerval","devise":"fc","du":"150,50","paye":50,"solde":"100.50",
                              "remise":"10 %","plein":200}])");
  }
  // The interceptor goes first, so no later request meets this test's script, and the tracker is
  // destroyed before the base class tears down what it works with.
  void TearDown() override {
    serveurEssai().setIntercepteur(nullptr);
    _suivi.reset();
    TestPortail::TearDown();
  }
  static FraisAPayer frais(double montant = 10) {
    FraisAPayer f;
    f.annee = QStringLiteral("2025-2026");
    f.devise = QStringLiteral("fc");
    f.code = QStringLiteral("MIN");
    f.libelle = QStringLiteral("Minerval");
    f.montant = montant;
    f.idm = QStringLiteral("M1");
    f.idSuc = QStringLiteral("7");
    f.matricule = QStringLiteral("A001");
    f.nom = QStringLiteral("Amani Kabila");
    f.telephone = QStringLiteral("0812345678");
    return f;
  }
  // The fixture keeps one tracker at a time. A new call destroys the former one, so pointers and
  // spies from an earlier call must not be used again.
  SuiviPaiementFrais* suivi(double montant = 10) {
    _suivi = std::make_unique<SuiviPaiementFrais>(frais(montant));
    return _suivi.get();
  }
  // The interceptor and the test share ownership, so the script lives as long as either needs it.
  // Requests to other paths return nullopt and get the server's usual handling.
  std::shared_ptr<ScriptPasserelle> scripter() {
    auto s = std::make_shared<ScriptPasserelle>();
    ServeurEssai* serveur = &serveurEssai();
    serveurEssai().setIntercepteur([s, serveur](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.chemin != cheminsEssai::kStatutPaiement) return std::nullopt;
      const QString id = r.valeur(QStringLiteral("transactionId"));
      // Counted before any hold, so a test can tell that a request has arrived while its answer is
      // still kept back.
      ++s->recus;
      for (;;) {
        {
          // The lock covers the check alone. Kept during the wait, it would block retenir() and
          // the request could never be released.
          std::lock_guard l(s->m);
          if (!s->retenues[id]) break;
        }
        // A false return also ends the hold, so the handler does not depend on the test to release
        // it.
        if (!serveur->http().patienter(5)) break;
      }
      std::lock_guard l(s->m);
      const auto it = s->reponses.find(id);
      // A transaction with no scripted answer stays pending with the text code "2".
      return ReponseHttp::json(it != s->reponses.end() ? it->second : QJsonObject{{"code", "2"}});
    });
    return s;
  }
  // Moves in steps of one second, not in one jump, so the countdown and the polls come due in
  // their order.
  static void secondes(int n) {
    for (int i = 0; i < n; ++i) avancerHorloge(1000);
  }
  // Tells only that no request is in flight. It must follow the clock step that starts one, and it
  // cannot succeed while an answer is held.
  static bool calme() {
    return attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
  }
  QJsonObject derniereDemande() {
    const auto l = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile);
    return l.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(l.last().corps).object();
  }
  // Waits for the state and for a quiet network together. Tests that hold a status answer wait on
  // the state alone, as this would time out.
  bool attendre(SuiviPaiementFrais* s, Etat e) {
    return attendreQue([&] { return s->etat() == e && serveurClientSuivi::requetesEnCours() == 0; });
  }

  std::unique_ptr<SuiviPaiementFrais> _suivi;
};

TEST_F(PaiementFrais, NumerosEtDevisesDeLaPasserelle) {
  // Spaces, dots, hyphens, the plus sign and a leading 00 are dropped, then the 243 prefix is
  // completed: 0812345678 loses its 0 and gains 243, and the nine digits 812345678 gain 243.
  const std::pair<const char*, const char*> numeros[] = {
      {"243812345678", "243812345678"},     {"0812345678", "243812345678"},
      {"+243 81 234-5678", "243812345678"}, {"00243.81.234.5678", "243812345678"},
      {"812345678", "243812345678"},        {" 081 234 5678 ", "243812345678"},
  };
  for (const auto& [saisi, attendu] : numeros)
    EXPECT_EQ(SuiviPaiementFrais::numeroPasserelle(saisi), attendu) << saisi;
  EXPECT_EQ(SuiviPaiementFrais::codePasserelle("Fc"), "CDF");
  EXPECT_EQ(SuiviPaiementFrais::codePasserelle("usd"), "USD");
  EXPECT_EQ(SuiviPaiementFrais::lireMontant("10,01"), 10.01);
  // A text with both separators, or with a space inside, gives no value. Reading it anyway could
  // turn 1234.50 into another amount.
  EXPECT_EQ(SuiviPaiementFrais::lireMontant("1.234,50"), std::nullopt);
  EXPECT_EQ(SuiviPaiementFrais::lireMontant("1,234.50"), std::nullopt);
  EXPECT_EQ(SuiviPaiementFrais::lireMontant("1 234"), std::nullopt);
}

// Refusals before anything is sent, in the order the sheet checks them.
TEST_F(PaiementFrais, ChampsRefusesSansRienEnvoyer) {
  struct Cas {
    double reste;
    const char* payeur;
    const char* montant;
    const char* statut;
  };
  // With 10 left, 10.02 is refused, whereas 10.01 is accepted in the next test: the tolerance is
  // one cent. 5,001 is below the balance but fails on its third decimal, and a blank number is
  // refused although its amount is valid.
  const Cas cas[] = {
      {10, "  ", "5", "Veuillez saisir le numéro qui paie."},
      {10, "0812345678", "0", "Montant invalide."},
      {10, "0812345678", "", "Montant invalide."},
      {10, "0812345678", "1.234,5", "Montant invalide."},
      {10, "0812345678", "5,001", "Montant à payer : deux décimales au plus."},
      {10, "0812345678", "10.02", "Le montant dépasse le reste dû (10,00\u00a0CDF)."},
      {10, "0812345678", "10,02", "Le montant dépasse le reste dû (10,00\u00a0CDF)."},
  };
  for (const Cas& c : cas) {
    SuiviPaiementFrais* s = suivi(c.reste);
    s->setPayeur(c.payeur);
    s->setMontantTexte(c.montant);
    s->payer();
    EXPECT_EQ(s->statut(), QString::fromUtf8(c.statut)) << c.montant;
    EXPECT_EQ(s->couleurStatut(), QColor(0xFF, 0x98, 0x00));
    // A refusal leaves the state at Pret, so the user can correct the field and try again.
    EXPECT_EQ(s->etat(), Etat::Pret);
  }
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).isEmpty());
}

TEST_F(PaiementFrais, PayeEnregistreDeboutEnBout) {
  // The 2 is the number of pending answers before the confirmation, hence three polls in all.
  scenarioPaiementSms(serveurEssai(), "accepte", 2);
  SuiviPaiementFrais* s = suivi(10);
  // The spy is connected before payer(), so a signal sent twice would be counted.
  QSignalSpy confirme(s, &SuiviPaiementFrais::paiementConfirme);
  EXPECT_EQ(s->montantTexte(), "10.00");
  s->setMontantTexte("10,01");  // a cent over is allowed
  s->setReseau("Orange Money");
  s->payer();
  // The state changes inside payer() itself, before any answer, so a wait for a later state cannot
  // succeed on the old one.
  EXPECT_EQ(s->etat(), Etat::Envoi);
  EXPECT_EQ(s->statut(), "Envoi de la demande de paiement…");
  ASSERT_TRUE(attendre(s, Etat::Attente));
  EXPECT_EQ(s->statut(), "En attente du PIN — validez le paiement sur le téléphone.");
  const QJsonObject d = derniereDemande();
  EXPECT_EQ(d.keys().size(), 16);
  // The raw bytes are compared because a parsed QJsonObject sorts its keys and would hide the
  // order in which they were sent.
  const QByteArray brut = serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).last().corps;
  EXPECT_TRUE(
      brut.startsWith(R"({"Amount":10.01,"Telephone":"243812345678","PayType":"1","CurrencyCode":"CDF",)"
                      R"("email":"","nom":"Amani Kabila","adresse":"","modePaiement":"Orange Money",)"
                      R"("produit":"FS20250305090407","montantTotal":10.01,"montantPaye":10.01,)"
                      R"("idm":"M1","idsuc":"7","nomClient":"Amani Kabila","user":"Parent",)"
                      R"("soldeLivraison":0})"))
      << brut.toStdString();
  EXPECT_EQ(s->facture(), "FS20250305090407");
  // Two letters and the fourteen digits of the date and time.
  EXPECT_EQ(s->facture().size(), 16);

  secondes(5);  // first status: pending with the gateway's message
  ASSERT_TRUE(calme());
  EXPECT_EQ(s->statut(), "Paiement en attente de validation…");
  // 90 - 5 = 85: the countdown goes on while polls are answered.
  EXPECT_EQ(s->secondes(), 85);
  EXPECT_TRUE(s->occupe());
  secondes(5);  // second pending, then "0"
  ASSERT_TRUE(calme());
  secondes(5);
  ASSERT_TRUE(attendre(s, Etat::Paye));
  EXPECT_EQ(s->statut(), "Paiement réussi et enregistré. Reçu disponible.");
  EXPECT_TRUE(s->enregistre());
  EXPECT_FALSE(s->timersActifs());
  EXPECT_EQ(confirme.size(), 1);
  const auto recs = actions("enregistrer_paiement_frais");
  ASSERT_EQ(recs.size(), 1);
  // The fields are kept as an ordered list, so their sequence is checked along with their names.
  QStringList nomsEtape;
  for (const auto& c : recs[0].champs) nomsEtape << c.first;
  // A step of one call, as the route reads it: its fields by name, then the firm, the call's.
  EXPECT_EQ(nomsEtape, (QStringList{"action", "annee", "devise", "facture", "frais_code", "frais_label",
                                    "id_suc", "matricule", "mode", "montant", "telephone", "token", "idm"}));
  EXPECT_EQ(recs[0].valeur("montant"), "10.01");
  EXPECT_EQ(recs[0].valeur("devise"), "fc");  // the school's wording, unchanged
  EXPECT_EQ(recs[0].valeur("mode"), "Orange Money");
  EXPECT_EQ(recs[0].valeur("facture"), "FS20250305090407");
  // Looks at what the server stored, not just at what was sent: one payment under this invoice.
  EXPECT_EQ(paiementsFraisPortail(serveurEssai(), "FS20250305090407"), 1);
  // Ten more seconds would leave room for two polls if a timer were still running.
  secondes(10);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).size(),
            3);  // nothing asked once paid
}

TEST_F(PaiementFrais, ReponsesDeLaDemande) {
  struct Cas {
    QByteArray corps;
    int http;
    const char* statut;
  };
  // Success counts only with a non-empty TransactionID. A failure shows the gateway's message or a
  // default one. The array is valid JSON but no object, so it is treated like the unreadable 502
  // page.
  const Cas cas[] = {
      {R"({"ResponseStatus":"Failed","ResponseError":"Numéro non pris en charge."})", 200,
       "Numéro non pris en charge."},
      {R"({"ResponseStatus":"Failed"})", 200, "Échec de l'initialisation du paiement."},
      {R"({"ResponseStatus":"Success"})", 200, "Transaction non initialisée."},
      {R"({"ResponseStatus":"Success","TransactionID":""})", 200, "Transaction non initialisée."},
      {"<html>panne</html>", 502, "Connexion impossible. Réessayez."},
      {R"(["Success"])", 200, "Connexion impossible. Réessayez."},
  };
  for (const Cas& c : cas) {
    repondre(cheminsEssai::kPaiementMobile, c.corps, c.http);
    SuiviPaiementFrais* s = suivi(10);
    s->payer();
    // payer() has already left Pret, so reaching it again means that the answer was handled and a
    // new attempt is possible.
    ASSERT_TRUE(attendre(s, Etat::Pret)) << c.corps.toStdString();
    EXPECT_EQ(s->statut(), QString::fromUtf8(c.statut)) << c.corps.toStdString();
    // Red marks a failed request; the refusals made before sending use orange.
    EXPECT_EQ(s->couleurStatut(), QColor(0xF4, 0x43, 0x36));
    EXPECT_FALSE(s->timersActifs());
  }
  // Without a transaction there is nothing to poll, even after two poll intervals.
  secondes(10);
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kStatutPaiement).isEmpty());
}

// The number 0 is still pending; "1" ends the sheet with the gateway's message or its own.
TEST_F(PaiementFrais, CodesDuStatut) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  auto script = scripter();
  SuiviPaiementFrais* s = suivi(10);
  s->payer();
  ASSERT_TRUE(attendre(s, Etat::Attente));
  // The server gives the identifier, so answers can be scripted only once the request has been
  // accepted.
  const QString id = s->transactionId();
  // A JSON number 0 must not pass for the text "0", which confirms a payment.
  script->repondre(id, QJsonObject{{"code", 0}});
  secondes(5);
  ASSERT_TRUE(calme());
  EXPECT_EQ(s->etat(), Etat::Attente);
  EXPECT_EQ(s->statut(), "Validation par le réseau en cours…");
  script->repondre(id, QJsonObject{{"code", "1"}});
  secondes(5);
  ASSERT_TRUE(attendre(s, Etat::Echoue));
  EXPECT_EQ(s->statut(), "Paiement échoué.");
  EXPECT_FALSE(s->timersActifs());
  // A failed payment is not recorded at the portal.
  EXPECT_TRUE(actions("enregistrer_paiement_frais").isEmpty());
  s->payer();  // final for the sheet
  EXPECT_EQ(s->etat(), Etat::Echoue);
}

// A status request slower than 5 s holds the following ticks back; the time-out then lets a new
// "Payer" make a new invoice and transaction.
TEST_F(PaiementFrais, SondageLentPuisDelaiPuisNouveauPaiement) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  auto script = scripter();
  SuiviPaiementFrais* s = suivi(10);
  s->payer();
  ASSERT_TRUE(attendre(s, Etat::Attente));
  const QString t1 = s->transactionId();
  // Held before the first tick, so the poll at 5 s is the one that stays open.
  script->retenir(t1, true);
  secondes(5);
  // The clock step starts the request, but its arrival at the server takes real time and needs its
  // own wait.
  ASSERT_TRUE(attendreQue([&] { return script->recus == 1; }));
  // Polls would fall due at 10, 15 and 20 s. All three are skipped because the first is
  // unanswered.
  secondes(15);
  EXPECT_EQ(script->recus, 1);
  EXPECT_TRUE(s->interrogation());
  script->retenir(t1, false);
  ASSERT_TRUE(calme());
  EXPECT_FALSE(s->interrogation());
  // Once released, polling resumes at the next tick, at 25 s.
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return script->recus == 2; }));
  ASSERT_TRUE(calme());
  secondes(65);  // 90 s in all
  ASSERT_TRUE(calme());
  EXPECT_EQ(s->etat(), Etat::Pret);
  EXPECT_EQ(s->statut(), "Délai dépassé. Si vous avez payé, patientez puis vérifiez la situation.");
  EXPECT_EQ(s->couleurStatut(), QColor(0x60, 0x7D, 0x8B));
  EXPECT_FALSE(s->timersActifs());
  const QString f1 = s->facture();
  s->payer();  // within the same second as the first: still a new number
  ASSERT_TRUE(attendre(s, Etat::Attente));
  EXPECT_NE(s->facture(), f1);
  EXPECT_NE(s->transactionId(), t1);
  // The new payment gets the full 90 seconds, not what was left of the first.
  EXPECT_EQ(s->secondes(), 90);
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPaiementMobile).size(), 2);
}

// A late "0" for an earlier transaction records that transaction's own invoice and amount, and
// leaves the newer one waiting.
TEST_F(PaiementFrais, ConfirmationTardiveDUneTransactionAnterieure) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  auto script = scripter();
  SuiviPaiementFrais* s = suivi(10);
  QSignalSpy confirme(s, &SuiviPaiementFrais::paiementConfirme);
  s->setMontantTexte("4");
  s->payer();
  ASSERT_TRUE(attendre(s, Etat::Attente));
  const QString t1 = s->transactionId(), f1 = s->facture();
  script->retenir(t1, true);
  // The limit passes with the poll still held: the time-out does not wait for the answer, and the
  // request is not dropped.
  secondes(90);
  ASSERT_TRUE(attendreQue([&] { return s->etat() == Etat::Pret; }));
  // The amount and network differ from the first payment, so a record built from the current
  // fields would show 6.00 and Airtel Money.
  s->setMontantTexte("6");
  s->setReseau("Airtel Money");
  s->payer();
  ASSERT_TRUE(attendreQue([&] { return s->etat() == Etat::Attente; }));
  ASSERT_NE(s->transactionId(), t1);
  // The answer is set before the release; in the other order the held request could leave with the
  // default "2".
  script->repondre(t1, QJsonObject{{"code", "0"}});
  script->retenir(t1, false);
  ASSERT_TRUE(attendreQue([&] { return confirme.size() == 1; }));
  ASSERT_TRUE(calme());
  const auto recs = actions("enregistrer_paiement_frais");
  ASSERT_EQ(recs.size(), 1);
  EXPECT_EQ(recs[0].valeur("facture"), f1);
  EXPECT_EQ(recs[0].valeur("montant"), "4.00");
  // The first payment never set a network, so this is also the tracker's default.
  EXPECT_EQ(recs[0].valeur("mode"), "M-Pesa");
  EXPECT_EQ(s->etat(), Etat::Attente);
  EXPECT_TRUE(s->timersActifs());
}

TEST_F(PaiementFrais, EnregistrementRefuseResteRegle) {
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  ServeurEssai* serveur = &serveurEssai();
  serveurEssai().setIntercepteur([serveur](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // The action is read from the first step in the request. A request with no step gives an empty
    // value and is passed on, which leaves the gateway calls untouched.
    if (etapesRecues({r}).value(0).valeur(QStringLiteral("action")) ==
        QLatin1String("enregistrer_paiement_frais"))
      return ReponseHttp::json(QJsonObject{{"status", "error"}});
    (void)serveur;
    return std::nullopt;
  });
  SuiviPaiementFrais* s = suivi(10);
  QSignalSpy confirme(s, &SuiviPaiementFrais::paiementConfirme);
  s->payer();
  ASSERT_TRUE(attendre(s, Etat::Attente));
  secondes(5);
  // The money has been taken, so a refused record does not undo the paid state: the text changes,
  // enregistre() stays false and the confirmation signal is still sent.
  ASSERT_TRUE(attendre(s, Etat::Paye));
  EXPECT_EQ(s->statut(), "Paiement réussi. Le reçu apparaîtra sous peu.");
  EXPECT_FALSE(s->enregistre());
  EXPECT_EQ(confirme.size(), 1);
  EXPECT_EQ(actions("enregistrer_paiement_frais").size(), 1);  // no second attempt
}

// The balance: decimal texts read, a missing `plein` takes the new due, the same year refreshes
// nothing and a failure leaves the figures.
TEST_F(PaiementFrais, SoldeDuFrais) {
  SuiviPaiementFrais* s = suivi(10);
  s->majSolde();
  EXPECT_TRUE(s->soldeEnCours());
  ASSERT_TRUE(attendreQue([&] { return s->soldeCharge() && !s->soldeEnCours(); }));
  EXPECT_DOUBLE_EQ(s->du(), 150.5);
  EXPECT_DOUBLE_EQ(s->paye(), 50);
  EXPECT_DOUBLE_EQ(s->reste(), 100.5);
  EXPECT_DOUBLE_EQ(s->plein(), 200);
  EXPECT_EQ(s->remise(), "10 %");
  // The amount field started at 10.00 and now follows the new balance.
  EXPECT_EQ(s->montantTexte(), "100.50");
  const auto envoi = actions("get_solde_frais");
  ASSERT_EQ(envoi.size(), 1);
  EXPECT_EQ(noms(envoi[0]), (QStringList{"action", "telephone", "token", "idm", "matricule", "frais_code",
                                         "devise", "annee"}));
  EXPECT_EQ(envoi[0].valeur("devise"), "fc");
  // A request would raise the count to 2; choosing the year already in use sends none.
  s->choisirAnnee("2025-2026");
  EXPECT_EQ(actions("get_solde_frais").size(), 1);
  repondre(kApiParent, "pas du json");
  // The chosen year is kept although its load fails, while the figures remain those of the last
  // success.
  s->choisirAnnee("2024-2025");
  ASSERT_TRUE(attendreQue([&] { return !s->soldeEnCours(); }));
  EXPECT_DOUBLE_EQ(s->reste(), 100.5);
  EXPECT_EQ(s->annee(), "2024-2025");
}
}  // namespace

namespace {
// The sheet over the window through its states, on the fake clock.
TEST_F(PaiementFrais, FeuilleDansSesEtats) {
  scenarioPaiementSms(serveurEssai(), "accepte", 1);
  auto* f = new FeuillePaiementFrais(nav.get(), {"2025-2026", "2024-2025"}, frais(10), {});
  // The sheet deletes itself on closing, so `f` must not be used after that, and the lookup by
  // name shows that it is gone.
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->open();
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->soldeCharge() && !f->suivi()->soldeEnCours(); }));
  epuiserEvenements();
  EXPECT_EQ(textes(f, "libelleMontant"), (QStringList{"Montant à payer (CDF)"}));
  // The balance line keeps the currency as the portal wrote it, whereas the amount's label
  // converts it to CDF.
  EXPECT_EQ(textes(f, "resteFeuille"), (QStringList{"Reste à payer : 100.50 fc"}));
  auto* principal = enfant<QPushButton>(f, "principal");
  EXPECT_EQ(principal->text(), "Payer");
  principal->click();
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Attente; }));
  epuiserEvenements();
  EXPECT_EQ(principal->text(), "Paiement en cours…");
  EXPECT_FALSE(principal->isEnabled());
  // The fields are locked while a payment runs, so what is displayed stays what was sent.
  EXPECT_TRUE(enfant<QLineEdit>(f, "montant")->isReadOnly());
  EXPECT_FALSE(enfant<QComboBox>(f, "reseau")->isEnabled());
  // The sheet adds the countdown in brackets; the tracker's own text has none.
  EXPECT_EQ(textes(f, "statut"),
            (QStringList{"En attente du PIN — validez le paiement sur le téléphone. (90s)"}));
  capturer("feuille_paiement_attente", f);
  secondes(5);
  // The pending answer must be in before the next five seconds, or that tick would be skipped and
  // the confirmation would not be asked for.
  ASSERT_TRUE(calme());
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Paye; }));
  epuiserEvenements();
  EXPECT_EQ(principal->text(), "Fermer");
  EXPECT_TRUE(principal->isEnabled());
  EXPECT_FALSE(enfant<QLineEdit>(f, "montant")->isReadOnly());
  capturer("feuille_paiement_paye", f);
  // Once paid, the same button closes the sheet and does not start another payment.
  principal->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("feuillePaiementFrais") == nullptr; }));

  // Refused by the network, then a time-out on another sheet.
  scenarioPaiementSms(serveurEssai(), "refuse", 0);
  f = new FeuillePaiementFrais(nav.get(), {}, frais(10), {});
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->open();
  ASSERT_TRUE(calme());
  EXPECT_EQ(enfant<QComboBox>(f, "anneeFeuille"), nullptr);  // no years, no list
  enfant<QPushButton>(f, "principal")->click();
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Attente; }));
  secondes(5);
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Echoue; }));
  epuiserEvenements();
  capturer("feuille_paiement_echec", f);
  enfant<QPushButton>(f, "fermerFeuille")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("feuillePaiementFrais") == nullptr; }));

  scenarioPaiementSms(serveurEssai(), "silence");
  f = new FeuillePaiementFrais(nav.get(), {}, frais(10), {});
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->open();
  ASSERT_TRUE(calme());
  enfant<QPushButton>(f, "principal")->click();
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Attente; }));
  // 18 rounds of 5 s make the 90 s limit. Waiting in each round lets every poll finish before the
  // next one is due.
  for (int s = 0; s < 18; ++s) {
    secondes(5);
    ASSERT_TRUE(calme());
  }
  ASSERT_TRUE(attendreQue([&] { return f->suivi()->etat() == SuiviPaiementFrais::Etat::Pret; }));
  EXPECT_EQ(f->suivi()->etat(), SuiviPaiementFrais::Etat::Pret);
  // After a time-out the button offers a new payment, unlike the paid state, where it closes the
  // sheet.
  EXPECT_EQ(enfant<QPushButton>(f, "principal")->text(), "Payer");
  capturer("feuille_paiement_delai", f);
  enfant<QPushButton>(f, "fermerFeuille")->click();
}
}  // namespace
