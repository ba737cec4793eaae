/*
 * Drives the new-worker form through its real widgets and checks what the user sees and what
 * reaches the database. The fixture prepares a database, fixed preferences, a fixed clock and a
 * navigator; the test pushes the personnel screen, opens its dialog and submits amounts. Refused
 * input is checked through the last notice shown, accepted input through the stored row.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "secteurs/personnel/gestion_personnel.h"
#include "secteurs/personnel/raccordement_personnel.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"

class MontantsSaisisPersonnel : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(9, 8, 7)));
    raccorderPersonnel();
    _nav = ouvrirNavigateur(1000, 700);
  }
  void TearDown() override {
    // An ASSERT that fails leaves the form open, yet TearDown still runs: the form is closed
    // before the navigator whose screen opened it is freed.
    fermerDialogues();
    delete _nav;
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  Navigateur* _nav = nullptr;
};

// The salary and the bonus of a new worker: a wrong amount keeps the form, names the field and
// writes nothing; empty is none.
TEST_F(MontantsSaisisPersonnel, SalaireEtPrime) {
  auto* e = qobject_cast<GestionPersonnel*>(_nav->push(QStringLiteral("GestionPersonnel")));
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  e->findChild<QPushButton*>("ajouterTravailleur")->click();
  QDialog* d = dialogueNomme("formulaireTravailleur");
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>("nom")->setText("Kalala");
  const struct {
    const char *salaire, *prime, *refus;
  } cas[] = {
      {"-45,5", "", "Salaire de base : un montant ne peut pas être négatif."},
      {"abc", "", "Salaire de base : « abc » n'est pas un nombre."},
      {"1500", "0,001", "Prime : deux décimales au plus."},
      {"1500", "-200", "Prime : un montant ne peut pas être négatif."},
  };
  // The same form serves the four cases, so a refusal must leave it usable for the next one.
  for (const auto& c : cas) {
    d->findChild<QLineEdit*>("salaire")->setText(QString::fromUtf8(c.salaire));
    d->findChild<QLineEdit*>("prime")->setText(QString::fromUtf8(c.prime));
    d->findChild<QPushButton*>("enregistrer")->click();
    epuiserEvenements();
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(c.refus)) << c.salaire << " " << c.prime;
    EXPECT_TRUE(d->isVisible());
  }
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT id FROM travailleurs").isEmpty());
  // The space groups thousands and the comma marks decimals: "1 500,50" is stored as 1500.5, and
  // the cleared bonus as 0. The save is asynchronous, hence the wait for one displayed worker and
  // an idle screen before the row is read.
  d->findChild<QLineEdit*>("salaire")->setText("1 500,50");
  d->findChild<QLineEdit*>("prime")->clear();
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([e] { return e->affiches().size() == 1 && !e->occupe(); }));
  const Row r = DatabaseService::instance().rawQuery("SELECT salaire, prime FROM travailleurs").value(0);
  EXPECT_DOUBLE_EQ(r.value("salaire").toDouble(), 1500.5);
  EXPECT_DOUBLE_EQ(r.value("prime").toDouble(), 0.0);
}
