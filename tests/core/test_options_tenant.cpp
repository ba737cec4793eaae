/*
 * Exercises OptionsTenant, which keeps a firm's options both in local preferences and on a server,
 * against a local test server. A change is written to `<option>_active` and sent: success keeps
 * it, a refusal puts the former value back, and no usable answer leaves it in place with an
 * `<option>_active_envoi` mark. A refresh reads the server's values, except for marked options,
 * which it sends again. The fixture supplies the firm id, e-mail, password reader and a fixed
 * clock that these exchanges need, and the tests then look at the preferences, the server's values
 * and the requests received.
 */
#include <QJsonObject>

#include "core/horloge.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "serveur_essai/options_tenant_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Must be the path the service really posts to: requests are counted and answers scripted under
// it, so a mismatch would leave both without effect.
const QString kCheminOptionsEssai = QStringLiteral("/meruva/mob/api_options_tenant.php");
const QString kIdmEssai = QStringLiteral("42");

// Adds to the server fixture a signed-in firm and short helpers to read preferences, inspect
// requests, script answers and cut the network.
class OptionsTenantTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal failure in the parent's SetUp only leaves that function, so it has to be tested here
    // before going on without a working server.
    if (HasFatalFailure()) return;
    prefs().setString(QStringLiteral("idm"), kIdmEssai);
    prefs().setString(QStringLiteral("username"), QStringLiteral("chef@exemple.cd"));
    // The plus sign matters: in form encoding a bare "+" is read back as a space, so the field
    // checks below also prove that the value was escaped.
    OptionsTenant::setLecteurMotDePasse([] { return std::optional<QString>(QStringLiteral("s3cret+1")); });
    // With the clock fixed, the moment of the last read can be compared to the millisecond, and
    // the thirty-minute limit depends only on the calls to avancer.
    horloge::fixer(QDateTime::fromString(QStringLiteral("2025-03-10T08:00:00Z"), Qt::ISODate));
  }
  void TearDown() override {
    // The reader is static and would otherwise be carried over into the next test.
    OptionsTenant::setLecteurMotDePasse(nullptr);
    TestServeurEssai::TearDown();
  }

  static PreferencesStore& prefs() { return PreferencesStore::instance(); }
  std::optional<QString> pref(const QString& cle) const { return prefs().getString(cle); }
  // Counts every request since the test server started, resends included, which is why some tests
  // note the count first and compare the difference.
  int requetes() const { return int(_serveurEssai->serveur().requetesRecues(kCheminOptionsEssai).size()); }
  // Needs at least one request received, since last() on an empty list is not allowed. The fields
  // keep the order they were sent in.
  ChampsHttp dernierChamps() const {
    return _serveurEssai->serveur().requetesRecues(kCheminOptionsEssai).last().champs;
  }
  // One answer by default: the tests script it just before the request it is meant for.
  void repondre(int statut, const QByteArray& corps, int fois = 1) {
    repondreJson(kCheminOptionsEssai, statut, corps, fois);
  }
  // No server behind the address any more.
  void couperReseau() { qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9"); }
  // Both helpers only change an environment variable, so they rely on the service reading the
  // address again for later requests.
  void retablirReseau() { qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8()); }
};

// An accepted change must show in four places: the result, the preference, the absence of a
// pending mark and the server's own value.
TEST_F(OptionsTenantTest, ChangementAccepteSurLeServeur) {
  const ResultatOption r = attendre(OptionsTenant::activer(QStringLiteral("fidelite_reseau"), true));
  EXPECT_TRUE(r.accepte);
  EXPECT_FALSE(r.refuse);
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("oui"));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("fidelite_reseau_active_envoi")));
  EXPECT_TRUE(OptionsTenant::active(QStringLiteral("fidelite_reseau")));
  EXPECT_EQ(options_tenant_essai::valeur(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau")),
            QStringLiteral("oui"));
  // The comparison is on the ordered list, so an extra, missing or moved field fails it.
  EXPECT_EQ(dernierChamps(), (ChampsHttp{{QStringLiteral("action"), QStringLiteral("activer")},
                                         {QStringLiteral("idm"), kIdmEssai},
                                         {QStringLiteral("email"), QStringLiteral("chef@exemple.cd")},
                                         {QStringLiteral("password"), QStringLiteral("s3cret+1")},
                                         {QStringLiteral("cle"), QStringLiteral("fidelite_reseau")},
                                         {QStringLiteral("valeur"), QStringLiteral("oui")}}));

  // The dime has its own form; without `username` the e-mail comes from `email`.
  prefs().remove(QStringLiteral("username"));
  prefs().setString(QStringLiteral("email"), QStringLiteral("compta@exemple.cd"));
  // Starts from "oui" so that switching the dime off is a real change and not the default reading
  // of an absent key.
  prefs().setString(QStringLiteral("dime_active"), QStringLiteral("oui"));
  EXPECT_TRUE(attendre(OptionsTenant::activerDime(false)).accepte);
  EXPECT_FALSE(OptionsTenant::dimeActive());
  // Here the option's name is itself the field, `dime=non`, in place of the cle and valeur pair
  // used by the other options.
  EXPECT_EQ(dernierChamps(), (ChampsHttp{{QStringLiteral("action"), QStringLiteral("activer")},
                                         {QStringLiteral("idm"), kIdmEssai},
                                         {QStringLiteral("email"), QStringLiteral("compta@exemple.cd")},
                                         {QStringLiteral("password"), QStringLiteral("s3cret+1")},
                                         {QStringLiteral("dime"), QStringLiteral("non")}}));
  EXPECT_EQ(options_tenant_essai::valeur(serveurEssai(), kIdmEssai, QStringLiteral("dime")),
            QStringLiteral("non"));
}

// A refusal must leave the preferences as they were before the call: the former value if there was
// one, no key at all otherwise, and no pending mark in either case.
TEST_F(OptionsTenantTest, RefusRemetLaValeurPrecedente) {
  // The stand-in's own refusal: no password on the device.
  OptionsTenant::setLecteurMotDePasse(nullptr);
  // The former value, which the refusal has to bring back.
  prefs().setString(QStringLiteral("dime_active"), QStringLiteral("non"));
  ResultatOption r = attendre(OptionsTenant::activerDime(true));
  EXPECT_TRUE(r.refuse);
  EXPECT_FALSE(r.accepte);
  EXPECT_EQ(r.message, QStringLiteral("Identifiants manquants : reconnectez-vous."));
  EXPECT_EQ(pref(QStringLiteral("dime_active")), QStringLiteral("non"));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("dime_active_envoi")));
  // Index 3 is the password's place in the form. With no reader the request is still sent with an
  // empty password, so the refusal comes from the server and not from a local check.
  EXPECT_EQ(dernierChamps().value(3), (QPair<QString, QString>(QStringLiteral("password"), QString())));

  // Whatever the answer's form, an answer that is JSON but no success is a refusal.
  const struct {
    int statut;
    const char* corps;
    const char* message;
  } refus[] = {
      {200, R"({"status":"error","message":"  Abonnement requis.  "})", "Abonnement requis."},
      {200, R"({"status":"error","message":"   "})", "Le serveur a refusé le changement."},
      {200, R"({"status":"ok"})", "Le serveur a refusé le changement."},
      {200, R"({"status":"error","message":403})", "403"},
      {200, R"("success")", "Le serveur a refusé le changement."},
      {200, R"([{"status":"success"}])", "Le serveur a refusé le changement."},
      {200, "null", "Le serveur a refusé le changement."},
      {500, R"({"status":"error","message":"Base indisponible"})", "Base indisponible"},
  };
  // Expected texts: the message is trimmed, a number is turned into text (403 gives "403"), and a
  // blank or missing one falls back to the general sentence. A bare string, an array or null is
  // JSON without a success status, so it is refused too, and a 500 with a JSON body is a refusal,
  // not a missing answer.
  for (const auto& c : refus) {
    // Never set before: a refusal removes the key again.
    prefs().remove(QStringLiteral("fidelite_recompense_active"));
    repondre(c.statut, c.corps);
    r = attendre(OptionsTenant::activer(QStringLiteral("fidelite_recompense"), true));
    EXPECT_TRUE(r.refuse) << c.corps;
    EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.corps;
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("fidelite_recompense_active"))) << c.corps;
    EXPECT_FALSE(prefs().containsKey(QStringLiteral("fidelite_recompense_active_envoi"))) << c.corps;
    // With the key removed, the option reads as inactive.
    EXPECT_FALSE(OptionsTenant::active(QStringLiteral("fidelite_recompense")));
  }
}

TEST_F(OptionsTenantTest, SansReponseLeChangementResteEnAttentePuisEstRenvoye) {
  // The server starts with the opposite of what the device will choose for both options, so a
  // refresh that copied its values over pending changes would be noticed.
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("messagerie_financiere"),
                                QStringLiteral("non"));
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau"),
                                QStringLiteral("oui"));

  couperReseau();
  ResultatOption r = attendre(OptionsTenant::activer(QStringLiteral("messagerie_financiere"), true));
  // Neither accepted nor refused: the caller can tell a lost connection from a server that said
  // no.
  EXPECT_TRUE(r.sansReponse());
  EXPECT_TRUE(r.message.isEmpty());
  // The new value already applies on the device; only the mark tells that the server does not have
  // it yet.
  EXPECT_TRUE(OptionsTenant::active(QStringLiteral("messagerie_financiere")));
  EXPECT_EQ(pref(QStringLiteral("messagerie_financiere_active_envoi")), QStringLiteral("oui"));
  // A failed read writes no moment of last read, so it does not hold back the next refresh, which
  // is called without forcing further down.
  EXPECT_FALSE(attendre(OptionsTenant::rafraichir(true)));
  EXPECT_FALSE(prefs().containsKey(OptionsTenant::kCleReluLe));

  // A body that is not JSON, and a server too slow for the time-out, are no answer either.
  retablirReseau();
  repondre(200, "<html>Maintenance</html>");
  r = attendre(OptionsTenant::activer(QStringLiteral("fidelite_reseau"), false));
  EXPECT_TRUE(r.sansReponse());
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("non"));
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active_envoi")), QStringLiteral("non"));
  // With simulated delays the server's 60000 ms need not be waited for in real time.
  horloge::simulerDelais(true);
  ComportementEssai lent;
  lent.delaiMs = 60000;
  lent.fois = 1;
  serveurEssai().setComportement(kCheminOptionsEssai, lent);
  // Kept without waiting, because the time-out has to be triggered while the request is still
  // under way.
  auto relecture = OptionsTenant::rafraichir(true);
  EXPECT_TRUE(expirerRequetes(OptionsTenant::kDelaiRequeteMs));
  EXPECT_FALSE(attendre(std::move(relecture)));
  // Real delays come back before the requests that are meant to succeed, and the slow behaviour is
  // dropped with them.
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();

  // Back online: the refresh resends both changes and ignores the server's values for them.
  const int avant = requetes();
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  EXPECT_EQ(requetes(), avant + 3);  // the read and two resends
  // The server still held "non" and "oui" when it was read; the device's pending values win, and
  // the checks below find them on the server too.
  EXPECT_EQ(pref(QStringLiteral("messagerie_financiere_active")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("non"));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("messagerie_financiere_active_envoi")));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("fidelite_reseau_active_envoi")));
  EXPECT_EQ(options_tenant_essai::valeur(serveurEssai(), kIdmEssai, QStringLiteral("messagerie_financiere")),
            QStringLiteral("oui"));
  EXPECT_EQ(options_tenant_essai::valeur(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau")),
            QStringLiteral("non"));
}

// A refresh sends nothing until thirty minutes after the last successful read, unless it is forced
// or the stored moment makes no sense.
TEST_F(OptionsTenantTest, RelectureAuPlusToutesLesTrenteMinutes) {
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("dime"), QStringLiteral("OUI"));
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau"),
                                QStringLiteral("oui"));
  prefs().setString(QStringLiteral("fidelite_recompense_active"), QStringLiteral("oui"));
  // The device holds "oui" here, so the strict reading of the server's "OUI" shows as a change to
  // "non".
  prefs().setString(QStringLiteral("dime_active"), QStringLiteral("oui"));

  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  EXPECT_EQ(requetes(), 1);
  // Reading needs only the firm id: no e-mail and no password are sent.
  EXPECT_EQ(dernierChamps(), (ChampsHttp{{QStringLiteral("action"), QStringLiteral("get")},
                                         {QStringLiteral("idm"), kIdmEssai}}));
  EXPECT_EQ(pref(QStringLiteral("dime_active")), QStringLiteral("non"));  // "OUI" is not "oui"
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("fidelite_recompense_active")), QStringLiteral("oui"));  // absent: kept
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("messagerie_financiere_active")));
  // The moment is kept as text, in milliseconds, like the other preferences.
  EXPECT_EQ(pref(OptionsTenant::kCleReluLe), QString::number(horloge::epochMs()));

  // At 29 minutes the refresh returns false without a request; the forced one that follows goes
  // through and starts the wait again.
  horloge::avancer(29 * 60 * 1000);
  EXPECT_FALSE(attendre(OptionsTenant::rafraichir()));
  EXPECT_EQ(requetes(), 1);
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir(true)));
  EXPECT_EQ(requetes(), 2);
  // 58 minutes after the first read but only 29 after the forced one, so it is still too early.
  // One more minute makes exactly 30, which is enough.
  horloge::avancer(29 * 60 * 1000);
  EXPECT_FALSE(attendre(OptionsTenant::rafraichir()));
  horloge::avancer(60 * 1000);
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  EXPECT_EQ(requetes(), 3);

  // A moment in the future (clock set back) or unreadable does not block.
  prefs().setString(OptionsTenant::kCleReluLe, QString::number(horloge::epochMs() + 3600000));
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  prefs().setString(OptionsTenant::kCleReluLe, QStringLiteral("hier"));
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  // Three requests so far plus one for each of the two odd moments, an hour ahead and "hier".
  EXPECT_EQ(requetes(), 5);

  // A refused read changes nothing, not even the moment of the last read.
  const QString reluLe = *pref(OptionsTenant::kCleReluLe);
  // Both the server's value and the refused body say "non", so the "oui" kept below shows that the
  // body was not used.
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau"),
                                QStringLiteral("non"));
  repondre(200, R"({"status":"error","fidelite_reseau_active":"non"})");
  // Moves the clock so that a moment written by mistake would differ from the one noted above.
  horloge::avancer(1000);
  EXPECT_FALSE(attendre(OptionsTenant::rafraichir(true)));
  EXPECT_EQ(pref(OptionsTenant::kCleReluLe), reluLe);
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("oui"));
  repondre(500, R"({"status":"success","fidelite_reseau_active":"non"})");
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir(true)));  // read whatever the HTTP status
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("non"));
  EXPECT_EQ(pref(OptionsTenant::kCleReluLe), QString::number(horloge::epochMs()));

  // No firm id: nothing is sent.
  prefs().setString(QStringLiteral("idm"), QStringLiteral("  "));
  const int avant = requetes();
  EXPECT_FALSE(attendre(OptionsTenant::rafraichir(true)));
  EXPECT_EQ(requetes(), avant);
}

// A resend that is refused does not go back to a former value as a direct change does: only the
// mark is removed.
TEST_F(OptionsTenantTest, RefusPendantUnRenvoiGardeLaValeurEnAttente) {
  // Set on this device while offline, then refused when resent: the device keeps that value until
  // the next read that reaches the server.
  options_tenant_essai::definir(serveurEssai(), kIdmEssai, QStringLiteral("fidelite_reseau"),
                                QStringLiteral("non"));
  // The value and its mark are written directly, in the state an offline change leaves them.
  prefs().setString(QStringLiteral("fidelite_reseau_active"), QStringLiteral("oui"));
  prefs().setString(QStringLiteral("fidelite_reseau_active_envoi"), QStringLiteral("oui"));
  OptionsTenant::setLecteurMotDePasse(nullptr);  // the stand-in refuses
  // True because the read itself succeeded, even though the resend that followed it was refused.
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir()));
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("oui"));
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("fidelite_reseau_active_envoi")));
  // Forced, since the refresh above has just recorded its moment. With the mark gone, the server's
  // "non" now replaces the device's value.
  EXPECT_TRUE(attendre(OptionsTenant::rafraichir(true)));
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("non"));
}

// A sign-in answer carries option values too. They are copied without any request, under the same
// strict rule that only "oui" means active.
TEST_F(OptionsTenantTest, CopieDepuisLaConnexion) {
  prefs().setString(QStringLiteral("dime_active"), QStringLiteral("oui"));
  prefs().setString(QStringLiteral("fidelite_reseau_active"), QStringLiteral("oui"));
  prefs().setString(QStringLiteral("messagerie_financiere_active"), QStringLiteral("oui"));
  prefs().setString(QStringLiteral("fidelite_recompense_active"), QStringLiteral("oui"));
  prefs().setString(QStringLiteral("dime_active_envoi"), QStringLiteral("oui"));
  // One entry per kind of value: "non" is copied, a JSON null and the text "null" leave the
  // device's "oui" alone, the number 1 is not "oui" and so gives "non", and a key that is no known
  // option is ignored.
  const QJsonObject reponse{{QStringLiteral("dime_active"), QStringLiteral("non")},
                            {QStringLiteral("fidelite_reseau_active"), QJsonValue::Null},
                            {QStringLiteral("messagerie_financiere_active"), 1},
                            {QStringLiteral("fidelite_recompense_active"), QStringLiteral("null")},
                            {QStringLiteral("autre_active"), QStringLiteral("oui")}};
  OptionsTenant::appliquerDepuisConnexion(prefs(), reponse);
  EXPECT_EQ(pref(QStringLiteral("dime_active")), QStringLiteral("non"));
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("messagerie_financiere_active")), QStringLiteral("non"));
  EXPECT_EQ(pref(QStringLiteral("fidelite_recompense_active")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("dime_active_envoi")), QStringLiteral("oui"));  // pending stays
  EXPECT_FALSE(prefs().containsKey(QStringLiteral("autre_active")));
  // Copying from a sign-in does not count as a read, so the next refresh is not held back by it.
  EXPECT_FALSE(prefs().containsKey(OptionsTenant::kCleReluLe));

  // The local user row of an offline sign-in: the same reading.
  OptionsTenant::appliquerDepuisConnexion(
      prefs(), QVariantMap{{QStringLiteral("fidelite_reseau_active"), QStringLiteral("true")},
                           {QStringLiteral("dime_active"), QStringLiteral("oui")},
                           {QStringLiteral("messagerie_financiere_active"), QString()}});
  // "true" is a value but not "oui", so it switches the option off.
  EXPECT_EQ(pref(QStringLiteral("fidelite_reseau_active")), QStringLiteral("non"));
  EXPECT_EQ(pref(QStringLiteral("dime_active")), QStringLiteral("oui"));
  EXPECT_EQ(pref(QStringLiteral("messagerie_financiere_active")), QStringLiteral("non"));
}

}  // namespace
