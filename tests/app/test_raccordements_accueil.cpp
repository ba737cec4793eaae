#include "app/demarrage.h"
#include "auth/logout_service.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"

namespace {

class RaccordementsAccueil : public TestDonnees {};

TEST_F(RaccordementsAccueil, DeconnexionMasqueLeBadgeEtPagesPartagees) {
  raccorderDomaines();
  auto& moteur = AutoSyncService::instance();
  moteur._afficherBadgeImport(true);
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  LogoutService::logout(nullptr);
  EXPECT_FALSE(moteur.badgeImport());
  EXPECT_FALSE(PreferencesStore::instance().getString(QStringLiteral("role")).has_value());
  for (const char* nom : {"ScannerScreen", "LirePDF", "AnnoncesScreen"})
    EXPECT_TRUE(Pages::existe(QString::fromLatin1(nom))) << nom;
}

}  // namespace
