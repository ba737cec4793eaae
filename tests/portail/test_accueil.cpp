#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "auth/connexion_parent.h"
#include "core/serveur_client_suivi.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/parent_dashboard.h"
#include "secteurs/ecole/portail/portail_parent_client.h"

namespace {
// Seeding has to be complete before ouvrir(), since the page sends its requests as soon as it is
// opened.
class Accueil : public TestPortail {
 protected:
  void SetUp() override {
    TestPortail::SetUp();
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
    // The rows cover three ways to a balance: Minerval has none and must give 100 - 40 = 60,
    // Uniforme carries a tiny remainder of 0.00005, and Transport is overpaid, 55 for 50, giving
    // -5.
    situationPortail(serveurEssai(), "0812345678", "M1", "2025-2026",
                     R"([{"libelle":"Minerval","devise":"USD","du":100,"paye":40},
                         {"libelle":"Uniforme","devise":"FC","du":20000,"paye":20000,"solde":0.00005},
                         {"libelle":"Transport","devise":"USD","du":50,"paye":55,"solde":-5}])");
    situationPortail(serveurEssai(), "0812345678", "M1", "2024-2025",
                     R"([{"libelle":"Minerval","devise":"USD","du":90,"paye":90}])");
    situationPortail(serveurEssai(), "0812345678", "M2", "2025-2026",
                     R"([{"libelle":"Inscription","devise":"USD","du":10,"paye":10}])");
  }
  ParentDashboard* ouvrir() {
    nav->push(QStringLiteral("ParentDashboard"), {{"telephone", "0812345678"}});
    auto* a = page<ParentDashboard>();
    // Both flags are needed: the children may be loaded while the fees of their school are still
    // on the way.
    EXPECT_TRUE(attendreQue([&] { return !a->chargement() && !a->chargementSituation(); }));
    epuiserEvenements();
    return a;
  }
};

TEST_F(Accueil, DeuxEcolesEtBlocsParDevise) {
  ParentDashboard* a = ouvrir();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->message(), "");
  ASSERT_EQ(a->groupes().size(), 2);
  EXPECT_EQ(a->ecoleCourante(), "M1");  // the school of the first child
  EXPECT_EQ(enfant<QLabel>(a, "titreEcran")->text(), "Complexe Scolaire Lumière");
  EXPECT_TRUE(enfant<QToolButton>(a, "changerEcole")->isVisibleTo(a));
  EXPECT_EQ(textes(a, "enteteEnfants"), (QStringList{"Mes enfants (2)"}));
  EXPECT_EQ(textes(a, "nomEnfant"), (QStringList{"Amani Kabila", "Chance Kabila"}));
  // The server chose the latest year; both years are offered.
  EXPECT_EQ(a->anneeCourante(), "2025-2026");
  EXPECT_EQ(a->annees(), (QStringList{"2025-2026", "2024-2025"}));
  // USD first (its first row comes first), then FC.
  const auto blocs = a->findChildren<QFrame*>(QRegularExpression("^blocDevise_"));
  ASSERT_EQ(blocs.size(), 2);
  EXPECT_EQ(blocs[0]->objectName(), "blocDevise_USD");
  // The row with 60 left is Reste; the overpaid one, at -5, counts as Réglé and keeps its negative
  // balance on display.
  EXPECT_EQ(textes(blocs[0], "statutFrais"), (QStringList{"Reste", "Réglé"}));
  EXPECT_EQ(textes(blocs[0], "statSolde"), (QStringList{"60.00 USD", "-5.00 USD"}));
  // 40 for Minerval plus 55 for Transport.
  EXPECT_EQ(textes(blocs[0], "totalPaye"), (QStringList{"Payé 95.00 USD"}));
  // The footer's rest comes from the totals (150 - 95), not from the rows' balances (60 - 5).
  EXPECT_EQ(textes(blocs[0], "piedDevise"),
            (QStringList{"Total — Dû 150.00 · Payé 95.00 · Reste 55.00 USD"}));
  EXPECT_EQ(textes(blocs[1], "statutFrais"), (QStringList{"Réglé"}));
  // The FC block, with its single settled row, shows no footer.
  EXPECT_TRUE(textes(blocs[1], "piedDevise").isEmpty());
  capturer(QStringLiteral("accueil_parent"));

  // Another year, then another school, kept after a reload.
  auto* annee = enfant<QComboBox>(a, "anneeSituation");
  annee->setCurrentIndex(1);
  // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the signal is
  // sent by hand to play the user's choice. Index 1 is 2024-2025 in the list checked above.
  Q_EMIT annee->activated(1);
  // The year is tested along with the flag, as the flag alone could still be down from the
  // previous load.
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation() && a->anneeCourante() == "2024-2025"; }));
  EXPECT_EQ(a->lignesSituation().size(), 1);
  EXPECT_EQ(actions("get_situation_globale").last().valeur("annee"), "2024-2025");
  enfant<QToolButton>(a, "changerEcole")->click();
  // Can be looked up at once because the click returns with the dialog open instead of blocking
  // until it closes.
  QDialog* choix = dialogue(QStringLiteral("choixEcole"));
  ASSERT_TRUE(choix);
  capturer(QStringLiteral("choix_ecole"), choix);
  enfant<QPushButton>(choix, "ecole_M2")->click();
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation() && a->ecoleCourante() == "M2"; }));
  EXPECT_EQ(actions("get_situation_globale").last().valeur("annee"), "");  // the server chooses again
  enfant<QPushButton>(a, "rafraichir")->click();
  // The first check_phone came from ouvrir(), so a count of two proves that the refresh went out;
  // the flag alone could be read before it started.
  ASSERT_TRUE(attendreQue([&] { return actions("check_phone").size() == 2 && !a->chargement(); }));
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation(); }));
  // The reload keeps the chosen school; falling back to that of the first child would give M1.
  EXPECT_EQ(a->ecoleCourante(), "M2");
  EXPECT_EQ(enfant<QLabel>(a, "titreEcran")->text(), "Institut Horizon");
  // The home's requests carry the stored token right after the telephone.
  EXPECT_EQ(noms(actions("check_phone").last()), (QStringList{"action", "telephone", "token"}));
  EXPECT_EQ(noms(actions("get_situation_globale").last()),
            (QStringList{"action", "telephone", "token", "idm", "annee"}));
}

TEST_F(Accueil, CasParticuliersDeLaReponse) {
  struct Cas {
    QByteArray corps;
    QString message;
    int situations;  // situation requests after the first load
  };
  // A refusal or a JSON value that is not an object gives Erreur., while an unreadable body or a
  // children field of the wrong type is reported as a connection failure. The last case also sends
  // the credit as the text 12, which must be read as a number.
  const QList<Cas> cas = {
      {R"({"status":"success","enfants":[]})", "Aucun enfant lié à ce numéro.", 0},
      {R"({"status":"error"})", "Erreur.", 0},
      {R"([1])", "Erreur.", 0},
      {"<html>", "Connexion impossible. Vérifiez votre accès Internet.", 0},
      {R"({"status":"success","enfants":"aucun"})", "Connexion impossible. Vérifiez votre accès Internet.",
       0},
      // A child without idm falls in a group whose id is empty: no situation is asked.
      {R"({"status":"success","enfants":[{"nom_complet":"Sans école"}],"solde_sms":"12","tuteur":{"nom":"Mama Neema"}})",
       "", 0},
  };
  for (const Cas& c : cas) {
    // Request counts are per case, so those of the previous pass are dropped first.
    serveurEssai().oublierRequetes();
    // Queued before the page opens, so that check_phone, its first request, takes this answer.
    repondre(kApiParent, c.corps);
    ParentDashboard* a = ouvrir();
    EXPECT_EQ(a->message(), c.message) << c.corps.toStdString();
    EXPECT_EQ(actions("get_situation_globale").size(), c.situations) << c.corps.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_EQ(a->credit(), 12);
      EXPECT_EQ(enfant<QLabel>(a, "sousTitreEcran")->text(), "Espace Parent • Mama Neema");
      // A group without a school name falls back to this title, and with a single group there is
      // no school to change to.
      EXPECT_EQ(enfant<QLabel>(a, "titreEcran")->text(), "École");
      EXPECT_FALSE(enfant<QToolButton>(a, "changerEcole")->isVisibleTo(a));
      EXPECT_EQ(textes(a, "aucunFrais"), (QStringList{"Aucun frais payé pour le moment."}));
      capturer(QStringLiteral("accueil_parent_sans_frais"));
    } else {
      EXPECT_EQ(textes(a, "messageAccueil"), (QStringList{c.message}));
    }
    nav->back();
  }

  // A failed situation keeps the years but empties the rows.
  ParentDashboard* a = ouvrir();
  ASSERT_EQ(a->annees().size(), 2);
  // The home has finished loading here, so the queued error goes to the situation request that
  // choisirAnnee sends.
  repondre(kApiParent, R"({"status":"error"})");
  a->choisirAnnee(QStringLiteral("2024-2025"));
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation(); }));
  EXPECT_TRUE(a->lignesSituation().isEmpty());
  EXPECT_EQ(a->annees().size(), 2);
  EXPECT_EQ(textes(a, "aucunFrais"), (QStringList{"Aucun frais payé pour le moment."}));
}

// The answer's year goes first when the list does not hold it; only the latest situation request
// counts.
TEST_F(Accueil, AnneeDeLaReponseEtDerniereDemande) {
  ParentDashboard* a = ouvrir();
  // The answer names 2024-2025 but lists just 2023-2024: the missing year must be put in front,
  // whatever year was asked for.
  repondre(kApiParent, R"({"status":"success","data":[],"annee":"2024-2025","annees":["2023-2024"]})");
  a->choisirAnnee(QStringLiteral("x"));
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation(); }));
  EXPECT_EQ(a->annees(), (QStringList{"2024-2025", "2023-2024"}));

  // A one-time answer held back 400 ms. If the page let it through, it would replace the right
  // rows by the single row Lent.
  repondre(kApiParent, R"({"status":"success","data":[{"libelle":"Lent","devise":"USD","du":1,"paye":0}]})",
           200, 1, 400);
  a->choisirAnnee(QStringLiteral("lente"));
  ASSERT_TRUE(
      attendreQue([&] { return actions("get_situation_globale").last().valeur("annee") == "lente"; }));
  a->choisirAnnee(QStringLiteral("2025-2026"));
  ASSERT_TRUE(attendreQue([&] { return !a->chargementSituation(); }));
  // The slow answer for the earlier year lands after the latest one.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Three rows, Minerval first, are those seeded for 2025-2026.
  ASSERT_EQ(a->lignesSituation().size(), 3);
  EXPECT_EQ(portail::texte(a->lignesSituation().first(), "libelle"), "Minerval");
}

// A row is settled when its balance, taken to the cent, is zero or less: 0.00005 vanishes, while
// 0.005 is half a cent and still counts as owed. Without solde the balance is du - paye, so 100 -
// 40 is owed and 100 - 100 is not. An amount given as text is not counted: du "100" with paye 0
// comes out settled.
TEST_F(Accueil, ReglementEnCentimes) {
  struct Cas {
    const char* ligne;
    bool regle;
  };
  for (const Cas& c : {Cas{R"({"solde":0.00005})", true}, Cas{R"({"solde":-5})", true},
                       Cas{R"({"solde":0.005})", false}, Cas{R"({"du":100,"paye":40})", false},
                       Cas{R"({"du":100,"paye":100})", true}, Cas{R"({"du":"100","paye":0})", true}})
    EXPECT_EQ(ParentDashboard::regle(QJsonDocument::fromJson(c.ligne).object()), c.regle) << c.ligne;
}

// The profile opens from the menu with the telephone, and its closing reloads the home.
TEST_F(Accueil, ProfilDepuisLeMenuPuisRechargement) {
  ParentDashboard* a = ouvrir();
  auto* menu = enfant<QToolButton>(a, "menuParent")->menu();
  for (QAction* x : menu->actions())
    if (x->objectName() == "menuProfil") x->trigger();
  ASSERT_EQ(nav->courant()->objectName(), "ParentProfilScreen");
  ASSERT_TRUE(attendreQue([&] { return !actions("get_profil").isEmpty(); }));
  EXPECT_EQ(actions("get_profil").last().valeur("telephone"), "0812345678");
  // Counted before going back, because the reload may start as soon as the profile closes.
  const int avant = actions("check_phone").size();
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return actions("check_phone").size() == avant + 1; }));
}

TEST_F(Accueil, DeconnexionEffaceLaConnexionSeulement) {
  // Two entries that are not part of the sign-in: the push token, whose withdrawal is expected as
  // one delete_token request, and onboarding, which must survive.
  PreferencesStore::instance().setString(QStringLiteral("fcm_token"), QStringLiteral("push-123"));
  PreferencesStore::instance().setString(QStringLiteral("onboarding"), QStringLiteral("oui"));
  // A bare label under the login page's name is enough to see where the sign-out leads, without
  // building a real login page.
  Pages::enregistrer(QStringLiteral("LoginPageWindows"), [](const QVariantMap&) {
    auto* w = new QLabel(QStringLiteral("Connexion"));
    w->setObjectName(QStringLiteral("LoginPageWindows"));
    return w;
  });
  ParentDashboard* a = ouvrir();
  auto* menu = enfant<QToolButton>(a, "menuParent")->menu();
  QAction* sortir = nullptr;
  for (QAction* x : menu->actions())
    if (x->objectName() == "menuDeconnexion") sortir = x;
  ASSERT_TRUE(sortir);
  sortir->trigger();
  ASSERT_TRUE(attendreQue([&] { return nav->courant()->objectName() == "LoginPageWindows"; }));
  // The registration is not tied to this test's navigator, so it is taken back here to keep it
  // from later tests.
  Pages::retirer(QStringLiteral("LoginPageWindows"));
  // A depth of 1 means the home is gone from the history: going back cannot return to it after the
  // sign-out.
  EXPECT_EQ(nav->profondeur(), 1);
  EXPECT_EQ(actions("delete_token", QStringLiteral("/meruva/mob/api_push.php")).size(), 1);
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("parent_tel")));
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("parent_token")));
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("onboarding")), "oui");
}
}  // namespace
