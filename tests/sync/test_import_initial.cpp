/*
 * Checks when the engine offers the import badge and how it announces progress, with neither a
 * server nor a window. Each case starts from the same empty branch, changes one thing, runs the
 * evaluation and compares the badge, the notifications and the journal. The engine and the
 * preferences are shared by the whole process, so the reset runs before every case and the
 * tear-down clears the engine again.
 */
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"

namespace {

class ImportInitial : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The database must be open before the reset, which deletes rows.
    ouvrirBasePrete();
    remettre();
  }
  // Back to a device of firm M1, branch S1, sending on, no data and no badge.
  void remettre() {
    {
      const proprietaires::PorteeEssai essai;
      executer("DELETE FROM produits; DELETE FROM clients; DELETE FROM ventes");
    }
    auto& p = PreferencesStore::instance();
    // Removed rather than set: an absent preference counts as sending on, and the table's "non"
    // turns it off.
    p.remove(QStringLiteral("auto_sync_active"));
    p.remove(QStringLiteral("import_suc_M1|S1"));
    reglerPreferences({"idm=M1", "idsuc=S1", "internet_only=non"});
    // The last case leaves this flag raised, and a raised flag keeps the badge from being offered.
    moteur().setImportEnCours(false);
    moteur().masquerBadgeImport();
  }
  void TearDown() override {
    moteur().setImportEnCours(false);
    moteur().masquerBadgeImport();
    moteur().setImportProgress(std::nullopt);
    TestDonnees::TearDown();
  }
  static AutoSyncService& moteur() { return AutoSyncService::instance(); }
  static void executer(const char* sql) {
    attendre(DatabaseService::instance().database())->execute(QString::fromUtf8(sql));
  }
};

TEST_F(ImportInitial, BadgeSelonLaSuccursaleEtL_Envoi) {
  // Each row changes one thing from the reset state. Only rows of M1 and S1 count as data here: a
  // product of S2 still leaves the badge on.
  const struct {
    const char* nom;
    std::function<void()> preparer;
    bool badge;
  } cas[] = {
      {"succursale vide", [] {}, true},
      {"autre succursale seulement",
       [] { executer("INSERT INTO produits (produit, idm, id_suc) VALUES ('Sucre', 'M1', 'S2')"); }, true},
      {"un produit",
       [] { executer("INSERT INTO produits (produit, idm, id_suc) VALUES ('Sucre', 'M1', 'S1')"); }, false},
      {"un client seulement",
       [] {
         const proprietaires::PorteeEssai essai;
         executer("INSERT INTO clients (idm, id_suc) VALUES ('M1', 'S1')");
       },
       false},
      {"déjà importée",
       [] { PreferencesStore::instance().setBool(QStringLiteral("import_suc_M1|S1"), true); }, false},
      {"tout en ligne",
       [] { PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui")); },
       false},
      {"envoi coupé",
       [] {
         PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
       },
       false},
      {"sans entreprise", [] { PreferencesStore::instance().remove(QStringLiteral("idm")); }, false},
      {"import en cours", [] { AutoSyncService::instance().setImportEnCours(true); }, false},
  };
  for (const auto& c : cas) {
    remettre();
    c.preparer();
    CaptureJournal journal;
    int changements = 0;
    QObject contexte;
    // Connected after the reset and the preparation, so that only the evaluation's notifications
    // are counted. The context dies with the pass and takes along the handler that refers to its
    // counter.
    QObject::connect(&moteur(), &AutoSyncService::badgeImportChange, &contexte, [&] { ++changements; });
    attendre(moteur().evaluerImportInitial());
    EXPECT_EQ(moteur().badgeImport(), c.badge) << c.nom;
    // The reset has already hidden the badge, so an evaluation that answers no changes nothing and
    // stays silent.
    EXPECT_EQ(changements, c.badge ? 1 : 0) << c.nom;
    EXPECT_EQ(
        journal.compte(QStringLiteral("[AutoSync/import] succursale sans données → badge import affiché")),
        c.badge ? 1 : 0)
        << c.nom;
  }
  // A second evaluation with the same answer notifies nobody; the sign-out's hiding does.
  int changements = 0;
  QObject contexte;
  QObject::connect(&moteur(), &AutoSyncService::badgeImportChange, &contexte, [&] { ++changements; });
  // The badge is already hidden, so the reset adds 0, the first evaluation 1, the second 0 and the
  // hiding 1: 2 in all.
  remettre();
  attendre(moteur().evaluerImportInitial());
  attendre(moteur().evaluerImportInitial());
  moteur().masquerBadgeImport();
  EXPECT_EQ(changements, 2);
  EXPECT_FALSE(moteur().badgeImport());
}

TEST_F(ImportInitial, ValeurDeProgressionEcoutee) {
  QList<std::optional<ImportProgress>> vus;
  // Declared after the list, so it is destroyed first and the clearing done by the tear-down no
  // longer reaches the handler.
  QObject contexte;
  QObject::connect(&moteur(), &AutoSyncService::importProgressChange, &contexte,
                   [&] { vus << moteur().importProgress(); });
  moteur().setImportProgress(ImportProgress{3, 12, QStringLiteral("Produits"), false});
  moteur().setImportProgress(
      ImportProgress{12, 12, QStringLiteral("Toutes vos données sont bien là."), true});
  moteur().setImportProgress(std::nullopt);
  // The three values are there without any wait, so each call notifies before it returns. Fatal
  // because of the indexed reads below.
  ASSERT_EQ(vus.size(), 3);
  EXPECT_EQ(vus[0]->fait, 3);
  EXPECT_FALSE(vus[0]->termine);
  EXPECT_TRUE(vus[1]->termine);
  // Clearing is announced like any other value, which lets a listener know when to remove its
  // display.
  EXPECT_FALSE(vus[2].has_value());
}

}  // namespace
