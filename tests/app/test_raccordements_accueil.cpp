#include <QWidget>
#include <memory>
#include "app/demarrage.h"

#include "auth/connexion_service.h"
#include "auth/logout_service.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "depenses/caisse_especes.h"
#include "profil/reglages_profil.h"
#include "profil/sections_secteurs.h"
#include "recus/contexte_secteurs.h"
#include "recus/donnees_facture.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"
#include "ui/navigateur.h"

namespace {

class RaccordementsAccueil : public TestDonnees {};

TEST_F(RaccordementsAccueil, DeconnexionMasqueLeBadgeEtPagesPartagees) {
  raccorderDomaines();
  auto& moteur = AutoSyncService::instance();
  moteur._afficherBadgeImport(true);
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  LogoutService::reinitialiserPreferences(PreferencesStore::instance());
  EXPECT_FALSE(moteur.badgeImport());
  EXPECT_FALSE(PreferencesStore::instance().getString(QStringLiteral("role")).has_value());
  // A first sign-in downloads the firm's data by itself.
  EXPECT_TRUE(ConnexionService::apresConnexionBranchee());
  for (const char* nom : {"ScannerScreen", "LirePDF", "AnnoncesScreen", "GuideMeruva"})
    EXPECT_TRUE(Pages::existe(QString::fromLatin1(nom))) << nom;
  // The home's sales card and menu entry, the receipt and the sales history open the goods board by name.
  EXPECT_TRUE(Pages::existe(QStringLiteral("BiensLocationScreen")));
  // The hotel home, the reservations' arrival and the stays' card menu open these by name.
  for (const char* nom : {"HotelSejoursScreen", "HotelConsommationsScreen"})
    EXPECT_TRUE(Pages::existe(QString::fromLatin1(nom))) << nom;
}

// Without their start-up call the sectors' hooks stay empty and the shop silently loses their parts.
TEST_F(RaccordementsAccueil, LesSecteursSeBranchentAuDemarrage) {
  raccorderDomaines();
  ouvrirBasePrete();
  EXPECT_NE(CaisseEspeces::active(), nullptr);
  ReglagesProfil reglages = ReglagesProfil::lire(PreferencesStore::instance());
  const std::unique_ptr<QWidget> section(sectionsSecteurs::creer(QStringLiteral("Change et mobile money"),
                                                                 reglages, QStringLiteral("User"), nullptr));
  EXPECT_NE(section, nullptr);
  semis(DatabaseService::instance())
      .insert(QStringLiteral("ventes"), {{QStringLiteral("facture"), QStringLiteral("E1")},
                                         {QStringLiteral("idm"), QStringLiteral("M1")},
                                         {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                         {QStringLiteral("id_categorie"), QStringLiteral("FRSC")},
                                         {QStringLiteral("barcode"), QStringLiteral("MAT1")}});
  DonneesFacture c;
  const auto frais = contexteSecteurs::lire(QStringLiteral("ECOLE"), c, QStringLiteral("E1"),
                                            QStringLiteral("M1"), QStringLiteral("S1"));
  ASSERT_TRUE(frais.has_value());
  EXPECT_EQ(frais->matricule, QStringLiteral("MAT1"));
}

}  // namespace
