/*
 * Checks how amounts, counts, rates and dates typed in the product forms are read, refused or
 * stored. Wrong entries are tried one at a time on an otherwise valid form, and the message under
 * the field is compared word for word. The tables are then read to show that no refusal wrote
 * anything, before a valid save proves that the same form still works. The edit fixture builds on
 * the add fixture, adding one stored product and reusing its helpers and teardown. Leaving the
 * edit form with Escape is covered too, with its question when something has changed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/database_service.h"
#include "core/lecteur_nombre.h"
#include "produits/ajouter_produit_screen.h"
#include "produits/modifier_produit_screen.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"

namespace montantsSaisisTest {

namespace {

// Visible windows only: tests wait for a non-null result to know that a dialog has opened, and for
// null to know that it has closed.
QDialog* dialogue(const char* nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(nom)) return qobject_cast<QDialog*>(w);
  return nullptr;
}

QLineEdit* champSaisie(QWidget* e, const char* nom) {
  return e->findChild<QLineEdit*>(QString::fromLatin1(nom));
}

// A label that is present but hidden counts as no refusal, so text left over from an earlier error
// cannot pass for a current one. Without a visible label the result is empty, which matches none
// of the expected messages.
QString refusSous(QWidget* e, const char* nom) {
  const QLabel* l = erreurChamp::etiquette(champSaisie(e, nom));
  return l && l->isVisible() ? l->text() : QString();
}

// What each field typed wrong must say, under it, for the product forms.
struct Refus {
  const char* champ;
  const char* saisi;
  // Compared in full, accents and quotation marks included. The literals are UTF-8 and therefore
  // read with fromUtf8.
  const char* message;
};

class MontantsSaisisProduit : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=F1", "idsuc=S1", "devise=FC", "nom=Awa"});
    // A bare widget takes the place of the product list under its page name, so leaving a form
    // lands on a page that loads nothing. The registration outlives the fixture object, hence its
    // removal in TearDown.
    Pages::enregistrer(QStringLiteral("ProduitsScreen"), [](const QVariantMap&) {
      auto* w = new QWidget;
      w->setObjectName(QStringLiteral("ProduitsScreen"));
      return w;
    });
    auto& db = DatabaseService::instance();
    db.execute(
        QStringLiteral("INSERT INTO categories (categorie, idm, status, id_enligne, iu, etat) VALUES "
                       "('Boissons', 'F1', '0', 'A1', 'A1', 'ok')"));
  }
  void TearDown() override {
    // Closing is repeated until no visible dialog of that name is left, with events drained each
    // time, and is done before the navigator and its screens go.
    for (const char* d :
         {"dialogueDate", "feuilleCoutRevient", "questionQuitterModification", "progressionModification"})
      while (QDialog* v = dialogue(d)) v->done(QDialog::Rejected), epuiserEvenements();
    _nav.reset();
    Pages::retirer(QStringLiteral("ProduitsScreen"));
    // A pass a save set off ends here, not in the next test, against its server.
    EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
    AutoSyncService::instance().reinitialiser();
    TestServeurEssai::TearDown();
  }

  // COUNT(*) gives one row even on an empty table, so first() is valid here and the result is 0.
  static int produits() {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits"))
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  }

  // Returns once the form says it is ready; clicking or typing earlier would race with its
  // loading. The form is the sole page of a new navigator, and a later call to either opening
  // helper replaces that navigator.
  AjouterProduitScreen* ouvrirAjout() {
    _nav.reset(ouvrirNavigateur(760, 900));
    auto* e = new AjouterProduitScreen;
    _nav->replaceAll(e);
    EXPECT_TRUE(attendreQue([&] { return e->pret(); }));
    epuiserEvenements();
    return e;
  }

  // The row is passed in, not read again, so a test decides which state of the product the form
  // starts from.
  ModifierProduitScreen* ouvrirModification(const Row& ligne) {
    _nav.reset(ouvrirNavigateur(760, 900));
    auto* e = new ModifierProduitScreen(ligne);
    _nav->replaceAll(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }

  std::unique_ptr<Navigateur> _nav;
};

// Every money field of the new product is read by the one reader and names itself; counts, points
// and the tax rate refuse letters and negatives. Nothing is written until all are right, then
// "1 500,50" is 1500.5.
TEST_F(MontantsSaisisProduit, AjoutRefuseParChampPuisLitLesGroupes) {
  auto* e = ouvrirAjout();
  // Puts the whole form back to valid values before each case, so the one wrong entry set
  // afterwards is the sole reason for a refusal. Without it, "abc" left in the cost field would
  // also stop the cases that follow.
  const auto remplir = [&] {
    champSaisie(e, "champNom")->setText(QStringLiteral("Huile 1 l"));
    champSaisie(e, "champCoutRevient")->setText(QStringLiteral("1 000"));
    champSaisie(e, "champPrixVente")->setText(QStringLiteral("1 500,50"));
    champSaisie(e, "champQuantite")->setText(QStringLiteral("4"));
    e->findChild<QComboBox*>(QStringLiteral("choixCategorie"))->setCurrentText(QStringLiteral("Boissons"));
    // These may stay empty. Clearing them removes what an earlier case typed there.
    for (const char* c : {"champRemise", "champTva", "champStockMinimum"}) champSaisie(e, c)->clear();
  };
  // Two kinds of message are expected. Money fields name themselves and give the reason, such as a
  // third decimal in "0,001"; the tax rate, the quantity and the minimum stock give a short
  // message without a name.
  const Refus cas[] = {
      {"champPrixVente", "-5000", "Prix de vente : un montant ne peut pas être négatif."},
      {"champCoutRevient", "abc", "Coût de revient : « abc » n'est pas un nombre."},
      {"champRemise", "0,001", "Remise programmée : deux décimales au plus."},
      {"champRemise", "-10", "Remise programmée : un montant ne peut pas être négatif."},
      {"champRemise", "dix", "Remise programmée : « dix » n'est pas un nombre."},
      {"champTva", "-16", "Ne peut pas être négatif"},
      {"champQuantite", "-3", "Ne peut pas être négatif"},
      {"champStockMinimum", "cinq", "Nombre invalide"},
  };
  auto* enregistrer = e->findChild<QPushButton*>(QStringLiteral("enregistrerProduit"));
  for (const Refus& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " " + c.saisi);
    remplir();
    champSaisie(e, c.champ)->setText(QString::fromUtf8(c.saisi));
    enregistrer->click();
    epuiserEvenements();
    EXPECT_EQ(refusSous(e, c.champ), QString::fromUtf8(c.message));
    // No progress dialog means that the save stopped at the check and did not start.
    EXPECT_EQ(dialogue("progressionProduit"), nullptr);
  }
  EXPECT_EQ(produits(), 0);

  remplir();
  champSaisie(e, "champRemise")->setText(QStringLiteral("12,25"));
  // Made before the click so that the end signal cannot be missed.
  QSignalSpy fin(e, &AjouterProduitScreen::enregistrementTermine);
  enregistrer->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("✅ Produit ajouté avec succès !"));
  // The table was empty just before, so the first row is the product saved here.
  const Row p = DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM produits")).first();
  // The space is a group separator and the comma the decimal mark: "1 500,50" gives 1500.5, "1
  // 000" gives 1000 and "12,25" gives 12.25.
  EXPECT_DOUBLE_EQ(p.value(QStringLiteral("pv")).toDouble(), 1500.5);
  EXPECT_DOUBLE_EQ(p.value(QStringLiteral("pa")).toDouble(), 1000);
  EXPECT_DOUBLE_EQ(p.value(QStringLiteral("remise")).toDouble(), 12.25);
}

// A charge line of the cost sheet is an amount: a third decimal is refused with its reason and
// the sheet stays, its total not carried to the form.
TEST_F(MontantsSaisisProduit, LigneDeChargeRefuseeGardeLaFeuille) {
  auto* e = ouvrirAjout();
  champSaisie(e, "champCoutRevient")->setText(QStringLiteral("100"));
  e->findChild<QToolButton*>(QStringLiteral("composerCoutRevient"))->click();
  QDialog* f = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (f = dialogue("feuilleCoutRevient")) != nullptr; }));
  auto* reporter = f->findChild<QPushButton*>(QStringLiteral("reporterCoutRevient"));
  // The sheet's button is disabled at first, and click() does nothing on a disabled button, so the
  // test waits for it.
  ASSERT_TRUE(attendreQue([&] { return reporter->isEnabled(); }));
  // The charge lines share one object name, so the list is fetched and the first is used.
  const QList<QLineEdit*> montants = f->findChildren<QLineEdit*>(QStringLiteral("montantCharge"));
  ASSERT_FALSE(montants.isEmpty());
  QLineEdit* ligne = montants.first();
  ligne->clear();
  ligne->setFocus();
  // Typed key by key, as setText() would not emit the textEdited signal that real typing does.
  QTest::keyClicks(ligne, QStringLiteral("0,001"));
  reporter->click();
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  // Here the reason is shown as a notice, not under the field as in the forms.
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Montant : deux décimales au plus."));
  EXPECT_EQ(champSaisie(e, "champCoutRevient")->text(), QStringLiteral("100"));
}

// Adds one stored product to the add fixture, whose SetUp must run first because it opens the
// database. TearDown is inherited, so dialogs of the edit form are in its list as well.
class MontantsSaisisModification : public MontantsSaisisProduit {
 protected:
  void SetUp() override {
    MontantsSaisisProduit::SetUp();
    auto& db = DatabaseService::instance();
    // The discount of 5 and the minimum stock of 2 are not zero, so a refused entry wrongly stored
    // as 0 would show up in the comparison. No tax rate is given.
    db.insert(QStringLiteral("produits"), {{"produit", "Savon"},
                                           {"barcode", "123"},
                                           {"pa", 80.0},
                                           {"pv", 100.0},
                                           {"prix_gros", 90.0},
                                           {"idm", "F1"},
                                           {"id_suc", "S1"},
                                           {"status", 0},
                                           {"qte", 0},
                                           {"etat", "ok"},
                                           {"nature", "Produit"},
                                           {"devise", "FC"},
                                           {"id_categorie", "A1"},
                                           {"remise", 5.0},
                                           {"stoc_risque", 2}});
    _ligne = ligne();
  }
  // Reads the product again at each call. _ligne keeps the state from before the form was used, so
  // comparing the two shows what was written.
  static Row ligne() {
    return DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM produits")).first();
  }
  // Does not wait for a save to finish; it drains pending events and tells whether the end signal
  // came. That suits refusals, which are expected to stop at once. The valid save below waits with
  // its own spy.
  static bool modifier(ModifierProduitScreen* e) {
    QSignalSpy fin(e, &ModifierProduitScreen::enregistrementTermine);
    e->findChild<QPushButton*>(QStringLiteral("modifierProduit"))->click();
    epuiserEvenements();
    return !fin.isEmpty();
  }
  Row _ligne;
};

TEST_F(MontantsSaisisModification, RefusNommesEtRienDEcrit) {
  auto* e = ouvrirModification(_ligne);
  const Refus cas[] = {
      {"champPrixVente", "-5000", "Prix de vente : un montant ne peut pas être négatif."},
      {"champPrixVente", "0,001", "Prix de vente : deux décimales au plus."},
      {"champRemise", "cinq", "Remise programmée : « cinq » n'est pas un nombre."},
      {"champTva", "-16", "Ne peut pas être négatif"},
      // Letters were stored as a minimum of 0.
      {"champStockMinimum", "deux", "Veuillez saisir un nombre valide"},
      {"champStockMinimum", "-2", "Ne peut pas être négatif"},
  };
  for (const Refus& c : cas) {
    SCOPED_TRACE(std::string(c.champ) + " " + c.saisi);
    QLineEdit* champ = champSaisie(e, c.champ);
    // The original text is put back after each case, so the next one again has a single wrong
    // field. The form is opened once and keeps its state throughout the loop.
    const QString avant = champ->text();
    champ->setText(QString::fromUtf8(c.saisi));
    EXPECT_FALSE(modifier(e));
    EXPECT_EQ(refusSous(e, c.champ), QString::fromUtf8(c.message));
    champ->setText(avant);
  }
  const Row apres = ligne();
  // The wholesale price is checked too because typing a selling price changes it in the form.
  // Values are compared as numbers, so a missing tax rate and a rate of 0 count as equal.
  for (const char* cle : {"pv", "prix_gros", "remise", "tva", "stoc_risque"})
    EXPECT_EQ(apres.value(QLatin1String(cle)).toDouble(), _ligne.value(QLatin1String(cle)).toDouble()) << cle;

  // The form was refused six times and must still save. No branch rows are seeded, so the changed
  // price is saved without a question about its scope.
  champSaisie(e, "champPrixVente")->setText(QStringLiteral("1 500,50"));
  champSaisie(e, "champStockMinimum")->setText(QStringLiteral("3"));
  QSignalSpy fin(e, &ModifierProduitScreen::enregistrementTermine);
  e->findChild<QPushButton*>(QStringLiteral("modifierProduit"))->click();
  ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
  EXPECT_DOUBLE_EQ(ligne().value(QStringLiteral("pv")).toDouble(), 1500.5);
  EXPECT_EQ(ligne().value(QStringLiteral("stoc_risque")).toInt(), 3);
}

// Escape on an unchanged form leaves at once; after a change it asks, "Rester" keeps what was
// typed and "Quitter" leaves. The calendar's Escape writes no date.
TEST_F(MontantsSaisisModification, EchapDemandeQuandUnChampAChange) {
  auto* e = ouvrirModification(_ligne);
  // Becomes null by itself if the form is deleted, which lets the test check that it survived
  // "Rester" before using the plain pointer again.
  QPointer<ModifierProduitScreen> garde(e);
  e->findChild<QLineEdit*>(QStringLiteral("champDateExpiration"))->setFocus();
  QTest::keyClick(champSaisie(e, "champDateExpiration"), Qt::Key_Return);
  QDialog* date = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (date = dialogue("dialogueDate")) != nullptr; }));
  // Sent to the calendar itself, which has the keyboard while a date is being chosen; the key must
  // close the dialog and leave the form open.
  QTest::keyClick(date->findChild<QWidget*>(QStringLiteral("calendrierExpiration")), Qt::Key_Escape);
  ASSERT_TRUE(attendreQue([] { return dialogue("dialogueDate") == nullptr; }));
  EXPECT_TRUE(champSaisie(e, "champDateExpiration")->text().isEmpty());
  EXPECT_FALSE(e->saisieModifiee());
  // A date set can be kept by "Annuler" and taken away by "Effacer".
  champSaisie(e, "champDateExpiration")->setText(QStringLiteral("2027-05-01"));
  // The order matters: "Annuler" comes first and keeps the date, so the second round still opens
  // on 2027-05-01 before "Effacer" empties the field.
  for (const auto& [bouton, attendu] :
       {std::pair{"annulerDateExpiration", "2027-05-01"}, std::pair{"effacerDateExpiration", ""}}) {
    SCOPED_TRACE(bouton);
    QTest::keyClick(champSaisie(e, "champDateExpiration"), Qt::Key_Return);
    ASSERT_TRUE(attendreQue([&] { return (date = dialogue("dialogueDate")) != nullptr; }));
    // The calendar must open on the date in the field: the text "2027-05-01" is read as year,
    // month, day.
    EXPECT_EQ(date->findChild<QCalendarWidget*>(QStringLiteral("calendrierExpiration"))->selectedDate(),
              QDate(2027, 5, 1));
    date->findChild<QPushButton*>(QLatin1String(bouton))->click();
    ASSERT_TRUE(attendreQue([] { return dialogue("dialogueDate") == nullptr; }));
    EXPECT_EQ(champSaisie(e, "champDateExpiration")->text(), QString::fromUtf8(attendu));
  }
  EXPECT_FALSE(e->saisieModifiee());  // cleared, it is as it came

  champSaisie(e, "champNom")->setFocus();
  // The keys are added at the end of the loaded name, so "Savon" becomes "Savon doux".
  QTest::keyClicks(champSaisie(e, "champNom"), QStringLiteral(" doux"));
  ASSERT_TRUE(e->saisieModifiee());
  QTest::keyClick(champSaisie(e, "champNom"), Qt::Key_Escape);
  QDialog* question = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (question = dialogue("questionQuitterModification")) != nullptr; }));
  // The button named "non" stays on the form, the one named "oui" leaves it.
  question->findChild<QPushButton*>(QStringLiteral("non"))->click();
  epuiserEvenements();
  ASSERT_FALSE(garde.isNull());
  EXPECT_EQ(_nav->courant(), e);
  EXPECT_EQ(champSaisie(e, "champNom")->text(), QStringLiteral("Savon doux"));
  // Staying must not use up the question: a second Escape on the same unsaved change asks again.
  QTest::keyClick(champSaisie(e, "champNom"), Qt::Key_Escape);
  ASSERT_TRUE(attendreQue([&] { return (question = dialogue("questionQuitterModification")) != nullptr; }));
  question->findChild<QPushButton*>(QStringLiteral("oui"))->click();
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != e; }));
  // Leaving drops what was typed; the stored name is unchanged.
  EXPECT_EQ(ligne().value(QStringLiteral("produit")).toString(), QStringLiteral("Savon"));

  // Unchanged: no question.
  auto* f = ouvrirModification(_ligne);
  // The form was just opened and nothing typed, so Escape leads straight to another page. The
  // check for the question comes after that change of page, when it would have had time to appear.
  QTest::keyClick(champSaisie(f, "champNom"), Qt::Key_Escape);
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != f; }));
  EXPECT_EQ(dialogue("questionQuitterModification"), nullptr);
}

}  // namespace

}  // namespace montantsSaisisTest
