#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace testSchema125a126 {
namespace {

// A file left at the step before these, with the rows older versions wrote, opened through the runner.
class DonneesAnciennes : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    MigrationService::ecrireVersionBase(*db, 124);
  }
  void ouvrir() {
    MigrationService().migrate(*db);
    DatabaseService::viderCacheColonnes();
  }
  qint64 n(const QString& sql) { return db->rawQuery(sql).first().first().toLongLong(); }
  Executor* db = nullptr;
};

TEST_F(DonneesAnciennes, DeviseDeLaFirmePourSesLignesSansDevise) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
  p.setString(QStringLiteral("devise"), QStringLiteral("CDF"));
  semis(db).execute(
      QStringLiteral("INSERT INTO ventes (produit, idm, devise, etat) VALUES ('a', 'M1', '', 'ok'), ('b', "
                     "'M1', NULL, 'ok'), "
                     "('c', 'M1', 'USD', 'ok'), ('d', 'M2', '', 'ok')"));
  {
    const proprietaires::PorteeEssai essai;
    db->execute(
        QStringLiteral("INSERT INTO journaliers (client, idm, devise, etat) VALUES ('x', 'M1', '', 'ok')"));
  }
  db->execute(QStringLiteral(
      "INSERT INTO produits (produit, barcode, idm, devise, etat) VALUES ('Riz', 'R', 'M1', NULL, 'ok'), "
      "('Sel', 'S', 'M2', NULL, 'ok')"));
  ouvrir();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  // The firm's own rows take its currency and go to the server again; the rest stays as it was.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE idm = 'M1' AND devise = 'CDF' AND etat = 'no'"), 2);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE devise = 'USD' AND etat = 'ok'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE idm = 'M2' AND devise = '' AND etat = 'ok'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE devise = 'CDF'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM produits WHERE devise = 'CDF' AND produit = 'Riz'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM produits WHERE devise IS NULL AND produit = 'Sel'"), 1);

  // Done once: a later opening changes nothing, a row pulled without a currency included.
  semis(db).execute(
      QStringLiteral("INSERT INTO ventes (produit, idm, devise, etat) VALUES ('e', 'M1', '', 'ok')"));
  ouvrir();
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'e' AND devise = ''"), 1);
}

TEST_F(DonneesAnciennes, SansDeviseConnueRienNEstDevine) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
  p.remove(QStringLiteral("devise"));
  semis(db).execute(
      QStringLiteral("INSERT INTO ventes (produit, idm, devise, etat) VALUES ('a', 'M1', '', 'ok')"));
  ouvrir();
  EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE devise = '' AND etat = 'ok'"), 1);
}

// Day-book rows without a payment means were cash; their author is not known and stays unknown, never
// the user signed in, whose device may have received them from another.
TEST_F(DonneesAnciennes, JournalEnEspecesSansAuteurAttribue) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("email"), QStringLiteral("caissier@essai.cd"));
  p.setString(QStringLiteral("nom"), QStringLiteral("Awa"));
  {
    const proprietaires::PorteeEssai essai;
    db->execute(QStringLiteral(
        "INSERT INTO journaliers (montant, idm, mode_paiement, iduser, user, etat) VALUES "
        "(5, 'M1', '', '', NULL, 'ok'), (6, 'M2', NULL, NULL, '', 'ok'), (7, 'M1', 'MPESA', 'b@essai.cd', "
        "'Bob', 'ok')"));
  }
  ouvrir();
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE mode_paiement = 'Cash'"), 2);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE mode_paiement = 'MPESA'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE iduser = 'caissier@essai.cd' OR user = 'Awa'"), 0);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE COALESCE(iduser, '') = ''"), 2);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE etat = 'ok'"), 3);
}

}  // namespace
}  // namespace testSchema125a126
