#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

#include "auth/login_page.h"
#include "auth/position_service.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/proprietaires.h"
#include "profil/section_donnees_sync.h"
#include "reglages_fixture.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"
#include "sync/import_periode.h"
#include "ui/bouton_occupe.h"
#include "ui/lecteur_son.h"

namespace {

// Scripted behaviours and received requests are looked up by these paths: the first answers the
// probe, the second receives the rows.
const QString kPing = QStringLiteral("/meruva/mob/ping.php");
const QString kPush = QStringLiteral("/meruva/mob/api_auto_sync.php");

// One call to the import entry, kept so that its range and sector can be checked afterwards.
struct ImportDemande {
  QDateTime debut, fin;
  QString secteur;
};

// The data-mode section against the stand-in, with timers at a twentieth of their length (the
// 5-second probe waits 250 ms, the 2-second kick 100 ms).
class ModeDonnees : public TestReglagesEntreprise {
 protected:
  // The shorter delays are set last, but before the test body opens a screen whose timers depend
  // on them.
  void SetUp() override {
    TestReglagesEntreprise::SetUp();
    moteur().reinitialiser();
    horloge::setFacteurDelais(0.05);
  }
  // A pass under way is waited for, so that the hooks and the engine are not reset beneath it. The
  // import entry is emptied too, or a recorder installed by one test would still be in place for
  // the next.
  void TearDown() override {
    attendreQue([] { return !moteur().passeEnCours(); });
    moteur().crochets() = {};
    moteur().reinitialiser();
    importPeriode::setEntree({});
    TestReglagesEntreprise::TearDown();
  }
  static AutoSyncService& moteur() { return AutoSyncService::instance(); }

  // avant runs after the branch has been set, so a test can add preferences or replace that one.
  SectionDonneesSync* ouvrirDonnees(const std::function<void()>& avant = {}) {
    return ouvrirSur<SectionDonneesSync>(QStringLiteral("Données et synchronisation"), [avant] {
      PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
      if (avant) avant();
    });
  }
  // Rows of this branch written locally and not yet sent.
  // Rows left waiting by an earlier run: written on a connection of their own, they wake no push.
  QStringList ventesEnAttente(int n) {
    QStringList ius;
    ConnexionSqlite avant;
    avant.ouvrir(DatabaseService::instance().cheminFichier());
    for (int i = 0; i < n; ++i) {
      const QString iu = newIu(QStringLiteral("V")) + QString::number(i);
      {
        const proprietaires::PorteeEssai essai;
        semis(avant).execute(
            QStringLiteral(
                "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, status, idm, id_suc, etat, "
                "date_operation, iu) VALUES ('Savon', '111', 1, 500, 500, '0', ?, 'S1', 'no', "
                "'2026-12-10 10:00:00', ?)"),
            {idm, iu});
      }
      ius << iu;
    }
    return ius;
  }
  // One tap on the data-mode switch, run to its end; `pendant` sees the send dialog when one opens.
  bool basculer(SectionDonneesSync* s, const std::function<void(QDialog*)>& pendant = {}) {
    QSignalSpy fin(s, &SectionDonneesSync::basculeTerminee);
    bool dialogueVu = false;
    w(QStringLiteral("interrupteur_internet_only"))->click();
    attendreQue(
        [&] {
          if (QDialog* d = dialogue(QStringLiteral("SyncEnvoiProgressDialog")); d && !dialogueVu) {
            // Set before pendant is called: later polls can find the same dialog again, and
            // pendant must act on it once.
            dialogueVu = true;
            if (pendant) pendant(d);
          }
          return !fin.isEmpty();
        },
        30000);
    EXPECT_FALSE(fin.isEmpty());
    return dialogueVu;
  }
};

// Each kind of failed probe must lead to the same result: setting written, warning notice, no
// dialog and no push.
TEST_F(ModeDonnees, InternetSeulSansServeurSondeEcritOuiEtAvertitSansDialogue) {
  // SansOk answers 200 with another text and ErreurHttp says ok under a 503, so neither the status
  // nor the body is enough alone. Muette answers after the probe has given up.
  enum class Sonde { Injoignable, SansOk, ErreurHttp, Muette };
  struct Cas {
    const char* nom;
    Sonde sonde;
    int sondeMinMs;
  };
  // Past the 5-second probe (250 ms here) for the silent server.
  const QList<Cas> cas{{"injoignable", Sonde::Injoignable, 0},
                       {"sans ok", Sonde::SansOk, 0},
                       {"erreur HTTP", Sonde::ErreurHttp, 0},
                       {"muet", Sonde::Muette, 240}};
  for (const Cas& c : cas) {
    // Behaviours and the preference would carry over from the previous case, so the server is made
    // reachable and plain again and the switch starts unset.
    serveurJoignable();
    serveurEssai().effacerComportements();
    PreferencesStore::instance().remove(QStringLiteral("internet_only"));
    auto* s = ouvrirDonnees();
    ASSERT_NE(s, nullptr);
    // With rows waiting, the absence of a push comes from the failed probe and not from an empty
    // queue.
    ventesEnAttente(2);
    switch (c.sonde) {
      case Sonde::Injoignable:
        serveurInjoignable();
        break;
      case Sonde::SansOk:
        serveurEssai().setComportement(kPing, {0, 200, "maintenance", "text/plain"});
        break;
      case Sonde::ErreurHttp:
        serveurEssai().setComportement(kPing, {0, 503, "ok", "text/plain"});
        break;
      case Sonde::Muette:
        // The answer takes 1500 ms, against a probe limit of 250 ms.
        serveurEssai().setComportement(kPing, {1500, 0});
        break;
    }
    QElapsedTimer montre;
    montre.start();
    auto* inter = w(QStringLiteral("interrupteur_internet_only"));
    EXPECT_FALSE(inter->isChecked());
    const bool dialogueVu = basculer(s, [&](QDialog*) {});
    EXPECT_GE(montre.elapsed(), c.sondeMinMs) << c.nom;
    EXPECT_FALSE(dialogueVu) << c.nom;
    // The choice is stored even though the rows could not leave; the notice tells the user to send
    // them later.
    EXPECT_EQ(pref(QStringLiteral("internet_only")), QStringLiteral("oui")) << c.nom;
    EXPECT_TRUE(inter->isChecked()) << c.nom;
    EXPECT_EQ(noticeProfil::derniere().ton, Ton::Attention) << c.nom;
    EXPECT_EQ(
        noticeProfil::derniere().texte,
        QStringLiteral("Mode 100% internet activé, mais la connexion est absente : les données locales n'ont "
                       "pas été envoyées. Pensez à « Données en ligne » → Tout envoyer maintenant."))
        << c.nom;
    EXPECT_TRUE(serveurEssai().requetesRecues(kPush).isEmpty()) << c.nom;
  }
}

// With the server answering, the rows go out first and the setting is written after the send
// dialog.
TEST_F(ModeDonnees, InternetSeulAvecServeurEnvoieLesLignesEnAttente) {
  auto* s = ouvrirDonnees();
  ASSERT_NE(s, nullptr);
  const QStringList ius = ventesEnAttente(3);
  auto* inter = w(QStringLiteral("interrupteur_internet_only"));
  // Starts true and would stay so if no dialog opened; the check of dialogueVu covers that case.
  bool ancienPendantDialogue = true;
  const bool dialogueVu = basculer(s, [&](QDialog* d) {
    // The switch keeps its old position for the whole send dialog.
    ancienPendantDialogue = !inter->isChecked() && pref(QStringLiteral("internet_only")).isEmpty();
    // The close button becomes visible once the sending has ended, and the switch is still waiting
    // until it is pressed.
    ASSERT_TRUE(
        attendreQue([&] { return d->findChild<QPushButton*>(QStringLiteral("boutonFermer"))->isVisible(); }));
    capturer(QStringLiteral("donnees_envoi"), d);
    cliquer(d, QStringLiteral("boutonFermer"));
  });
  EXPECT_TRUE(dialogueVu);
  EXPECT_TRUE(ancienPendantDialogue);
  // Looks for each iu on the server's side, since the success notice alone would not prove
  // arrival.
  for (const QString& iu : ius)
    EXPECT_TRUE(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), iu).has_value())
        << iu.toStdString();
  EXPECT_EQ(pref(QStringLiteral("internet_only")), QStringLiteral("oui"));
  EXPECT_TRUE(inter->isChecked());
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Données locales envoyées en ligne."));
  EXPECT_EQ(noticeProfil::derniere().ton, Ton::Succes);
}

// Cancelling stops the sending, not the change of mode: the setting still becomes oui, and the
// notice warns about the rows left behind.
TEST_F(ModeDonnees, AnnulerLaissantDesLignesDonneLAvisOrange) {
  auto* s = ouvrirDonnees();
  ASSERT_NE(s, nullptr);
  ventesEnAttente(3);
  // The server takes its time: "Annuler" comes before any answer.
  serveurEssai().setComportement(kPush, {1500, 0});
  basculer(s, [&](QDialog* d) { cliquer(d, QStringLiteral("boutonAnnuler")); });
  EXPECT_EQ(pref(QStringLiteral("internet_only")), QStringLiteral("oui"));
  EXPECT_EQ(noticeProfil::derniere().ton, Ton::Attention);
  EXPECT_EQ(
      noticeProfil::derniere().texte,
      QStringLiteral("Mode 100% internet activé, mais des données locales n'ont pas encore été envoyées. "
                     "Pensez à « Données en ligne » → Tout envoyer maintenant."));
}

// Leaving online-only mode stores non and requests a stock rebase in all three cases. The import
// is asked for when both the network and an import entry are there, and each case has its own
// notice.
TEST_F(ModeDonnees, HorsLigneDemandeLaReconciliationEtImporteSeptJours) {
  QList<ImportDemande> demandes;
  // Puts a recorder in place of the import entry, so the test sees the requested range without
  // importing anything.
  const auto enregistrer = [&demandes] {
    importPeriode::setEntree([&demandes](QWidget*, QDateTime debut, QDateTime fin, QString secteur) {
      demandes.append({debut, fin, secteur});
    });
  };
  struct Cas {
    const char* nom;
    bool reseau;
    bool entree;
    Ton ton;
    const char* notice;
  };
  for (const Cas& c :
       {Cas{"réseau et import", true, true, Ton::Succes,
            "Mode hors ligne activé : les données des 7 derniers jours ont été importées sur cet appareil."},
        Cas{"réseau sans import", true, false, Ton::Attention,
            "Mode hors ligne activé : importez les données plus tard depuis « Données en ligne » (onglet "
            "Importer)."},
        Cas{"sans réseau", false, true, Ton::Attention,
            "Mode hors ligne activé, mais la connexion est absente : importez les données plus tard depuis « "
            "Données "
            "en ligne » (onglet Importer)."}}) {
    // The entry outlives a case: without this, the one that should have none would keep the
    // recorder of the case before.
    demandes.clear();
    importPeriode::setEntree({});
    if (c.entree) enregistrer();
    if (c.reseau)
      serveurJoignable();
    else
      serveurInjoignable();
    // stock_rebase_requis starts false, so finding it true afterwards proves that the switch set
    // it.
    auto* s = ouvrirDonnees([] {
      auto& p = PreferencesStore::instance();
      p.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
      p.setString(QStringLiteral("secteur"), QStringLiteral("PHARMACIE"));
      p.setBool(QStringLiteral("stock_rebase_requis"), false);
    });
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(w(QStringLiteral("interrupteur_internet_only"))->isChecked());
    // The range ends at the moment of the switch, which the test cannot know exactly, so two clock
    // readings bracket it.
    const QDateTime avant = horloge::maintenant();
    EXPECT_FALSE(basculer(s)) << c.nom;
    const QDateTime apres = horloge::maintenant();
    EXPECT_EQ(pref(QStringLiteral("internet_only")), QStringLiteral("non")) << c.nom;
    EXPECT_EQ(PreferencesStore::instance().getBool(QStringLiteral("stock_rebase_requis")), true) << c.nom;
    EXPECT_FALSE(w(QStringLiteral("interrupteur_internet_only"))->isChecked());
    EXPECT_EQ(noticeProfil::derniere().texte, QString::fromUtf8(c.notice)) << c.nom;
    EXPECT_EQ(noticeProfil::derniere().ton, c.ton) << c.nom;
    // One request when both conditions hold, none otherwise; the checks after it need a recorded
    // one.
    ASSERT_EQ(demandes.size(), c.reseau && c.entree ? 1 : 0) << c.nom;
    if (demandes.isEmpty()) continue;
    const ImportDemande& d = demandes.first();
    EXPECT_EQ(d.secteur, QStringLiteral("PHARMACIE"));
    // That is 604,800 seconds: a range ending on the 10th at 14:00 begins on the 3rd at 14:00, not
    // at midnight.
    EXPECT_EQ(d.debut.secsTo(d.fin), 7 * 24 * 3600);
    EXPECT_GE(d.fin, avant);
    EXPECT_LE(d.fin, apres);
    EXPECT_EQ(d.debut.date(), avant.date().addDays(-7));
  }
}

TEST_F(ModeDonnees, EnvoiAutomatiqueEcritEtRelanceUnTickDeuxSecondesApres) {
  QList<qint64> ticks;
  QElapsedTimer montre;
  // The hook takes the place of the real tick and notes the time on montre, which is restarted at
  // the second click so that the reading is the delay since then.
  moteur().crochets().tick = [&]() -> QCoro::Task<> {
    ticks.append(montre.elapsed());
    co_return;
  };
  // Startup repair does nothing here, so its work cannot blur the timing.
  moteur().crochets().reparationDemarrage = []() -> QCoro::Task<> { co_return; };
  auto* s = ouvrirDonnees();
  ASSERT_NE(s, nullptr);
  auto* inter = w(QStringLiteral("interrupteur_auto_sync_active"));
  EXPECT_TRUE(inter->isChecked());  // absent means on
  montre.start();
  inter->click();
  EXPECT_EQ(pref(QStringLiteral("auto_sync_active")), QStringLiteral("non"));
  EXPECT_FALSE(inter->isChecked());
  // The engine runs on real timers, which no event marks: a tick would have come meanwhile.
  laisserPasserTempsReel(300);
  EXPECT_TRUE(ticks.isEmpty());
  EXPECT_FALSE(moteur().estDemarre());

  montre.restart();
  inter->click();
  EXPECT_EQ(pref(QStringLiteral("auto_sync_active")), QStringLiteral("oui"));
  EXPECT_TRUE(inter->isChecked());
  ASSERT_TRUE(attendreQue([&] { return !ticks.isEmpty(); }));
  // 2 s, at a twentieth: well before the engine's own first tick (10 s, 500 ms here).
  EXPECT_GE(ticks.first(), 90);
  // The lower bound of 90 leaves 10 ms of slack under the expected 100, and 450 stays clear of the
  // engine's own tick at 500.
  EXPECT_LT(ticks.first(), 450);
}

// The exchange-operation setting comes only from the sign-in answer.
TEST_F(ModeDonnees, TauxDeChangeApresUneVraieConnexionPaysage) {
  horloge::setFacteurDelais(1);  // the sign-in's own time limits
  // An empty reading replaces the position source, so signing in does not depend on the machine's
  // location service.
  LocationService::instance().setSource([] { return LecturePosition{}; });
  EnregistreurSons sons;
  // The account and its setting are created in the server's database and not written locally, so
  // the preference checked below has to come from the sign-in answer.
  serveurEssai().avecBase([](ConnexionSqlite& base) {
    UtilisateurEssai u;
    u.email = QStringLiteral("change@meruva.cd");
    u.motDePasse = QStringLiteral("secret9");
    u.entreprise = QStringLiteral("Bureau Matonge");
    u.secteur = QStringLiteral("CHANGE ET MOBILE MONEY");
    u.nom = QStringLiteral("Ilunga");
    const qint64 id = utilisateurs_essai::creerUtilisateur(base, u);
    utilisateurs_essai::ecrireFiche(base, id,
                                    QJsonObject{{QStringLiteral("operation_change"), QStringLiteral("oui")}});
    return id;
  });
  // Signing in ends by opening the home page, and an empty widget is enough for that.
  Pages::enregistrer(QStringLiteral("HomeScreen"), [](const QVariantMap&) { return new QWidget; });
  {
    // The block ends the sign-in window's life before the profile screen is opened.
    Navigateur connexion;
    connexion.resize(1280, 760);
    auto* page = new LoginPageWindows;
    connexion.push(page);
    connexion.show();
    epuiserEvenements();
    page->findChild<QLineEdit*>(QStringLiteral("champEmail"))->setText(QStringLiteral("change@meruva.cd"));
    auto* mdp = page->findChild<QLineEdit*>(QStringLiteral("champMotDePasse"));
    mdp->setText(QStringLiteral("secret9"));
    mdp->setFocus();
    // The keypad's Enter submits the form, and leaving the login page is the sign that it was
    // accepted.
    QTest::keyClick(mdp, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(attendreQue([&] { return connexion.courant() != page; }));
  }
  // The page registry and the position source are shared, so both are put back for later tests.
  Pages::retirer(QStringLiteral("HomeScreen"));
  LocationService::instance().setSource({});
  EXPECT_EQ(pref(QStringLiteral("operation_change")), QStringLiteral("oui"));
  ouvrir(1000, 1400);
  ASSERT_NE(ecran->section(QStringLiteral("Taux de change")), nullptr);
  EXPECT_EQ(ecran->titresSections().constLast(), QStringLiteral("Taux de change"));
}

}  // namespace
