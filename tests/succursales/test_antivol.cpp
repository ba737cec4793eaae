#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "captures_succursales.h"
#include "core/serveur_client_suivi.h"
#include "fixture_postes.h"
#include "serveur_essai/endpoint_postes.h"
#include "succursales/antivol_ecran_blocage.h"
#include "succursales/antivol_service.h"
#include "ui/surcouche.h"

namespace {

class Antivol : public TestPostes {
 protected:
  void SetUp() override {
    TestPostes::SetUp();
    blocageAntivol::raccorder();
    AntivolService::instance().reinitialiser();
  }
  void TearDown() override {
    AntivolService::instance().reinitialiser();
    TestPostes::TearDown();
  }
  AntivolService& s() { return AntivolService::instance(); }
  QList<RequeteHttp> signaux() {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(AntivolService::kChemin))
      if (r.champ("action") == "signal") l << r;
    return l;
  }
  void enregistrer() {
    attendre(s().appairer(QStringLiteral("SN1")));
    EXPECT_TRUE(attendreQue([&] { return !signaux().isEmpty(); }));
    ASSERT_TRUE(attendreQue([] {
      return serveurClientSuivi::requetesEnCours() == 0;
    }));  // its answer handled: no trace in flight  // its answer handled: no trace in flight
    serveurEssai().oublierRequetes();
  }
  void signaler(const QString& motif, bool avecPosition = false) {
    attendre(s().signaler(motif, avecPosition));
  }
};

TEST_F(Antivol, LesSignauxRespectentLIntervalleSaufLaDemande) {
  // Not registered: nothing leaves, but the attempt counts.
  signaler("ouverture");
  EXPECT_TRUE(serveurEssai().requetesRecues(AntivolService::kChemin).isEmpty());

  attendre(s().appairer(QStringLiteral("SN1")));
  const auto appairage = serveurEssai().requetesRecues(AntivolService::kChemin).first();
  EXPECT_EQ(appairage.champ("fcm"), "jeton-plateforme");
  EXPECT_EQ(appairage.champ("idm"), idm);
  EXPECT_FALSE(appairage.aChamp("password"));
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  // Registered seconds after the attempt above: its opening trace is skipped.
  EXPECT_TRUE(signaux().isEmpty());
  EXPECT_TRUE(s().programme());
  EXPECT_GE(s().intervalleProgramme(), 90'000);
  EXPECT_LE(s().intervalleProgramme(), 209'000);

  horloge::avancer(121'000);
  s().demarrer();
  s().demarrer();
  ASSERT_TRUE(attendreQue([&] { return signaux().size() == 1; }));
  laisserPasserTempsReel(100);  // a second trace, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(signaux().size(), 1);
  const RequeteHttp r = signaux().first();
  EXPECT_EQ(r.champ("motif"), "ouverture");
  EXPECT_EQ(r.champ("appareil").size(), 32);
  // The position goes whenever it may be read; the desktop knows nothing of "always".
  EXPECT_EQ(r.champ("lat"), "-4.32171234");
  EXPECT_FALSE(r.aChamp("toujours"));

  // A request from the owner goes at once, with the position.
  signaler("demande", true);
  ASSERT_EQ(signaux().size(), 2);
  EXPECT_EQ(signaux().last().champ("lat"), "-4.32171234");
  EXPECT_EQ(signaux().last().champ("lng"), "15.31223456");
  EXPECT_EQ(signaux().last().champ("precision"), "13");
  EXPECT_EQ(signaux().last().champ("appareil"), r.champ("appareil"));
}

TEST_F(Antivol, LaDemandeDuServeurDeclencheUnSeulSignalDePosition) {
  enregistrer();
  installeursEssai::scripterAntivol(serveurEssai(), "SN1", false, true);
  horloge::avancer(200'000);
  signaler("periodique");
  ASSERT_EQ(signaux().size(), 2);
  EXPECT_EQ(signaux()[1].champ("motif"), "demande");
  EXPECT_TRUE(signaux()[1].aChamp("lat"));
  EXPECT_EQ(precisionsDemandees.last(), true);

  installeursEssai::scripterAntivol(serveurEssai(), "SN1", false, true);
  signaler("demande");
  EXPECT_EQ(signaux().size(), 3);  // nothing more after a "demande"

  // Permission refused: asked again only for a trace with position, then left out.
  permission = plateformePoste::Permission::Refusee;
  signaler("demande", true);
  EXPECT_EQ(demandesPermission, 1);
  EXPECT_FALSE(signaux().last().aChamp("lat"));
}

TEST_F(Antivol, LeBlocageTientTeteALaNavigationEtSeLeveSurReponse) {
  Navigateur* nav = ouvrirFenetre();
  enregistrer();
  installeursEssai::scripterAntivol(serveurEssai(), "SN1", true, false);
  horloge::avancer(200'000);
  signaler("periodique");
  ASSERT_TRUE(s().bloque());
  EXPECT_TRUE(PreferencesStore::instance().getBool("antivol_bloque").value_or(false));
  QWidget* vue = blocageAntivol::vue();
  ASSERT_NE(vue, nullptr);
  EXPECT_TRUE(vue->isVisible());
  EXPECT_EQ(vue->geometry(), fenetre->rect());
  capturerSuccursales(QStringLiteral("blocage"), fenetre);

  // Neither replacing every page nor Escape lifts it.
  nav->replaceAll(new QWidget);
  QTest::keyClick(nav->courant(), Qt::Key_Escape);
  QTest::keyClick(vue, Qt::Key_Escape);
  nav->back();
  epuiserEvenements();
  EXPECT_EQ(blocageAntivol::vue(), vue);
  EXPECT_TRUE(vue->isVisible());
  EXPECT_TRUE(Surcouche::racine()->contient(vue));
  // A key meant for the page under it never arrives.
  bool recue = false;
  auto* bouton = new QPushButton(nav->courant());
  QObject::connect(bouton, &QPushButton::clicked, [&] { recue = true; });
  QTest::mouseClick(bouton, Qt::LeftButton);
  EXPECT_FALSE(recue);

  // Blocked: the period shortens once the spread first delay (90 to 209 s) is over.
  horloge::simulerDelais(true);
  s().reinitialiser();
  signaler("demande");
  ASSERT_TRUE(s().bloque());
  EXPECT_GE(s().intervalleProgramme(), 90'000);
  EXPECT_LE(s().intervalleProgramme(), 209'000);
  const qsizetype avant = signaux().size();
  horloge::avancer(209'000);
  QCoreApplication::processEvents();
  EXPECT_EQ(s().intervalleProgramme(), AntivolService::kPeriodeBloqueMs);
  EXPECT_TRUE(s().programme());
  // Its periodic trace goes, and is over before the next one below.
  ASSERT_TRUE(attendreQue([&] { return signaux().size() == avant + 1 && !s().traceEnCours(); }));
  EXPECT_EQ(signaux().last().champ("motif"), "periodique");
  horloge::avancer(AntivolService::kPeriodeBloqueMs);
  QCoreApplication::processEvents();
  ASSERT_TRUE(attendreQue([&] { return signaux().size() == avant + 2 && !s().traceEnCours(); }));

  // An answer without bloquer true lifts it.
  installeursEssai::scripterAntivol(serveurEssai(), "SN1", false, false);
  signaler("demande");
  EXPECT_FALSE(s().bloque());
  ASSERT_TRUE(attendreQue([&] { return blocageAntivol::vue() == nullptr; }));
  EXPECT_EQ(blocageAntivol::vue(), nullptr);
  EXPECT_FALSE(Surcouche::racine()->contient(vue));
}

TEST_F(Antivol, UnBlocageGardeRevientAvantToutReseau) {
  PreferencesStore::instance().setBool("antivol_bloque", true);
  serveurEssai().setComportement(AntivolService::kChemin, {.statut = 503, .corps = "indisponible"});
  ouvrirFenetre();
  CaptureJournal journal;
  s().demarrer();
  EXPECT_NE(blocageAntivol::vue(), nullptr);
  EXPECT_FALSE(s().bloque());  // the schedule keeps its free period until an answer says otherwise
}

TEST_F(Antivol, LesReponsesDuServeurDonnentLeursTextesDErreur) {
  struct Cas {
    int statut;
    QByteArray corps;
    QString erreur;
  };
  const QList<Cas> cas = {
      {200, R"({"status":"error"})", "Échec"},
      {200, R"({"status":"error","raison":"Terminal volé"})", "Terminal volé"},
      {403, R"({"status":"error","message":"Accès refusé.","raison":"x"})", "Accès refusé."},
      {200, R"(["success"])", "Réponse illisible du serveur"},
      {500, "<html>Erreur interne</html>", "Réponse illisible du serveur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.corps.toStdString());
    serveurEssai().setComportement(AntivolService::kChemin, {.statut = c.statut, .corps = c.corps});
    try {
      attendre(AntivolService::appeler("liste", {}, true));
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), c.erreur);
    }
  }
  serveurEssai().effacerComportements();
  // The owner's actions check his password on the stand-in.
  enregistrer();
  EXPECT_NO_THROW(
      attendre(AntivolService::appeler("vol", {{"serie", "SN1"}, {"motif", "volé au marché"}}, true)));
  EXPECT_EQ(serveurEssai().requetesRecues(AntivolService::kChemin).last().champ("password"), kMotDePasse);
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, QStringLiteral("mauvais"));
  EXPECT_THROW(attendre(AntivolService::appeler("retrouve", {{"serie", "SN1"}}, true)), std::exception);

  // A failed trace is one console line and leaves the block as it was.
  CaptureJournal journal;
  serveurEssai().setComportement(AntivolService::kChemin, {.statut = 200, .corps = "pas du json"});
  signaler("demande");
  EXPECT_TRUE(journal.contient("[ANTIVOL] trace non partie : "));
  EXPECT_FALSE(s().bloque());

  EXPECT_TRUE(AntivolService::estDemande({{"type", "terminal_localiser"}}));
  EXPECT_FALSE(AntivolService::estDemande({}));
}

}  // namespace
