/*
 * Runs the application's start-up against a data folder of its own: stored theme, opening and
 * migrating the database, the page shown on failure with its retry and quit buttons, file rights,
 * and the lock that keeps a second instance out. Most tests prepare the preferences and the
 * database file first, call ouvrirApp, then wait on the navigator's current page or on captured
 * log lines, since start-up advances through the event loop. PreferencesStore, DatabaseService and
 * ServiceLocator are shared by the whole process, so a test that loops or installs a replacement
 * must put them back in a known state.
 */
#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "app/app_initializer.h"
#include "app/demarrage.h"
#include "app/my_app.h"
#include "app/service_locator.h"
#include "auth/preferences_protegees.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "ecrans_app.h"
#include "support/semis_essai.h"
#include "ui/fournisseur_theme.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
using Demarrage = EcransApp;

// Gives null both when there is no navigator and when the current page is of another type, so a
// wait condition can call it repeatedly before the start-up page exists or after it has been left.
AppInitializer* initialiseur(Navigateur* n) {
  return n ? qobject_cast<AppInitializer*>(n->courant()) : nullptr;
}

// Covers the three states of the stored key: true, false and absent. Absent must give the light
// look, the same as false.
TEST_F(Demarrage, ModeSombreEnregistreAppliqueApresLecture) {
  for (const auto& [valeur, sombreAttendu] :
       {std::pair{std::optional<bool>(true), true}, std::pair{std::optional<bool>(false), false},
        std::pair{std::optional<bool>(), false}}) {
    // Without this the key written by the previous pass would remain and the third case would not
    // be an absent key.
    PreferencesStore::instance().clear();
    if (valeur) PreferencesStore::instance().setBool(QStringLiteral("isDarkMode"), *valeur);
    FournisseurTheme t;
    EXPECT_FALSE(t.isDarkMode());  // light until the stored value is read
    // The stored value is applied from the event loop, not in the constructor, so events must run
    // before the mode can be checked.
    epuiserEvenements();
    EXPECT_EQ(t.isDarkMode(), sombreAttendu);
    EXPECT_EQ(theme::estSombre(), sombreAttendu);
    // Lightness runs from 0 to 255. A window colour under 60 counts as dark, which shows that the
    // palette of the application itself changed and not just the provider's flag.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 60, sombreAttendu);
  }
}

// Starts from both modes, so each direction of the toggle is taken as the first and as the second
// step.
TEST_F(Demarrage, ToggleThemeDeuxFoisRevientAuPremierMode) {
  for (bool depart : {false, true}) {
    PreferencesStore::instance().setBool(QStringLiteral("isDarkMode"), depart);
    FournisseurTheme t;
    epuiserEvenements();
    int notifications = 0;
    // Connected once the stored mode has been applied, so the count holds the two toggles alone
    // and not a change caused by the initial read.
    QObject::connect(&t, &FournisseurTheme::modeChange, [&] { ++notifications; });
    t.basculerTheme();
    EXPECT_EQ(t.isDarkMode(), !depart);
    // No events are run between the toggle and this line: the new mode must already be in the
    // store when basculerTheme returns.
    EXPECT_EQ(PreferencesStore::instance().getBool(QStringLiteral("isDarkMode")), !depart);
    t.basculerTheme();
    EXPECT_EQ(t.isDarkMode(), depart);
    EXPECT_EQ(theme::estSombre(), depart);
    EXPECT_EQ(PreferencesStore::instance().getBool(QStringLiteral("isDarkMode")), depart);
    EXPECT_EQ(notifications, 2);
  }
}

// The plain start: the file is already at the expected version, so the ring is shown and the
// migration bar stays hidden.
TEST_F(Demarrage, BaseAJourAttendPuisPasseAuSplashEtALaSuite) {
  ouvrirBase();  // migrated with the two quick steps
  // The application has to open the file itself; a service left open here would skip the path
  // under test.
  DatabaseService::instance().close();
  // The pause before the splash at full length: a shortened one can be over before it is looked at
  // on a loaded machine.
  horloge::setFacteurDelais(1.0);
  // Must exist before ouvrirApp, otherwise the first lines of the start-up would be missing from
  // the ordered check below.
  CaptureJournal journal;
  ouvrirApp();
  ASSERT_TRUE(
      attendreQue([&] { return journal.contient(QStringLiteral("🎉 Tous les services sont prêts !")); }));
  // The last log line is written while the start-up page is still up, so the page can be inspected
  // here during the pause that follows.
  auto* init = initialiseur(nav());
  ASSERT_NE(init, nullptr);
  EXPECT_TRUE(init->chargement());
  EXPECT_EQ(init->statut(), QStringLiteral("Services initialisés, démarrage..."));
  EXPECT_TRUE(trouver(QStringLiteral("init_anneau"))->isVisible());
  EXPECT_FALSE(trouver(QStringLiteral("init_barre_migration"))->isVisible());
  ASSERT_TRUE(attendrePage(QStringLiteral("OnboardingScreen")));
  // A depth of 1 means the start-up page was replaced, not covered: there is nothing to go back
  // to.
  EXPECT_EQ(nav()->profondeur(), 1);

  const QStringList lignes = journal.lignes();
  const QStringList attendues = {
      QStringLiteral("🔄 Initialisation des services..."), QStringLiteral("✅ Préférences"),
      QStringLiteral("✅ Base de données initialisée ("), QStringLiteral("🎉 Tous les services sont prêts !")};
  // Checks order, not adjacency: other lines may come in between. Each search begins just after
  // the previous match, so with a match at index 2 the next one looks from index 3. A prefix that
  // is not found leaves trouve at -1, which is never greater than position, and the expectation
  // fails with that prefix as its message.
  int position = -1;
  for (const auto& a : attendues) {
    int trouve = -1;
    for (int i = position + 1; i < lignes.size() && trouve < 0; ++i)
      if (lignes[i].startsWith(a)) trouve = i;
    EXPECT_GT(trouve, position) << a.toStdString();
    position = trouve;
  }
  // A normal start says nothing about the day's settings; RecopieJourneeEnEchecNeBloquePas
  // provokes the line that is excluded here.
  EXPECT_FALSE(journal.contient(QStringLiteral("Journée d'exploitation")));
}

// Goes through a whole migration twice, once in each look, and inspects the page part of the way
// through.
TEST_F(Demarrage, MigrationEnCoursMontreLesEtapesPuisLeSplash) {
  for (bool sombre : {false, true}) {
    PreferencesStore::instance().setBool(QStringLiteral("isDarkMode"), sombre);
    // The service must let go of the file before it is deleted, as the previous pass left it open
    // on the migrated database.
    DatabaseService::instance().close();
    // SQLite keeps its write-ahead log and shared memory next to the database under these
    // suffixes. The three go together, so that no leftover log is met by the new file.
    for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(chemins::cheminBase() + QLatin1String(ext));
    // The version is also kept in the preferences. Dropping it along with the file makes the
    // second pass start from nothing, like the first.
    PreferencesStore::instance().remove(QStringLiteral("database_version"));
    etapesEssai(4, 250);
    QList<MigrationProgres> vus;
    // The connection ends with this object. It is declared after vus and therefore destroyed
    // before it, so the lambda cannot write to a list that is gone.
    QObject contexte;
    QObject::connect(&MigrationService::progres(), &ProgresMigration::modifie, &contexte, [&] {
      // The signal may also announce that there is no progress to show; those changes are left out
      // of the list.
      if (auto v = MigrationService::progres().valeur()) vus << *v;
    });
    ouvrirApp();
    ASSERT_TRUE(attendreQue([&] {
      auto v = MigrationService::progres().valeur();
      return v && v->fait == 2;
    }));
    // Lets the widgets take in the published progress. More steps may finish meanwhile, which is
    // why the value is read again below instead of being assumed to be 2.
    epuiserEvenements();
    // On a loaded machine the next step may already be under way: the screen must show the
    // progress as published, whichever step that is.
    const auto v = MigrationService::progres().valeur();
    // Below 4 there is still a step to run, so the bar must be on screen; the checks that follow
    // depend on it.
    ASSERT_TRUE(v && v->fait >= 2 && v->fait < 4);
    auto* barre = trouver<QProgressBar>(QStringLiteral("init_barre_migration"));
    ASSERT_TRUE(barre->isVisible());
    // Each of the four steps is worth 250 on the bar: 2 done gives 500, 3 done gives 750.
    EXPECT_EQ(barre->value(), v->fait * 250);
    EXPECT_EQ(trouver<QLabel>(QStringLiteral("init_compte_migration"))->text(),
              QStringLiteral("Mise à jour des données  ·  %1 / 4").arg(v->fait));
    // The step named is the one under way, or the one just done until the next one starts.
    const QString etape = trouver<QLabel>(QStringLiteral("init_etape_migration"))->text();
    // With 2 steps done, the label may name step 3, already started, or step 2, just finished.
    EXPECT_TRUE(etape.startsWith(QStringLiteral("Étape d'essai %1").arg(v->fait + 1)) ||
                etape.startsWith(QStringLiteral("Étape d'essai %1").arg(v->fait)))
        << etape.toStdString();
    // The prefix "Étape d'essai 3" has 15 characters, so the first 16 reach past the number. The
    // label and the published text must therefore agree on the step, whatever the label does with
    // the rest.
    EXPECT_TRUE(v->libelle.startsWith(etape.left(16))) << etape.toStdString();
    EXPECT_TRUE(trouver<QLabel>(QStringLiteral("init_avertissement_migration"))
                    ->text()
                    .startsWith(QStringLiteral("Ne fermez pas l'application.\nSur une grande base")));
    EXPECT_FALSE(trouver(QStringLiteral("init_anneau"))->isVisible());
    capturer(sombre ? QStringLiteral("demarrage_migration_sombre")
                    : QStringLiteral("demarrage_migration_clair"));

    ASSERT_TRUE(attendrePage(QStringLiteral("OnboardingScreen"), 10000));
    ASSERT_FALSE(vus.isEmpty());
    // Progress is published before the first step, as 0 of 4, and again after the last, as 4 of 4.
    EXPECT_EQ(vus.first().fait, 0);
    EXPECT_EQ(vus.last().fait, 4);
    EXPECT_EQ(vus.last().total, 4);
    // The window goes, and its pending events are run, before the next pass closes the database
    // and deletes its files.
    _app.reset();
    epuiserEvenements();
  }
}

// One page goes through three attempts: a failure, a retry that fails again from the keyboard,
// then a retry by mouse that succeeds once the cause is removed.
TEST_F(Demarrage, BaseImpossibleAOuvrirPuisReessayer) {
  ASSERT_TRUE(QDir().mkpath(chemins::cheminBase()));  // a folder where the file should be
  CaptureJournal journal;
  ouvrirApp();
  // The navigator and the page may not exist at the first polls, hence the null check before the
  // error is read.
  ASSERT_TRUE(attendreQue([&] { return initialiseur(nav()) && initialiseur(nav())->erreur().has_value(); }));
  auto* init = initialiseur(nav());
  EXPECT_FALSE(init->chargement());
  EXPECT_TRUE(texteVisible(init, QStringLiteral("Erreur d'initialisation")));
  EXPECT_TRUE(texteVisible(init, QStringLiteral("Réessayer")));
  EXPECT_TRUE(texteVisible(init, QStringLiteral("Quitter l'application")));
  auto* texte = trouver<QLabel>(QStringLiteral("init_texte_erreur"));
  EXPECT_TRUE(texte->text().startsWith(QStringLiteral("Erreur: "))) << texte->text().toStdString();
  // The prefix "Erreur: " is 8 characters long, so a longer text proves that some detail follows
  // it.
  EXPECT_GT(texte->text().size(), 8);
  // One failure is logged at two levels, by the services and then by the application, each with
  // its own stack trace; hence two traces at least.
  EXPECT_EQ(journal.compte(QStringLiteral("❌ Erreur initialisation services: ")), 1);
  EXPECT_EQ(journal.compte(QStringLiteral("❌ Erreur initialisation application: ")), 1);
  EXPECT_GE(journal.compte(QStringLiteral("Stack trace: ")), 2);
  EXPECT_FALSE(journal.contient(QStringLiteral("🎉")));
  capturer(QStringLiteral("demarrage_erreur_clair"));
  FournisseurTheme::instance()->basculerTheme();
  ASSERT_TRUE(attendreQue([&] { return animationsArretees(_app.get()); }));  // the fade to the new look
  capturer(QStringLiteral("demarrage_erreur_sombre"));
  // Back to the light look, so the rest of the test runs in the mode it started with.
  FournisseurTheme::instance()->basculerTheme();

  // Still a folder: the retry (Enter, the retry button has the focus) shows its status, opens again
  // and fails again.
  ASSERT_TRUE(
      attendreQue([&] { return QApplication::focusWidget() == trouver(QStringLiteral("init_reessayer")); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Read straight after the key press, before any event loop wait: the status must change at once,
  // as the new attempt soon replaces it with an error.
  EXPECT_TRUE(init->chargement());
  EXPECT_FALSE(init->erreur().has_value());
  EXPECT_EQ(trouver<QLabel>(QStringLiteral("init_statut"))->text(), QStringLiteral("Nouvelle tentative..."));
  EXPECT_TRUE(trouver(QStringLiteral("init_statut"))->isVisible());
  // This wait means something only because the former error was seen to be cleared above;
  // otherwise it would end immediately on the old one.
  ASSERT_TRUE(attendreQue([&] { return init->erreur().has_value(); }));
  EXPECT_EQ(journal.compte(QStringLiteral("❌ Erreur initialisation application: ")), 2);

  // The obstacle gone, the retry opens the database and the start-up goes on.
  ASSERT_TRUE(QDir(chemins::cheminBase()).removeRecursively());
  // The same page and the same button are used again: a failed retry must leave the page able to
  // start another.
  QTest::mouseClick(trouver<QPushButton>(QStringLiteral("init_reessayer")), Qt::LeftButton);
  ASSERT_TRUE(attendrePage(QStringLiteral("OnboardingScreen")));
  EXPECT_TRUE(journal.contient(QStringLiteral("🎉 Tous les services sont prêts !")));
  EXPECT_TRUE(DatabaseService::instance().estPrete());
}

// Quitting from the error page empties the preferences and leads to the login page that suits the
// window: tall gives LoginPage, wide or exactly square gives LoginPageWindows.
TEST_F(Demarrage, QuitterLApplicationNeLaisseAucunePreference) {
  for (const auto& [taille, page] : {std::pair{QSize(800, 1000), QStringLiteral("LoginPage")},
                                     std::pair{QSize(1000, 800), QStringLiteral("LoginPageWindows")},
                                     std::pair{QSize(900, 900), QStringLiteral("LoginPageWindows")}}) {
    // Keys of several types are stored, the theme and a ticket width among them, to show that the
    // whole store is emptied and not just the account's entries.
    auto& prefs = PreferencesStore::instance();
    prefs.setString(QStringLiteral("email"), QStringLiteral("a@b.cd"));
    prefs.setString(QStringLiteral("onboarding"), QStringLiteral("oui"));
    prefs.setBool(QStringLiteral("isDarkMode"), false);
    prefs.setInt(QStringLiteral("ticket_largeur_mm"), 80);
    // As in the previous test, a folder in place of the database file makes the opening fail and
    // brings up the page with the quit button.
    QDir().mkpath(chemins::cheminBase());
    ouvrirApp(taille);
    ASSERT_TRUE(
        attendreQue([&] { return initialiseur(nav()) && initialiseur(nav())->erreur().has_value(); }));
    QTest::mouseClick(trouver<QPushButton>(QStringLiteral("init_quitter")), Qt::LeftButton);
    // Checked right after the click without running events, so both the emptying and the page
    // change must be done by the time the click returns.
    EXPECT_TRUE(prefs.getKeys().isEmpty()) << prefs.getKeys().join(',').toStdString();
    EXPECT_EQ(pageCourante(), page);
    _app.reset();
    epuiserEvenements();
    QDir(chemins::cheminBase()).removeRecursively();
  }
}

// A database written by a later build must be refused and left exactly as it was, both in the file
// and in the preferences.
TEST_F(Demarrage, DonneesDUneVersionPlusRecenteMontrentLErreurSansRienEcrire) {
  {
    // The inner block ends this connection before the application opens the same file.
    ConnexionSqlite c;
    c.ouvrir(chemins::cheminBase());
    MigrationService::ecrireVersionBase(c, MigrationService::kVersionCible + 20);
  }
  CaptureJournal journal;
  ouvrirApp();
  ASSERT_TRUE(attendreQue([&] { return initialiseur(nav()) && initialiseur(nav())->erreur().has_value(); }));
  const QString texte = trouver<QLabel>(QStringLiteral("init_texte_erreur"))->text();
  EXPECT_TRUE(texte.contains(QStringLiteral("version plus récente"))) << texte.toStdString();
  // The message has to name the version found, 20 above the one this build aims for, so the user
  // can tell which side is behind.
  EXPECT_TRUE(texte.contains(QStringLiteral("v%1").arg(MigrationService::kVersionCible + 20)))
      << texte.toStdString();
  EXPECT_FALSE(journal.contient(QStringLiteral("🎉")));
  EXPECT_FALSE(DatabaseService::instance().estPrete());
  capturer(QStringLiteral("demarrage_base_plus_recente"));
  // The application is gone before the file is read back, so what is seen below is what the
  // refused start left on disk.
  _app.reset();
  epuiserEvenements();

  ConnexionSqlite c;
  c.ouvrir(chemins::cheminBase());
  EXPECT_EQ(MigrationService::lireVersionBase(c), MigrationService::kVersionCible + 20);
  // The one table expected is the one that came with writing the version above; a schema creation
  // would raise the count.
  EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")).size(), 1)
      << "no table added to a schema this build does not know";
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("database_version")));
}

// Checks that the data folder, the database, the preferences and the key file are open to their
// owner alone.
TEST_F(Demarrage, DonneesReserveesAuProprietaire) {
  // With this mask a file created in the usual way would be 0644 and a folder 0755, readable by
  // others. Narrower rights can then only come from the application, not from the environment of
  // the test run. The former mask is put back afterwards because it belongs to the whole process.
  const mode_t masque = ::umask(022);
  // The folder does not exist yet, so the application has to create it. The variable is set before
  // the store is reopened, which then works under the new path.
  qputenv("MERUVA_DONNEES", QDir(dossier()).filePath(QStringLiteral("neuf")).toUtf8());
  PreferencesStore::instance().ouvrir();
  ouvrirApp();
  ASSERT_TRUE(attendrePage(QStringLiteral("OnboardingScreen")));
  // Written before the rights are read, because the key file is among the paths checked and must
  // exist by then.
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, QStringLiteral("secret"));
  ::umask(masque);

  const QDir donnees(chemins::dossierDonnees());
  // Files are expected at 0600. Folders add the execute bit, 0700, without which their owner could
  // not enter them.
  const auto proprietaire = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const QList<std::pair<QString, QFileDevice::Permissions>> attendus = {
      {donnees.path(), proprietaire | QFileDevice::ExeOwner},
      {chemins::dossierBases(), proprietaire | QFileDevice::ExeOwner},
      {chemins::cheminBase(), proprietaire},
      {chemins::cheminPreferences(), proprietaire},
      {donnees.filePath(QStringLiteral(".cle_protection")), proprietaire},
  };
  for (const auto& [chemin, droits] : attendus) {
    ASSERT_TRUE(QFileInfo::exists(chemin)) << chemin.toStdString();
    // User bits only: the rights QFileInfo reports for "this user" repeat them.
    const auto lus = QFileInfo(chemin).permissions() &
                     ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(lus, droits) << chemin.toStdString();
  }
  // The protected value must still be readable once the rights have been narrowed.
  EXPECT_EQ(PreferencesProtegees::lire(PreferencesProtegees::kPassword), QStringLiteral("secret"));
}

// The copy of the day's settings is optional: its failure is logged and the services still come
// up.
TEST_F(Demarrage, RecopieJourneeEnEchecNeBloquePas) {
  CaptureJournal journal;
  // The co_return after the throw is what makes this lambda a coroutine. The exception is then
  // kept in the task and comes out where it is awaited, not where the lambda is called.
  ServiceLocator::instance().setRecopieJournee([](Executor&) -> QCoro::Task<> {
    throw ErreurMeruva(QStringLiteral("table verrouillée"));
    co_return;
  });
  attendre(ServiceLocator::instance().init());
  // The locator outlives this test, so the failing copy must not stay installed for the next one.
  ServiceLocator::instance().setRecopieJournee(nullptr);
  EXPECT_TRUE(journal.contient(
      QStringLiteral("ℹ️ Journée d'exploitation : réglages non recopiés (table verrouillée)")));
  EXPECT_TRUE(journal.contient(QStringLiteral("🎉 Tous les services sont prêts !")));
}
// The database file replaced under the running application: the failed look comes over every
// page, as at start for a file that is no database; the retry opens what lies there now.
TEST_F(Demarrage, FichierDeLaBaseRemplaceMontreLEcranDErreur) {
  // Creates an up-to-date database first, so that the application starts normally and reaches its
  // first page before the file is swapped.
  ouvrirBase();
  DatabaseService::instance().close();
  ouvrirApp();
  ASSERT_TRUE(attendrePage(QStringLiteral("OnboardingScreen")));
  const QString chemin = chemins::cheminBase();
  for (const char* ext : {"-wal", "-shm"}) QFile::remove(chemin + QLatin1String(ext));
  {
    // Written beside the target, in the same folder, so that the rename stays within one file
    // system and swaps the file in a single step.
    QFile f(chemin + QStringLiteral(".neuf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Filled with 'x', the file lacks the header SQLite looks for, so it cannot be taken for a
    // database.
    f.write(QByteArray(4096, 'x'));
  }
  // std::rename replaces an existing file on POSIX systems, whereas QFile::rename refuses to when
  // the target exists.
  ASSERT_EQ(std::rename(QFile::encodeName(chemin + QStringLiteral(".neuf")).constData(),
                        QFile::encodeName(chemin).constData()),
            0);
  // The caller gets the exception, and the error page comes separately through the event loop:
  // both outcomes are checked.
  EXPECT_THROW(semis(DatabaseService::instance())
                   .rawUpdate(QStringLiteral("CREATE TABLE IF NOT EXISTS essai_remplacement (a)")),
               ErreurMeruva);
  ASSERT_TRUE(attendreQue([&] { return initialiseur(nav()) && initialiseur(nav())->erreur().has_value(); }));
  // The error page takes the place of the whole stack, so no page working on the lost file can be
  // returned to.
  EXPECT_EQ(nav()->profondeur(), 1);
  EXPECT_TRUE(trouver<QLabel>(QStringLiteral("init_texte_erreur"))
                  ->text()
                  .contains(QStringLiteral("a été remplacée ou déplacée")));
  // What lies there now is no database: the retry says so, in French.
  QTest::mouseClick(trouver<QPushButton>(QStringLiteral("init_reessayer")), Qt::LeftButton);
  // The message now differs from the first: the retry looked at the new file instead of repeating
  // the earlier refusal.
  ASSERT_TRUE(attendreQue([&] { return initialiseur(nav())->erreur().has_value(); }));
  EXPECT_TRUE(trouver<QLabel>(QStringLiteral("init_texte_erreur"))
                  ->text()
                  .contains(QStringLiteral("n'est pas une base de données lisible")));
}

// Shared by both sides of the lock test: the parent sets it, and the child test runs only when it
// is 1.
constexpr char kVariableVerrouEnfant[] = "MERUVA_VERROU_ENFANT";

// The child: takes the data folder's lock and holds it until it is killed.
TEST(VerrouEnfant, TientLeDossierDesDonnees) {
  // This test is part of the same program, so an ordinary run meets it too; without the variable
  // it would hold the lock and sleep for nothing.
  if (qEnvironmentVariable(kVariableVerrouEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par InstanceUnique.* seulement";
  // The lock lasts as long as this variable, through the final loop of 1200 waits of 100 ms, two
  // minutes in all.
  const demarrage::VerrouDonnees v = demarrage::verrouillerDonnees();
  ASSERT_TRUE(v.verrou) << v.refus.toStdString();
  std::printf("PRET\n");
  // Output to a pipe is buffered in blocks, and the child does not exit by itself in time: without
  // the flush the parent would wait for a line that stays in memory.
  std::fflush(stdout);
  // Bounded, should the parent die first.
  for (int i = 0; i < 1200; ++i) QThread::msleep(100);
}

using InstanceUnique = TestDonnees;

// A second start on the same data folder is refused while the first runs, and takes the lock over
// once the first died without releasing it.
TEST_F(InstanceUnique, SecondeInstanceRefuseePuisVerrouDUnMortRepris) {
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kVariableVerrouEnfant), QStringLiteral("1"));
  // The child must use the very folder of the parent, or the two locks would never meet.
  env.insert(QStringLiteral("MERUVA_DONNEES"), dossier());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  enfant.setProcessEnvironment(env);
  // Standard output carries the ready line, so errors are kept apart and discarded.
  enfant.setProcessChannelMode(QProcess::SeparateChannels);
  enfant.setStandardErrorFile(QProcess::nullDevice());
  // The program starts itself again, with a filter that leaves just the test holding the lock.
  enfant.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=VerrouEnfant.*"), QStringLiteral("--gtest_brief=1")});
  ASSERT_TRUE(attendreEnfantPret(enfant, 180000));
  // Had the child already ended, the lock would be free and the refusal below would prove nothing.
  ASSERT_EQ(enfant.state(), QProcess::Running);

  const demarrage::VerrouDonnees second = demarrage::verrouillerDonnees();
  EXPECT_FALSE(second.verrou);
  EXPECT_EQ(second.refus, QStringLiteral("Meruva est déjà ouvert sur ce poste."));

  ::kill(pid_t(enfant.processId()), SIGKILL);
  // SIGKILL cannot be caught, so the child runs no release code. The signal only asks for the end;
  // the lock must be tried once the process is really gone.
  ASSERT_TRUE(enfantTermine(enfant, 30000));
  demarrage::VerrouDonnees repris = demarrage::verrouillerDonnees();
  EXPECT_TRUE(repris.verrou);
  EXPECT_TRUE(repris.refus.isEmpty());
  // Held here now: a third is refused in turn, then let in once it is released.
  EXPECT_FALSE(demarrage::verrouillerDonnees().verrou);
  // Dropping the held object is what releases the lock; the structure around it may live on.
  repris.verrou.reset();
  EXPECT_TRUE(demarrage::verrouillerDonnees().verrou);
}
}  // namespace
