/*
 * Opens the subscription dashboard in a navigator window, over a local database and a test server,
 * and reads what it shows by object name. A test seeds rows, preferences or server answers first,
 * then calls ouvrir(), which returns once the screen has loaded and counted its subscribers. The
 * branch, the user and the role come from the stored preferences, so they have to be set before
 * opening. Checks cover the count, the grid, the menu by role, the recount on return, online
 * figures and the logo download. Steps, documents folder and theme are global, so the teardown
 * puts them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "accueil/dashboard_entry_hook.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "secteurs/abonnements/dashboard_service_abonnement.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/etapes_accueil.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
class DashboardServiceAbonnementTest : public TestServeurEssai {
 protected:
  // The base setup runs first, then the database and the preferences, and the window last, so that
  // a screen pushed later finds the firm, the branch and the user name already stored.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa", "nomsuccursale=Kinshasa Gombe"});
    remplacerEtapesAccueil();
    // Documents of its own: the logo folder is not shared with other runs.
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    raccorderAbonnements();
    nav.reset(ouvrirNavigateur(1000, 700));
  }
  // Waits for requests in flight and drains the events while the window still lives, so that a
  // late answer does not reach a destroyed screen. The settings that would outlive the test are
  // then reset before the base teardown.
  void TearDown() override {
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    epuiserEvenements();
    nav.reset();
    DashboardEntryHook::setEtapes({});
    chemins::setDossierDocuments({});
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  // The iu doubles as the name and the firm is fixed to M1, so a test varies the branch and the
  // status alone.
  static void abonne(const QString& iu, const QString& suc, const QString& status) {
    semis(DatabaseService::instance())
        .insert("abonnes_service",
                {{"nom", iu}, {"idm", "M1"}, {"id_suc", suc}, {"iu", iu}, {"status", status}});
  }
  // A count below zero is taken as not yet known, hence the wait for both conditions. The check is
  // an EXPECT because gtest's fatal ASSERT macros need a function that returns void.
  DashboardServiceAbonnement* ouvrir() {
    auto* e = new DashboardServiceAbonnement;
    nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->charge() && e->nombreAbonnes() >= 0; }));
    epuiserEvenements();
    return e;
  }
  // The value labels share one object name, so the search starts from the named card. The card
  // must exist: neither lookup is tested for null.
  static QString valeur(QWidget* e, const char* carte) {
    return e->findChild<QWidget*>(QString::fromLatin1(carte))->findChild<QLabel*>("valeurCarte")->text();
  }
  void capturer(QWidget* w, const QString& nom) {
    capturerDeuxThemes(w, QStringLiteral("abonnements_accueil_") + nom);
  }
  std::unique_ptr<Navigateur> nav;
};

TEST_F(DashboardServiceAbonnementTest, CompteGrilleEtMenu) {
  // Mixed case: the menu opened below must still match the administrator list, so case does not
  // count in the role.
  PreferencesStore::instance().setString("role", "aDmIn");
  abonne("A1", "S1", "0");
  abonne("A2", "S1", "0");
  abonne("A3", "S1", "1");  // deleted
  abonne("A4", "S2", "0");  // another branch
  auto* e = ouvrir();
  // Four rows give 2: A3 has status 1 and A4 belongs to S2, while the preferences say S1.
  EXPECT_EQ(valeur(e, "carteAbonnes"), "2");
  EXPECT_EQ(e->findChild<QLabel*>("titreEcran")->text(), "Kinshasa Gombe");
  EXPECT_EQ(e->findChild<QLabel*>("bienvenue")->text(), "Bienvenue,\nAwa");
  EXPECT_EQ(e->findChild<QWidget*>("carteEntrees")->findChild<QLabel*>("titreCarte")->text(),
            "TOTAL ENTRÉES");

  // Grid width: the page up to 1100, less 16 each side.
  struct Cas {
    int page, colonnes;
  };
  // The limits lie at grid widths of 600 and 900. A page of 631 leaves 599 and two columns, 632
  // leaves 600 and three; 931 leaves 899, 932 leaves 900 and four. A page of 1400 is first cut to
  // 1100, which leaves 1068 and still four.
  for (const Cas& k : {Cas{631, 2}, Cas{632, 3}, Cas{931, 3}, Cas{932, 4}, Cas{600, 2}, Cas{1400, 4}})
    EXPECT_EQ(DashboardServiceAbonnement::colonnes(DashboardServiceAbonnement::largeurGrille(k.page)),
              k.colonnes)
        << k.page;
  EXPECT_EQ(DashboardServiceAbonnement::largeurGrille(600), 568);
  // The same rule on the live window. The events are drained after the resize so that the new
  // layout is in place before colonnesGrille() is read.
  for (const Cas& k : {Cas{600, 2}, Cas{700, 3}, Cas{1000, 4}}) {
    nav->resize(k.page, 700);
    epuiserEvenements();
    EXPECT_EQ(e->colonnesGrille(), k.colonnes) << k.page;
    capturer(nav.get(), QStringLiteral("colonnes_%1").arg(k.colonnes));
  }

  const QStringList admin = DashboardServiceAbonnement::clesMenu(true, false);
  EXPECT_TRUE(admin.contains("Transactions Mobile Money"));
  EXPECT_TRUE(admin.contains("Succursales"));
  EXPECT_TRUE(admin.contains("Exporter"));
  EXPECT_TRUE(admin.contains("Importer"));
  const QStringList utilisateur = DashboardServiceAbonnement::clesMenu(false, true);
  EXPECT_FALSE(utilisateur.contains("Succursales"));
  EXPECT_FALSE(utilisateur.contains("Exporter"));
  EXPECT_FALSE(utilisateur.contains("Importer"));
  EXPECT_EQ(utilisateur.first(), "Profil");
  EXPECT_EQ(utilisateur.last(), "Déconnexion");
  QMenu* m = e->ouvrirMenu();
  QStringList cles;
  // Actions with empty data carry no key. Leaving them out lets the rest be compared by position
  // with clesMenu(), over the first ten entries.
  for (QAction* a : m->actions())
    if (!a->data().toString().isEmpty()) cles << a->data().toString();
  EXPECT_EQ(cles.mid(0, 10), admin.mid(0, 10));
  EXPECT_EQ(m->actions().first()->text(), QStringLiteral("🏠  SERVICE ABONNEMENT"));
  EXPECT_FALSE(m->actions().first()->isEnabled());
  capturer(m, "menu");
  m->close();
}

// The role read at opening decides the administrator entries; no role gives none.
TEST_F(DashboardServiceAbonnementTest, EntreesAdministrateurSelonLeRole) {
  const struct {
    const char* role;
    bool admin;
  } cas[] = {{"Admin", true}, {nullptr, false}, {"User", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role ? c.role : "(aucun)");
    if (c.role)
      PreferencesStore::instance().setString("role", c.role);
    else
      PreferencesStore::instance().remove("role");
    auto* e = ouvrir();
    EXPECT_EQ(e->admin(), c.admin);
    QMenu* m = e->ouvrirMenu();
    QStringList cles;
    for (QAction* a : m->actions()) cles << a->data().toString();
    EXPECT_EQ(cles.contains("Succursales"), c.admin);
    m->close();
    // Leaving the screen makes the next case open a new one, which reads the role again.
    nav->back();
    epuiserEvenements();
  }
}

TEST_F(DashboardServiceAbonnementTest, NouveauCompteAuRetourDuRegistre) {
  QList<QVariantMap> pages;
  // A bare widget takes the register's page name and records its arguments, so the size of pages
  // tells that the click led there. It must be registered before the click.
  Pages::enregistrer("AbonnesServiceScreen", [&pages](const QVariantMap& a) -> QWidget* {
    pages << a;
    return new QWidget;
  });
  abonne("A1", "S1", "0");
  auto* e = ouvrir();
  EXPECT_EQ(valeur(e, "carteAbonnes"), "1");
  QWidget* carte = e->findChild<QWidget*>("carteAbonnes");
  QTest::mouseClick(carte, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return pages.size() == 1 && nav->courant() != e; }));
  // Written straight to the database while the other page is in front, so the 2 expected below has
  // to come from a fresh count.
  abonne("A2", "S1", "0");
  nav->back();
  // Objects handed to deleteLater() are destroyed here and now; Qt would otherwise keep them until
  // control returns to the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return valeur(e, "carteAbonnes") == "2"; }));
}

// No local row is seeded, so the 3 can come from nowhere but the server's list. The failed
// statistics leave the money cards at 0.00 without stopping the subscriber count.
TEST_F(DashboardServiceAbonnementTest, EnLigneChiffresEnEchecEtCompteDuServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  PreferencesStore::instance().setString("role", "User");
  serveurEssai().setComportement("/meruva/mob/api_dashboard_stats.php", {.statut = 500, .corps = "{}"});
  serveurEssai().setComportement(
      "/meruva/mob/api_abonnes.php",
      {.statut = 200, .corps = R"({"status":"success","data":[{"iu":"A1"},{"iu":"A2"},{"iu":"A3"}]})"});
  auto* e = ouvrir();
  EXPECT_EQ(valeur(e, "carteAbonnes"), "3");
  for (const char* c : {"carteEntrees", "carteDepenses", "carteSolde"}) EXPECT_EQ(valeur(e, c), "0.00") << c;
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_abonnes.php").last().valeur("action"),
            "get_abonnes");
  // A refusal counts nobody.
  serveurEssai().setComportement("/meruva/mob/api_abonnes.php",
                                 {.statut = 200, .corps = R"({"status":"error","message":"Non"})"});
  // The HTTP status is 200 here: the refusal lies in the body, and the count must drop to 0
  // instead of keeping the earlier 3.
  EXPECT_EQ(attendre(e->_loadAbonnesCount()), 0);
}

// The steps build on one another: no address, a 404, an answer that is no image, then a real one.
// The old logo is planted before the third step, has to survive it, and is replaced in the fourth.
TEST_F(DashboardServiceAbonnementTest, TelechargementDuLogo) {
  auto* e = ouvrir();
  attendre(e->checkAndDownloadLogo());
  EXPECT_EQ(Avis::dernier(), "Aucun logo configuré");

  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/absent/logo.png");
  // The capture must exist before the download, as the 404 is expected both as a notice and as a
  // line in the log.
  CaptureJournal journal;
  attendre(e->checkAndDownloadLogo());
  EXPECT_EQ(Avis::dernier(), "Erreur: Échec du téléchargement: 404");
  EXPECT_TRUE(journal.contient("Erreur checkAndDownloadLogo: Échec du téléchargement: 404"));

  const QString dossier = chemins::dossierDocuments("img");
  QFile ancien(QDir(dossier).filePath("logo.png"));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write("ancien");
  ancien.close();
  // An answer that is no image leaves the old logo.
  PreferencesStore::instance().setString("logo", serveurEssai().adresse() + "/meruva/img/page.jpg");
  attendre(e->checkAndDownloadLogo());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: ")) << Avis::dernier().toStdString();
  // The exact listing also shows that the failed download left no partial file beside the old
  // logo.
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{"logo.png"});
  repondrePng("ping.php");
  PreferencesStore::instance().setString("logo",
                                         serveurEssai().adresse() + "/meruva/mob/ping.php?f=LOGO.JPEG");
  attendre(e->checkAndDownloadLogo());
  EXPECT_EQ(Avis::dernier(), "Logo mis à jour avec succès");
  // The extension comes from the address in lower case: LOGO.JPEG in the query gives logo.jpeg.
  // The former logo.png must be gone, or two logos would lie side by side.
  EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{"logo.jpeg"});
}
}  // namespace
