#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QWidget>

#include "auth/admin_guard.h"
#include "auth/connexion_service.h"
#include "auth/contexte_connexion.h"
#include "auth/logout_service.h"
#include "auth/mot_de_passe_local.h"
#include "auth/preferences_protegees.h"
#include "auth/utilisateurs_service.h"
#include "auth_fixture.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"

namespace {

// What one or more sign-ins reported. Successes are counted rather than flagged, so a success
// announced twice would show.
struct Issue {
  QStringList barres;
  QStringList toasts;
  int reussites = 0;
};

// The callbacks keep a reference to issue, so it must outlive the sign-in; the tests wait for the
// task before issue goes out of scope. A bar is stored with its duration, as in "Email ou mot de
// passe incorrect.|4000", so one comparison checks both.
RetoursConnexion retoursEssai(Issue& issue) {
  RetoursConnexion r;
  r.chargement = [](bool) {};
  r.barre = [&issue](const QString& t, int ms) { issue.barres << QStringLiteral("%1|%2").arg(t).arg(ms); };
  r.toast = [&issue](const QString& t) { issue.toasts << t; };
  r.reussite = [&issue] { ++issue.reussites; };
  return r;
}

// The marker tells a missing key from one that holds an empty text or the word null, which several
// tests must keep apart.
QString pref(const char* cle) {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle), "<absent>");
}

Rows lignesLogin() { return DatabaseService::instance().rawQuery("SELECT * FROM login ORDER BY id"); }

}  // namespace

TEST(MotDePasseLocal, HachesSalesAnciennesValeursEtValeursVides) {
  // The same password is hashed twice with different results, since each hash has its own salt. A
  // password can therefore be checked only through verifier, not by comparing two hashes.
  const QString a = MotDePasseLocal::hacher("sécret 1"), b = MotDePasseLocal::hacher("sécret 1");
  EXPECT_NE(a, b);
  EXPECT_TRUE(MotDePasseLocal::estHache(a));
  EXPECT_TRUE(MotDePasseLocal::verifier("sécret 1", a));
  EXPECT_TRUE(MotDePasseLocal::verifier("sécret 1", b));
  EXPECT_FALSE(MotDePasseLocal::verifier("sécret 2", a));
  // Older clear value, empty value, damaged hash.
  EXPECT_FALSE(MotDePasseLocal::estHache("abc"));
  // A stored value that is not a hash is compared as clear text, which keeps older rows usable. An
  // empty stored value is the exception: it matches nothing, not even an empty password.
  EXPECT_TRUE(MotDePasseLocal::verifier("abc", "abc"));
  EXPECT_FALSE(MotDePasseLocal::verifier("abd", "abc"));
  EXPECT_FALSE(MotDePasseLocal::verifier("", ""));
  EXPECT_FALSE(MotDePasseLocal::verifier("x", ""));
  // Cut by four characters, the value no longer matches the right password.
  EXPECT_FALSE(MotDePasseLocal::verifier("sécret 1", a.left(a.size() - 4)));
  // An empty password gives an empty stored value, which verifier refuses, so a row without a
  // password cannot be opened by typing nothing.
  EXPECT_TRUE(MotDePasseLocal::hacher("").isEmpty());
}

// A stored value naming a function the device lacks is a hash, never a password: typing it back
// must not sign in.
TEST(MotDePasseLocal, HachageInconnuOuAbimeNeCorrespondARien) {
  // A genuine hash, used below with its last three characters replaced by "$$$". It keeps a valid
  // beginning, so damage further on is covered as well as unknown functions.
  const QString argon = MotDePasseLocal::hacher("pw");
  for (const QString& v : {QStringLiteral("$2y$10$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy"),
                           QStringLiteral("$scrypt$ln=16,r=8,p=1$c2Vs$aGFjaGU"), QStringLiteral("$1$sel$abc"),
                           argon.left(argon.size() - 3) + QStringLiteral("$$$")}) {
    EXPECT_TRUE(MotDePasseLocal::estHache(v)) << v.toStdString();
    EXPECT_FALSE(MotDePasseLocal::verifier(v, v)) << v.toStdString();
    EXPECT_FALSE(MotDePasseLocal::verifier("pw", v)) << v.toStdString();
  }
  // A leading dollar sign is not enough to make a hash: this old clear password must still be
  // compared as text.
  EXPECT_FALSE(MotDePasseLocal::estHache("$ ancien mot de passe"));
}

TEST_F(TestAuth, PreferencesProtegeesChiffreesEtIllisiblesAilleurs) {
  PreferencesProtegees::ecrire("password", "Mot2Passe!");
  EXPECT_EQ(PreferencesProtegees::lire("password").value_or(""), "Mot2Passe!");
  // The file is read directly, past the store, to see what is really on the disk.
  QFile f(PreferencesStore::instance().chemin());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("Mot2Passe!"));
  // The key lies in a file of its own in the data folder, and neither the group nor other users
  // may read it.
  const QFile::Permissions droits =
      QFile(QDir(chemins::dossierDonnees()).filePath(".cle_protection")).permissions();
  EXPECT_FALSE(droits & (QFile::ReadGroup | QFile::ReadOther));

  // Writing an empty value removes the key instead of storing an encrypted empty text.
  PreferencesProtegees::ecrire("password", "");
  EXPECT_FALSE(PreferencesStore::instance().containsKey("password"));

  // Another account's copy: the key is not there, the value reads as absent.
  PreferencesProtegees::ecrire("mdpadmin", "adm");
  QFile::remove(QDir(chemins::dossierDonnees()).filePath(".cle_protection"));
  // The earlier write does not leave a usable key in memory: once the file is gone, lire gives no
  // value rather than unreadable bytes.
  EXPECT_FALSE(PreferencesProtegees::lire("mdpadmin").has_value());
}

TEST_F(TestAuth, ConnexionReussieEcritLeContexteEtLaLigneHachee) {
  creerUtilisateurEssai("chef@boutique.cd", "Pa+ss 1");
  // A value left on the device before the sign-in; it must come back as "non" below, so the
  // setting does not pass from one session to the next.
  PreferencesStore::instance().setString("vendre_sans_stock", "oui");
  Issue issue;
  // The password holds a plus sign and a space, which form encoding can confuse, so a success
  // shows that it reached the server unchanged.
  attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "Pa+ss 1", VarianteLogin::Portrait,
                                                 retoursEssai(issue)));
  EXPECT_EQ(issue.reussites, 1) << issue.barres.join(";").toStdString();
  EXPECT_EQ(pref("email"), "chef@boutique.cd");
  EXPECT_EQ(pref("role"), "Admin");
  EXPECT_EQ(pref("entreprise"), "Boutique Essai");
  EXPECT_EQ(pref("vendre_sans_stock"), "non");
  EXPECT_EQ(pref("meruva"), "oui");
  EXPECT_EQ(pref("devise"), "USD");
  EXPECT_EQ(pref("ec_supprimer_membre"), "non");
  EXPECT_EQ(pref("ec_depot"), "oui");
  // The password is kept in two ways: readable through the protected preferences, and as a hash in
  // the login row used for signing in offline.
  EXPECT_EQ(PreferencesProtegees::lire("password").value_or(""), "Pa+ss 1");
  const Rows lignes = lignesLogin();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_TRUE(MotDePasseLocal::estHache(lignes[0].value("mdp").toString()));
  EXPECT_TRUE(MotDePasseLocal::verifier("Pa+ss 1", lignes[0].value("mdp").toString()));
  EXPECT_EQ(lignes[0].value("meruva").toString(), "oui");

  // A second sign-in updates the same row.
  attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "Pa+ss 1", VarianteLogin::Portrait,
                                                 retoursEssai(issue)));
  EXPECT_EQ(lignesLogin().size(), 1);
}

TEST_F(TestAuth, DefautsDuContexteEtMotDePasseNulSansHachage) {
  QJsonObject reponse = QJsonDocument::fromJson(R"({"status":"success","id":7,"email":"u@x.cd","mdp":null,
      "acces_caisse":"","caissier":"oui","convertir_enfc":"OUI","devise":" usd ","taux":2850.0})")
                            .object();
  const QVariantMap r = contexte::depuisJson(reponse);
  contexte::OptionsContexte o;
  // This test looks at the stored values, so the position report is switched off.
  o.rapportPosition = false;
  contexte::ecrireContexte(r, o);
  // A field present but empty stays empty, while the missing logo becomes the text "null". The
  // values are also normalised: 2850.0 is written as "2850", "OUI" as "oui" and " usd " as "USD".
  // faire_vente is not in the response and follows caissier.
  EXPECT_EQ(pref("acces_caisse"), "");
  EXPECT_EQ(pref("faire_vente"), "oui");
  EXPECT_EQ(pref("logo"), "null");
  EXPECT_EQ(pref("id"), "7");
  EXPECT_EQ(pref("taux"), "2850");
  EXPECT_EQ(pref("convertir_enfc"), "oui");
  EXPECT_EQ(pref("devise"), "USD");
  // A null password writes no key at all, unlike the logo, whose absence is stored as text.
  EXPECT_FALSE(PreferencesStore::instance().containsKey("password"));

  attendre(contexte::enregistrerUtilisateurLocal(r));
  const Rows lignes = lignesLogin();
  ASSERT_EQ(lignes.size(), 1);
  // The null password becomes an empty text in the row, and not a hash of the word null.
  EXPECT_EQ(lignes[0].value("mdp").toString(), "");
  // The local column is spelled caisser, while the response and the preference use caissier.
  EXPECT_EQ(lignes[0].value("caisser").toString(), "oui");
  // "null" must not open the offline sign-in.
  Issue issue;
  EXPECT_FALSE(attendre(
      ConnexionService::loginAndSaveUser("u@x.cd", "null", VarianteLogin::Portrait, retoursEssai(issue))));
}

TEST_F(TestAuth, ReponseSansMotDePasseGardeLeHachageHorsLigne) {
  // This first save provides the hash that the later saves must leave alone.
  attendre(contexte::enregistrerUtilisateurLocal({{"email", "u@x.cd"}, {"mdp", "vrai 1"}, {"nom", "Avant"}}));
  const QString hachage = lignesLogin().value(0).value("mdp").toString();
  ASSERT_TRUE(MotDePasseLocal::estHache(hachage));
  // Four forms of a missing password: an invalid variant, a null pointer, an empty text, and a
  // JSON null as depuisJson converts it. Each must update the name and keep the hash.
  const QList<QVariant> absents = {
      QVariant(), QVariant::fromValue(nullptr), QString(""),
      contexte::depuisJson(QJsonDocument::fromJson(R"({"mdp":null})").object()).value("mdp")};
  for (const QVariant& mdp : absents) {
    attendre(contexte::enregistrerUtilisateurLocal({{"email", "u@x.cd"}, {"mdp", mdp}, {"nom", "Après"}}));
    const Rows lignes = lignesLogin();
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes[0].value("nom").toString(), "Après");
    // The comparison is exact because hashing the same password again would give a new salt, and
    // so a different text.
    EXPECT_EQ(lignes[0].value("mdp").toString(), hachage) << mdp.typeName();
    Issue issue;
    EXPECT_TRUE(attendre(ConnexionService::loginAndSaveUser("u@x.cd", "vrai 1", VarianteLogin::Portrait,
                                                            retoursEssai(issue))));
  }
}

TEST_F(TestAuth, RefusEtErreurHttpNeTententPasHorsLigne) {
  creerUtilisateurEssai("chef@boutique.cd", "bon");
  // The device's row accepts the very password the server refuses. If the refusal went on to the
  // offline sign-in, it would succeed and reussites would be 1.
  attendre(contexte::enregistrerUtilisateurLocal({{"email", "chef@boutique.cd"}, {"mdp", "mauvais"}}));
  Issue refus;
  attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "mauvais", VarianteLogin::Portrait,
                                                 retoursEssai(refus)));
  EXPECT_EQ(refus.barres, QStringList{"Email ou mot de passe incorrect.|4000"});
  EXPECT_EQ(refus.reussites, 0);
  EXPECT_EQ(pref("email"), "<absent>");

  // An error 500 is still an answer from the server, so it gets its own message and does not open
  // the offline way either.
  serveurEssai().setComportement("/meruva/mob/signin.php", {.statut = 500, .corps = "panne"});
  Issue http;
  attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "mauvais", VarianteLogin::Portrait,
                                                 retoursEssai(http)));
  EXPECT_EQ(http.barres, QStringList{"Erreur de connexion au serveur|4000"});
  EXPECT_EQ(http.reussites, 0);
  EXPECT_EQ(pref("email"), "<absent>");
}

TEST_F(TestAuth, EchecsReseauDonnentLeTexteFrancaisPuisLaConnexionHorsLigne) {
  // A user known on the device with an older clear password.
  DatabaseService::instance().insert("login", {{"id", 41},
                                               {"email", "vendeur@b.cd"},
                                               {"mdp", "clair"},
                                               {"role", "User"},
                                               {"idm", "9"},
                                               {"caisser", "oui"},
                                               {"meruva", "oui"}});
  horloge::simulerDelais(true);  // the silent server's request gives up when the test moves the clock
  // A server behaviour, the time to move the clock by, and the message expected. A time of 0 means
  // that the answer arrives by itself and the clock stays put.
  struct Cas {
    ComportementEssai comportement;
    qint64 expirerMs;
    QString texte;
  };
  const QList<Cas> cas = {
      {{.delaiMs = 60000},
       ConnexionService::kDelaiRequeteMs,
       "Le serveur met trop de temps à répondre (connexion lente). Réessayez."},
      {{.statut = 200, .corps = "<html>maintenance</html>", .typeContenu = "text/html"},
       0,
       "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."},
  };
  for (const Cas& c : cas) {
    // The email is removed so that finding it again proves that this round wrote it.
    PreferencesStore::instance().remove("email");
    serveurEssai().setComportement("/meruva/mob/signin.php", c.comportement);
    Issue issue;
    // The task is started but not yet awaited: the request must be pending when the clock is
    // moved, and waiting here first would leave nobody to move it.
    auto tache = ConnexionService::connecterEtAttendre("vendeur@b.cd", "clair", VarianteLogin::Portrait,
                                                       retoursEssai(issue));
    if (c.expirerMs > 0) {
      EXPECT_TRUE(expirerRequetes(c.expirerMs));
    }
    attendre(std::move(tache));
    // One message explains the failure, and the sign-in still succeeds from the local row. The id
    // 41 and the till right below come from that row, where the latter is named caisser.
    EXPECT_EQ(issue.barres, QStringList{c.texte + "|6000"});
    EXPECT_EQ(issue.reussites, 1);
    EXPECT_EQ(pref("email"), "vendeur@b.cd");
    EXPECT_EQ(pref("id"), "41");
    EXPECT_EQ(pref("caissier"), "oui");
    // The first round replaces the clear password with a hash, so the second round signs in
    // against the hash. Both kinds of row are covered by the order of the cases.
    EXPECT_TRUE(MotDePasseLocal::estHache(lignesLogin()[0].value("mdp").toString()));
  }

  // Wrong password offline: only the connection bar, nothing written.
  serveurEssai().setComportement("/meruva/mob/signin.php",
                                 {.statut = 200, .corps = "<html>", .typeContenu = "text/html"});
  PreferencesStore::instance().remove("email");
  Issue faux;
  // The capture starts before the sign-in so that the message logged during it is seen.
  CaptureJournal journal;
  attendre(ConnexionService::connecterEtAttendre("vendeur@b.cd", "faux", VarianteLogin::Portrait,
                                                 retoursEssai(faux)));
  EXPECT_EQ(faux.reussites, 0);
  EXPECT_EQ(pref("email"), "<absent>");
  EXPECT_TRUE(journal.contient("Aucun utilisateur trouvé avec ces identifiants."));
}

// Signed in once online, signed out, then in again with the server out of reach: the device's own
// sign-in gives back the context the home, the tills and the sync engine read, for both login screens.
TEST_F(TestAuth, ReconnexionHorsLigneRendLeContexteDeLaConnexionEnLigne) {
  creerUtilisateurEssai("chef@boutique.cd", "Pa+ss 1");
  const QStringList cles =
      QStringLiteral(
          "email id nom role entreprise idm idsuc nomsuccursale secteur devise taux caissier "
          "acces_caisse faire_vente voir_rapport_vente voir_vente_jour ajouter_stock "
          "ajouter_produit modifier_vente supprimer_vente meruva")
          .split(QLatin1Char(' '));
  for (const VarianteLogin variante : {VarianteLogin::Portrait, VarianteLogin::Paysage}) {
    SCOPED_TRACE(variante == VarianteLogin::Portrait ? "portrait" : "paysage");
    // The first round destroys the server to simulate being offline. The second needs a new one,
    // which knows no user yet, so the account is created again for it.
    if (!_serveurEssai) _serveurEssai = std::make_unique<ServeurEssaiLocal>();
    if (variante == VarianteLogin::Paysage) creerUtilisateurEssai("chef@boutique.cd", "Pa+ss 1");
    Issue enLigne;
    attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "Pa+ss 1", variante,
                                                   retoursEssai(enLigne)));
    ASSERT_EQ(enLigne.reussites, 1) << enLigne.barres.join(";").toStdString();
    // The online values are kept before the sign-out clears them, to be compared one by one with
    // those the offline sign-in rebuilds.
    QMap<QString, QString> avant;
    for (const QString& c : cles) avant.insert(c, pref(c.toLatin1().constData()));
    // Without this check, a key missing both before and after would count as equal and the
    // comparison would prove nothing.
    ASSERT_NE(avant.value("idm"), "<absent>");

    // The sign-out clears these preferences but leaves the login row, which is what the offline
    // sign-in relies on.
    LogoutService::reinitialiserPreferences(PreferencesStore::instance());
    ASSERT_EQ(pref("idm"), "<absent>");
    // Destroying the server makes the next request fail, so the context can no longer come from a
    // response.
    _serveurEssai.reset();

    Issue horsLigne;
    attendre(ConnexionService::connecterEtAttendre("chef@boutique.cd", "Pa+ss 1", variante,
                                                   retoursEssai(horsLigne)));
    EXPECT_EQ(horsLigne.reussites, 1);
    for (const QString& c : cles)
      EXPECT_EQ(pref(c.toLatin1().constData()), avant.value(c)) << c.toStdString();
    EXPECT_EQ(PreferencesProtegees::lire("password").value_or(""), "Pa+ss 1");
  }
}

TEST(MessageErreurConnexion, OrdreDesTextes) {
  // The kind of failure is looked at as well as the text. A known kind decides even when the text
  // points elsewhere: Tls with "Délai" gives the secure-connection message. With Aucun the text is
  // searched for known words, and failing that it is appended as it stands.
  EXPECT_TRUE(messageErreurConnexion(EchecServeur::PasDeConnexion, "").startsWith("Pas d'accès internet"));
  EXPECT_TRUE(messageErreurConnexion(EchecServeur::Aucun, "CERTIFICATE_VERIFY_FAILED")
                  .startsWith("Connexion sécurisée"));
  EXPECT_TRUE(messageErreurConnexion(EchecServeur::Tls, "Délai").startsWith("Connexion sécurisée"));
  EXPECT_TRUE(messageErreurConnexion(EchecServeur::Aucun, "Délai d’attente de la requête dépassé")
                  .startsWith("Le serveur met"));
  EXPECT_EQ(messageErreurConnexion(EchecServeur::Aucun, "disque plein"),
            "Erreur lors de la connexion : disque plein");
}

TEST_F(TestAuth, PaysageEcritChaqueChampDeLaReponse) {
  // The response mixes what this path must sort out: two spellings of the administrator's
  // password, an unknown field, null values and a setting that needs trimming.
  const QVariantMap r = contexte::depuisJson(
      QJsonDocument::fromJson(
          R"({"status":"success","email":"p@x.cd","mdp":"m","mdp_admin":" adm ","mdpadmin":"adm","champ_inconnu":"v","logo":null,"devise":null,"convertir_enfc":" OUI"})")
          .object());
  PreferencesStore::instance().setString("vendre_sans_stock", "oui");
  PreferencesStore::instance().setString("devise", "USD");
  // The password typed, "tape", is the one protected and kept, not the "m" found in the response.
  contexte::ecrireContexteComplet(r, "tape");
  // The firm's settings pass as at every other sign-in: a null currency keeps the device's.
  EXPECT_EQ(pref("devise"), "USD");
  EXPECT_EQ(pref("convertir_enfc"), "oui");
  EXPECT_EQ(pref("champ_inconnu"), "v");
  EXPECT_EQ(pref("logo"), "null");
  EXPECT_EQ(pref("status"), "success");
  // This path leaves the earlier "oui" alone, unlike the portrait sign-in tested above, which sets
  // it to "non".
  EXPECT_EQ(pref("vendre_sans_stock"), "oui");
  // Passwords are the exception to copying the fields as they come: neither clear key is written,
  // and the values are found through the protected store instead.
  EXPECT_EQ(pref("mdp"), "<absent>");
  EXPECT_EQ(pref("mdp_admin"), "<absent>");
  EXPECT_EQ(PreferencesProtegees::lire("password").value_or(""), "tape");
  EXPECT_EQ(PreferencesProtegees::lire("mdpadmin").value_or(""), "adm");
  EXPECT_EQ(pref("email"), "p@x.cd");
}

TEST_F(TestAuth, GardeAdmin) {
  auto& prefs = PreferencesStore::instance();
  // Setting on without a password: inactive.
  AdminGuard::appliquerDepuisConnexion(
      prefs, {{"exiger_mdp_suppression", "oui"}, {"mdpadmin", QVariant::fromValue(nullptr)}});
  EXPECT_FALSE(AdminGuard::actif());
  QWidget ecran;
  ecran.show();
  // An inactive guard authorises at once, so the wait ends without anyone answering a question.
  EXPECT_TRUE(attendre(AdminGuard::autoriser(&ecran, "retirer un article du panier")));
  // This response carries no on/off setting, so the one from the first call stays on and the guard
  // becomes active once a password exists. A null mdpadmin falls back to mdp_admin, trimmed to
  // "secret".
  AdminGuard::appliquerDepuisConnexion(
      prefs, {{"mdpadmin", QVariant::fromValue(nullptr)}, {"mdp_admin", "  secret  "}});
  EXPECT_EQ(AdminGuard::mdpDepuis(prefs), "secret");
  EXPECT_TRUE(AdminGuard::actif());
  // These two words count as having no password, so the guard goes inactive although a value is
  // stored.
  for (const char* rien : {"null", "no"}) {
    PreferencesProtegees::ecrire("mdpadmin", rien);
    EXPECT_FALSE(AdminGuard::actif());
  }
  PreferencesProtegees::ecrire("mdpadmin", "secret");

  // The typed text is trimmed but its case matters. Three spaces become empty and would equal the
  // empty third value, so a blank entry has to be refused before the comparison. Either of the two
  // stored passwords is enough.
  EXPECT_TRUE(AdminGuard::_correspond("  secret ", "secret", ""));
  EXPECT_FALSE(AdminGuard::_correspond("   ", "secret", ""));
  EXPECT_FALSE(AdminGuard::_correspond("Secret", "secret", ""));
  EXPECT_TRUE(AdminGuard::_correspond("mien", "secret", "mien"));
}

TEST_F(TestAuth, EnregistrerLaGardeAuServeur) {
  creerUtilisateurEssai("chef@b.cd", "pw");
  Issue issue;
  attendre(
      ConnexionService::connecterEtAttendre("chef@b.cd", "pw", VarianteLogin::Portrait, retoursEssai(issue)));
  EXPECT_TRUE(attendre(AdminGuard::enregistrer(true, " adm ")));
  EXPECT_TRUE(AdminGuard::actif());
  const auto req = serveurEssai().requetesRecues("/meruva/mob/api_securite_admin.php");
  ASSERT_EQ(req.size(), 1);
  EXPECT_EQ(req[0].valeur("mdpadmin"), "adm");
  // The server keeps it encrypted and hands it to the firm's next sign-in.
  const QString stocke = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery("SELECT mdpadmin FROM entreprises").first().value("mdpadmin").toString();
  });
  EXPECT_FALSE(stocke.isEmpty());
  EXPECT_FALSE(stocke.contains("adm"));
  // The device's copy is erased so that the password read after the next sign-in can come only
  // from the server.
  PreferencesProtegees::effacer("mdpadmin");
  attendre(
      ConnexionService::connecterEtAttendre("chef@b.cd", "pw", VarianteLogin::Portrait, retoursEssai(issue)));
  EXPECT_EQ(AdminGuard::mdpDepuis(PreferencesStore::instance()), "adm");
  // Without a server the change still applies here.
  serveurEssai().arreter();
  // The false result concerns the server. The setting is still saved on the device, but with an
  // empty password the guard stays inactive.
  EXPECT_FALSE(attendre(AdminGuard::enregistrer(true, "")));
  EXPECT_EQ(PreferencesStore::instance().texte("conditionner_suppression_commande"), "oui");
  EXPECT_FALSE(AdminGuard::actif());
}

// One users table on the stand-in: a user added from the users screen signs in there, and no
// password of his is kept or handed back in clear.
TEST_F(TestAuth, UnUtilisateurAjouteEnLigneSeConnecteAuServeur) {
  const qint64 idm = creerUtilisateurEssai("chef@b.cd", "pw");
  // The context is written by hand instead of through a sign-in, and it must be there before the
  // service is built, since the service takes its firm and role from the preferences.
  reglerPreferences({"idm=" + QString::number(idm), "role=Admin", "internet_only=oui"});
  UtilisateursService service(ContexteUtilisateurs::depuisPreferences());
  SaisieUtilisateur u;
  u.nom = "Grace Lukusa";
  u.username = "caisse@b.cd";
  u.password = "Caisse+1";
  u.role = "User";
  u.civilite = "Mme";
  ASSERT_TRUE(attendre(service.addUser(u)).ok);

  const Rows liste = attendre(service.fetchOnline());
  // The administrator and the user just added, both from the same firm.
  ASSERT_EQ(liste.size(), 2);
  for (const Row& l : liste) {
    EXPECT_FALSE(l.contains("password"));
    EXPECT_FALSE(l.contains("mdp"));
  }
  // The stored value is read from the server's own table, because the service does not return it.
  const QString stocke = serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawQuery("SELECT mdp FROM utilisateurs WHERE email = 'caisse@b.cd'")
        .first()
        .value("mdp")
        .toString();
  });
  EXPECT_TRUE(stocke.startsWith("$argon2id$"));

  Issue issue;
  attendre(ConnexionService::connecterEtAttendre("caisse@b.cd", "Caisse+1", VarianteLogin::Portrait,
                                                 retoursEssai(issue)));
  EXPECT_EQ(issue.reussites, 1) << issue.barres.join(";").toStdString();
  EXPECT_EQ(pref("email"), "caisse@b.cd");
  EXPECT_EQ(pref("role"), "User");
  EXPECT_EQ(pref("civilite"), "Mme");
  // The new user belongs to the administrator's firm and not to one of his own.
  EXPECT_EQ(pref("idm"), QString::number(idm));
  EXPECT_EQ(pref("nomsuccursale"), "Principale");

  // A new password set on the users screen replaces the old one there too.
  SaisieUtilisateur m = u;
  // The last of the two rows is taken as the added user. The other fields are those of the first
  // entry, so the update changes the password alone.
  m.id = liste.last().value("id").toString();
  m.password = "Neuf+2";
  ASSERT_TRUE(attendre(service.updateUser(m)).ok);
  attendre(ConnexionService::connecterEtAttendre("caisse@b.cd", "Neuf+2", VarianteLogin::Paysage,
                                                 retoursEssai(issue)));
  // The same Issue serves both sign-ins, so the second success brings the count to 2.
  EXPECT_EQ(issue.reussites, 2) << issue.barres.join(";").toStdString();
}

// The business-day setting an administrator saved reaches the firm's other devices at sign-in.
TEST_F(TestAuth, LaJourneeDExploitationArriveParLaConnexion) {
  creerUtilisateurEssai("chef@b.cd", "pw");
  Issue issue;
  attendre(
      ConnexionService::connecterEtAttendre("chef@b.cd", "pw", VarianteLogin::Portrait, retoursEssai(issue)));
  Executor* db = attendre(DatabaseService::instance().database());
  ASSERT_TRUE(attendre(JourneeCommerciale::enregistrer(true, db, 4)))
      << JourneeCommerciale::raisonDerniereSauvegarde().toStdString();
  // This value is set by the save itself, so it is read here and later compared with what the
  // other device receives.
  const QString depuis = pref("jc_depuis");

  // Reads the database's copy of the setting. It is kept there as well as in the preferences, and
  // the two must agree after a sign-in.
  auto meta = [] {
    QMap<QString, QString> m;
    for (const Row& r :
         DatabaseService::instance().rawQuery("SELECT cle, valeur FROM _meruva_meta WHERE cle LIKE 'jc_%'"))
      m.insert(r.value("cle").toString(), r.value("valeur").toString());
    return m;
  };
  for (VarianteLogin variante : {VarianteLogin::Portrait, VarianteLogin::Paysage}) {
    // Another device of the firm: its own setting still off.
    auto& prefs = PreferencesStore::instance();
    // Both copies are reset, the preferences by removal and the table by switching the setting
    // off. Otherwise the checks could pass on what the save above left there.
    for (const char* cle : {"jc_actif", "jc_heure", "jc_depuis"}) prefs.remove(cle);
    DatabaseService::instance().execute("UPDATE _meruva_meta SET valeur = 'non' WHERE cle = 'jc_actif'");
    attendre(ConnexionService::connecterEtAttendre("chef@b.cd", "pw", variante, retoursEssai(issue)));
    EXPECT_EQ(pref("jc_actif"), "oui");
    EXPECT_EQ(pref("jc_heure"), "4");
    EXPECT_EQ(pref("jc_depuis"), depuis);
    EXPECT_EQ(meta().value("jc_actif"), "oui");
    EXPECT_EQ(meta().value("jc_heure"), "4");
    EXPECT_EQ(meta().value("jc_depuis"), depuis);
  }

  // Blank or null values leave the device's own; anything but an object is ignored.
  PreferencesStore::instance().setString("jc_heure", "6");
  // "non" is taken over, while the blank hour and the null date leave 6 and the earlier date in
  // place. The field autre is not part of the setting and is not copied.
  attendre(contexte::recopierJourneeReglages(
      QJsonDocument::fromJson(R"({"jc_actif":"non","jc_heure":"  ","jc_depuis":null,"autre":"x"})")
          .object()));
  // A plain text instead of an object must change nothing: jc_actif stays "non" although the text
  // says "oui".
  attendre(contexte::recopierJourneeReglages(QJsonValue("jc_actif=oui")));
  EXPECT_EQ(pref("jc_actif"), "non");
  EXPECT_EQ(pref("jc_heure"), "6");
  EXPECT_EQ(pref("jc_depuis"), depuis);
  EXPECT_EQ(pref("autre"), "<absent>");
  EXPECT_EQ(meta().value("jc_actif"), "non");
  // The table still held 4 from the sign-in and ends at 6, so the hour kept in the preferences is
  // carried over to the table as well.
  EXPECT_EQ(meta().value("jc_heure"), "6");
}
