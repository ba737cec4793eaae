#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <atomic>

#include "auth/connexion_parent.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "notifications/achat_sms.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/communiques_ecole_screen.h"
#include "secteurs/ecole/portail/parent_communiques_screen.h"
#include "secteurs/ecole/portail/parent_profil_screen.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "serveur_essai/endpoint_session.h"
#include "support/ecran_essai.h"
#include "ui/bouton_occupe.h"

namespace {
// The sign-in is stored before any page is pushed, because the requests of the parent's screens
// carry its token.
class Communiques : public TestPortail {
 protected:
  void SetUp() override {
    TestPortail::SetUp();
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
  }
  // T is a screen with a chargement() flag. The page argument serves just to name the screen in a
  // failure message.
  template <typename T>
  T* attendreChargement(const char* page) {
    auto* e = qobject_cast<T*>(nav->courant());
    EXPECT_TRUE(e) << page;
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
};

TEST_F(Communiques, ProfilChargeEnregistreEtRefuse) {
  profilPortail(serveurEssai(), "0812345678", "Neema Kabila", "neema@exemple.cd");
  nav->push(QStringLiteral("ParentProfilScreen"), {{"telephone", "0812345678"}});
  auto* p = attendreChargement<ParentProfilScreen>("profil");
  EXPECT_EQ(enfant<QLineEdit>(p, "nomTuteur")->text(), "Neema Kabila");
  EXPECT_TRUE(enfant<QLineEdit>(p, "telephoneTuteur")->isReadOnly());
  capturer(QStringLiteral("profil_parent"));
  // Spaces alone count as no name: the refusal is made on the screen, and no save_profil is sent.
  enfant<QLineEdit>(p, "nomTuteur")->setText("   ");
  enfant<QPushButton>(p, "enregistrerProfil")->click();
  epuiserEvenements();
  EXPECT_EQ(p->message(), "Veuillez saisir votre nom.");
  EXPECT_TRUE(actions("save_profil").isEmpty());
  capturer(QStringLiteral("profil_parent_nom_vide"));
  // A message that is a number instead of text is still shown, as 42.
  repondre(kApiParent, R"({"status":"error","message":42})");
  enfant<QLineEdit>(p, "nomTuteur")->setText("Neema");
  enfant<QPushButton>(p, "enregistrerProfil")->click();
  ASSERT_TRUE(attendreQue([&] { return p->message() == "42"; }));
  // An unreadable body is not a refusal by the server and gets the screen's own message.
  repondre(kApiParent, "oups");
  enfant<QPushButton>(p, "enregistrerProfil")->click();
  ASSERT_TRUE(attendreQue([&] { return p->message() == "Connexion impossible. Réessayez."; }));
  // The address is sent as typed, trimmed, even empty; a success closes the screen.
  enfant<QLineEdit>(p, "emailTuteur")->setText("  ");
  enfant<QPushButton>(p, "enregistrerProfil")->click();
  // Waiting for the page to change also proves that the two failures above left the screen open.
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() != "ParentProfilScreen"; }));
  EXPECT_EQ(BarreMessage::dernier(), "Profil enregistré.");
  const RequeteHttp r = actions("save_profil").last();
  EXPECT_EQ(noms(r), (QStringList{"action", "telephone", "token", "nom", "email"}));
  EXPECT_EQ(r.valeur("telephone"), "0812345678");
  EXPECT_EQ(emailProfilPortail(serveurEssai(), "0812345678"), "");
}

// A failed load never lets a save erase the server's address with an empty one.
TEST_F(Communiques, ProfilApresUnChargementEchoue) {
  profilPortail(serveurEssai(), "0812345678", "Neema Kabila", "neema@exemple.cd");
  // One failure only, so the retry further down reaches the endpoint and gets the real profile.
  repondre(kApiParent, "", 500);
  nav->push(QStringLiteral("ParentProfilScreen"), {{"telephone", "0812345678"}});
  auto* p = attendreChargement<ParentProfilScreen>("profil");
  EXPECT_FALSE(p->charge());
  EXPECT_TRUE(enfant<QLabel>(p, "echecProfil")->isVisibleTo(p));
  EXPECT_FALSE(enfant<QPushButton>(p, "enregistrerProfil")->isEnabled());
  capturer(QStringLiteral("profil_parent_echec"));
  // Calls the save directly, past the disabled button: the method has to refuse by itself while
  // the profile has not been loaded.
  attendre(p->_save());
  EXPECT_TRUE(actions("save_profil").isEmpty());
  enfant<QPushButton>(p, "reessayerProfil")->click();
  ASSERT_TRUE(attendreQue([&] { return p->charge(); }));
  EXPECT_TRUE(enfant<QPushButton>(p, "enregistrerProfil")->isEnabled());
  EXPECT_EQ(enfant<QLineEdit>(p, "emailTuteur")->text(), "neema@exemple.cd");
}

TEST_F(Communiques, AnnoncesPourLeParent) {
  struct Cas {
    QByteArray corps;
    QString message;
  };
  // In the fourth case a valid announcement is followed by a plain string: the whole answer is
  // rejected rather than showing the half that can be read.
  for (const Cas& c : {Cas{R"({"status":"success","data":[]})", ""}, Cas{R"({"status":"error"})", "Erreur."},
                       Cas{R"({"status":"error","message":"Session expirée."})", "Session expirée."},
                       Cas{R"({"status":"success","data":[{"titre":"x"},"y"]})", "Connexion impossible."},
                       Cas{"oups", "Connexion impossible."}}) {
    repondre(kApiParent, c.corps);
    nav->push(QStringLiteral("ParentCommuniquesScreen"),
              {{"telephone", "0812345678"}, {"idm", "M1"}, {"ecole", "Lumière"}});
    auto* e = attendreChargement<ParentCommuniquesScreen>("communiqués");
    EXPECT_EQ(e->message(), c.message);
    // An empty list is not an error: message() stays empty while the label shows its own sentence.
    EXPECT_EQ(
        textes(e, "messageCommuniques"),
        (QStringList{c.message.isEmpty() ? QStringLiteral("Aucun communiqué pour le moment.") : c.message}));
    if (c.message.isEmpty()) capturer(QStringLiteral("communiques_parent_vide"));
    nav->back();
  }
  repondre(
      kApiParent,
      R"({"status":"success","data":[{"titre":"  ","message":" Réunion  samedi ","date_creation":"2026-12-18"},
                          {"titre":"Vacances","message":"Du 20 au 3."}]})");
  nav->push(QStringLiteral("ParentCommuniquesScreen"),
            {{"telephone", "0812345678"}, {"idm", "M1"}, {"ecole", "Lumière"}});
  auto* e = attendreChargement<ParentCommuniquesScreen>("communiqués");
  // The first title is blank, so the school name passed to the page takes its place; the second
  // keeps its own.
  EXPECT_EQ(textes(e, "titreCommunique"), (QStringList{"📣 Lumière", "📣 Vacances"}));
  // One date for two cards: an announcement without date_creation gets no date label.
  EXPECT_EQ(textes(e, "dateCommunique"), (QStringList{"2026-12-18"}));
  // The property brut keeps the text as received, with its outer and double spaces.
  EXPECT_EQ(e->findChildren<QLabel*>("texteCommunique").first()->property("brut").toString(),
            " Réunion  samedi ");
  EXPECT_EQ(noms(actions("get_communiques").last()), (QStringList{"action", "telephone", "token", "idm"}));
  capturer(QStringLiteral("communiques_parent"));
}

// The school is the sender's: a request naming no firm of its own publishes nothing and spends no
// school's credit, whatever pupil or branch it targets.
TEST_F(Communiques, UneAnnonceSansEcoleDeLExpediteurEstRefusee) {
  creditEcolePortail(serveurEssai(), QStringLiteral("M1"), 50);
  const auto annoncer = [&](const QString& idm) {
    RequeteHttp r;
    r.champs = {{QStringLiteral("action"), QStringLiteral("create_communique")},
                {QStringLiteral("idm"), idm},
                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                {QStringLiteral("titre"), QStringLiteral("Ecole fermée demain")},
                {QStringLiteral("message"), QStringLiteral("Ecole fermée demain")},
                {QStringLiteral("send_sms"), QStringLiteral("1")},
                {QStringLiteral("cible_matricule"), QStringLiteral("A001")}};
    // A null idm removes the field itself, at index 1 of the list above; an empty or blank one is
    // sent as it is. The loop below thus covers absent, empty and blank.
    if (idm.isNull()) r.champs.removeAt(1);
    return QJsonDocument::fromJson(serveurEssai().appeler(kApiCommuniques, r).corps).object();
  };
  // The query has to name its result n and return at least one row, since the first row is read
  // without a check.
  const auto lire = [&](const char* sql) {
    return serveurEssai().avecBase([sql](ConnexionSqlite& b) {
      return b.rawQuery(QString::fromLatin1(sql)).first().value("n").toInt();
    });
  };
  const auto nombre = [&] { return lire("SELECT COUNT(*) AS n FROM portail_communiques"); };
  const auto soldePortail = [&](const QString&) {
    return lire("SELECT solde AS n FROM session_credit_sms WHERE idm = 'M1'");
  };
  for (const QString& idm : {QString(), QStringLiteral(""), QStringLiteral("  ")}) {
    const QJsonObject rep = annoncer(idm);
    EXPECT_EQ(rep.value("status").toString(), "error");
    EXPECT_EQ(rep.value("message").toString(), "Compte introuvable.");
  }
  EXPECT_EQ(nombre(), 0);
  EXPECT_EQ(soldePortail(QStringLiteral("M1")), 50);
  // The school's own: one SMS to the one guardian, from its own credit.
  EXPECT_EQ(annoncer(QStringLiteral("M1")).value("status").toString(), "success");
  EXPECT_EQ(nombre(), 1);
  EXPECT_EQ(soldePortail(QStringLiteral("M1")), 49);
}

// The desk takes its school and branch from the preferences, so they are set before a test opens
// it; M1 and S1 match the children seeded by semerFamille.
class Bureau : public Communiques {
 protected:
  void SetUp() override {
    Communiques::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "telephone=0990000001"});
  }
  // Waits for exactly one list request since the requests were last forgotten. A test that opens
  // the desk again must call oublierRequetes first, or the wait never ends well.
  CommuniquesEcoleScreen* ouvrir() {
    nav->push(QStringLiteral("CommuniquesEcoleScreen"));
    auto* b = page<CommuniquesEcoleScreen>();
    EXPECT_TRUE(attendreQue(
        [&] { return actions("list_communiques", kApiCommuniques).size() == 1 && !b->comptage(); }));
    epuiserEvenements();
    return b;
  }
  BoutonOccupe* publier(QWidget* b) { return enfant<BoutonOccupe>(b, "publierCommunique"); }
};

TEST_F(Bureau, OuvertureEtUnSeulCompteApresLaFrappe) {
  creditEcolePortail(serveurEssai(), "M1", 25);
  CommuniquesEcoleScreen* b = ouvrir();
  EXPECT_EQ(actions("count_destinataires", kApiCommuniques).size(), 1);
  const RequeteHttp premier = actions("count_destinataires", kApiCommuniques).first();
  EXPECT_EQ(noms(premier), (QStringList{"action", "idm", "cible_section", "cible_optiona", "cible_classe",
                                        "cible_matricule"}));
  // Amani and Chance are both at M1 but share a guardian, who is counted once.
  EXPECT_EQ(b->destinataires(), 1);  // one guardian at the school M1
  EXPECT_EQ(enfant<QLabel>(b, "soldeSmsBarre")->text(), "SMS : 25");
  EXPECT_EQ(textes(b, "aucunCommunique"), (QStringList{"Aucun communiqué."}));
  capturer(QStringLiteral("bureau_communiques"));

  // From here delays follow the simulated clock, so the pause after typing ends when the test says
  // so and not by the speed of the machine.
  horloge::simulerDelais(true);
  enfant<QPushButton>(b, "segmentApprenant")->click();
  auto* matricule = enfant<QLineEdit>(b, "matriculeCible");
  // Twelve keys, 100 ms apart, make 1200 ms of typing. The count stays at one all along, because
  // each key starts the wait afresh.
  for (QChar c : QStringLiteral("A001-2026-XY")) {
    QTest::keyClick(matricule, c.toLatin1());
    avancerHorloge(100);
  }
  EXPECT_EQ(actions("count_destinataires", kApiCommuniques).size(), 1);
  // With no further key, 500 ms more ends the wait and sends a single count holding the full text.
  horloge::avancer(500);
  ASSERT_TRUE(attendreQue([&] { return actions("count_destinataires", kApiCommuniques).size() == 2; }));
  const RequeteHttp r = actions("count_destinataires", kApiCommuniques).last();
  EXPECT_EQ(r.valeur("cible_matricule"), "A001-2026-XY");
  // Aiming at one pupil leaves the three other targets empty; joining them checks all three at
  // once.
  EXPECT_EQ(r.valeur("cible_section") + r.valeur("cible_optiona") + r.valeur("cible_classe"), "");
  laisserPasserTempsReel(200);  // a third count, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(actions("count_destinataires", kApiCommuniques).size(), 2);
}

TEST_F(Bureau, CreditCourtPuisPublicationSansSms) {
  // Answers the counts with fixed figures and lets the list and the publication reach the
  // endpoint, so the announcement is really stored.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin.endsWith("api_communiques_ecole.php") && r.valeur("action") == "count_destinataires")
      return ReponseHttp::json(
          QJsonDocument::fromJson(
              R"({"status":"success","nb_destinataires":"40","solde":25,"prix_sms":"0.05","suffisant":false})")
              .object());
    return std::nullopt;
  });
  CommuniquesEcoleScreen* b = ouvrir();
  // The number came as the text "40" and must be read all the same.
  EXPECT_EQ(b->destinataires(), 40);
  EXPECT_TRUE(b->courtDeCredit());
  EXPECT_EQ(publier(b)->libelle(), "Solde SMS insuffisant");
  EXPECT_FALSE(publier(b)->isEnabled());
  EXPECT_TRUE(enfant<QLabel>(b, "ligneCreditCourt")->isVisibleTo(b));
  EXPECT_TRUE(enfant<QPushButton>(b, "acheterSms")->isVisibleTo(b));
  // One SMS per recipient: 40 are needed and the school has 25.
  EXPECT_EQ(enfant<QLabel>(b, "texteDestinataires")->text(),
            "👥 40 destinataire(s) • coût 40 SMS • solde école : 25 — crédit insuffisant");
  capturer(QStringLiteral("bureau_credit_court"));

  // Without SMS the credit no longer matters, so the button is freed with no new count needed.
  enfant<QCheckBox>(b, "envoyerSms")->setChecked(false);
  EXPECT_TRUE(publier(b)->isEnabled());
  EXPECT_EQ(publier(b)->libelle(), "📣 Publier le communiqué");
  // The message is still empty, so the publication stops with a prompt.
  attendre(b->_publier());
  EXPECT_EQ(BarreMessage::dernier(), "Saisissez le message du communiqué.");
  enfant<QLineEdit>(b, "titreCommunique")->setText("Réunion");
  // 200 characters are cut to the limit of 154, which leaves 0 in the counter.
  enfant<QPlainTextEdit>(b, "messageCommunique")->setPlainText(QString(200, QChar('a')));
  EXPECT_EQ(enfant<QPlainTextEdit>(b, "messageCommunique")->toPlainText().size(), 154);
  EXPECT_EQ(enfant<QLabel>(b, "caracteresRestants")->text(), "SMS : 154 caractères max (0 restants)");
  enfant<QPlainTextEdit>(b, "messageCommunique")->setPlainText("  Réunion des parents samedi.  ");
  // Has to exist before the publication to catch the lines it logs.
  CaptureJournal journal;
  attendre(b->_publier());
  const RequeteHttp r = actions("create_communique", kApiCommuniques).last();
  // The field order is part of the check, and the four targets are sent even when no target was
  // chosen.
  EXPECT_EQ(noms(r), (QStringList{"action", "idm", "id_suc", "type", "titre", "message", "send_sms",
                                  "cible_section", "cible_optiona", "cible_classe", "cible_matricule"}));
  EXPECT_EQ(r.valeur("send_sms"), "0");
  EXPECT_EQ(r.valeur("type"), "ordinaire");
  // The message is trimmed before it is sent.
  EXPECT_EQ(r.valeur("message"), "Réunion des parents samedi.");
  EXPECT_EQ(r.valeur("id_suc"), "S1");
  EXPECT_TRUE(journal.contient("COMMUNIQUE ▶ SMS: aucun SMS"));
  EXPECT_TRUE(journal.contient("COMMUNIQUE ▶ PUSH: 1 notification(s)"));
  EXPECT_EQ(BarreMessage::dernier(), "Communiqué publié. aucun SMS · 1 notification(s)");
  // A success empties the form, so a second click cannot publish the same text again.
  EXPECT_EQ(enfant<QLineEdit>(b, "titreCommunique")->text(), "");
  EXPECT_EQ(enfant<QPlainTextEdit>(b, "messageCommunique")->toPlainText(), "");
  ASSERT_EQ(b->communiques().size(), 1);
  EXPECT_EQ(textes(b, "titreCarte"), (QStringList{"Réunion"}));
  capturer(QStringLiteral("bureau_publie"));

  // The parent sees it at that school.
  serveurEssai().effacerComportements();
  nav->push(QStringLiteral("ParentCommuniquesScreen"),
            {{"telephone", "0812345678"}, {"idm", "M1"}, {"ecole", "Lumière"}});
  auto* e = attendreChargement<ParentCommuniquesScreen>("communiqués");
  ASSERT_EQ(e->communiques().size(), 1);
  EXPECT_EQ(portail::texte(e->communiques().first(), "message"), "Réunion des parents samedi.");
}

// Short of credit only when SMS go out to more guardians than the credit covers; the server's own
// verdict colours the box and offers the purchase but never blocks the publication.
TEST_F(Bureau, EtatDuBoutonSelonLesChiffres) {
  struct Cas {
    const char* reponse;
    bool sms;
    bool actif;
    bool achat;
  };
  const QList<Cas> cas = {
      {R"({"status":"success","nb_destinataires":0,"solde":0,"suffisant":true})", true, true, false},
      {R"({"status":"success","nb_destinataires":5,"solde":10,"suffisant":false})", true, true, true},
      {R"({"status":"success","nb_destinataires":5,"solde":4,"suffisant":false})", true, false, true},
      {R"({"status":"success","nb_destinataires":5,"solde":4,"suffisant":false})", false, true, false},
      {R"({"status":"success","nb_destinataires":12.0,"solde":"30","suffisant":true})", true, true, false},
  };
  for (const Cas& c : cas) {
    const QByteArray corps = c.reponse;
    serveurEssai().setIntercepteur([corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (!r.chemin.endsWith("api_communiques_ecole.php") || r.valeur("action") != "count_destinataires")
        return std::nullopt;
      // The body is sent byte for byte. Passing it through QJsonDocument would rewrite 12.0 as 12
      // and lose the case being tested.
      ReponseHttp h;
      h.typeContenu = "application/json";
      h.corps = corps;
      return h;
    });
    CommuniquesEcoleScreen* b = ouvrir();
    // Set after the count has arrived, so the button must follow the box as well as the figures.
    enfant<QCheckBox>(b, "envoyerSms")->setChecked(c.sms);
    EXPECT_EQ(publier(b)->isEnabled(), c.actif) << c.reponse << c.sms;
    EXPECT_EQ(enfant<QPushButton>(b, "acheterSms")->isVisibleTo(b), c.achat) << c.reponse << c.sms;
    if (corps.contains("12.0")) {
      EXPECT_EQ(b->destinataires(), 0);
      EXPECT_EQ(b->soldeSms(), 30);
    }
    nav->back();
    // ouvrir() waits for a single list request, so those of this pass are cleared before the next.
    serveurEssai().oublierRequetes();
  }
}

TEST_F(Bureau, SuppressionSelonLaReponse) {
  creditEcolePortail(serveurEssai(), "M1", 100);
  CommuniquesEcoleScreen* b = ouvrir();
  enfant<QPlainTextEdit>(b, "messageCommunique")->setPlainText("Premier");
  attendre(b->_publier());
  ASSERT_EQ(b->communiques().size(), 1);
  // One guardian at M1, so one SMS is shown on the card.
  EXPECT_EQ(textes(b, "puceSms"), (QStringList{"SMS: 1"}));
  // A copy, since the deletion reloads the list; the same row is used for both attempts.
  const QJsonObject ligne = b->communiques().first();

  // Refused: red message, the list reloaded and the announcement still there.
  repondre(kApiCommuniques, R"({"status":"error"})");
  // The confirmation opens while attendre is waiting, so the click has to be scheduled beforehand.
  // Having nav as context cancels the timer if the navigator goes first.
  QTimer::singleShot(100, nav.get(), [this] {
    if (QDialog* d = dialogue(QStringLiteral("confirmationSuppression"))) {
      capturer(QStringLiteral("bureau_confirmation_suppression"), d);
      d->findChild<QPushButton*>(QStringLiteral("oui"))->click();
    }
  });
  const int listes = actions("list_communiques", kApiCommuniques).size();
  attendre(b->_supprimer(ligne));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur suppression.");
  // The list is asked for again even after a refusal, so the screen shows what the server still
  // holds.
  EXPECT_EQ(actions("list_communiques", kApiCommuniques).size(), listes + 1);
  EXPECT_EQ(b->communiques().size(), 1);

  // No answer is queued this time, so the endpoint itself deletes the row.
  QTimer::singleShot(100, nav.get(), [] {
    if (QDialog* d = dialogue(QStringLiteral("confirmationSuppression")))
      d->findChild<QPushButton*>(QStringLiteral("oui"))->click();
  });
  attendre(b->_supprimer(ligne));
  EXPECT_EQ(BarreMessage::dernier(), "Communiqué supprimé.");
  EXPECT_TRUE(b->communiques().isEmpty());
  // The id goes out as form text, hence the conversion of the JSON value before comparing.
  EXPECT_EQ(actions("delete_communique", kApiCommuniques).last().valeur("id"),
            serveur::texte(ligne.value("id")));
}

// After a paid purchase the desk counts again, at most six times 2 s apart, and stops at the first
// count that shows a larger credit.
TEST_F(Bureau, AchatPuisComptesJusquAuCredit) {
  // Shortens the delays fifty times: a pause of 2 s lasts 40 ms, so six counts take a fraction of
  // a second.
  horloge::setFacteurDelais(0.02);
  scenarioPaiementSms(serveurEssai(), QStringLiteral("accepte"), 0, QStringLiteral("0.05"));
  CommuniquesEcoleScreen* b = ouvrir();
  struct Cas {
    int creditAuCompte;  // the count that first shows the new credit; 0: never
    int comptes;
  };
  // The case without credit goes first, as the other ends with the desk knowing a credit of 40,
  // against which the zeros of the first would mean something else.
  for (const Cas& c : {Cas{0, 6}, Cas{3, 3}}) {
    // The opening of the desk and the earlier case have already counted, so the check below uses
    // the difference.
    const int avant = actions("count_destinataires", kApiCommuniques).size();
    // Shared with the interceptor, which stays set beyond this pass of the loop; atomic, so
    // requests may be served on another thread.
    auto vus = std::make_shared<std::atomic<int>>(0);
    serveurEssai().setIntercepteur([vus, c](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (!r.chemin.endsWith("api_communiques_ecole.php") || r.valeur("action") != "count_destinataires")
        return std::nullopt;
      const int n = ++*vus;
      // With creditAuCompte at 3, the first two counts give 0 and the third gives 40, so the desk
      // stops after three. At 0 the credit never grows and the desk gives up after six.
      const int solde = c.creditAuCompte > 0 && n >= c.creditAuCompte ? 40 : 0;
      return ReponseHttp::json(QJsonObject{{"status", "success"}, {"nb_destinataires", 1}, {"solde", solde}});
    });
    bool fini = false;
    // The lambda captures nothing and takes its data as parameters: a coroutine keeps its
    // parameters but not the captures of a lambda that has been destroyed. fini is passed by
    // reference, so the wait on it below must finish before it goes out of scope.
    auto tache = [](CommuniquesEcoleScreen* b, bool& fini) -> QCoro::Task<> {
      co_await b->_acheterSms();
      fini = true;
    };
    // Started without waiting, because the purchase pauses on the sheet that the test itself has
    // to work.
    lancerTache(tache(b, fini), QStringLiteral("essai"));
    AchatSmsSheet* feuille = nullptr;
    ASSERT_TRUE(attendreQue([&] {
      // Searched by type among the visible windows; the sheet appears some time after the start,
      // hence the repeated look.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<AchatSmsSheet*>(w); f && f->isVisible()) feuille = f;
      return feuille != nullptr;
    }));
    if (c.creditAuCompte == 0) capturer(QStringLiteral("bureau_achat_sms"), feuille);
    feuille->payer();
    // The payment must have ended before the sheet is closed, as the new counts depend on its
    // being paid.
    ASSERT_TRUE(attendreQue([&] { return feuille->termine(); }));
    feuille->fermer();
    // Covers the whole series of counts, so their number is final when it is compared.
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(actions("count_destinataires", kApiCommuniques).size() - avant, c.comptes) << c.creditAuCompte;
    epuiserEvenements();
  }
  // One payment per case: the repeated counts never pay again.
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/process_payment_sms.php").size(), 2);
  // The payment is sent as JSON, not as a form, so the school is looked for in the raw body.
  EXPECT_EQ(serveurEssai()
                .requetesRecues("/meruva/mob/process_payment_sms.php")
                .first()
                .corps.contains("\"idm_sms\":\"M1\""),
            true);
}
}  // namespace
