/*
 * Checks the fixed-asset register on three levels: the book-value rule by itself, the reading of
 * the form's fields, and the page with its dialogs over a real table. Rows are put straight into
 * the table or saved through the form, then the tests read back what the labels show and what the
 * database holds. The clock stands at 20 March 2024 unless a test moves it, and the expected
 * amounts depend on that year. Page tests wait for loading to end before they look at any label,
 * because the list is filled by events.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/taches.h"
#include "depenses/immobilisation.h"
#include "depenses/immobilisation_page.h"
#include "depenses_fixture.h"
#include "support/fixtures.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

// Gives the tests rows to start from, an opened page and readers for what it displays. The page is
// a child of the _fenetre window, so it lives as long as that window and a new call to ouvrirPage
// replaces both.
class ImmobilisationTest : public EcranDepensesTest {
 protected:
  void SetUp() override {
    DepensesTest::SetUp();
    if (HasFatalFailure()) return;
  }
  // An asset row as stored, of firm M1 and branch S1 unless told.
  static void stocker(const QString& nom, const QString& date, double valeur, int duree,
                      const QString& suc = QStringLiteral("S1"), const QString& idm = QStringLiteral("M1")) {
    // The stored book value is the purchase value, whatever the age of the asset. A test that sees
    // 6000 for a 10000 purchase therefore proves that the page computes the value when it reads
    // the row. A duration of 0 stores an annual amount of 0 instead of dividing by it.
    base().insert(immobilisations::kTable,
                  {{QStringLiteral("nom_bien"), nom},
                   {QStringLiteral("categorie"), QStringLiteral("Véhicules")},
                   {QStringLiteral("date_acquisition"), date},
                   {QStringLiteral("type_amortissement"), QStringLiteral("Linéaire")},
                   {QStringLiteral("duree_amortissement"), duree},
                   {QStringLiteral("valeur_acquisition"), valeur},
                   {QStringLiteral("amortissement_annuel"), duree ? valeur / duree : 0},
                   {QStringLiteral("valeur_comptable"), valeur},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), suc}});
  }
  // Returns only after the page reports itself loaded and the pending events have run, so callers
  // can read the cards at once. The check is an EXPECT because a gtest ASSERT cannot be used in a
  // function that returns a value.
  ImmobilisationPage* ouvrirPage() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1024, 720);
    auto* page = new ImmobilisationPage(_fenetre.get());
    page->resize(1024, 720);
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return page->charge(); }));
    epuiserEvenements();
    return page;
  }
  // Lists the names in the order findChildren meets their labels. Tests compare whole lists, so a
  // card in another place fails them just as a missing card does.
  static QStringList noms(QWidget* page) {
    QStringList l;
    for (QLabel* n : page->findChildren<QLabel*>(QStringLiteral("nomBien")))
      if (n->parentWidget() && n->parentWidget()->parentWidget()) l << n->text();
    return l;
  }
  // The label is used without a null test, so the page must have been built with a child named
  // "sousTitre".
  static QString sousTitre(QWidget* page) {
    return page->findChild<QLabel*>(QStringLiteral("sousTitre"))->text();
  }
  // The page, with the dialog open over it drawn at its centre under a veil.
  static void capturer(QWidget* w, const QString& nom, QWidget* dialogueOuvert = nullptr) {
    // Pictures are drawn only when MERUVA_CAPTURES is set, so an ordinary run leaves here and the
    // calls cost nothing.
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    capturerImageDeuxThemes([=] { return imageAvec(w, dialogueOuvert, 110, PlaceDessus::Centre); },
                            QStringLiteral("immobilisations_") + nom, 60);
    epuiserEvenements();
  }
};

// Depreciation counts the difference between calendar years, not elapsed months. 10000 over 5
// years loses 2000 a year: 1 January 2022 is two years after 2020 and gives 6000, while 31
// December 2024 still counts four and gives 2000. In 2031 eleven years have passed, and the value
// stays at 0 instead of going below it.
TEST_F(ImmobilisationTest, BookValueDepreciatesByWholeCalendarYears) {
  Immobilisation i;
  i.dateAcquisition = QStringLiteral("2020-06-15");
  i.dureeAmortissement = 5;
  i.valeurAcquisition = 10000;
  const struct {
    QDate aujourdhui;
    double attendu;
  } cas[] = {{QDate(2020, 6, 15), 10000},
             {QDate(2022, 1, 1), 6000},
             {QDate(2024, 12, 31), 2000},
             {QDate(2025, 1, 1), 0},
             {QDate(2031, 5, 5), 0}};
  for (const auto& c : cas) {
    // The rule takes today's date from the application clock, so the clock has to be set before
    // each calculation.
    horloge::fixer(QDateTime(c.aujourdhui, QTime(9, 0)));
    EXPECT_TRUE(i.calculable());
    EXPECT_DOUBLE_EQ(i.calculValeurComptable(), c.attendu) << c.aujourdhui.toString().toStdString();
  }
  // Bought on 31 December: one year has passed on the next 1 January.
  i.dateAcquisition = QStringLiteral("2023-12-31");
  // One minute into the new year is enough for a full year's share of 2000 to go, although the
  // asset is a day old.
  horloge::fixer(QDateTime(QDate(2024, 1, 1), QTime(0, 1)));
  EXPECT_DOUBLE_EQ(i.calculValeurComptable(), 8000);
}

// Three rows the rule cannot use sit beside one it can: no duration, a date in another format, and
// a purchase after today. They must stay listed without breaking the page or the total.
TEST_F(ImmobilisationTest, RowsThatBreakTheRuleShowNoBookValueAndCountZero) {
  stocker(QStringLiteral("Camion"), QStringLiteral("2022-03-01"), 10000, 5);     // 6000 in 2024
  stocker(QStringLiteral("Sans durée"), QStringLiteral("2022-03-01"), 5000, 0);  // would divide by zero
  stocker(QStringLiteral("Date libre"), QStringLiteral("01/03/2022"), 5000, 5);
  stocker(QStringLiteral("Futur"), QStringLiteral("2025-01-01"), 5000, 5);
  auto* page = ouvrirPage();
  // Only the first row counts: 10000 over 5 years loses 2000 a year, and 2022 to 2024 is two
  // years, which leaves 6000.
  EXPECT_DOUBLE_EQ(page->totalValeurImmobilisations(), 6000);
  // Amounts use a narrow no-break space between thousands and a comma for decimals. An ordinary
  // space here would make the comparison fail.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 6\u202F000,00"));
  QStringList valeurs;
  for (QLabel* v : page->findChildren<QLabel*>(QStringLiteral("valeurComptable")))
    if (v->parentWidget()->parentWidget()) valeurs << v->text();
  // The labels come in the order the rows were inserted, and an unusable row shows a dash, not a
  // zero that could be taken for a fully depreciated asset.
  EXPECT_EQ(
      valeurs,
      QStringList({QStringLiteral("Valeur Comptable: 6\u202F000,00"), QStringLiteral("Valeur Comptable: —"),
                   QStringLiteral("Valeur Comptable: —"), QStringLiteral("Valeur Comptable: —")}));
}

TEST_F(ImmobilisationTest, TableHasItsColumns) {
  QStringList colonnes;
  for (const Row& c : base().rawQuery(QStringLiteral("PRAGMA table_info(immobilisations)")))
    colonnes << c.value(QStringLiteral("name")).toString();
  EXPECT_EQ(colonnes.join(QLatin1Char(' ')),
            QStringLiteral("id nom_bien categorie date_acquisition type_amortissement duree_amortissement "
                           "valeur_acquisition valeur_residuelle amortissement_annuel valeur_comptable idm "
                           "id_suc status etat iu"));
}

TEST_F(ImmobilisationTest, FormRefusesWhatTheRuleCannotUse) {
  // Each case spoils one field and keeps the other three valid, and refus names the field that
  // must be reported. 30 February has the right format but does not exist, and 21 March 2024 is
  // one day after the clock's date. The category is left out in all of them, so its absence is
  // never an error.
  const struct {
    const char *nom, *date, *valeur, *duree, *refus;
  } cas[] = {
      {"  ", "2024-01-10", "100", "2", "nom"},     {"PC", "10/01/2024", "100", "2", "date"},
      {"PC", "2024-02-30", "100", "2", "date"},    {"PC", "2024-03-21", "100", "2", "date"},
      {"PC", "2024-01-10", "", "2", "valeur"},     {"PC", "2024-01-10", "abc", "2", "valeur"},
      {"PC", "2024-01-10", "0", "2", "valeur"},    {"PC", "2024-01-10", "-5", "2", "valeur"},
      {"PC", "2024-01-10", "100", "0", "duree"},   {"PC", "2024-01-10", "100", "", "duree"},
      {"PC", "2024-01-10", "100", "2,5", "duree"},
  };
  for (const auto& c : cas) {
    const auto s = immobilisations::lireSaisie(QString::fromUtf8(c.nom), {}, QString::fromUtf8(c.date),
                                               QString::fromUtf8(c.valeur), QString::fromUtf8(c.duree));
    // Exactly one error is required, so a bad field may neither be reported twice nor cause a
    // refusal of its neighbours. It also protects the call to first() below, which needs a list
    // that isn't empty.
    ASSERT_EQ(s.erreurs.size(), 1) << c.nom << " " << c.date << " " << c.valeur << " " << c.duree;
    EXPECT_EQ(s.erreurs.first().first, QLatin1String(c.refus));
  }
  // Today is allowed; a decimal comma is read.
  const auto s = immobilisations::lireSaisie(QStringLiteral("PC"), {}, QStringLiteral("2024-03-20"),
                                             QStringLiteral("1 250,5"), QStringLiteral("3"));
  // The space between thousands is dropped and the comma read as a decimal point, so "1 250,5"
  // becomes 1250.5. The comma is accepted for the value alone: "2,5" as a duration is refused
  // above.
  EXPECT_TRUE(s.erreurs.isEmpty());
  EXPECT_DOUBLE_EQ(s.valeur, 1250.5);
  EXPECT_EQ(s.duree, 3);
}

// Checks that the list is limited to one firm and one branch, that the search narrows the cards
// but not the total, and that saving brings back the whole list.
TEST_F(ImmobilisationTest, RegisterShowsTheBranchSearchesAndKeepsTheTotal) {
  stocker(QStringLiteral("Entrepôt"), QStringLiteral("2023-05-02"), 40000, 20);           // 38000
  stocker(QStringLiteral("Groupe électrogène"), QStringLiteral("2021-08-10"), 12023, 4);  // 3005.75
  stocker(QStringLiteral("Tracteur"), QStringLiteral("2022-01-01"), 9000, 3);             // 3000
  stocker(QStringLiteral("Autre branche"), QStringLiteral("2023-01-01"), 500, 2, QStringLiteral("S2"));
  stocker(QStringLiteral("Autre firme"), QStringLiteral("2023-01-01"), 500, 2, QStringLiteral("S1"),
          QStringLiteral("M2"));
  auto* page = ouvrirPage();
  EXPECT_EQ(noms(page), QStringList({QStringLiteral("Entrepôt"), QStringLiteral("Groupe électrogène"),
                                     QStringLiteral("Tracteur")}));
  // The total is 38000 + 3005.75 + 3000. The rows of S2 and M2 would each add 250, so a missing
  // filter shows here as well as in the names.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 44\u202F005,75"));

  auto* recherche = page->findChild<QLineEdit*>(QStringLiteral("recherche"));
  recherche->setText(QStringLiteral("2023"));  // the date of one, the value 12023.0 of another
  ASSERT_TRUE(attendreQue([&] {
    return noms(page) == QStringList({QStringLiteral("Entrepôt"), QStringLiteral("Groupe électrogène")});
  }));
  EXPECT_EQ(noms(page), QStringList({QStringLiteral("Entrepôt"), QStringLiteral("Groupe électrogène")}));
  // Capitals find "Tracteur", so the search ignores case.
  recherche->setText(QStringLiteral("TRACT"));
  ASSERT_TRUE(attendreQue([&] { return noms(page) == QStringList({QStringLiteral("Tracteur")}); }));
  EXPECT_EQ(noms(page), QStringList({QStringLiteral("Tracteur")}));
  recherche->setText(QStringLiteral("9000.0"));
  // The list already holds only "Tracteur", so waiting for that result would end before the new
  // text was applied. Draining the events lets the search run first.
  epuiserEvenements();
  EXPECT_EQ(noms(page), QStringList({QStringLiteral("Tracteur")}));
  // The subtitle keeps the total of the branch although one card is left in view.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 44\u202F005,75"));

  // A save shows every asset again, whatever the search holds; no category leaves "Catégorie: " alone.
  auto* d = page->_showImmobilisationForm();
  d->findChild<QLineEdit*>(QStringLiteral("nomBien"))->setText(QStringLiteral("Ordinateur"));
  d->findChild<QLineEdit*>(QStringLiteral("dateAcquisition"))->setText(QStringLiteral("2024-03-20"));
  d->findChild<QLineEdit*>(QStringLiteral("valeurAcquisition"))->setText(QStringLiteral("1500"));
  d->findChild<QLineEdit*>(QStringLiteral("dureeAmortissement"))->setText(QStringLiteral("3"));
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  // Four is the three assets of the branch plus the new one. The search text alone would have left
  // a single card.
  ASSERT_TRUE(attendreQue([&] { return page->filteredImmobilisations().size() == 4; }));
  epuiserEvenements();  // the new card is shown
  EXPECT_EQ(page->filteredImmobilisations().size(), 4);
  EXPECT_EQ(recherche->text(), QStringLiteral("9000.0"));
  // The total grows by the full 1500, since an asset bought in the current year has lost nothing
  // yet: 44005.75 + 1500 = 45505.75.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 45\u202F505,75"));
  // Looks for a visible label whose text is exactly the prefix, because a card with a category has
  // more text after it.
  bool categorieSeule = false;
  for (QLabel* l : page->findChildren<QLabel*>())
    categorieSeule |= l->isVisible() && l->text() == QStringLiteral("Catégorie: ");
  EXPECT_TRUE(categorieSeule);
}

// Follows one asset through its life on the screen: refused while empty, completed, saved, counted
// in the total, then deleted once the user confirms.
TEST_F(ImmobilisationTest, FormSavesWithThePickedCategoryAndDeletesAfterConfirming) {
  stocker(QStringLiteral("Camion benne"), QStringLiteral("2022-03-01"), 60000, 6);
  auto* page = ouvrirPage();
  QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("ajouter")), Qt::LeftButton);
  // A QPointer turns null if the dialog is destroyed, so the lines after the save can still ask
  // whether it is open without touching freed memory.
  QPointer<QDialog> d = dialogue(QStringLiteral("formImmobilisation"));
  ASSERT_TRUE(d);
  auto* nom = d->findChild<QLineEdit*>(QStringLiteral("nomBien"));
  auto* date = d->findChild<QLineEdit*>(QStringLiteral("dateAcquisition"));
  auto* valeur = d->findChild<QLineEdit*>(QStringLiteral("valeurAcquisition"));
  auto* duree = d->findChild<QLineEdit*>(QStringLiteral("dureeAmortissement"));

  // Empty, the form stays open with every refused field marked.
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());
  for (QLineEdit* e : {nom, date, valeur, duree})
    EXPECT_TRUE(erreurChamp::etiquette(e)) << e->objectName().toStdString();
  // The single row is the one stored at the start, so the refused form wrote nothing.
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT id FROM immobilisations")).size(), 1);

  QTest::mouseClick(d->findChild<QLineEdit*>(QStringLiteral("categorie")), Qt::LeftButton);
  QDialog* choix = dialogue(QStringLiteral("choixCategorie"));
  ASSERT_TRUE(choix);
  auto* liste = choix->findChild<QListWidget*>(QStringLiteral("liste"));
  ASSERT_EQ(liste->count(), 7);
  EXPECT_EQ(liste->item(0)->text(), QStringLiteral("Terrains et bâtiments"));
  // Emitting the signal chooses the fourth entry directly, without depending on where the list
  // draws it.
  Q_EMIT liste->itemClicked(liste->item(3));
  epuiserEvenements();
  EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("categorie"))->text(),
            QStringLiteral("Matériel informatique"));
  // Typing clears each field's message.
  QTest::keyClicks(nom, QStringLiteral("Serveur de fichiers"));
  QTest::keyClicks(date, QStringLiteral("2023-07-01"));
  QTest::keyClicks(valeur, QStringLiteral("4500,75"));
  QTest::keyClicks(duree, QStringLiteral("3"));
  // A message label may remain attached to its field as long as it is hidden, so both outcomes
  // pass.
  for (QLineEdit* e : {nom, date, valeur, duree})
    EXPECT_FALSE(erreurChamp::etiquette(e) && erreurChamp::etiquette(e)->isVisible());
  capturer(page, QStringLiteral("formulaire"), d);
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
  // The form counts as closed whether it has been hidden or already destroyed.
  ASSERT_TRUE(attendreQue([&] { return !(d && d->isVisible()); }));
  EXPECT_FALSE(d && d->isVisible());

  const Rows r = base().rawQuery(QStringLiteral("SELECT * FROM immobilisations WHERE nom_bien = ?"),
                                 {QStringLiteral("Serveur de fichiers")});
  ASSERT_EQ(r.size(), 1);
  const Row& a = r.first();
  EXPECT_EQ(a.value(QStringLiteral("categorie")).toString(), QStringLiteral("Matériel informatique"));
  EXPECT_EQ(a.value(QStringLiteral("type_amortissement")).toString(), QStringLiteral("Linéaire"));
  EXPECT_DOUBLE_EQ(a.value(QStringLiteral("valeur_acquisition")).toDouble(), 4500.75);
  // 4500.75 over 3 years is 1500.25 a year. The book value is stored undepreciated at 4500.75,
  // even though the asset dates from the year before.
  EXPECT_DOUBLE_EQ(a.value(QStringLiteral("amortissement_annuel")).toDouble(), 1500.25);
  EXPECT_DOUBLE_EQ(a.value(QStringLiteral("valeur_comptable")).toDouble(), 4500.75);
  EXPECT_EQ(a.value(QStringLiteral("valeur_residuelle")).toDouble(), 0.0);
  EXPECT_EQ(a.value(QStringLiteral("idm")).toString(), QStringLiteral("M1"));
  EXPECT_EQ(a.value(QStringLiteral("id_suc")).toString(), QStringLiteral("S1"));
  // The key is the clock's time written as year, month, day, hour, minute and second without
  // separators.
  EXPECT_EQ(a.value(QStringLiteral("iu")).toString(), QStringLiteral("20240320110000"));
  EXPECT_EQ(a.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
  // 60000 over 6 years bought in 2022: 40000; 4500.75 over 3 years bought in 2023: 3000.50.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 43\u202F000,50"));
  capturer(page, QStringLiteral("registre"));

  const qint64 id = a.value(QStringLiteral("id")).toLongLong();
  // Cancelling comes first because the row must survive it to be deleted in the second pass.
  for (bool confirme : {false, true}) {
    // The task is started without being awaited: it opens a dialog that the lines below have to
    // answer, so waiting here would never end.
    lancerTache(page->demanderConfirmationSuppression(id), QStringLiteral("test"));
    QDialog* c = dialogue(QStringLiteral("confirmerDepense"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Confirmer"));
    QTest::mouseClick(
        c->findChild<QPushButton*>(confirme ? QStringLiteral("confirmer") : QStringLiteral("annuler")),
        Qt::LeftButton);
    ASSERT_TRUE(attendreQue([&] {
      return base().rawQuery(QStringLiteral("SELECT id FROM immobilisations WHERE id = ?"), {id}).size() ==
             (confirme ? 0 : 1);
    }));
    EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT id FROM immobilisations WHERE id = ?"), {id}).size(),
              confirme ? 0 : 1);
  }
  // The deleted asset takes its 3000.50 with it, from 43000.50 down to 40000.
  EXPECT_EQ(sousTitre(page), QStringLiteral("Total: 40\u202F000,00"));
  EXPECT_EQ(noms(page), QStringList({QStringLiteral("Camion benne")}));
}

TEST_F(ImmobilisationTest, MenuOpensTheExchangeTabsAndTheExpenseReport) {
  QVariantMap recu;
  Pages::enregistrer(QStringLiteral("RapportDepenses"), [&recu](const QVariantMap& a) {
    recu = a;
    return new QWidget;
  });
  _fenetre = std::make_unique<QWidget>();
  _fenetre->resize(1024, 720);
  auto* nav = new Navigateur(_fenetre.get());
  nav->resize(1024, 720);
  _fenetre->show();
  auto* page = new ImmobilisationPage;
  nav->push(page);
  EXPECT_EQ(page->entreesMenu(),
            QStringList({QStringLiteral("Importer les dépenses"), QStringLiteral("Exporter les dépenses"),
                         QStringLiteral("Rapport des Dépenses")}));
  // The actions are found by object name, which is the same text as the menu entry, so renaming an
  // entry breaks these lookups.
  page->findChild<QAction*>(QStringLiteral("Rapport des Dépenses"))->trigger();
  EXPECT_EQ(nav->courant()->objectName(), QStringLiteral("RapportDepenses"));
  EXPECT_EQ(recu.value(QStringLiteral("idSuc")).toString(), QStringLiteral("S1"));
  // Going back makes the asset page current again before its next menu action is triggered.
  nav->back();
  page->findChild<QAction*>(QStringLiteral("Importer les dépenses"))->trigger();
  EXPECT_EQ(nav->courant()->objectName(), QStringLiteral("SyncStatsScreen"));
  // Without this a later opening of the page would write into a variable that no longer exists.
  Pages::retirer(QStringLiteral("RapportDepenses"));
}

}  // namespace
