/*
 * Pins down how the portal client talks to the server and reads its answers. Most tests script a
 * reply or send a call to the test server, then check the parsed result or the request it
 * recorded. Calls made before sign-in go through avantConnexion and carry no token, while connecte
 * adds the one held by ConnexionParent. The value readers are checked directly on JSON, and the
 * last test covers the stored sign-in itself.
 */
#include "auth/connexion_parent.h"
#include "core/taches.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/portail_parent_client.h"

namespace {
using Protocole = TestPortail;

TEST_F(Protocole, EnveloppeDesReponses) {
  struct Cas {
    const char* nom;
    int statut;
    QByteArray corps;
    IssuePortail issue;
    QString message;  // messageOu("défaut")
    QString echec;    // what a screen shows when the answer is no success
  };
  // The outcome comes from the body, not the HTTP code: a 500 carrying "success" is still a
  // success. The status is compared with case, so "Success" is a refusal, as is valid JSON that is
  // not an object. Only a body that is not JSON counts as no answer. A success gives the
  // connection text as its failure message, which fits a screen that got a success but could not
  // use its contents.
  const QList<Cas> cas = {
      {"succès", 200, R"({"status":"success"})", IssuePortail::Succes, "défaut", "Connexion impossible."},
      {"HTTP 500 portant un succès", 500, R"({"status":"success"})", IssuePortail::Succes, "défaut",
       "Connexion impossible."},
      {"refus sans message", 200, R"({"status":"error"})", IssuePortail::Refus, "défaut", "Erreur."},
      {"refus message 42", 200, R"({"status":"error","message":42})", IssuePortail::Refus, "42", "42"},
      {"refus message texte", 200, R"({"status":"error","message":"Session expirée."})", IssuePortail::Refus,
       "Session expirée.", "Session expirée."},
      {"pas de crédit", 200, R"({"status":"no_credit"})", IssuePortail::PasDeCredit, "défaut", "Erreur."},
      {"une liste", 200, R"([1,2])", IssuePortail::Refus, "défaut", "Erreur."},
      {"status en majuscules", 200, R"({"status":"Success"})", IssuePortail::Refus, "défaut", "Erreur."},
      {"pas du JSON", 200, "<html>erreur</html>", IssuePortail::SansReponse, "défaut",
       "Connexion impossible."},
  };
  for (const Cas& c : cas) {
    repondre(kApiParent, c.corps, c.statut);
    const ReponsePortail r = attendre(PortailParentClient::avantConnexion(QStringLiteral("check_phone"), {}));
    EXPECT_EQ(int(r.issue), int(c.issue)) << c.nom;
    EXPECT_EQ(r.messageOu(QStringLiteral("défaut")), c.message) << c.nom;
    EXPECT_EQ(r.messageEchec(), c.echec) << c.nom;
  }
}

// The number is judged by how it is written in the body: 12 and "12" are accepted, but 12.0 is
// not, although it has the same value. Null and a missing key both give the caller's default.
TEST_F(Protocole, EntierTelQuEcrit) {
  const ReponsePortail r = PortailParentClient::lireCorps(
      200, R"({"status":"success","a":"12","b":12,"c":12.0,"d":"12.5","e":null,"f":-3})", true);
  EXPECT_EQ(r.entierEcrit("a"), 12);
  EXPECT_EQ(r.entierEcrit("b"), 12);
  EXPECT_EQ(r.entierEcrit("c"), 0);
  EXPECT_EQ(r.entierEcrit("d"), 0);
  EXPECT_EQ(r.entierEcrit("e", 5), 5);
  EXPECT_EQ(r.entierEcrit("f"), -3);
  EXPECT_EQ(r.entierEcrit("absent", 7), 7);
}

// The readers differ in strictness. entier and reel accept numbers written as text and fall back
// to the default when the text does not fit, so "abc" gives 7. texte turns the number 12 into "12"
// but an object into empty text.
TEST_F(Protocole, LecteursDeValeurs) {
  const QJsonObject o = QJsonDocument::fromJson(R"({"a":"12","b":12,"c":"12.5","d":"abc","e":0.3,"f":"0.3",
      "l":[{"x":1},{"y":2}],"m":[{"x":1},"texte"],"n":{"x":1}})")
                            .object();
  EXPECT_EQ(portail::entier(o, "a"), 12);
  EXPECT_EQ(portail::entier(o, "b"), 12);
  EXPECT_EQ(portail::entier(o, "c"), 0);
  EXPECT_EQ(portail::entier(o, "d", 7), 7);
  EXPECT_EQ(portail::entier(o, "absent", 3), 3);
  EXPECT_DOUBLE_EQ(portail::reel(o, "e", 0.05), 0.3);
  EXPECT_DOUBLE_EQ(portail::reel(o, "f", 0.05), 0.3);
  EXPECT_DOUBLE_EQ(portail::reel(o, "d", 0.05), 0.05);
  EXPECT_DOUBLE_EQ(portail::nombre(o, "a", -1), -1);  // a number must be a JSON number
  EXPECT_EQ(portail::texte(o, "b"), "12");
  EXPECT_EQ(portail::texte(o, "n"), "");
  // objets is all or nothing, and its result must be tested before use: a missing key, a value
  // that is not a list and a list with one foreign element all give no result, which differs from
  // an empty list.
  ASSERT_TRUE(portail::objets(o, "l"));
  EXPECT_EQ(portail::objets(o, "l")->size(), 2);
  EXPECT_FALSE(portail::objets(o, "m"));  // a string among the objects: no usable answer
  EXPECT_FALSE(portail::objets(o, "n"));
  EXPECT_FALSE(portail::objets(o, "absent"));
}

// The token follows the telephone on every action after the sign-in, "" when none is stored, and
// never rides on the five sign-in actions.
TEST_F(Protocole, JetonSelonLAction) {
  ConnexionParent::ecrire(QStringLiteral("0812345678"), QStringLiteral("secret"));
  for (const char* a : {"check_phone", "check_email", "request_otp", "request_otp_email", "verify_otp"})
    attendre(PortailParentClient::avantConnexion(
        QString::fromLatin1(a), portail::champs(QStringLiteral("telephone"), QStringLiteral("081"))));
  // check_phone is in both loops on purpose: the method called decides whether the token is sent,
  // not the action's name.
  for (const char* a :
       {"check_phone", "get_situation_globale", "get_profil", "save_profil", "get_communiques"})
    attendre(PortailParentClient::connecte(QString::fromLatin1(a), QStringLiteral("0812345678"),
                                           portail::champs(QStringLiteral("idm"), QStringLiteral("M1"))));
  const QList<RequeteHttp> r = serveurEssai().requetesRecues(kApiParent);
  // Each call is awaited before the next, so requests 0 to 4 are the ones before sign-in and 5 to
  // 9 the connected ones. The count is asserted first because the loops index into the list.
  ASSERT_EQ(r.size(), 10);
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(noms(r[i]).contains("token")) << noms(r[i]).join(",").toStdString();
  for (int i = 5; i < 10; ++i) {
    EXPECT_EQ(noms(r[i]), (QStringList{"action", "telephone", "token", "idm"}));
    EXPECT_EQ(r[i].valeur("token"), "secret");
  }
  ConnexionParent::effacer();
  attendre(PortailParentClient::connecte(QStringLiteral("get_profil"), QStringLiteral("0812345678"), {}));
  const RequeteHttp sansJeton = serveurEssai().requetesRecues(kApiParent).last();
  // The token field stays in the request with an empty value, so the field order is the same with
  // or without a sign-in.
  EXPECT_EQ(noms(sansJeton), (QStringList{"action", "telephone", "token"}));
  EXPECT_EQ(sansJeton.valeur("token"), "");
}

TEST_F(Protocole, PlusEncodeEtTelephoneTelQueTape) {
  attendre(PortailParentClient::avantConnexion(
      QStringLiteral("check_phone"),
      portail::champs(QStringLiteral("telephone"), QStringLiteral("+243 81 234 5678"))));
  const RequeteHttp r = serveurEssai().requetesRecues(kApiParent).last();
  // In form data a bare + is decoded as a space, so "+243" would reach the server as " 243". The
  // raw body is checked for %2B and %20, and the decoded value shows that the spaces typed by the
  // user are kept.
  EXPECT_TRUE(r.corps.contains("telephone=%2B243%2081%20234%205678")) << r.corps.toStdString();
  EXPECT_EQ(r.valeur("telephone"), "+243 81 234 5678");
}

// 20 s for most actions, 25 s for the code requests, the payment and the path; a server that
// hangs past them gives no answer.
TEST_F(Protocole, DelaisAvecServeurLent) {
  EXPECT_EQ(PortailParentClient::delaiDe("request_otp"), 25'000);
  EXPECT_EQ(PortailParentClient::delaiDe("request_otp_email"), 25'000);
  EXPECT_EQ(PortailParentClient::delaiDe("enregistrer_paiement_frais"), 25'000);
  EXPECT_EQ(PortailParentClient::delaiDe("get_parcours_enfant"), 25'000);
  EXPECT_EQ(PortailParentClient::delaiDe("check_phone"), 20'000);
  horloge::simulerDelais(true);
  // Both turns use request_otp, so the delay passed to the call has to count, not the 25 s that
  // delaiDe gives for that action. The scripted reply takes 60 s, longer than either delay.
  for (int delai : {PortailParentClient::kDelaiMs, PortailParentClient::kDelaiLongMs}) {
    repondre(kApiParent, R"({"status":"success"})", 200, 1, 60'000);
    bool fini = false;
    ReponsePortail r;
    // The coroutine takes parameters instead of captures: captures live in the lambda object,
    // which a suspended coroutine does not keep alive, while parameters are held in its own frame.
    auto tache = [](int delai, bool& fini, ReponsePortail& r) -> QCoro::Task<> {
      r = co_await PortailParentClient::avantConnexion(QStringLiteral("request_otp"),
                                                       PortailParentClient::Champs(), delai);
      fini = true;
    };
    lancerTache(tache(delai, fini, r), QStringLiteral("essai"));
    // Time may only be moved once the server has the request, otherwise there would be nothing
    // pending to expire.
    ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kApiParent).isEmpty(); }));
    // The limit is bracketed: 500 ms before it the call must still be waiting, and the next 600 ms
    // carry it 100 ms past. For 20 s that means checks at 19.5 s and 20.1 s.
    expirerRequetes(delai - 500);
    epuiserEvenements();
    EXPECT_FALSE(fini) << delai;
    expirerRequetes(600);
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(int(r.issue), int(IssuePortail::SansReponse));
    serveurEssai().effacerComportements();
    // Without forgetting the requests, the next turn's wait would be satisfied by this turn's
    // request.
    serveurEssai().oublierRequetes();
  }
}

TEST_F(Protocole, ConnexionParentDeplaceUnJetonClair) {
  auto& p = PreferencesStore::instance();
  p.setString(ConnexionParent::kTelephone, "0812345678");
  p.setString(ConnexionParent::kToken, "jeton-en-clair");
  // Reading is what moves the token: this first call returns the plain value and replaces it in
  // the store, and the second read below must recover the same token from the protected form.
  const ConnexionParent c = ConnexionParent::lire();
  EXPECT_EQ(c.telephone, "0812345678");
  EXPECT_EQ(c.token, "jeton-en-clair");
  EXPECT_TRUE(c.existe());
  // The plain value is gone from the preference store; only its protected form stays.
  EXPECT_FALSE(p.getString(ConnexionParent::kToken).value_or(QString()).contains("jeton-en-clair"));
  EXPECT_EQ(ConnexionParent::lire().token, "jeton-en-clair");

  // A telephone without a token is not a sign-in, yet the number is kept and can still be read.
  ConnexionParent::ecrire("0999999999", "");
  EXPECT_FALSE(ConnexionParent::lire().existe());
  EXPECT_EQ(ConnexionParent::lire().telephone, "0999999999");
  // An unrelated preference is set to show that effacer removes its own two keys and leaves the
  // rest of the store alone.
  p.setString(QStringLiteral("idm"), "M9");
  ConnexionParent::effacer();
  EXPECT_FALSE(p.containsKey(ConnexionParent::kTelephone));
  EXPECT_FALSE(p.containsKey(ConnexionParent::kToken));
  EXPECT_EQ(p.texte(QStringLiteral("idm")), "M9");
}
}  // namespace
