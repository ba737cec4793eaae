/*
 * Checks the expense budget at three levels: the summing of rows by category and currency, the
 * screen with its table and PDF, and the loading from a server. The local tests write expense rows
 * first, then aggregate them directly or open the screen, which loads them itself. The online test
 * puts rows and prepared answers on the test server instead. Loads are asynchronous, so a test
 * opens the page or changes a date, waits until loading ends, and reads the figures after that.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <tuple>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "depenses/budget_depenses.h"
#include "depenses/budget_depenses_screen.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_screen.h"
#include "depenses/pages_depenses.h"
#include "depenses_fixture.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {

namespace bd = budgetDepenses;

// Budget helpers on top of the expense screen fixture. _fenetre owns the window and the navigator
// built inside it, so opening a second window destroys the first one and a page pointer taken from
// it must no longer be used.
class BudgetDepensesTest : public EcranDepensesTest {
 protected:
  void SetUp() override {
    // Names DepensesTest directly, so a SetUp added to the class in between would not run here.
    // The pages must be registered before a test pushes one by its class name.
    DepensesTest::SetUp();
    enregistrerPagesDepenses();
  }
  // An expense of M1; an invalid QVariant stores NULL.
  static void ajouterBudget(const QString& iu, double montant, const QVariant& categorie,
                            const QVariant& devise, const QString& date,
                            const QString& suc = QStringLiteral("S1"),
                            const QVariant& status = QStringLiteral("0")) {
    // The helper row supplies the ordinary fields; the three inserts below then replace what the
    // budget groups or filters on. An empty string and an invalid QVariant stay different in the
    // table, which lets a test cover both ways of having no category.
    Row r = depense(iu, montant, date, suc);
    r.insert(QStringLiteral("categorie"), categorie.isValid() ? categorie : QVariant());
    r.insert(QStringLiteral("devise"), devise.isValid() ? devise : QVariant());
    r.insert(QStringLiteral("status"), status);
    depenseLigne::inserer(r);
  }
  BudgetDepensesScreen* ouvrirBudget() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1024, 720);
    auto* nav = new Navigateur(_fenetre.get());
    nav->resize(1024, 720);
    // A plain label goes in first so that the budget is the second page, not the root. The depth
    // checked after the PDF is saved counts on it: label, budget, viewer make 3.
    nav->push(new QLabel(QStringLiteral("Dépenses")));
    auto* e = qobject_cast<BudgetDepensesScreen*>(nav->push(QStringLiteral("BudgetDepensesScreen")));
    // The window has to be shown, since isVisible() on a child such as the error label stays false
    // while its window is hidden.
    _fenetre->show();
    // EXPECT rather than ASSERT, because a gtest ASSERT needs a function returning void. A wrong
    // page therefore comes back as null and the caller must check it before use.
    EXPECT_TRUE(e);
    if (e) {
      EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    }
    epuiserEvenements();
    return e;
  }
  // The PDF's text without any blank: the extraction may cut the words of a line apart.
  static QString sansBlancs(QString t) {
    // The expected text goes through the same function, so both sides lose their blanks:
    // "Carburant - 30 000,00 -" is searched as "Carburant-30000,00-".
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
  }
  static QStringList ligneTable(QTableWidget* t, int r) {
    QStringList l;
    // A cell without an item reads as an empty string, so the list has one entry per column and
    // can be compared with a whole expected row.
    for (int c = 0; c < t->columnCount(); ++c) l << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return l;
  }
  static QStringList enteteTable(QTableWidget* t) {
    QStringList l;
    // Every column must have a header item, as its text is read straight from the pointer.
    for (int c = 0; c < t->columnCount(); ++c) l << t->horizontalHeaderItem(c)->text();
    return l;
  }
  static void capturerBudget(QWidget* w, const QString& nom) {
    // Captures are opt-in: without the environment variable the test runs the same checks and
    // draws no image.
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    capturerDeuxThemes(w, QStringLiteral("depenses_") + nom, 60);
    epuiserEvenements();
  }
};

// Entries with accented names reach their own page (they once fell through to the report).
TEST_F(BudgetDepensesTest, EachMenuEntryOfTheListOpensItsPage) {
  _fenetre = std::make_unique<QWidget>();
  _fenetre->resize(1024, 720);
  auto* nav = new Navigateur(_fenetre.get());
  nav->resize(1024, 720);
  auto* liste = qobject_cast<DepensesScreen*>(nav->push(QStringLiteral("DepensesScreen")));
  ASSERT_TRUE(liste);
  _fenetre->show();
  // Both conditions are awaited, so a list that has not started yet is not taken for one that has
  // finished loading.
  ASSERT_TRUE(attendreQue([&] { return liste->demarre() && !liste->chargement(); }));
  // Each pair ties an action's object name, which is the accented label itself, to the class of
  // the page it must open.
  const QList<QPair<QString, const char*>> cas = {
      {QStringLiteral("Budget des dépenses"), "BudgetDepensesScreen"},
      {QStringLiteral("Catégories de dépenses"), "CategoriesDepensesScreen"}};
  for (const auto& [entree, page] : cas) {
    SCOPED_TRACE(entree.toStdString());
    auto* action = liste->findChild<QAction*>(entree);
    ASSERT_TRUE(action);
    action->trigger();
    epuiserEvenements();
    ASSERT_TRUE(nav->courant());
    // Compares the class name of the page's real type, so a page of another class fails even if it
    // shows the same title.
    EXPECT_STREQ(nav->courant()->metaObject()->className(), page);
    // Going back must give the same list object, not a new one: the next entry is looked up on
    // that pointer.
    nav->back();
    epuiserEvenements();
    EXPECT_EQ(nav->courant(), liste);
  }
}

TEST_F(BudgetDepensesTest, LocalSumsKeysOrderAndPeriodBounds) {
  ajouterBudget(QStringLiteral("B1"), 100, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2024-01-01"));
  // The last second of the last day still belongs to the period, so the end bound must cover the
  // whole day and not stop at midnight.
  ajouterBudget(QStringLiteral("B2"), 50.5, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2024-12-31 23:59:59"));
  ajouterBudget(QStringLiteral("B3"), 2000, QStringLiteral("eau"), QStringLiteral("FC"),
                QStringLiteral("2024-06-01"), QStringLiteral("S2"));
  // An empty category with a NULL currency here, a NULL category with a blank currency on the next
  // line: both must land in the same cell, under the two placeholder labels.
  ajouterBudget(QStringLiteral("B4"), 10, QStringLiteral(""), QVariant(), QStringLiteral("2024-06-01"));
  ajouterBudget(QStringLiteral("B5"), 5, QVariant(), QStringLiteral("  "), QStringLiteral("2024-06-01"));
  // A zero amount still brings its category and currency into the budget.
  ajouterBudget(QStringLiteral("B6"), 0, QStringLiteral("Zinc"), QStringLiteral("CDF"),
                QStringLiteral("2024-06-01"));
  // The three X rows must stay out: X1 is dated the day after the end, X2 has status 1, and X3 is
  // dated the day before the start. Their 999 would show in the sum for Loyer.
  ajouterBudget(QStringLiteral("X1"), 999, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2025-01-01"));
  ajouterBudget(QStringLiteral("X2"), 999, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2024-05-01"), QStringLiteral("S1"), QStringLiteral("1"));
  ajouterBudget(QStringLiteral("X3"), 999, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2023-12-31"));

  // An empty branch reads all branches, so B3 of S2 is included.
  const bd::Budget toutes =
      bd::agreger(bd::lireLocal(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("M1"), QString()));
  // The order is by character code, not by alphabet: "(" comes before the capitals, and the
  // capitals before small letters, which puts Zinc ahead of eau. The dash, far above the letters,
  // ends the currency list in the same way.
  EXPECT_EQ(toutes.categories, (QStringList{QStringLiteral("(Sans catégorie)"), QStringLiteral("Loyer"),
                                            QStringLiteral("Zinc"), QStringLiteral("eau")}));
  EXPECT_EQ(toutes.devises, (QStringList{QStringLiteral("CDF"), QStringLiteral("FC"), QStringLiteral("USD"),
                                         QStringLiteral("—")}));
  // B1 and B2 add up: 100 + 50.5 = 150.5.
  EXPECT_DOUBLE_EQ(toutes.montant(QStringLiteral("Loyer"), QStringLiteral("USD")), 150.5);
  // B4 and B5 share the placeholder cell: 10 + 5 = 15.
  EXPECT_DOUBLE_EQ(toutes.montant(QStringLiteral("(Sans catégorie)"), QStringLiteral("—")), 15);
  EXPECT_DOUBLE_EQ(toutes.totaux.value(QStringLiteral("FC")), 2000);
  // Tests the key itself, because value() would also give 0 for a currency that is absent.
  EXPECT_TRUE(toutes.totaux.contains(QStringLiteral("CDF")));

  const bd::Budget s1 = bd::agreger(
      bd::lireLocal(QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_FALSE(s1.figures.contains(QStringLiteral("eau")));
  // Dates given in reverse order are not swapped; they match no row and give an empty budget.
  EXPECT_TRUE(
      bd::agreger(bd::lireLocal(QDate(2024, 12, 31), QDate(2024, 1, 1), QStringLiteral("M1"), {})).vide());
  // Totals as text or number; an unreadable one counts 0.
  const bd::Budget texte = bd::agreger({{{QStringLiteral("categorie"), QStringLiteral("A")},
                                         {QStringLiteral("devise"), QStringLiteral("USD")},
                                         {QStringLiteral("total"), QStringLiteral("12.5")}},
                                        {{QStringLiteral("categorie"), QStringLiteral("A")},
                                         {QStringLiteral("devise"), QStringLiteral("USD")},
                                         {QStringLiteral("total"), 2}},
                                        {{QStringLiteral("categorie"), QStringLiteral("A")},
                                         {QStringLiteral("devise"), QStringLiteral("USD")},
                                         {QStringLiteral("total"), QStringLiteral("n/a")}}});
  // The text "12.5" and the number 2 are added and "n/a" adds nothing, hence 14.5.
  EXPECT_DOUBLE_EQ(texte.montant(QStringLiteral("A"), QStringLiteral("USD")), 14.5);
}

TEST_F(BudgetDepensesTest, ScreenTableEmptyPeriodAndPdf) {
  pref("entreprise", QStringLiteral("Kivu Mart"));
  // With no branch set, the screen takes in all branches, so the S2 expense below appears in the
  // table and the PDF says "Toutes".
  pref("idsuc", QString());
  ajouterBudget(QStringLiteral("B1"), 1234.5, QStringLiteral("Loyer"), QStringLiteral("USD"),
                QStringLiteral("2024-02-01"));
  ajouterBudget(QStringLiteral("B2"), 30000, QStringLiteral("Carburant"), QStringLiteral("FC"),
                QStringLiteral("2024-03-01"), QStringLiteral("S2"));
  // This row alone creates the CDF column. Its zero is drawn as a dash in the category row but as
  // 0,00 in the TOTAL row.
  ajouterBudget(QStringLiteral("B3"), 0, QStringLiteral("Carburant"), QStringLiteral("CDF"),
                QStringLiteral("2024-03-01"));
  BudgetDepensesScreen* e = ouvrirBudget();
  ASSERT_TRUE(e);
  // Without any choice made, the period is the whole calendar year.
  EXPECT_EQ(e->debut(), QDate(2024, 1, 1));
  EXPECT_EQ(e->fin(), QDate(2024, 12, 31));
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("du"))->text(), QStringLiteral("Du 01/01/2024"));
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("au"))->text(), QStringLiteral("Au 31/12/2024"));
  QTableWidget* t = e->table();
  EXPECT_EQ(enteteTable(t), (QStringList{QStringLiteral("Catégorie"), QStringLiteral("CDF"),
                                         QStringLiteral("FC"), QStringLiteral("USD")}));
  // Two categories and the closing TOTAL row.
  ASSERT_EQ(t->rowCount(), 3);
  // The table groups thousands with a narrow no-break space (U+202F); the helper lets the expected
  // figures be typed with ordinary spaces.
  auto fr = [](const char* s) { return QString::fromUtf8(s).replace(QLatin1Char(' '), QChar(0x202F)); };
  EXPECT_EQ(ligneTable(t, 0), (QStringList{QStringLiteral("Carburant"), QStringLiteral("—"), fr("30 000,00"),
                                           QStringLiteral("—")}));
  EXPECT_EQ(ligneTable(t, 1),
            (QStringList{QStringLiteral("Loyer"), QStringLiteral("—"), QStringLiteral("—"), fr("1 234,50")}));
  EXPECT_EQ(ligneTable(t, 2),
            (QStringList{QStringLiteral("TOTAL"), QStringLiteral("0,00"), fr("30 000,00"), fr("1 234,50")}));
  EXPECT_TRUE(e->boutonPdf()->isEnabled());
  capturerBudget(e, QStringLiteral("budget"));

  // Sends the saved PDF into the test's own folder, where its exact name can be checked.
  chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("documents")));
  QString fichier;
  bool fini = false;
  // The lambda is a coroutine and its object dies at the end of this statement, so it captures
  // nothing and gets what it needs as parameters, which live in the coroutine's frame. fichier and
  // fini must outlast the task. The flag is set last, so once fini is true the path has been
  // written.
  lancerTache(
      [](QPointer<BudgetDepensesScreen> s, QString* f, bool* ok) -> QCoro::Task<> {
        *f = co_await s->_genererPdf();
        *ok = true;
      }(e, &fichier, &fini),
      QStringLiteral("test"));
  QDialog* d = nullptr;
  // The task stops at this dialog until a button is pressed. It is a separate window, so it is
  // looked for among the top-level widgets and not under the screen.
  ASSERT_TRUE(attendreQue([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("BudgetRapportGenere") && w->isVisible())
        d = qobject_cast<QDialog*>(w);
    return d != nullptr;
  }));
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Rapport généré"));
  d->findChild<QPushButton*>(QStringLiteral("sauvegarder"))->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(QFileInfo(fichier).fileName().startsWith(QStringLiteral("budget_depenses_")));
  // The name carries the date and time of the report: 2024-03-20 11:00:00 gives 240320_110000.
  EXPECT_TRUE(QFileInfo::exists(QDir(chemins::dossierDocuments(QStringLiteral("Quovane")))
                                    .filePath(QStringLiteral("budget_depenses_240320_110000.pdf"))));
  EXPECT_EQ(Navigateur::de(e)->profondeur(), 3);  // the viewer on the saved copy
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  const QString texte = sansBlancs(textePdf(pdf));
  for (const char* attendu :
       {"Kivu Mart", "Budget des dépenses", "Succursale : Toutes", "Période : 01/01/2024 → 31/12/2024",
        "Édité le 2024-03-20 11:00", "Catégorie CDF FC USD", "Carburant - 30 000,00 -", "Loyer - - 1 234,50",
        "TOTAL 0,00 30 000,00 1 234,50"})
    EXPECT_TRUE(texte.contains(sansBlancs(QString::fromUtf8(attendu)))) << attendu;
  // The PDF writes an empty cell as a plain hyphen where the table on screen uses a long dash.
  EXPECT_FALSE(texte.contains(QStringLiteral("—")));
  if (const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES"); !dossierCaptures.isEmpty()) {
    // An A4 page is about 595 by 842 points; the image is drawn at twice that size.
    EXPECT_NEAR(PdfLu(pdf).taille(0).width(), 595, 1);
    capturerPagePdf(pdf, QStringLiteral("depenses_budget_pdf"), QSize(595 * 2, 842 * 2));
  }

  // A start after the end finds nothing.
  e->choisirDebut(QDate(2025, 1, 1));
  // Choosing a date starts a load by itself, with no further call. The end is still 2024-12-31, so
  // the period is now reversed.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_TRUE(e->budget().vide());
  EXPECT_EQ(e->texteVide()->text(), QStringLiteral("Aucune dépense sur cette période"));
  // With nothing to print, the PDF button is disabled.
  EXPECT_FALSE(e->boutonPdf()->isEnabled());
}

TEST_F(BudgetDepensesTest, PdfNamesTheBranchWhenOneIsSet) {
  pref("entreprise", QStringLiteral("Kivu Mart"));
  bd::Budget b = bd::agreger({{{QStringLiteral("categorie"), QStringLiteral("Loyer")},
                               {QStringLiteral("devise"), QStringLiteral("USD")},
                               {QStringLiteral("total"), 10}}});
  // In order: firm, branch, start, end, time of issue. pdf() is called directly with this header,
  // with no screen involved.
  bd::EnteteBudget en{QStringLiteral("Kivu Mart"), QStringLiteral("Goma centre"), QDate(2024, 1, 1),
                      QDate(2024, 12, 31), QDateTime(QDate(2024, 3, 20), QTime(9, 5))};
  const QString t = sansBlancs(textePdf(bd::pdf(b, en)));
  EXPECT_TRUE(t.contains(QStringLiteral("Succursale:Gomacentre")));
  // The hour is padded to two digits, 9:05 becoming 09:05.
  EXPECT_TRUE(t.contains(QStringLiteral("Éditéle2024-03-2009:05")));
}

TEST_F(BudgetDepensesTest, OnlineTextTotalsFailuresAndLatestLoad) {
  enLigne(true);
  // Pushed by the firm's devices: what the online budget reads.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // The first entry spells out std::tuple and so fixes the element type for the second, which is
    // why its amount is written 250.0. E2 is dated 2023, outside the opening period, and serves
    // for the last load of the test.
    for (const auto& [iu, categorie, montant, devise, jour] :
         {std::tuple{"E1", "Loyer", 250.0, "USD", "2024-03-19"}, {"E2", "Eau", 10.25, "FC", "2023-06-01"}})
      lignes_poussees_essai::deposerLigne(b, QStringLiteral("depenses_essai"), QStringLiteral("M1"),
                                          QStringLiteral("S1"),
                                          {{QStringLiteral("iu"), QLatin1String(iu)},
                                           {QStringLiteral("categorie"), QLatin1String(categorie)},
                                           {QStringLiteral("montant"), montant},
                                           {QStringLiteral("devise"), QLatin1String(devise)},
                                           {QStringLiteral("date_operation"), QLatin1String(jour)},
                                           {QStringLiteral("status"), QStringLiteral("0")}});
  });
  // Makes the server send totals as text, so the 250 below also proves that the online path
  // converts them.
  depenses_essai::budgetTotalEnTexte(serveurEssai(), true);
  BudgetDepensesScreen* e = ouvrirBudget();
  ASSERT_TRUE(e);
  EXPECT_DOUBLE_EQ(e->budget().montant(QStringLiteral("Loyer"), QStringLiteral("USD")), 250);
  const RequeteHttp r = serveurEssai().requetesRecues(QString::fromLatin1(bd::kChemin)).last();
  EXPECT_EQ(r.valeur(QStringLiteral("action")), QStringLiteral("get_budget"));
  // The branch preference is left as the fixture sets it, and it must reach the server.
  EXPECT_EQ(r.valeur(QStringLiteral("id_suc")), QStringLiteral("S1"));
  EXPECT_EQ(r.valeur(QStringLiteral("date_fin")), QStringLiteral("2024-12-31"));

  // Each failure is shown with its reason; the figures of the last good load stay.
  const struct {
    const char* cas;
    int statut;
    QByteArray corps;
    bool pendu;          // the server never answers
    const char* raison;  // empty: any
  } echecs[] = {{"refus", 200, R"({"status":"error","message":"Compte suspendu"})", false, "Compte suspendu"},
                {"HTTP 500", 500, "panne", false, ""},
                {"pas du JSON", 200, "<html>", false, ""},
                {"sans liste", 200, R"({"status":"success","data":{}})", false, ""},
                {"sans réponse", 0, {}, true, ""}};
  for (const auto& c : echecs) {
    // Drops the previous case's answer, so that no case inherits it.
    serveurEssai().effacerComportements();
    // Built for the unanswered case alone; it lives until the end of the turn, after the wait for
    // the load.
    std::optional<DelaiDepasse> pendu;
    if (c.pendu) pendu.emplace(serveurEssai());
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    // Even "<html>" is announced as JSON, so it is the body that has to be found unreadable.
    if (c.statut) k.typeContenu = QByteArrayLiteral("application/json");
    serveurEssai().setComportement(QString::fromLatin1(bd::kChemin), pendu ? pendu->comportement() : k);
    e->choisirFin(QDate(2024, 12, 30));
    ASSERT_TRUE(attendreQue([&] { return !e->chargement(); })) << c.cas;
    EXPECT_TRUE(e->erreur()->isVisible()) << c.cas;
    EXPECT_TRUE(e->erreur()->text().startsWith(QStringLiteral("Erreur de chargement : "))) << c.cas;
    // The exact reason is compared only where the server gave one; elsewhere the common prefix is
    // enough.
    if (*c.raison) {
      EXPECT_EQ(e->erreur()->text(), QStringLiteral("Erreur de chargement : ") + QString::fromUtf8(c.raison));
    }
    EXPECT_DOUBLE_EQ(e->budget().montant(QStringLiteral("Loyer"), QStringLiteral("USD")), 250) << c.cas;
    // A failed load must not be presented as a period without expenses.
    EXPECT_EQ(e->texteVide()->text(), QString()) << c.cas;
  }
  serveurEssai().effacerComportements();

  // A slow first answer is dropped once a later period answered.
  ComportementEssai lent;
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the later answer is in
  // The hold applies to one request; the next one is answered at once.
  lent.fois = 1;
  serveurEssai().setComportement(QString::fromLatin1(bd::kChemin), lent);
  int charges = 0;
  QObject::connect(e, &BudgetDepensesScreen::charge, e, [&] { ++charges; });
  // Counted beforehand, so the wait below recognises the new request among those already received.
  const qsizetype recuesLent = serveurEssai().requetesRecues(QString::fromLatin1(bd::kChemin)).size();
  e->choisirDebut(QDate(2024, 5, 1));  // slow: Loyer is out of it
  // The first request must reach the server before the second is sent, or the second could use up
  // the single hold.
  ASSERT_TRUE(attendreQue([&] {
    return serveurEssai().requetesRecues(QString::fromLatin1(bd::kChemin)).size() > recuesLent;
  }));  // held
  e->choisirDebut(QDate(2023, 1, 1));
  ASSERT_TRUE(attendreQue([&] { return charges == 1; }));
  lent.retenue->store(false);  // the earlier answer comes now, after the later one
  // Waits until no request is in flight and then drains the events, so a late answer has had its
  // chance to do damage before the checks.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  // Still 1: the outdated answer emits no signal. Had it been applied, Loyer, dated 2024-03-19,
  // would have vanished from a period starting on 2024-05-01.
  EXPECT_EQ(charges, 1);
  EXPECT_FALSE(e->erreur()->isVisible());
  EXPECT_DOUBLE_EQ(e->budget().montant(QStringLiteral("Eau"), QStringLiteral("FC")), 10.25);
  EXPECT_DOUBLE_EQ(e->budget().montant(QStringLiteral("Loyer"), QStringLiteral("USD")), 250);
}

}  // namespace
