/*
 * Drives the school fee screen through its dialogs as a user would, then checks the row stored in
 * fraisAutres and what the cards and the table show. Each test seeds local rows, opens the screen,
 * fills the add or edit dialog, and saves. The class sheet hands its ticks back to the portee
 * field of the dialog beneath it, and saving writes them as one comma-separated list of codes.
 * Several steps finish in the event loop, so those lookups must come after a wait.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "core/lecteur_nombre.h"
#include "secteurs/ecole/frais_screen.h"
#include "structure_support.h"
#include "ui/carte_glissante.h"

class FraisEcole : public TestStructureEcole {
 protected:
  // Looks the dialog up as soon as the click returns, without waiting, so the add dialog has to
  // open synchronously.
  QDialog* ajout(FraisScreen* e) {
    e->findChild<QPushButton*>("ajouter")->click();
    return dialogue("dialogueAjout");
  }
  // The read-only looking field works as a button: a mouse click on it opens the sheet. The wait's
  // result is dropped, so a sheet that did not open comes back as null for the caller to check.
  static QDialog* feuilleClasses(QDialog* d) {
    QTest::mouseClick(d->findChild<QLineEdit*>("porteeClasses"), Qt::LeftButton);
    attendreQue([] { return dialogue("choixClasses") != nullptr; });
    return dialogue("choixClasses");
  }
  static QString titreClasses(QDialog* f) { return f->findChild<QLabel*>("titreClasses")->text(); }
  // Matches on the "code" property and not on the label, so the names shown may change freely. A
  // code with no box gives null.
  static QCheckBox* caseDe(QDialog* f, const QString& code) {
    for (auto* c : f->findChildren<QCheckBox*>("classe"))
      if (c->property("code") == code) return c;
    return nullptr;
  }
  // With no matching line, value(0) gives an empty Row instead of failing, which lets isEmpty()
  // stand for "nothing was saved".
  static Row frais(const QString& code) {
    return lignesLocales("SELECT * FROM fraisAutres WHERE code=?", {code}).value(0);
  }
  // For entries expected to pass: the dialog hiding is the sign that the save is over. A refused
  // entry leaves it visible, and the row checks that follow would then read old or absent data.
  void enregistrer(QDialog* d) {
    d->findChild<QPushButton*>("principal")->click();
    attendreQue([d] { return !d->isVisible(); });
  }
};

// "Tout cocher" takes the classes in the list's order; single ticks keep the order ticked.
TEST_F(FraisEcole, ClassesConcerneesDansLOrdre) {
  // The codes are out of order on purpose, so the stored "C3,C1,C5,C2,C4" cannot come from sorting
  // codes. The names mix cases: a case-sensitive sort would put "bravo" and "delta" after "Echo".
  const QStringList codes{"C3", "C1", "C5", "C2", "C4"};
  const QStringList nomsClasses{"Alpha", "bravo", "Charlie", "delta", "Echo"};
  for (int i = 0; i < 5; ++i)
    semerLocal("classes", {{"nom", nomsClasses[i]}, {"code", codes[i]}, {"iu", codes[i]}});
  auto* e = ouvrir<FraisScreen>();
  QDialog* d = ajout(e);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLineEdit*>("porteeClasses")->text(), "Toutes les classes");
  QDialog* f = feuilleClasses(d);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(titreClasses(f), "Classes concernées (0)");
  f->findChild<QPushButton*>("toutCocher")->click();
  EXPECT_EQ(titreClasses(f), "Classes concernées (5)");
  EXPECT_TRUE(caseDe(f, "C4")->isChecked());
  f->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([] { return dialogue("choixClasses") == nullptr; }));
  EXPECT_EQ(d->findChild<QLineEdit*>("porteeClasses")->text(), "5 classe(s) sélectionnée(s)");
  d->findChild<QLineEdit*>("nom")->setText("Examen");
  d->findChild<QLineEdit*>("code")->setText("EX");
  // The space groups thousands and must not cut the number: 15000 is stored.
  d->findChild<QLineEdit*>("montant")->setText("15 000");
  auto* concerne = d->findChild<QComboBox*>("concerne");
  concerne->setCurrentIndex(concerne->findData("nouveaux"));
  enregistrer(d);
  EXPECT_EQ(frais("EX").value("portee_classes"), "C3,C1,C5,C2,C4");
  EXPECT_EQ(frais("EX").value("montant").toDouble(), 15000);
  EXPECT_EQ(frais("EX").value("public_cible"), "nouveaux");

  ASSERT_TRUE(attendrePret(e));
  d = ajout(e);
  f = feuilleClasses(d);
  // Ticked C5, C3, C2, then C5 is taken out: C3 and C2 stay in the order they were ticked, and the
  // title counts two.
  caseDe(f, "C5")->setChecked(true);
  caseDe(f, "C3")->setChecked(true);
  caseDe(f, "C2")->setChecked(true);
  caseDe(f, "C5")->setChecked(false);
  EXPECT_EQ(titreClasses(f), "Classes concernées (2)");
  f->close();  // however the sheet closes, the field follows
  ASSERT_TRUE(attendreQue(
      [d] { return d->findChild<QLineEdit*>("porteeClasses")->text() == "2 classe(s) sélectionnée(s)"; }));
  d->findChild<QLineEdit*>("nom")->setText("Sport");
  d->findChild<QLineEdit*>("code")->setText("SP");
  d->findChild<QLineEdit*>("montant")->setText("2 500,50");
  enregistrer(d);
  EXPECT_EQ(frais("SP").value("portee_classes"), "C3,C2");
  EXPECT_EQ(frais("SP").value("montant").toDouble(), 2500.5);
}

TEST_F(FraisEcole, PorteeRelueSansMorceauxVidesEtSansClasse) {
  // Splitting " A, ,B " on commas gives " A", " " and "B ". Trimmed, with the blank piece dropped,
  // two codes remain, hence the count of 2 and the clean "A,B" written back on saving.
  semer("fraisAutres", {{"nom", "Tenue"},
                        {"code", "TN"},
                        {"iu", "T1"},
                        {"montant", 20},
                        {"devise", "USD"},
                        {"portee_classes", " A, ,B "},
                        {"public_cible", "anciens"}});
  auto* e = ouvrir<FraisScreen>();
  e->ouvrirModification(e->lignes().value(0));
  QDialog* d = dialogue("dialogueModification");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<QLabel*>("titreDialogue")->text(), "Modifier un frais : Tenue");
  EXPECT_EQ(d->findChild<QLineEdit*>("porteeClasses")->text(), "2 classe(s) sélectionnée(s)");
  EXPECT_EQ(d->findChild<QComboBox*>("concerne")->currentData().toString(), "anciens");
  EXPECT_EQ(d->findChild<QLineEdit*>("montant")->text(), "20.0");
  // No class recorded: said, and the selection stays.
  QTest::mouseClick(d->findChild<QLineEdit*>("porteeClasses"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucune classe enregistrée."; }));
  EXPECT_EQ(dialogue("choixClasses"), nullptr);
  // Codes A and B match no class here, yet saving must keep them, along with the target public and
  // the currency that nobody touched.
  enregistrer(d);
  EXPECT_EQ(frais("TN").value("portee_classes"), "A,B");
  EXPECT_EQ(frais("TN").value("public_cible"), "anciens");
  EXPECT_EQ(frais("TN").value("devise"), "USD");
}

// The amount as people type it, refused with its reason when it is no fee (nothing saved); a
// blank name is refused before anything is saved.
TEST_F(FraisEcole, MontantNomEtDerniereDevise) {
  auto* e = ouvrir<FraisScreen>();
  QDialog* d = ajout(e);
  // No currency is preselected on a first fee; the add dialog opened after a save, further down,
  // starts on the last one used.
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentIndex(), -1);
  d->findChild<QLineEdit*>("nom")->setText("   ");
  d->findChild<QPushButton*>("principal")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez saisir le nom du frais");
  // The button must come back after a refusal, or the user could not correct the name and try
  // again.
  EXPECT_TRUE(d->findChild<QPushButton*>("principal")->isEnabled());
  d->findChild<QLineEdit*>("nom")->setText("Minerval");
  d->findChild<QLineEdit*>("code")->setText("MN");
  // The same dialog takes every entry in turn, so each refusal must replace the previous message
  // under the field.
  for (const auto& [saisi, refus] :
       {std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
        std::pair{"-45,5", "Montant : un montant ne peut pas être négatif."},
        std::pair{"", "Montant : montant requis."}, std::pair{"0,001", "Montant : deux décimales au plus."},
        std::pair{"1 000 000 000 001", "Montant : le montant est trop élevé."}}) {
    d->findChild<QLineEdit*>("montant")->setText(saisi);
    d->findChild<QPushButton*>("principal")->click();
    // Runs what the click left pending, so that a dialog wrongly on its way to closing would be
    // seen as closed by the next check.
    epuiserEvenements();
    EXPECT_TRUE(d->isVisible()) << saisi;
    EXPECT_EQ(erreurChampTexte(d->findChild<QLineEdit*>("montant")), refus) << saisi;
  }
  EXPECT_TRUE(frais("MN").isEmpty());
  d->findChild<QLineEdit*>("montant")->setText("1,5");
  d->findChild<QComboBox*>("devise")->setCurrentText("FC");
  enregistrer(d);
  EXPECT_EQ(frais("MN").value("montant").toDouble(), 1.5);
  EXPECT_EQ(frais("MN").value("devise"), "FC");
  EXPECT_EQ(e->derniereDevise(), "FC");
  ASSERT_TRUE(attendrePret(e));
  d = ajout(e);
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "FC");
  d->close();

  // A fee without currency reads its amount alone, in the card and in the table.
  semerLocal("fraisAutres",
             {{"nom", "Bulletin"}, {"code", "BU"}, {"iu", "B1"}, {"montant", 1500}, {"devise", ""}});
  // The row was seeded behind the open screen's back; leaving and reopening makes a new screen
  // read it.
  _nav->back();
  e = ouvrir<FraisScreen>();
  QStringList montants;
  for (auto* c : e->findChildren<CarteGlissante*>("carte"))
    montants << c->findChild<QLabel*>("sousCarte")->text();
  // U+202F groups the thousands and U+00A0 stands before the currency. With an empty currency
  // neither that space nor anything else follows the amount.
  EXPECT_EQ(montants, QStringList({"Montant: 1\u202F500,00", "Montant: 1,50\u00a0FC"}));
  _nav->resize(900, 700);
  ASSERT_TRUE(attendreQue([e] { return e->page() == "table"; }));
  auto* table = e->findChild<QTableWidget*>("tableListe");
  EXPECT_EQ(table->item(0, 1)->text(), "1\u202F500,00");
}

TEST_F(FraisEcole, ChoixDeLaDevise) {
  semerLocal("fraisAutres",
             {{"nom", "Tenue"}, {"code", "TN"}, {"iu", "T1"}, {"montant", 20}, {"devise", "USD"}});
  auto* e = ouvrir<FraisScreen>();
  e->ouvrirModification(e->lignes().value(0));
  QDialog* d = dialogue("dialogueModification");
  // The edit dialog holds the currency in a line edit that opens a sheet, whereas the add dialog
  // uses a combo box under the same object name.
  auto* devise = d->findChild<QLineEdit*>("devise");
  QTest::mouseClick(devise, Qt::LeftButton);
  QDialog* f = dialogue("choixDevise");
  ASSERT_NE(f, nullptr);
  // A lowercase "f" must find both "FC" and "FCFA": the search ignores case.
  f->findChild<QLineEdit*>("rechercheDevise")->setText("f");
  QStringList visibles;
  for (auto* b : f->findChildren<QPushButton*>("devise"))
    if (b->isVisibleTo(f)) visibles << b->text();
  EXPECT_EQ(visibles, QStringList({"FC", "FCFA"}));
  // The filter hides buttons without removing them, so findChildren still returns the full list
  // and index 3 counts the hidden ones too.
  f->findChildren<QPushButton*>("devise")[3]->click();
  EXPECT_EQ(devise->text(), "FCFA");
  d->close();
}
