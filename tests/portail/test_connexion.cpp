#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "auth/connexion_parent.h"
#include "auth/login_page.h"
#include "guide/aide_flottant.h"
#include "notifications/achat_sms.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/parent_apprenants_screen.h"
#include "secteurs/ecole/portail/parent_tab_view.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "serveur_essai/endpoint_session.h"

namespace {
class Connexion : public TestPortail {
 protected:
  void SetUp() override {
    TestPortail::SetUp();
    semerFamille();
    // The purchase sheet polls every 100 ms and gives up in 1.8 s.
    horloge::setFacteurDelais(0.02);
  }
  // The help sheet opened from the first page, on its parents' tab.
  ParentTabView* onglet() {
    QDialog* d = showAideSheet(nav->courant());
    auto* onglets = d->findChild<QTabWidget*>(QStringLiteral("ongletsAide"));
    onglets->setCurrentIndex(1);
    epuiserEvenements();
    return qobject_cast<ParentTabView*>(onglets->currentWidget());
  }
  ParentApprenantsScreen* enfants() {
    EXPECT_TRUE(attendreQue([&] {
      auto* e = page<ParentApprenantsScreen>();
      return e && !e->chargement();
    }));
    return page<ParentApprenantsScreen>();
  }
  QPushButton* boutonCode() { return enfant<QPushButton>(nav->courant(), "boutonCode"); }
};

TEST_F(Connexion, FeuilleDAideDepuisLaPageDeConnexion) {
  auto* login = new LoginPageWindows;
  nav->push(login);
  epuiserEvenements();
  auto* fab = login->findChild<QToolButton*>(QStringLiteral("boutonAide"));
  ASSERT_TRUE(fab);
  EXPECT_EQ(fab->toolTip(), "Aide & à propos");
  fab->click();
  QDialog* d = dialogue(QStringLiteral("feuilleAide"));
  ASSERT_TRUE(d);
  auto* onglets = d->findChild<QTabWidget*>(QStringLiteral("ongletsAide"));
  QStringList titres;
  for (int i = 0; i < onglets->count(); ++i) titres << onglets->tabText(i);
  EXPECT_EQ(titres, (QStringList{"À propos", "Espace Parent", "Outils", "Tutoriel", "Notre équipe"}));
  EXPECT_TRUE(qobject_cast<ParentTabView*>(onglets->widget(1)));
  EXPECT_NEAR(d->height(), nav->height() * 0.86, 2);
  onglets->setCurrentIndex(1);
  capturer(QStringLiteral("feuille_aide_espace_parent"), d);
  d->reject();
}

TEST_F(Connexion, ValidationDuNumeroEtDeLAdresse) {
  struct Cas {
    bool email;
    QString saisie;
    bool accepte;
    QString envoye;
  };
  const QList<Cas> cas = {
      {false, "+243 81 234 5678", true, "+243 81 234 5678"},
      {false, "081-234-567", true, "081-234-567"},
      {false, "081-234-56", false, {}},
      {false, "abc 1234 5678", false, {}},
      {true, "  maman@exemple.cd  ", true, "maman@exemple.cd"},
      {true, "maman@exemple", false, {}},
      {true, "ma man@exemple.cd", false, {}},
      {true, "a@b@exemple.cd", false, {}},
  };
  for (const Cas& c : cas) {
    ParentTabView* t = onglet();
    if (c.email) enfant<QPushButton>(t, "puceEmail")->click();
    enfant<QLineEdit>(t, c.email ? "emailParent" : "telephoneParent")->setText(c.saisie);
    enfant<QPushButton>(t, "voirEnfants")->click();
    epuiserEvenements();
    if (!c.accepte) {
      EXPECT_EQ(BarreMessage::dernier(), c.email ? "Entrez une adresse email valide."
                                                 : "Entrez un numéro de téléphone valide (min. 9 chiffres).")
          << c.saisie.toStdString();
      EXPECT_TRUE(dialogue(QStringLiteral("feuilleAide")));
      dialogue(QStringLiteral("feuilleAide"))->reject();
      epuiserEvenements();
      continue;
    }
    EXPECT_FALSE(dialogue(QStringLiteral("feuilleAide")));
    ASSERT_TRUE(page<ParentApprenantsScreen>()) << c.saisie.toStdString();
    ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kApiParent).isEmpty(); }));
    const RequeteHttp r = serveurEssai().requetesRecues(kApiParent).last();
    EXPECT_EQ(r.valeur(c.email ? "email" : "telephone"), c.envoye);
    EXPECT_EQ(noms(r).size(), 2);
    nav->back();
    serveurEssai().oublierRequetes();
  }
}

// The whole telephone path: children, credit bar, purchase, code from the stand-in, home, and the
// next opening of the tab going straight home.
TEST_F(Connexion, ParcoursParTelephone) {
  scenarioPaiementSms(serveurEssai(), QStringLiteral("accepte"), 0, QStringLiteral("0.05"));
  ParentTabView* t = onglet();
  enfant<QLineEdit>(t, "telephoneParent")->setText("+243 812 345 678");
  enfant<QPushButton>(t, "voirEnfants")->click();
  ParentApprenantsScreen* e = enfants();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message(), "");
  EXPECT_EQ(e->nombreEnfants(), 3);
  EXPECT_EQ(textes(e, "enteteEnfants"), (QStringList{"👪 3 enfant(s) lié(s) à ce numéro"}));
  // Before the code, nothing of a child: no card, no name, class or school.
  EXPECT_TRUE(e->findChildren<QWidget*>("carteEnfant").isEmpty());
  for (const QLabel* l : e->findChildren<QLabel*>())
    for (const char* nom : {"Amani", "Chance", "Kabila", "Lumière", "Horizon", "Classe"})
      EXPECT_FALSE(l->text().contains(nom)) << l->text().toStdString();
  EXPECT_EQ(e->credit(), 0);
  EXPECT_EQ(boutonCode()->text(), "🛒 Acheter des SMS par Mobile Money (1 $ = 20 SMS)");
  capturer(QStringLiteral("enfants_sans_credit"));

  boutonCode()->click();
  auto* feuille = qobject_cast<AchatSmsSheet*>(dialogue(QStringLiteral("AchatSmsSheet")));
  if (!feuille)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<AchatSmsSheet*>(w); f && f->isVisible()) feuille = f;
  ASSERT_TRUE(feuille);
  EXPECT_TRUE(feuille->findChild<QLineEdit*>(QStringLiteral("achatSmsMontant"))->isReadOnly());
  feuille->payer();
  ASSERT_TRUE(attendreQue([&] { return feuille->termine(); }));
  feuille->fermer();
  // The purchase credited the parent (1.5 $ at 0.05) and the children were looked up again.
  ASSERT_TRUE(attendreQue([&] { return actions("check_phone").size() == 2 && !e->chargement(); }));
  EXPECT_EQ(e->credit(), 30);
  EXPECT_EQ(boutonCode()->text(), "🔑 Recevoir mon code (OTP)");
  capturer(QStringLiteral("enfants_avec_credit"));

  boutonCode()->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueCodeParent"))) != nullptr; }));
  EXPECT_EQ(e->credit(), 29);
  EXPECT_EQ(enfant<QLabel>(d, "texteCode")->text(), "Saisissez le code reçu par SMS au +243 812 345 678.");
  capturer(QStringLiteral("dialogue_code"), d);
  const QString code = dernierCodePortail(serveurEssai(), QStringLiteral("0812345678"));
  ASSERT_EQ(code.size(), 6);
  auto* champ = enfant<QLineEdit>(d, "champCode");
  champ->setText(code.left(3));
  enfant<QPushButton>(d, "seConnecter")->click();
  laisserPasserTempsReel(50);                    // a code, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(actions("verify_otp").isEmpty());  // under 4 characters nothing is sent
  champ->setText("000000");
  enfant<QPushButton>(d, "seConnecter")->click();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Code incorrect."; }));
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(ConnexionParent::lire().existe());
  champ->setText(QStringLiteral(" ") + code + QStringLiteral(" "));
  enfant<QPushButton>(d, "seConnecter")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ParentDashboard"; }));
  const RequeteHttp v = actions("verify_otp").last();
  EXPECT_EQ(noms(v), (QStringList{"action", "telephone", "code"}));
  EXPECT_EQ(v.valeur("code"), code);
  // The home replaced the children screen: back returns to the first page.
  EXPECT_EQ(nav->profondeur(), 2);
  const ConnexionParent c = ConnexionParent::lire();
  EXPECT_EQ(c.telephone, "+243 812 345 678");
  EXPECT_FALSE(c.token.isEmpty());

  // The tab now offers the saved sign-in, which opens the home without asking the server.
  nav->back();
  serveurEssai().oublierRequetes();
  t = onglet();
  EXPECT_EQ(t->telephoneEnregistre(), "+243 812 345 678");
  EXPECT_TRUE(enfant<QWidget>(t, "connexionEnregistree")->isVisibleTo(t));
  capturer(QStringLiteral("onglet_parent_enregistre"), dialogue(QStringLiteral("feuilleAide")));
  enfant<QPushButton>(t, "continuerEnregistre")->click();
  EXPECT_EQ(nav->courant()->objectName(), "ParentDashboard");
  EXPECT_FALSE(dialogue(QStringLiteral("feuilleAide")));
}

TEST_F(Connexion, ParcoursParEmailAvecLeTelephoneDuCode) {
  ParentTabView* t = onglet();
  enfant<QPushButton>(t, "puceEmail")->click();
  enfant<QLineEdit>(t, "emailParent")->setText("maman@exemple.cd");
  capturer(QStringLiteral("onglet_parent_email"), dialogue(QStringLiteral("feuilleAide")));
  enfant<QPushButton>(t, "voirEnfants")->click();
  ParentApprenantsScreen* e = enfants();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->_byEmail());
  EXPECT_EQ(boutonCode()->text(), "🔑 Recevoir mon code par email (gratuit)");
  capturer(QStringLiteral("enfants_email"));
  // The code request names the telephone the code goes with.
  repondre(kApiParent, R"({"status":"success","telephone":"0812345678"})");
  boutonCode()->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueCodeParent"))) != nullptr; }));
  EXPECT_EQ(enfant<QLabel>(d, "texteCode")->text(), "Saisissez le code reçu par email à maman@exemple.cd.");
  // A verification without token stores an empty one: the home opens, the next start will not.
  repondre(kApiParent, R"({"status":"success"})");
  enfant<QLineEdit>(d, "champCode")->setText("123456");
  enfant<QPushButton>(d, "seConnecter")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ParentDashboard"; }));
  const RequeteHttp v = actions("verify_otp").last();
  EXPECT_EQ(v.valeur("telephone"), "0812345678");
  EXPECT_FALSE(noms(v).contains("email"));
  EXPECT_EQ(ConnexionParent::lire().telephone, "0812345678");
  EXPECT_FALSE(ConnexionParent::lire().existe());
}

TEST_F(Connexion, EchecsDeLaRechercheEtDeLaDemandeDeCode) {
  struct Cas {
    bool email;
    QByteArray corps;
    QString attendu;
  };
  const QList<Cas> cas = {
      {false, "pas du json", "Connexion impossible. Vérifiez votre accès Internet."},
      {false, R"({"status":"success"})", "Connexion impossible. Vérifiez votre accès Internet."},
      {false, R"({"status":"success","enfants":[{"nom_complet":"A"},"texte"]})",
       "Connexion impossible. Vérifiez votre accès Internet."},
      {false, R"({"status":"error"})", "Numéro non reconnu."},
      {true, R"({"status":"error"})", "Email non reconnu."},
      {false, R"({"status":"error","message":42})", "42"},
      {false, R"({"status":"success","enfants":[]})",
       "Aucun apprenant n'est lié à ce numéro. Vérifiez que c'est bien le numéro communiqué à l'école "
       "(tuteur, "
       "père ou mère)."},
      {true, R"({"status":"success","enfants":[{"nom_complet":"A"}]})",
       "Aucun numéro de téléphone n'est associé à cet email dans la fiche de l'apprenant. Contactez l'école "
       "ou "
       "connectez-vous par téléphone."},
  };
  for (const Cas& c : cas) {
    repondre(kApiParent, c.corps);
    nav->push(QStringLiteral("ParentApprenantsScreen"),
              {{"telephone", c.email ? "" : "0812345678"}, {"email", c.email ? "maman@exemple.cd" : ""}});
    ParentApprenantsScreen* e = enfants();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), c.attendu) << c.corps.toStdString();
    EXPECT_TRUE(enfant<QPushButton>(e, "reessayerEnfants"));
    EXPECT_FALSE(boutonCode());
    if (c.corps == "pas du json") capturer(QStringLiteral("enfants_erreur"));
    nav->back();
  }

  // Prices and credits as the bar reads them.
  EXPECT_EQ(ParentApprenantsScreen::smsParDollar(0.3), 3);
  EXPECT_EQ(ParentApprenantsScreen::smsParDollar(0.05), 20);
  EXPECT_EQ(ParentApprenantsScreen::smsParDollar(2), 0);
  EXPECT_EQ(ParentApprenantsScreen::smsParDollar(0), 0);
  repondre(kApiParent,
           R"({"status":"success","enfants":[{"nom_complet":"A"}],"solde_sms":"12.5","prix_sms":2})");
  nav->push(QStringLiteral("ParentApprenantsScreen"), {{"telephone", "0812345678"}, {"email", ""}});
  ParentApprenantsScreen* e = enfants();
  EXPECT_EQ(e->credit(), 0);
  EXPECT_EQ(boutonCode()->text(), "🛒 Acheter des SMS par Mobile Money");
  nav->back();

  // A refused code request, a silent server, then "no_credit" opening the purchase sheet.
  repondre(kApiParent, R"({"status":"success","enfants":[{"nom_complet":"A"}],"solde_sms":"12"})");
  nav->push(QStringLiteral("ParentApprenantsScreen"), {{"telephone", "0812345678"}, {"email", ""}});
  e = enfants();
  EXPECT_EQ(e->credit(), 12);
  repondre(kApiParent, R"({"status":"error"})");
  boutonCode()->click();
  ASSERT_TRUE(attendreQue([&] { return !e->envoi(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Échec de l'envoi du code.");
  repondre(kApiParent, "oups");
  boutonCode()->click();
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier() == "Connexion impossible. Réessayez."; }));
  repondre(kApiParent, R"({"status":"no_credit"})");
  boutonCode()->click();
  AchatSmsSheet* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<AchatSmsSheet*>(w); f && f->isVisible()) feuille = f;
    return feuille != nullptr;
  }));
  EXPECT_FALSE(e->envoi());
  feuille->fermer();
  ASSERT_TRUE(attendreQue([&] { return !feuille || !feuille->isVisible(); }));
  laisserPasserTempsReel(50);  // a connection, were one kept on closing, would be saved meanwhile
  EXPECT_FALSE(ConnexionParent::lire().existe());
}
// The stand-in is what a real server is written from. Before the code: a count and a masked
// contact, nothing of a child nor the telephone behind an address. The code: five tries, ten
// minutes, one use. After it: the token's parent only, whatever telephone, school or pupil a
// request names.
TEST_F(Connexion, LeServeurNeLivreRienAvantLeCodeEtLeJetonNommeLeParent) {
  horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
  // Another family at the same school, with its own fees.
  ajouterEnfantPortail(serveurEssai(), {QStringLiteral("0998877665"), QStringLiteral("papa@exemple.cd"),
                                        QStringLiteral("M1"), QStringLiteral("Complexe Scolaire Lumière"),
                                        QStringLiteral("Z009"), QStringLiteral("Zawadi Mbala"), QString(),
                                        QString(), QString(), QStringLiteral("Fille")});
  situationPortail(serveurEssai(), "0998877665", "M1", "2025-2026",
                   R"([{"libelle":"Minerval Zawadi","devise":"USD","du":100,"paye":0}])");
  donneesEnfantPortail(serveurEssai(), "M1", "Z009", "situation:2025-2026",
                       R"([{"code":"MIN","libelle":"Minerval Zawadi","devise":"USD","du":100,"paye":0}])");
  const auto avant = [](const char* action, const QStringList& champs) {
    const ReponsePortail r = attendre(PortailParentClient::avantConnexion(
        QString::fromLatin1(action), portail::champs(champs[0], champs[1])));
    EXPECT_TRUE(r.succes()) << action;
    return r;
  };
  const QStringList secrets = {"Amani",  "Kabila", "A001",  "Lumière",    "Horizon",
                               "Classe", "photo",  "345 6", "0812345678", "maman@"};
  for (const ReponsePortail& r : {avant("check_phone", {"telephone", "0812345678"}),
                                  avant("check_email", {"email", "maman@exemple.cd"})}) {
    QStringList cles = r.objet.keys();
    EXPECT_EQ(cles, (QStringList{"contact", "nombre_enfants", "prix_sms", "solde_sms", "status"}));
    EXPECT_EQ(r.objet.value("nombre_enfants").toInt(), 3);
    EXPECT_EQ(r.objet.value("contact").toString(), "+243 8•• ••• •78");
    const QString corps = QString::fromUtf8(QJsonDocument(r.objet).toJson());
    for (const QString& s : secrets) EXPECT_FALSE(corps.contains(s)) << s.toStdString();
  }
  EXPECT_EQ(avant("check_phone", {"telephone", "0811111111"}).objet.value("nombre_enfants").toInt(), 0);
  // The code by e-mail is named by a reference: the address does not give away the telephone.
  const ReponsePortail parEmail = avant("request_otp_email", {"email", "maman@exemple.cd"});
  EXPECT_FALSE(parEmail.objet.contains("telephone"));
  const QString reference = parEmail.objet.value("reference").toString();
  EXPECT_FALSE(reference.isEmpty());

  const auto verifier = [&](const QString& code, const QString& ref = {}) {
    auto champs =
        portail::champs(QStringLiteral("telephone"), ref.isEmpty() ? QStringLiteral("0812345678") : QString(),
                        QStringLiteral("code"), code);
    if (!ref.isEmpty()) champs.append({QStringLiteral("reference"), ref});
    return attendre(PortailParentClient::avantConnexion(QStringLiteral("verify_otp"), champs));
  };
  QString code = dernierCodePortail(serveurEssai(), QStringLiteral("0812345678"));
  const QString faux = code == "111111" ? QStringLiteral("222222") : QStringLiteral("111111");
  for (int i = 1; i <= 4; ++i) {
    const ReponsePortail r = verifier(faux, reference);
    EXPECT_EQ(int(r.issue), int(IssuePortail::Refus));
    EXPECT_EQ(r.messageOu(QStringLiteral("Code incorrect.")), "Code incorrect.") << i;
  }
  const QString attente = QStringLiteral("Trop d'essais. Demandez un nouveau code dans 15 minutes.");
  EXPECT_EQ(verifier(faux, reference).messageOu({}), attente);
  // The fifth miss closes the line to this requester: nothing is sent to it nor spent until it
  // reopens, and the code it could not guess stays the parent's.
  creditParentPortail(serveurEssai(), QStringLiteral("0812345678"), 5);
  const ReponsePortail ferme = attendre(PortailParentClient::avantConnexion(
      QStringLiteral("request_otp"),
      portail::champs(QStringLiteral("telephone"), QStringLiteral("0812345678"))));
  EXPECT_EQ(ferme.messageOu({}), attente);
  EXPECT_EQ(dernierCodePortail(serveurEssai(), QStringLiteral("0812345678")), code);
  EXPECT_EQ(soldeParentPortail(serveurEssai(), QStringLiteral("0812345678")), 5);
  horloge::avancer(15 * 60 * 1000);
  avant("request_otp", {"telephone", "0812345678"});
  code = dernierCodePortail(serveurEssai(), QStringLiteral("0812345678"));
  horloge::avancer(10 * 60 * 1000 + 1000);
  EXPECT_EQ(verifier(code).messageOu({}), "Code expiré. Demandez un nouveau code.");
  avant("request_otp", {"telephone", "0812345678"});
  code = dernierCodePortail(serveurEssai(), QStringLiteral("0812345678"));
  const ReponsePortail ok = verifier(code);
  ASSERT_TRUE(ok.succes());
  EXPECT_EQ(ok.objet.value("telephone").toString(), "+243 812 345 678");
  EXPECT_EQ(int(verifier(code).issue), int(IssuePortail::Refus));  // one use
  ConnexionParent::ecrire(QStringLiteral("0812345678"), ok.objet.value("token").toString());

  // With the token, the other family's telephone, school and pupil give nothing of theirs.
  const auto apres = [](const char* action, const QString& telephone,
                        const PortailParentClient::Champs& champs) {
    return attendre(PortailParentClient::connecte(QString::fromLatin1(action), telephone, champs));
  };
  const ReponsePortail enfants = apres("check_phone", QStringLiteral("0998877665"), {});
  ASSERT_TRUE(enfants.succes());
  QStringList noms;
  for (const QJsonValue& e : enfants.objet.value("enfants").toArray())
    noms << e.toObject().value("nom_complet").toString();
  EXPECT_EQ(noms, (QStringList{"Amani Kabila", "Baraka Kabila", "Chance Kabila"}));
  const ReponsePortail situation =
      apres("get_situation_globale", QStringLiteral("0998877665"),
            portail::champs(QStringLiteral("idm"), QStringLiteral("M1"), QStringLiteral("annee"), QString()));
  ASSERT_TRUE(situation.succes());
  EXPECT_TRUE(situation.objet.value("data").toArray().isEmpty());
  const ReponsePortail frais = apres("get_situation_frais", QStringLiteral("0998877665"),
                                     portail::champs(QStringLiteral("idm"), QStringLiteral("M1"),
                                                     QStringLiteral("matricule"), QStringLiteral("Z009")));
  EXPECT_EQ(frais.messageOu({}), "Apprenant introuvable.");
  EXPECT_FALSE(QJsonDocument(frais.objet).toJson().contains("Zawadi"));
}
// Whoever knows a parent's number or address can neither spend the parent's credit nor keep
// replacing the code; a token does not last for ever; the credit is the line's however it is written.
TEST_F(Connexion, LesCodesSontBornesEtLeJetonExpire) {
  horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
  const auto demander = [](const char* action, const char* champ, const QString& valeur) {
    return attendre(PortailParentClient::avantConnexion(QString::fromLatin1(action),
                                                        portail::champs(QString::fromLatin1(champ), valeur)));
  };
  creditParentPortail(serveurEssai(), QStringLiteral("0812345678"), 20);
  const ReponsePortail vu = demander("check_phone", "telephone", QStringLiteral("+243 812 345 678"));
  EXPECT_EQ(vu.objet.value("solde_sms").toInt(), 20);
  ASSERT_TRUE(demander("request_otp", "telephone", QStringLiteral("+243 812 345 678")).succes());
  const QString premier = dernierCodePortail(serveurEssai(), QStringLiteral("0812345678"));
  EXPECT_EQ(soldeParentPortail(serveurEssai(), QStringLiteral("0812345678")), 19);

  // Within the minute, by either route and however the number is written: nothing sent or spent.
  for (const ReponsePortail& r :
       {demander("request_otp", "telephone", QStringLiteral("0812345678")),
        demander("request_otp_email", "email", QStringLiteral("maman@exemple.cd"))}) {
    EXPECT_FALSE(r.succes());
    EXPECT_EQ(r.messageOu({}),
              "Un code vient d'être envoyé. Attendez une minute avant d'en demander un autre.");
  }
  EXPECT_EQ(dernierCodePortail(serveurEssai(), QStringLiteral("0812345678")), premier);
  EXPECT_EQ(soldeParentPortail(serveurEssai(), QStringLiteral("0812345678")), 19);

  // Three an hour for one requester.
  for (int i = 2; i <= 3; ++i) {
    horloge::avancer(61 * 1000);
    EXPECT_TRUE(demander("request_otp", "telephone", QStringLiteral("0812345678")).succes()) << i;
  }
  horloge::avancer(61 * 1000);
  EXPECT_EQ(demander("request_otp", "telephone", QStringLiteral("0812345678")).messageOu({}),
            "Trop de codes demandés. Réessayez dans une heure.");
  EXPECT_EQ(soldeParentPortail(serveurEssai(), QStringLiteral("0812345678")), 17);
  horloge::avancer(3600 * 1000);
  const ReponsePortail apres = demander("request_otp", "telephone", QStringLiteral("0812345678"));
  ASSERT_TRUE(apres.succes());

  // Twenty an hour from one address, whatever the lines.
  int envoyes = 0;
  for (int i = 0; i < 21; ++i) {
    const QString tel = QStringLiteral("09700000%1").arg(i, 2, 10, QLatin1Char('0'));
    ajouterEnfantPortail(serveurEssai(), {tel, QString(), QStringLiteral("M1"), QStringLiteral("Ecole"),
                                          QStringLiteral("P%1").arg(i), QStringLiteral("Pupille"), QString(),
                                          QString(), QString(), QString()});
    creditParentPortail(serveurEssai(), tel, 1);
    if (demander("request_otp", "telephone", tel).succes()) ++envoyes;
  }
  EXPECT_EQ(envoyes, 19);  // the parent's own request counts too

  // The token lasts 30 days.
  const ReponsePortail ok = attendre(PortailParentClient::avantConnexion(
      QStringLiteral("verify_otp"),
      portail::champs(QStringLiteral("telephone"), QStringLiteral("0812345678"), QStringLiteral("code"),
                      dernierCodePortail(serveurEssai(), QStringLiteral("0812345678")))));
  ASSERT_TRUE(ok.succes());
  ConnexionParent::ecrire(QStringLiteral("0812345678"), ok.objet.value("token").toString());
  const auto enfants = [] {
    return attendre(
        PortailParentClient::connecte(QStringLiteral("check_phone"), QStringLiteral("0812345678"), {}));
  };
  EXPECT_TRUE(enfants().succes());
  horloge::avancer(qint64(30) * 24 * 3600 * 1000 + 1000);
  EXPECT_EQ(enfants().messageOu({}), "Session expirée.");
}

// A stranger who knows the number asks for codes from many addresses for 20 hours and guesses
// codes from one: the parent's credit spends at most the strangers' daily share, the guesses close
// the line to the guesser alone, and the parent, from an address that proved a code, still gets a
// code of his own and signs in.
TEST_F(Connexion, UnInconnuNEpuiseNiLeCreditNiLaConnexionDuParent) {
  horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(8, 0)));
  const QString tel = QStringLiteral("0812345678");
  creditParentPortail(serveurEssai(), tel, 100);
  const auto inconnu = [&](int poste, const char* action, const QString& code = {}) {
    RequeteHttp r;
    r.adresseDistante = QStringLiteral("10.0.0.%1").arg(poste);
    r.champs = {{QStringLiteral("action"), QString::fromLatin1(action)}, {QStringLiteral("telephone"), tel}};
    if (!code.isEmpty()) r.champs.append({QStringLiteral("code"), code});
    return QJsonDocument::fromJson(serveurEssai().appeler(kApiParent, r).corps).object();
  };
  const auto parent = [&](const char* action, const QString& code = {}) {
    auto champs = portail::champs(QStringLiteral("telephone"), tel);
    if (!code.isEmpty()) champs.append({QStringLiteral("code"), code});
    return attendre(PortailParentClient::avantConnexion(QString::fromLatin1(action), champs));
  };
  const QString faux = QStringLiteral("000000");  // never drawn: codes have six digits from 100000
  const QString tropDEssais = QStringLiteral("Trop d'essais. Demandez un nouveau code dans 15 minutes.");

  // A code asked after the parent's does not replace it, and the one used leaves the other good:
  // the parent's second device, at another address, signs in with the later one.
  ASSERT_TRUE(parent("request_otp").succes());
  const QString duParent = dernierCodePortail(serveurEssai(), tel);
  ASSERT_EQ(inconnu(100, "request_otp").value("status").toString(), "success");
  const QString second = dernierCodePortail(serveurEssai(), tel);
  ASSERT_NE(second, duParent);
  ASSERT_TRUE(parent("verify_otp", duParent).succes());
  EXPECT_FALSE(parent("verify_otp", duParent).succes());  // one use
  EXPECT_EQ(inconnu(100, "verify_otp", second).value("status").toString(), "success");

  for (int minute = 0; minute < 20 * 60; minute += 2) {
    inconnu(minute / 2 % 40, "request_otp");
    inconnu(200, "verify_otp", faux);
    horloge::avancer(2 * 60 * 1000);
  }
  // The parent's first request and the second device's were strangers' then: three in all.
  EXPECT_EQ(soldeParentPortail(serveurEssai(), tel), 97);

  inconnu(201, "request_otp");
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(inconnu(201, "verify_otp", faux).value("message").toString(), "Code incorrect.") << i;
  EXPECT_EQ(inconnu(201, "verify_otp", faux).value("message").toString(), tropDEssais);
  EXPECT_EQ(inconnu(201, "request_otp").value("message").toString(), tropDEssais);

  // The strangers' share is theirs alone: the parent's own request gets a new code, paid.
  const int solde = soldeParentPortail(serveurEssai(), tel);
  const QString avant = dernierCodePortail(serveurEssai(), tel);
  const ReponsePortail demande = parent("request_otp");
  ASSERT_TRUE(demande.succes()) << demande.messageOu({}).toStdString();
  EXPECT_EQ(demande.objet.value("solde").toInt(), solde - 1);
  EXPECT_NE(dernierCodePortail(serveurEssai(), tel), avant);
  const ReponsePortail ok = parent("verify_otp", dernierCodePortail(serveurEssai(), tel));
  ASSERT_TRUE(ok.succes()) << ok.messageOu({}).toStdString();

  // The parent's device with its token is under no limit while the guesser is shut out.
  ConnexionParent::ecrire(tel, ok.objet.value("token").toString());
  EXPECT_EQ(inconnu(201, "verify_otp", faux).value("message").toString(), tropDEssais);
  EXPECT_TRUE(attendre(PortailParentClient::connecte(QStringLiteral("check_phone"), tel, {})).succes());
}

// Strangers at many addresses fill what they may ask and guess from many more: they spend three SMS of
// the parent's credit, their guesses shut the strangers out, and the parent's codes stay. The parent,
// at the address that once proved a code, gets a code of his own and signs in; a stranger's address
// that holds the right code is still refused. Every refusal says why.
TEST_F(Connexion, DesInconnusDePlusieursAdressesNeFermentPasLaLigneDuParent) {
  horloge::fixer(QDateTime(QDate(2025, 3, 15), QTime(8, 0)));
  const QString tel = QStringLiteral("0812345678");
  creditParentPortail(serveurEssai(), tel, 50);
  const auto appel = [&](const QString& adresse, const QString& code) {
    RequeteHttp r;
    r.adresseDistante = adresse;
    r.champs = {{QStringLiteral("action"),
                 code.isEmpty() ? QStringLiteral("request_otp") : QStringLiteral("verify_otp")},
                {QStringLiteral("telephone"), tel}};
    if (!code.isEmpty()) r.champs.append({QStringLiteral("code"), code});
    return QJsonDocument::fromJson(serveurEssai().appeler(kApiParent, r).corps).object();
  };
  const QString parent = QStringLiteral("192.168.1.20");
  EXPECT_EQ(appel(parent, QStringLiteral("123456")).value("message").toString(),
            "Aucun code en cours. Demandez un nouveau code.");
  ASSERT_EQ(appel(parent, {}).value("status").toString(), "success");
  ASSERT_EQ(appel(parent, dernierCodePortail(serveurEssai(), tel)).value("status").toString(), "success");
  // The next day: the parent's first request, a stranger's then, no longer counts.
  horloge::avancer(25 * 3600 * 1000);
  const int solde = soldeParentPortail(serveurEssai(), tel);

  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(appel(QStringLiteral("10.0.0.%1").arg(i), {}).value("status").toString(), "success") << i;
    horloge::avancer(60 * 1000);
  }
  EXPECT_EQ(soldeParentPortail(serveurEssai(), tel), solde - 3);
  const QString code = dernierCodePortail(serveurEssai(), tel);
  QStringList messages;
  for (int i = 0; i < 7 * 5; ++i)
    messages << appel(QStringLiteral("10.0.1.%1").arg(i / 5), QStringLiteral("000000"))
                    .value("message")
                    .toString();
  EXPECT_EQ(messages.count("Code incorrect."), 24);
  EXPECT_EQ(messages.count("Trop d'essais. Demandez un nouveau code dans 15 minutes."), 6);
  EXPECT_EQ(
      messages.count("Trop d'essais sur ce numéro depuis des appareils inconnus. Réessayez dans une heure."),
      5);
  EXPECT_EQ(dernierCodePortail(serveurEssai(), tel), code);
  EXPECT_EQ(appel(QStringLiteral("10.0.2.1"), code).value("message").toString(),
            "Trop d'essais sur ce numéro depuis des appareils inconnus. Réessayez dans une heure.");

  horloge::avancer(2 * 60 * 1000);
  const QJsonObject demande = appel(parent, {});
  ASSERT_EQ(demande.value("status").toString(), "success")
      << demande.value("message").toString().toStdString();
  EXPECT_EQ(soldeParentPortail(serveurEssai(), tel), solde - 4);
  EXPECT_EQ(appel(parent, dernierCodePortail(serveurEssai(), tel)).value("status").toString(), "success");
}

// By e-mail against the stand-in: the screen learns the telephone only with the token.
TEST_F(Connexion, ParEmailLeTelephoneArriveAvecLeJeton) {
  nav->push(QStringLiteral("ParentApprenantsScreen"), {{"telephone", ""}, {"email", "maman@exemple.cd"}});
  ParentApprenantsScreen* e = enfants();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message(), "");
  EXPECT_EQ(e->nombreEnfants(), 3);
  EXPECT_EQ(e->telephoneParent(), "");
  boutonCode()->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue(QStringLiteral("dialogueCodeParent"))) != nullptr; }));
  enfant<QLineEdit>(d, "champCode")
      ->setText(dernierCodePortail(serveurEssai(), QStringLiteral("0812345678")));
  enfant<QPushButton>(d, "seConnecter")->click();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "ParentDashboard"; }));
  const RequeteHttp v = actions("verify_otp").last();
  EXPECT_EQ(noms(v), (QStringList{"action", "telephone", "code", "reference"}));
  EXPECT_EQ(v.valeur("telephone"), "");
  EXPECT_EQ(ConnexionParent::lire().telephone, "+243 812 345 678");
  EXPECT_TRUE(ConnexionParent::lire().existe());
}
}  // namespace
