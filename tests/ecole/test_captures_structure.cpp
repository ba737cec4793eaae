/*
 * Opens the year, section, option, class and fee screens on seeded data and captures their lists,
 * dialogs and pickers. Each list goes through listes(), which checks the page shown at a narrow
 * and at a wide size before capturing it, and hands the screen back for its dialogs to be opened.
 * The second test ends by withdrawing the fees and classes to capture the empty pages. Nothing
 * runs unless MERUVA_CAPTURES is set.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/sections_screen.h"
#include "structure_support.h"

// Every list, form and picker, light and dark, for review under MERUVA_CAPTURES; the checks keep
// the captured states honest.
class CapturesStructure : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    // Skipping here leaves SetUp before any seeding, and GoogleTest then does not run the test
    // body.
    if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "MERUVA_CAPTURES absent";
    // The first pair names its type so that the element type of the list can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [nom, code] :
         {std::pair{"2026-2027", "A26"}, {"2025-2026", "A25"}, {"2024-2025", "A24"}})
      semerLocal("anneescolaire", {{"nom", nom}, {"code", code}, {"iu", code}});
    semerLocal("sections", {{"nom", "Scientifique"}, {"code", "SC"}, {"iu", "S1"}});
    semerLocal("sections", {{"nom", "Littéraire"}, {"code", "LT"}, {"iu", "S2"}});
    // The tables are linked by code, not by iu or name: an option holds its section's code, a
    // class its option's code in optiona, and a fee the class codes in portee_classes.
    semerLocal("optionsEcole", {{"nom", "Biochimie"}, {"code", "BIO"}, {"section", "SC"}, {"iu", "O1"}});
    semerLocal("optionsEcole", {{"nom", "Latin-Philo"}, {"code", "LAT"}, {"section", "LT"}, {"iu", "O2"}});
    semerLocal("classes", {{"nom", "1re Biochimie"}, {"code", "1BIO"}, {"optiona", "BIO"}, {"iu", "C1"}});
    semerLocal("classes", {{"nom", "2e Biochimie"}, {"code", "2BIO"}, {"optiona", "BIO"}, {"iu", "C2"}});
    semerLocal("classes", {{"nom", "1re Latin-Philo"}, {"code", "1LAT"}, {"optiona", "LAT"}, {"iu", "C3"}});
    semerLocal(
        "fraisAutres",
        {{"nom", "Examen d'État"}, {"code", "EXE"}, {"montant", 150}, {"devise", "USD"}, {"iu", "F1"}});
    semerLocal("fraisAutres", {{"nom", "Tenue scolaire"},
                               {"code", "TEN"},
                               {"montant", 25000},
                               {"devise", "FC"},
                               {"portee_classes", "1BIO,1LAT"},
                               {"iu", "F2"}});
    // The split by year differs from the split by class: pupils 0 to 4 entered in A26 and 5 and 6
    // in A25, while 0 to 3 are in 1BIO and 4 to 6 in 1LAT. Every count is thus 5 and 2, or 4 and
    // 3.
    for (int i = 0; i < 7; ++i)
      semerLocal("apprenants", {{"code", QString("E%1").arg(i)},
                                {"nom", "Élève"},
                                {"annee_entree", i < 5 ? "A26" : "A25"},
                                {"section", i < 4 ? "SC" : "LT"},
                                {"optiona", i < 4 ? "BIO" : "LAT"},
                                {"classe", i < 4 ? "1BIO" : "1LAT"}});
  }

  template <typename T>
  T* listes(const QString& nom) {
    // Sized before the screen opens, so that its first page is already the narrow one, the cards.
    _nav->resize(430, 760);
    auto* e = ouvrir<T>();
    EXPECT_EQ(e->page(), "cartes");
    capturer(_nav, nom + "_cartes");
    _nav->resize(1000, 700);
    // The page changes only once the resize has been handled, hence a wait here where the cards
    // were checked directly.
    EXPECT_TRUE(attendreQue([e] { return e->page() == "table"; }));
    capturer(_nav, nom + "_table");
    // Back to the narrow size, which the window keeps while the caller opens dialogs.
    _nav->resize(430, 760);
    epuiserEvenements();
    return e;
  }
  // Returns void because ASSERT_NE needs it; events are drained before the capture so that the
  // dialog is fully laid out and painted.
  void formulaire(const QString& objet, const QString& nom) {
    QDialog* d = dialogue(objet);
    ASSERT_NE(d, nullptr) << objet.toStdString();
    epuiserEvenements();
    capturer(d, nom);
  }
};

TEST_F(CapturesStructure, AnneesSectionsOptions) {
  auto* a = listes<AnneesScreen>("annees");
  a->ouvrirAjout();
  formulaire("dialogueAjout", "annees_ajout");
  dialogue("dialogueAjout")->close();
  // The second row of the list; value() gives an empty row instead of failing if the list is
  // shorter.
  a->ouvrirModification(a->lignes().value(1));
  formulaire("dialogueModification", "annees_modification");
  dialogue("dialogueModification")->close();
  a->ouvrirSuppression(a->lignes().value(1));
  formulaire("dialogueSuppression", "annees_suppression");
  dialogue("dialogueSuppression")->close();

  auto* s = listes<SectionsScreen>("sections");
  s->ouvrirAjout();
  formulaire("dialogueAjout", "sections_ajout");
  dialogue("dialogueAjout")->close();

  auto* o = listes<OptionsScreen>("options");
  o->ouvrirAjout();
  QDialog* d = dialogue("dialogueAjout");
  capturer(d, "options_ajout");
  // The section field opens its picker on a click, so a real mouse event is sent to the field
  // instead of calling a method of the screen.
  QTest::mouseClick(d->findChild<QLineEdit*>("section"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogue("choixSection") != nullptr; }));
  formulaire("choixSection", "options_choix_section");
}

TEST_F(CapturesStructure, ClassesFraisEtVide) {
  auto* c = listes<ClassesScreen>("classes");
  c->ouvrirAjout();
  QDialog* d = dialogue("dialogueAjout");
  capturer(d, "classes_ajout");
  QTest::mouseClick(d->findChild<QLineEdit*>("option"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogue("choixOption") != nullptr; }));
  formulaire("choixOption", "classes_choix_option");
  // The picker is closed before the form that opened it.
  dialogue("choixOption")->close();
  d->close();

  auto* f = listes<FraisScreen>("frais");
  f->ouvrirAjout();
  d = dialogue("dialogueAjout");
  capturer(d, "frais_ajout");
  QTest::mouseClick(d->findChild<QLineEdit*>("porteeClasses"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogue("choixClasses") != nullptr; }));
  // All classes are ticked first, so the capture shows the picker with a selection.
  dialogue("choixClasses")->findChild<QPushButton*>("toutCocher")->click();
  formulaire("choixClasses", "frais_choix_classes");
  dialogue("choixClasses")->close();
  d->close();
  f->ouvrirModification(f->lignes().value(1));
  d = dialogue("dialogueModification");
  capturer(d, "frais_modification");
  QTest::mouseClick(d->findChild<QLineEdit*>("devise"), Qt::LeftButton);
  formulaire("choixDevise", "frais_choix_devise");
  dialogue("choixDevise")->close();
  d->close();

  // Rows with status '1' are no longer listed, which empties both lists without deleting anything.
  // New screens are opened afterwards, since those already open were loaded with the old rows.
  DatabaseService::instance().execute("UPDATE fraisAutres SET status='1'");
  DatabaseService::instance().execute("UPDATE classes SET status='1'");
  _nav->resize(430, 760);
  auto* vide = ouvrir<FraisScreen>();
  EXPECT_EQ(vide->page(), "vide");
  capturer(_nav, "frais_vide");
  auto* videC = ouvrir<ClassesScreen>();
  EXPECT_EQ(videC->page(), "vide");
  capturer(_nav, "classes_vide");
}
