/*
 * Covers the level tests of coached members: the progress and date labels, the list, the entry
 * sheet and the online exchange. The same screen class serves two uses: built without a member it
 * lists those with coaching, built with one it shows that member's tests. Saved tests are checked
 * on the reloaded screen, in the tests_niveau_salle table or in the requests the test server
 * received. The clock is fixed at 14 March 2026, the date expected on the chart for a test entered
 * through the sheet.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "salle_support.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/raccordement_salle_sport.h"
#include "secteurs/salle_sport/tests_niveau_salle_screen.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/graphiques/graphique_series.h"

namespace testsNiveauTest {

namespace {
// Rows holding just the average, given from the oldest to the newest, as progression() expects
// them.
Rows notes(std::initializer_list<double> n) {
  Rows r;
  for (double v : n) r << Row{{"moyenne", v}};
  return r;
}
}  // namespace

// Progress is the last average minus the first: for 10, 9, 11.5 it is +1,5 and the 9 plays no
// part. A single test gives no text, and no change still shows the upward arrow. The date label
// drops the year from a full ISO date and returns a shorter one such as "2026-3-4" whole.
TEST(TestsNiveau, ProgressionEtEtiquettes) {
  EXPECT_EQ(TestsNiveauSalleScreen::progression(notes({12})), "");
  EXPECT_EQ(TestsNiveauSalleScreen::progression(notes({12, 12})), "▲ +0,0 depuis le 1er test");
  EXPECT_EQ(TestsNiveauSalleScreen::progression(notes({14, 11.5})), "▼ -2,5 depuis le 1er test");
  EXPECT_EQ(TestsNiveauSalleScreen::progression(notes({10, 9, 11.5})), "▲ +1,5 depuis le 1er test");
  EXPECT_EQ(TestsNiveauSalleScreen::etiquetteDate("2026-03-14"), "03-14");
  EXPECT_EQ(TestsNiveauSalleScreen::etiquetteDate("2026-3-4"), "2026-3-4");
}

class TestsNiveauSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    raccorderSalleSport();
    horloge::fixer(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    const SalleDonnees d(ContexteSalle::lire());
    FicheAbonneSalle f;
    f.nom = "Ali";
    f.coaching = true;
    ali = attendre(d.ajouterAbonne(f));
    f.nom = "Bea";
    // Without coaching, this member must be missing from the list, which is why it holds one entry
    // below.
    f.coaching = false;
    attendre(d.ajouterAbonne(f));
  }
  Row ali;
};

TEST_F(TestsNiveauSalle, ListeDesCoachesPuisNouveauTest) {
  auto* liste = new TestsNiveauSalleScreen;
  _nav->push(liste);
  ASSERT_TRUE(attendreQue([liste] { return !liste->chargement() && !liste->abonnes().isEmpty(); }));
  ASSERT_EQ(liste->abonnes().size(), 1);
  capturerSalle(liste, "tests_liste");

  // No coach yet: the typed coach, filled with the user's name, and no choice required.
  auto* e = new TestsNiveauSalleScreen(liste->abonnes()[0]);
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  FeuilleSalle* f = e->_addTest();
  EXPECT_EQ(f->findChild<QLineEdit*>("coachTape")->text(), "Caissier");
  // Saved with the average still empty: the sheet gives the same refusal as for "abc" and stays
  // open for a correction.
  cliquer(f, "enregistrerTest");
  EXPECT_EQ(Avis::dernier(), "Moyenne invalide.");
  f->findChild<QLineEdit*>("moyenne")->setText("abc");
  cliquer(f, "enregistrerTest");
  EXPECT_EQ(Avis::dernier(), "Moyenne invalide.");
  EXPECT_TRUE(f->isVisible());
  // A decimal comma is accepted and stored as 12.5, and the blanks around the observation are
  // trimmed.
  f->findChild<QLineEdit*>("moyenne")->setText("12,5");
  f->findChild<QPlainTextEdit*>("observation")->setPlainText(" Bon cardio ");
  cliquer(f, "enregistrerTest");
  ASSERT_TRUE(attendreQue([e] { return e->tests().size() == 1; }));
  EXPECT_EQ(Avis::dernier(), "Test enregistré ✔");
  const Row t = DatabaseService::instance().rawQuery("SELECT * FROM tests_niveau_salle").value(0);
  EXPECT_DOUBLE_EQ(t.value("moyenne").toDouble(), 12.5);
  // A typed coach is stored by name with no identifier, unlike one chosen from the list.
  EXPECT_EQ(t.value("iu_coach"), "");
  EXPECT_EQ(t.value("coach"), "Caissier");
  EXPECT_EQ(t.value("observation"), "Bon cardio");
  EXPECT_TRUE(e->findChild<QLabel*>("progression")->text().isEmpty());

  // With an active coach the choice is required; a test of another branch shows too.
  FicheCoachSalle c;
  c.nom = "Coach Max";
  attendre(SalleDonnees(ContexteSalle::lire()).ajouterCoach(c));
  // Dated 1 March, this row becomes the member's first test, so progress is measured from its 10:
  // 12.5 − 10 = 2.5.
  semis(DatabaseService::instance())
      .rawUpdate(
          "INSERT INTO tests_niveau_salle (iu_abonne, date_test, moyenne, idm, id_suc, status, iu) VALUES "
          "(?, '2026-03-01', 10, 'M1', 'S2', '0', 'T0')",
          {ali.value("iu")});
  // A new screen is opened so that it loads the coach and the row added since the first one.
  auto* e2 = new TestsNiveauSalleScreen(ali);
  _nav->push(e2);
  ASSERT_TRUE(attendreQue([e2] { return !e2->chargement() && e2->tests().size() == 2; }));
  EXPECT_EQ(e2->findChild<QLabel*>("progression")->text(), "▲ +2,5 depuis le 1er test");
  // The chart runs from the oldest test to the newest, the reverse of the list checked below.
  EXPECT_EQ(e2->findChild<GraphiqueSeries*>("courbeTests")->donnees().etiquettesX,
            QStringList({"03-01", "03-14"}));
  EXPECT_EQ(e2->findChildren<QLabel*>("noteTest").value(0)->text(), "12,5");  // newest first
  capturerSalle(e2, "tests_detail");
  f = e2->_addTest();
  f->findChild<QLineEdit*>("moyenne")->setText("15");
  cliquer(f, "enregistrerTest");
  // The average is valid this time, so the refusal comes from the coach: none is selected in
  // advance, even when there is just one.
  EXPECT_EQ(Avis::dernier(), "Veuillez choisir le coach.");
  f->findChild<QComboBox*>("coach")->setCurrentIndex(0);
  capturerSalle(f, "nouveau_test");
  cliquer(f, "enregistrerTest");
  ASSERT_TRUE(attendreQue([e2] { return e2->tests().size() == 3; }));
  // A coach picked from the list is stored with both name and identifier.
  EXPECT_EQ(nombre("tests_niveau_salle", "coach='Coach Max' AND iu_coach<>''"), 1);
}

TEST_F(TestsNiveauSalle, EnLigneLaMoyenneVoyageAvecUneDecimale) {
  enLigne();
  auto* e = new TestsNiveauSalleScreen(ali);
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  // A whole number must be sent with its decimal, so 15 travels as "15.0".
  attendre(e->_saveTest("Max", "2026-03-14", "", "", 15));
  for (const RequeteHttp& r : serveurEssai().requetesRecues("/meruva/mob/api_salle_sport_mobile.php")) {
    if (r.valeur("action") == "add_test") {
      EXPECT_EQ(r.valeur("moyenne"), "15.0");
    }
    if (r.valeur("action") == "get_tests") {
      // The tests are requested without a branch, so those taken at other branches of the firm can
      // be returned too.
      EXPECT_FALSE(r.aChamp("id_suc"));
    }
  }
  ASSERT_TRUE(attendreQue([e] { return e->tests().size() == 1; }));
  // An empty JSON array with status 200 is not a confirmation, and the save has to report a
  // failure.
  serveurEssai().setComportement("/meruva/mob/api_salle_sport_mobile.php",
                                 {0, 200, "[]", "application/json"});
  attendre(e->_saveTest("Max", "2026-03-14", "", "", 14));
  EXPECT_EQ(Avis::dernier(), "Erreur : Échec enregistrement");
}

}  // namespace testsNiveauTest
