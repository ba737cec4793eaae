/*
 * Exercises UtilisateursService on both of its sides, the local login table and the test server,
 * for adding, editing, deleting, exporting and importing users. The fixture opens the database and
 * sets the signed-in firm in the preferences, from which service() builds its context. Tests act
 * through the service, then compare the local row, the users held by the server and the requests
 * received. Some then cut the network to check that sign-in works from the local row alone, or
 * that a deletion waits in a queue.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "auth/connexion_service.h"
#include "auth/mot_de_passe_local.h"
#include "auth/permissions_utilisateur.h"
#include "auth/utilisateurs_service.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_utilisateurs_mobile.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace testUtilisateurEchanges {

namespace {

// The firm used throughout. The server keeps its users under this number, so rows placed under "8"
// or "99" belong to other firms.
const QString kIdm = QStringLiteral("7");
const QString kChemin = QStringLiteral("/meruva/mob/api_utilisateurs_mobile.php");

class UtilisateurEchanges : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function. Without this test, the code
    // below would go on with a server that may not have started.
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    PreferencesStore& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), kIdm);
    p.setString(QStringLiteral("idsuc"), QStringLiteral("3"));
    p.setString(QStringLiteral("role"), QStringLiteral("Admin"));
  }

  // The context is read from the preferences at the time of the call, so they have to be set
  // first. Offline, the service works on the local table and then pushes to the server; with
  // enLigne the server decides.
  UtilisateursService service(bool enLigne = false) {
    ContexteUtilisateurs c = ContexteUtilisateurs::depuisPreferences();
    c.enLigne = enLigne;
    return UtilisateursService(c);
  }
  // A complete, valid form in which only the username and telephone vary, so a refusal can be put
  // down to one of those two. The flags stay empty, which leaves the rights to their defaults.
  static SaisieUtilisateur saisie(const QString& username, const QString& tel = {}) {
    SaisieUtilisateur s;
    s.civilite = QStringLiteral("Mme");
    s.nom = QStringLiteral("Amani Kasongo");
    s.username = username;
    s.password = QStringLiteral("Secret+9");
    s.role = QStringLiteral("User");
    s.tel = tel;
    return s;
  }
  // Gives an empty Row when no user has this address. The firm is not part of the query, so a row
  // of another firm is found as well.
  static Row ligneLocale(const QString& email) {
    const Rows r =
        DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM login WHERE email = ?"), {email});
    return r.isEmpty() ? Row() : r.first();
  }
  // Callbacks that do nothing, for tests interested only in the result of the sign-in. They are
  // matched by position, so their order must follow the fields of RetoursConnexion.
  static RetoursConnexion retoursMuets() {
    return {[](bool) {}, [](const QString&, int) {}, [](const QString&) {}, [] {}, [] {}, {}};
  }
  // Points the application at a local port where no server is expected, so requests fail. The test
  // server itself keeps running, and its users can still be inspected meanwhile. This also affects
  // services already created, as the deletion test relies on.
  void couperReseau() { qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9"); }
  void retablirReseau() { qputenv("MERUVA_SERVEUR", _serveurEssai->adresse().toUtf8()); }
};

TEST_F(UtilisateurEchanges, AjoutLocalHacheLeMotDePassePousseLaLigneEtPermetLaConnexionHorsLigne) {
  UtilisateursService s = service();
  const IssueUtilisateurs issue =
      attendre(s.addUser(saisie(QStringLiteral("amani@exemple.cd"), QStringLiteral("0812345678"))));
  EXPECT_TRUE(issue.ok);
  EXPECT_EQ(issue.message, QStringLiteral("Utilisateur ajouté avec succès"));
  const Row l = ligneLocale(QStringLiteral("amani@exemple.cd"));
  ASSERT_FALSE(l.isEmpty());
  // The hash is checked in both columns: password must have the form of a hash, and mdp must
  // accept the password that was typed.
  EXPECT_TRUE(MotDePasseLocal::estHache(l.value(QStringLiteral("password")).toString()));
  EXPECT_TRUE(
      MotDePasseLocal::verifier(QStringLiteral("Secret+9"), l.value(QStringLiteral("mdp")).toString()));
  // The form gives no branch; it comes from the idsuc preference set in SetUp.
  EXPECT_EQ(l.value(QStringLiteral("idsuc")), QStringLiteral("3"));
  // The form named no right, so this one is granted by default when a user is created.
  EXPECT_EQ(l.value(QStringLiteral("faire_vente")), QStringLiteral("oui"));

  // The push carries the typed password once, and no stored hash.
  const auto lots = serveurEssai().requetesRecues(kChemin);
  // An ASSERT and not an EXPECT, because last() must not be called on an empty list.
  ASSERT_FALSE(lots.isEmpty());
  EXPECT_EQ(lots.last().champ(QStringLiteral("action")), QStringLiteral("sync_batch"));
  // The users field holds a JSON array as text, so it is parsed before its first entry is read.
  const QJsonObject envoye =
      QJsonDocument::fromJson(lots.last().champ(QStringLiteral("users")).toUtf8()).array().first().toObject();
  EXPECT_EQ(envoye.value(QStringLiteral("password")), QStringLiteral("Secret+9"));
  EXPECT_FALSE(envoye.contains(QStringLiteral("mdp")));
  // The id travels as a JSON number, not as a string.
  EXPECT_TRUE(envoye.value(QStringLiteral("id")).isDouble());
  ASSERT_TRUE(
      utilisateurs_mobile_essai::utilisateur(serveurEssai(), kIdm, QStringLiteral("amani@exemple.cd")));

  // The same device then signs him in without a network.
  couperReseau();
  // With no server in reach, success can come only from the hash stored by addUser. The wrong
  // password below has to fail, which shows that the offline path really compares.
  EXPECT_TRUE(attendre(ConnexionService::loginAndSaveUser(QStringLiteral("amani@exemple.cd"),
                                                          QStringLiteral("Secret+9"), VarianteLogin::Portrait,
                                                          retoursMuets())));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("email")), QStringLiteral("amani@exemple.cd"));
  EXPECT_FALSE(attendre(ConnexionService::loginAndSaveUser(
      QStringLiteral("amani@exemple.cd"), QStringLiteral("faux"), VarianteLogin::Portrait, retoursMuets())));
}

TEST_F(UtilisateurEchanges, UniciteRefuseeLocalementEtParLeServeur) {
  UtilisateursService s = service();
  // The telephone is stored in international form. Its last nine digits, 812345678, are those of
  // 0812345678 typed further down, which is why the two count as the same number.
  DatabaseService::instance().insert(QStringLiteral("login"),
                                     {{QStringLiteral("email"), QStringLiteral("pris@autre.cd")},
                                      {QStringLiteral("idm"), QStringLiteral("99")},
                                      {QStringLiteral("tel_agent"), QStringLiteral("243812345678")}});
  const QString finCreation = QStringLiteral("Aucun utilisateur n'a été créé.");
  // Another firm's row on this device, and the same number written nationally.
  EXPECT_EQ(attendre(s.addUser(saisie(QStringLiteral("pris@autre.cd")))).message,
            QStringLiteral("Cette adresse email est déjà utilisée par un autre compte. ") + finCreation);
  EXPECT_EQ(
      attendre(s.addUser(saisie(QStringLiteral("neuf@exemple.cd"), QStringLiteral("0812345678")))).message,
      QStringLiteral("Ce numéro de téléphone est déjà utilisé par un autre compte. ") + finCreation);
  // Eight digits are not compared locally; the server knows this username.
  utilisateurs_mobile_essai::ajouter(serveurEssai(), QStringLiteral("8"),
                                     {{QStringLiteral("username"), QStringLiteral("serveur@exemple.cd")}});
  // 12345678 is also the end of the stored 243812345678, so comparing endings of any length would
  // report a clash here. An empty optional means that both values are free.
  EXPECT_EQ(attendre(s.verifierUnicite(QStringLiteral("12345678"), QStringLiteral("libre@exemple.cd"))),
            std::nullopt);
  // No local row has this username, so the local check lets it through and the refusal comes from
  // the server, where it belongs to firm 8. The user sees the same sentence as for a local
  // refusal.
  const IssueUtilisateurs refus = attendre(s.addUser(saisie(QStringLiteral("serveur@exemple.cd"))));
  EXPECT_TRUE(refus.erreur);
  EXPECT_EQ(refus.message,
            QStringLiteral("Cette adresse email est déjà utilisée par un autre compte. ") + finCreation);
  // A refusal by the server must leave no local row behind, otherwise the message saying that no
  // user was created would be false.
  EXPECT_TRUE(ligneLocale(QStringLiteral("serveur@exemple.cd")).isEmpty());

  // Editing a user without changing his username or telephone passes.
  ASSERT_TRUE(attendre(s.addUser(saisie(QStringLiteral("moi@exemple.cd"), QStringLiteral("0999000111")))).ok);
  const QString id = ligneLocale(QStringLiteral("moi@exemple.cd")).value(QStringLiteral("id")).toString();
  // Reduced to nine digits, +243 999 000 111 and 0999000111 are the same number, so the user's own
  // row would clash with itself. The id and the present username are passed to leave that row out.
  EXPECT_EQ(attendre(s.verifierUnicite(QStringLiteral("+243 999 000 111"), QStringLiteral("moi@exemple.cd"),
                                       id, QStringLiteral("moi@exemple.cd"))),
            std::nullopt);

  // Online mode: the server decides, and its message is shown as it is.
  UtilisateursService enLigne = service(true);
  // The text differs from the offline one and lacks its closing sentence, which shows that the
  // server's message is not rewritten.
  const IssueUtilisateurs refusServeur =
      attendre(enLigne.addUser(saisie(QStringLiteral("serveur@exemple.cd"))));
  EXPECT_FALSE(refusServeur.ok);
  EXPECT_EQ(refusServeur.message,
            QStringLiteral("Ce nom d'utilisateur est déjà utilisé par un autre compte."));
}

TEST_F(UtilisateurEchanges, ModificationLocaleGardeUsernameEtMotDePasse) {
  UtilisateursService s = service();
  ASSERT_TRUE(attendre(s.addUser(saisie(QStringLiteral("kaz@exemple.cd")))).ok);
  const Row avant = ligneLocale(QStringLiteral("kaz@exemple.cd"));
  // The form carries another username on purpose: the update must ignore it, and the row is looked
  // up below under the old one.
  SaisieUtilisateur m = saisie(QStringLiteral("autre@exemple.cd"));
  m.id = avant.value(QStringLiteral("id")).toString();
  // An empty password means that the present one is kept, as the comparison of the two hashes
  // below confirms.
  m.password.clear();
  m.nom = QStringLiteral("Kazadi");
  m.flags = {{QStringLiteral("tva"), true}, {QStringLiteral("faire_vente"), false}};
  const IssueUtilisateurs issue = attendre(s.updateUser(m));
  EXPECT_TRUE(issue.ok) << issue.message.toStdString();
  const Row apres = ligneLocale(QStringLiteral("kaz@exemple.cd"));
  EXPECT_EQ(apres.value(QStringLiteral("nom")), QStringLiteral("Kazadi"));
  EXPECT_EQ(apres.value(QStringLiteral("password")), avant.value(QStringLiteral("password")));
  EXPECT_EQ(apres.value(QStringLiteral("tva")), QStringLiteral("oui"));
  EXPECT_EQ(apres.value(QStringLiteral("faire_vente")), QStringLiteral("non"));
  // This right is not among the flags of the form and ends up as "non". An update therefore has to
  // carry each right to be kept, not only those that change.
  EXPECT_EQ(apres.value(QStringLiteral("modifier_vente")), QStringLiteral("non"));
  // The push that follows the update must still name the user by his old username, not by the one
  // typed in the form.
  EXPECT_EQ(serveurEssai()
                .requetesRecues(kChemin)
                .last()
                .champ(QStringLiteral("users"))
                .contains(QStringLiteral("kaz@exemple.cd")),
            true);
}

TEST_F(UtilisateurEchanges, SuppressionEnvoyeeAuServeurOuMiseEnAttente) {
  UtilisateursService s = service();
  ASSERT_TRUE(attendre(s.addUser(saisie(QStringLiteral("a@exemple.cd")))).ok);
  ASSERT_TRUE(attendre(s.addUser(saisie(QStringLiteral("b@exemple.cd")))).ok);
  // Both users have to be on the server first, or their absence later would prove nothing.
  ASSERT_EQ(utilisateurs_mobile_essai::nombre(serveurEssai(), kIdm), 2);

  // Server reached: gone on both sides.
  const IssueUtilisateurs a = attendre(s.deleteUser(ligneLocale(QStringLiteral("a@exemple.cd"))));
  EXPECT_EQ(a.message, QStringLiteral("Utilisateur supprimé avec succès"));
  EXPECT_TRUE(ligneLocale(QStringLiteral("a@exemple.cd")).isEmpty());
  EXPECT_FALSE(utilisateurs_mobile_essai::utilisateur(serveurEssai(), kIdm, QStringLiteral("a@exemple.cd")));

  // Unreachable: deleted here, said so, and queued.
  couperReseau();
  const IssueUtilisateurs b = attendre(s.deleteUser(ligneLocale(QStringLiteral("b@exemple.cd"))));
  // The deletion counts as a success even though the server was not reached, because the local row
  // is gone; only the message tells the two outcomes apart.
  EXPECT_TRUE(b.ok);
  EXPECT_NE(b.message, QStringLiteral("Utilisateur supprimé avec succès"));
  EXPECT_TRUE(b.message.contains(QStringLiteral("n'a pas pu être joint")));
  EXPECT_EQ(s.suppressionsEnAttente(), QStringList{QStringLiteral("b@exemple.cd")});
  // Looked up directly in the test server, which still runs: the user stays there until the queue
  // is sent.
  EXPECT_TRUE(utilisateurs_mobile_essai::utilisateur(serveurEssai(), kIdm, QStringLiteral("b@exemple.cd")));

  // The next exchange that reaches the server sends it, and an import does not bring him back.
  retablirReseau();
  // Loading the list and completing it from the server is an ordinary exchange, and it is enough
  // to send the waiting deletions. No separate call is needed.
  attendre(s.enrichWithServerCoords(s.fetchOffline()));
  EXPECT_TRUE(s.suppressionsEnAttente().isEmpty());
  EXPECT_FALSE(utilisateurs_mobile_essai::utilisateur(serveurEssai(), kIdm, QStringLiteral("b@exemple.cd")));
}

TEST_F(UtilisateurEchanges, SuppressionRefuseeParLeServeurEnLigne) {
  UtilisateursService s = service(true);
  // No user has this id, so the online deletion is refused and the message comes back as an error.
  const IssueUtilisateurs i = attendre(s.deleteUser({{QStringLiteral("id"), 4242}}));
  EXPECT_TRUE(i.erreur);
  EXPECT_EQ(i.message, QStringLiteral("Utilisateur introuvable"));
}

TEST_F(UtilisateurEchanges, ExportPuisImportSurUnAutreAppareil) {
  UtilisateursService s = service();
  // An empty table is reported without contacting the server, as the empty list of requests
  // confirms.
  EXPECT_EQ(attendre(s.exportToServer()).message, QStringLiteral("Aucun utilisateur local à exporter"));
  EXPECT_TRUE(serveurEssai().requetesRecues(kChemin).isEmpty());
  ASSERT_TRUE(attendre(s.addUser(saisie(QStringLiteral("c@exemple.cd"), QStringLiteral("0811111111")))).ok);
  // Written straight to the table because the form helper does not set these columns. Finding them
  // again after the import shows that the export carries more than the fields typed.
  DatabaseService::instance().execute(
      QStringLiteral("UPDATE login SET tva = 'oui', sms_sendername = 'BOUTIQ' WHERE email = ?"),
      {QStringLiteral("c@exemple.cd")});
  const IssueUtilisateurs exp = attendre(s.exportToServer());
  EXPECT_TRUE(exp.ok) << exp.message.toStdString();

  // Another device of the firm: an empty table, then the import.
  DatabaseService::instance().execute(QStringLiteral("DELETE FROM login"));
  // A server row without a username must be skipped: the server now holds two rows, and the import
  // reports one.
  utilisateurs_mobile_essai::ajouter(serveurEssai(), kIdm, {{QStringLiteral("username"), QString()}});
  const IssueUtilisateurs imp = attendre(s.importFromServer());
  EXPECT_EQ(imp.message, QStringLiteral("1 utilisateur(s) importé(s)"));
  const Row l = ligneLocale(QStringLiteral("c@exemple.cd"));
  EXPECT_EQ(l.value(QStringLiteral("nom")), QStringLiteral("Amani Kasongo"));
  EXPECT_EQ(l.value(QStringLiteral("tva")), QStringLiteral("oui"));
  EXPECT_EQ(l.value(QStringLiteral("sms_sendername")), QStringLiteral("BOUTIQ"));
  EXPECT_EQ(l.value(QStringLiteral("tel_agent")), QStringLiteral("0811111111"));
  EXPECT_EQ(l.value(QStringLiteral("ec_retrait")), QStringLiteral("oui"));
  // A second import updates the same row.
  EXPECT_EQ(attendre(s.importFromServer()).message, QStringLiteral("1 utilisateur(s) importé(s)"));
  // One row after two imports: the second recognised the user and did not insert him again.
  EXPECT_EQ(DatabaseService::instance().rawQuery(QStringLiteral("SELECT id FROM login")).size(), 1);
}

// The server hands no password back: an export then an import on the same device must leave the
// signed-in administrator able to sign in offline.
TEST_F(UtilisateurEchanges, ExportPuisImportSurLeMemeAppareilGardeLesMotsDePasse) {
  const QString hache = MotDePasseLocal::hacher(QStringLiteral("Patron+1"));
  // Both password columns start with the same hash, so the checks after the import can tell
  // whether either was overwritten.
  DatabaseService::instance().insert(QStringLiteral("login"),
                                     {{QStringLiteral("email"), QStringLiteral("patron@exemple.cd")},
                                      {QStringLiteral("nom"), QStringLiteral("Patrick")},
                                      {QStringLiteral("role"), QStringLiteral("Admin")},
                                      {QStringLiteral("idm"), kIdm},
                                      {QStringLiteral("mdp"), hache},
                                      {QStringLiteral("password"), hache}});
  UtilisateursService s = service();
  ASSERT_TRUE(attendre(s.exportToServer()).ok);
  const auto surServeur =
      utilisateurs_mobile_essai::utilisateur(serveurEssai(), kIdm, QStringLiteral("patron@exemple.cd"));
  // The pointer is dereferenced just below, so the test must stop here if the user did not reach
  // the server.
  ASSERT_TRUE(surServeur);
  // A hash is not sent in place of a password: the server ends up with neither column, so the
  // import has nothing to give back for them.
  EXPECT_FALSE(surServeur->contains(QStringLiteral("password")));
  EXPECT_FALSE(surServeur->contains(QStringLiteral("mdp")));
  EXPECT_EQ(attendre(s.importFromServer()).message, QStringLiteral("1 utilisateur(s) importé(s)"));
  const Row apres = ligneLocale(QStringLiteral("patron@exemple.cd"));
  // Columns missing from the server's answer must leave the local ones as they are. Emptied here,
  // they would make the offline sign-in below fail.
  EXPECT_EQ(apres.value(QStringLiteral("mdp")), hache);
  EXPECT_EQ(apres.value(QStringLiteral("password")), hache);
  couperReseau();
  EXPECT_TRUE(attendre(ConnexionService::loginAndSaveUser(QStringLiteral("patron@exemple.cd"),
                                                          QStringLiteral("Patron+1"), VarianteLogin::Portrait,
                                                          retoursMuets())));
}

TEST_F(UtilisateurEchanges, ImportToutOuRien) {
  UtilisateursService s = service();
  for (const char* u : {"un@exemple.cd", "deux@exemple.cd", "trois@exemple.cd"})
    utilisateurs_mobile_essai::ajouter(serveurEssai(), kIdm,
                                       {{QStringLiteral("username"), QString::fromLatin1(u)}});
  // The trigger makes the database refuse one of the three users while the other two are
  // acceptable. The table must still be empty afterwards, so rows inserted before the refusal have
  // to be rolled back with it.
  semis(DatabaseService::instance())
      .execute(QStringLiteral(
          "CREATE TRIGGER refus_essai BEFORE INSERT ON login WHEN NEW.email = 'trois@exemple.cd' "
          "BEGIN SELECT RAISE(ABORT, 'ligne refusée'); END"));
  const IssueUtilisateurs i = attendre(s.importFromServer());
  EXPECT_TRUE(i.erreur);
  EXPECT_TRUE(i.message.startsWith(QStringLiteral("Erreur import: "))) << i.message.toStdString();
  EXPECT_TRUE(DatabaseService::instance().rawQuery(QStringLiteral("SELECT id FROM login")).isEmpty());

  // Refused list and empty list leave the table as it was.
  ComportementEssai c;
  c.statut = 200;
  c.corps = R"({"status":"error","message":"Compte suspendu"})";
  // The answer serves once. The same object is registered again below with another body for the
  // second import.
  c.fois = 1;
  serveurEssai().setComportement(kChemin, c);
  EXPECT_EQ(attendre(s.importFromServer()).message, QStringLiteral("Compte suspendu"));
  c.corps = R"({"status":"success","data":[]})";
  serveurEssai().setComportement(kChemin, c);
  const IssueUtilisateurs vide = attendre(s.importFromServer());
  EXPECT_EQ(vide.message, QStringLiteral("Aucun utilisateur trouvé sur le serveur"));
  // An empty list is not an error, unlike a refused one, although neither imports anything.
  EXPECT_FALSE(vide.erreur);
}

TEST_F(UtilisateurEchanges, LigneDUnAutreUtilisateurNonEcraseeParUnIdentifiantServeur) {
  DatabaseService& db = DatabaseService::instance();
  // The id the database gives to this row is reused on purpose as the one the server would assign
  // to another user.
  const qint64 local = db.insert(
      QStringLiteral("login"),
      {{QStringLiteral("email"), QStringLiteral("local@exemple.cd")}, {QStringLiteral("idm"), kIdm}});
  UtilisateursService::libererIdentifiant(*attendre(db.database()), local,
                                          QStringLiteral("connecte@exemple.cd"));
  db.insert(QStringLiteral("login"),
            {{QStringLiteral("id"), local}, {QStringLiteral("email"), QStringLiteral("connecte@exemple.cd")}},
            Conflit::Replace);
  EXPECT_FALSE(ligneLocale(QStringLiteral("local@exemple.cd")).isEmpty());
  // The new user gets exactly the id asked for; it is the local row that had to change its own.
  EXPECT_EQ(ligneLocale(QStringLiteral("connecte@exemple.cd")).value(QStringLiteral("id")).toLongLong(),
            local);
}

}  // namespace

}  // namespace testUtilisateurEchanges
