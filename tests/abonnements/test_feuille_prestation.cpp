/*
 * Fills in the sheet that records a service for a subscriber and checks the row it writes to
 * prestation_abonnes. enregistrer() is awaited each time; a refusal leaves a notice and no row, a
 * success accepts the dialog. The first test takes one sheet through its refusals and then a valid
 * entry, the second covers a subscriber who has no password.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "prestations_fixture.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/feuille_prestation.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {
class FeuillePrestationTest : public PrestationsTest {
 protected:
  // The capture loop ends on the dark theme, which is global. Resetting it here also covers a test
  // that stops early.
  void TearDown() override {
    theme::appliquer(false);
    PrestationsTest::TearDown();
  }
};

TEST_F(FeuillePrestationTest, MotDePasseEtMontant) {
  // The row carries the hash of the password, while the sheet is given the clear text; the sheet
  // has to bring the two together.
  const Row zoe{{"iu", "A1"},
                {"nom", "Zoé"},
                {"devise", "EURO"},
                {"cout_unit_prestation", 12.5},
                {"password", AbonnesService::hacherMotDePasse("1234")}};
  FeuillePrestation f(zoe, c);
  f.show();
  EXPECT_EQ(f.findChild<QLineEdit*>("montantPrestation")->text(), "12,50");
  EXPECT_EQ(f.findChild<QComboBox*>("devisePrestation")->currentText(), "EURO");
  EXPECT_EQ(f.findChild<QPushButton*>("datePrestation")->text(), "18/12/2026");
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!dossier.isEmpty()) {
    QDir().mkpath(dossier);
    for (const bool s : {false, true}) {
      theme::appliquer(s);
      laisserPasserTempsReel(80);  // an image for review: fades and slides end, which no event marks
      epuiserEvenements();
      f.grab().save(dossier + "/abonnements_prestation_" + (s ? "sombre" : "clair") + ".png");
    }
  }
  struct Cas {
    const char* montant;
    const char* motDePasse;
    const char* message;
  };
  // Each case has one wrong field and the other one right, so the notice tells which check refused
  // it.
  for (const Cas& k :
       {Cas{"0", "1234", "Montant invalide. — Montant : le montant doit dépasser zéro."},
        Cas{"douze", "1234", "Montant invalide. — Montant : « douze » n'est pas un nombre."},
        Cas{"12,5", "", "Mot de passe incorrect."}, Cas{"12,5", "4321", "Mot de passe incorrect."}}) {
    SCOPED_TRACE(k.montant);
    f.findChild<QLineEdit*>("montantPrestation")->setText(k.montant);
    f.findChild<QLineEdit*>("motDePasseAbonne")->setText(k.motDePasse);
    attendre(f.enregistrer());
    EXPECT_EQ(Avis::dernier(), k.message);
    // Checked after each refusal, since a row written in spite of the notice would be found here.
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM prestation_abonnes").isEmpty());
  }
  // Spaces around the password are dropped before it is compared. The amount still holds "12,5"
  // from the last case of the loop.
  f.findChild<QLineEdit*>("motDePasseAbonne")->setText(" 1234 ");
  // The chosen day replaces the one shown at opening, and is stored as year, month, day.
  f.setDate(QDate(2026, 12, 17));
  attendre(f.enregistrer());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  const Row l = DatabaseService::instance().rawQuery("SELECT * FROM prestation_abonnes").value(0);
  // The iu column holds the identifier of the service itself; the subscriber's goes into
  // iu_client, as the next test's query shows.
  EXPECT_EQ(l.value("iu").toString(), f.iu());
  EXPECT_DOUBLE_EQ(l.value("montant").toDouble(), 12.5);  // "12,5" read
  EXPECT_EQ(l.value("date_operation").toString(), "2026-12-17");
  EXPECT_EQ(l.value("devise").toString(), "EURO");
}

// Created without a password (the field was optional): no password is asked, the service goes in.
TEST_F(FeuillePrestationTest, SansMotDePasseRienNEstDemande) {
  FeuillePrestation f({{"iu", "A2"}, {"nom", "Bob"}, {"cout_unit_prestation", 8}, {"password", ""}}, c);
  f.show();
  // isVisible() is false for any child of a window that is not shown, so the check means something
  // just because show() came first.
  EXPECT_FALSE(f.findChild<QLineEdit*>("motDePasseAbonne")->isVisible());
  attendre(f.enregistrer());
  EXPECT_EQ(f.result(), QDialog::Accepted) << Avis::dernier().toStdString();
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT id FROM prestation_abonnes WHERE iu_client = 'A2'").size(),
      1);
}
}  // namespace
