/*
 * Drives the expense list, the entry sheet and the categories screen through their real widgets,
 * then compares what they show with the local database and the test server. A test seeds rows or
 * sets preferences, opens a screen in the fixture's window, types or clicks, and waits for the
 * background work before checking. Loading, saving, uploading and printing finish later than the
 * click that starts them, so the waits are part of each scenario and not a convenience.
 * Preferences choose the role and whether the screens work online. The online tests also make the
 * server refuse, delay or lose answers to see what the user is left with.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/operation_unique.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "depenses/ajout_depense_sheet.h"
#include "depenses/bon_caisse.h"
#include "depenses/categories_depenses_screen.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_screen.h"
#include "depenses/depenses_service.h"
#include "depenses/retrait_screen.h"
#include "depenses_fixture.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_bordereau.h"
#include "ui/champ_suggestions.h"
#include "ui/modele_lignes.h"
#include "ui/theme.h"

namespace {

class EcransDepensesTest : public EcranDepensesTest {
 protected:
  template <class P>
  P* ouvrir() {
    // The fixture owns the window and the window owns the page as its parent. A second call
    // replaces the window and destroys the earlier page with it, so pointers into that page must
    // not be used afterwards.
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1024, 720);
    auto* page = new P(_fenetre.get());
    page->resize(1024, 720);
    _fenetre->show();
    return page;
  }
  DepensesScreen* ouvrirListe() {
    auto* e = ouvrir<DepensesScreen>();
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A timeout is
    // therefore recorded as a failure, yet the screen is still returned to the test.
    EXPECT_TRUE(attendreQue([&] { return e->demarre() && !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  static int cartes(DepensesScreen* e) { return e->modele()->rowCount(); }
  // The delete button of a card is not a widget: its place is computed from the card's rectangle.
  // That rectangle is in viewport coordinates, so the click goes to the viewport, and the card
  // must be scrolled into view to receive it.
  static void cliquerSupprimer(DepensesScreen* e, int rang) {
    QListView* v = e->vue();
    const auto [supprimer, imprimer] = RetraitsDelegue::boutons(v->visualRect(e->modele()->index(rang, 0)));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, supprimer.center());
  }
  static void capturer(QWidget* w, const QString& nom) {
    // Without MERUVA_CAPTURES the call does nothing, so a test must not depend on the events it
    // would process.
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    // The veils of closed pickers go at the next turn of the event loop, which the test does not reach.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    capturerDeuxThemes(w, QStringLiteral("depenses_") + nom, 60);
    epuiserEvenements();
  }
};

TEST_F(EcransDepensesTest, ListShowsTheBranchPeriodAndAdminMenu) {
  // The three rows separate the filters. L1 is in the user's branch this month, L2 in another
  // branch this month, L3 in February. The count goes from 1 to 2 when the branch filter is
  // lifted, then to 3 when the period becomes the year.
  depenseLigne::inserer(depense(QStringLiteral("L1"), 1234.5, QStringLiteral("2024-03-18")));
  depenseLigne::inserer(
      depense(QStringLiteral("L2"), 20, QStringLiteral("2024-03-20"), QStringLiteral("S2")));
  depenseLigne::inserer(depense(QStringLiteral("L3"), 7, QStringLiteral("2024-02-10")));
  auto* e = ouvrirListe();
  EXPECT_EQ(e->debut(), QDate(2024, 3, 1));
  EXPECT_EQ(e->cleRapide(), QStringLiteral("month"));
  EXPECT_EQ(cartes(e), 1);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("sousTitre"))->text(), QStringLiteral("Goma centre"));
  EXPECT_EQ(e->entreesMenu().size(), 6);
  // The expected text uses a narrow no-break space between thousands and a no-break space before
  // the currency. Ordinary spaces would look the same here and fail the comparison.
  EXPECT_TRUE(e->modele()
                  ->index(0, 0)
                  .data(RetraitsModele::MontantRole)
                  .toString()
                  .startsWith(QStringLiteral("1\u202F234,50\u00a0USD")));
  capturer(e, QStringLiteral("liste"));

  // An empty branch id means all branches, and the subtitle follows that choice.
  e->choisirSuccursale(QString(), QString());
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(cartes(e), 2);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("sousTitre"))->text(),
            QStringLiteral("Toutes les succursales"));

  QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("puce_year")), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(cartes(e), 3);
  EXPECT_TRUE(e->findChild<QPushButton*>(QStringLiteral("puce_year"))->isChecked());
  // The search also matches the date as text: "2024-02" fits L3, dated 2024-02-10, and neither of
  // the March rows.
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->setText(QStringLiteral("2024-02"));
  ASSERT_TRUE(attendreQue([&] { return cartes(e) == 1; }));
  EXPECT_EQ(cartes(e), 1);
}

// The cards are a model: a search narrowing the list keeps the chosen card selected and in view.
TEST_F(EcransDepensesTest, SearchKeepsScrollAndSelection) {
  // The dates cycle over the first twenty days of March, so i = 2 and i = 22 both fall on
  // 2024-03-03. Days 1 to 10 hold two cards and days 11 to 20 hold one, which keeps all thirty in
  // the current month and leaves one or two when a single day is searched.
  for (int i = 0; i < 30; ++i)
    depenseLigne::inserer(depense(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), 10 + i,
                                  QStringLiteral("2024-03-%1").arg(1 + i % 20, 2, 10, QLatin1Char('0'))));
  auto* e = ouvrirListe();
  ASSERT_EQ(cartes(e), 30);
  QListView* v = e->vue();
  const QModelIndex choisie = e->modele()->index(22, 0);
  // The row number is of no use after narrowing, because the same card moves to another row. Its
  // iu identifies it before and after.
  const QString iu = e->modele()->ligne(22).value(QStringLiteral("iu")).toString();
  v->setCurrentIndex(choisie);
  v->scrollTo(choisie);
  const int defilement = v->verticalScrollBar()->value();
  // If the list did not scroll at all, the later comparison of scroll positions would prove
  // nothing, so the test stops here in that case.
  ASSERT_GT(defilement, 0);
  capturer(e, QStringLiteral("liste_longue"));

  auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("recherche"));
  recherche->setText(QStringLiteral("2024"));  // every card still matches
  epuiserEvenements();
  EXPECT_EQ(v->verticalScrollBar()->value(), defilement);
  EXPECT_EQ(e->modele()->ligne(v->currentIndex().row()).value(QStringLiteral("iu")), iu);
  // Searching for the chosen card's own date makes sure that card stays in the result while most
  // others leave.
  const QString jour = e->modele()->ligne(22).value(QStringLiteral("date_operation")).toString();
  recherche->setText(jour);
  ASSERT_TRUE(attendreQue([&] { return cartes(e) < 30; }));
  ASSERT_LT(cartes(e), 30);
  EXPECT_EQ(e->modele()->ligne(v->currentIndex().row()).value(QStringLiteral("iu")), iu);
  EXPECT_TRUE(v->selectionModel()->isSelected(v->currentIndex()));
  // Intersecting is enough: a card partly cut by the edge of the viewport still counts as in view.
  EXPECT_TRUE(v->viewport()->rect().intersects(v->visualRect(v->currentIndex())));
}

TEST_F(EcransDepensesTest, ANonAdminSeesThreeEntriesAndOnlyTheirBranch) {
  pref("role", QStringLiteral("Caissier"));
  // The row belongs to S2, so the zero cards expected below come from the branch filter and not
  // from an empty table.
  depenseLigne::inserer(depense(QStringLiteral("N1"), 1, QStringLiteral("2024-03-18"), QStringLiteral("S2")));
  auto* e = ouvrirListe();
  EXPECT_EQ(e->entreesMenu(),
            (QStringList{QStringLiteral("Importer les dépenses"), QStringLiteral("Exporter les dépenses"),
                         QStringLiteral("Rapport des Dépenses")}));
  // isHidden reports that the label itself is hidden. isVisible would also be false if merely its
  // window were not shown.
  EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("sousTitre"))->isHidden());
  EXPECT_EQ(cartes(e), 0);
}

TEST_F(EcransDepensesTest, CancellingACardAsksThenWritesTheCancellationAndUploads) {
  depenseLigne::inserer(depense(QStringLiteral("C1"), 5));
  auto* e = ouvrirListe();
  ASSERT_EQ(cartes(e), 1);
  cliquerSupprimer(e, 0);
  QDialog* d = dialogue(QStringLiteral("confirmerDepense"));
  ASSERT_TRUE(d);
  d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
  // The card leaves the list first and the upload finishes later, hence a second wait on etat. The
  // row is not deleted: it stays with status '1', and the server receives the name of the user who
  // cancelled.
  ASSERT_TRUE(attendreQue([&] { return e->chargement() == false && cartes(e) == 0; }));
  ASSERT_TRUE(attendreQue([&] {
    return valeur(QStringLiteral("SELECT etat FROM depenses WHERE iu = 'C1'")) == QStringLiteral("ok");
  }));
  EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM depenses WHERE iu = 'C1'")), QStringLiteral("1"));
  EXPECT_EQ(depenses_essai::depenses(serveurEssai()).value(0).value(QStringLiteral("delete_user")),
            QStringLiteral("Awa"));
}

TEST_F(EcransDepensesTest, TheSheetSavesAWorkerExpensePrintsItsVoucherAndRefusesABadAmount) {
  // The spool is installed before anything is saved, since saving prints the voucher. Each print
  // adds an entry to spool->dialogues, where the test reads the PDF.
  auto spool = SpoolImpression::installer();
  base().execute(QStringLiteral(
      "INSERT INTO travailleurs (nom, iu, idm, status) VALUES ('Kasongo Jean', 'TRV1', 'M1', '0')"));
  auto* e = ouvrirListe();
  AjoutDepenseSheet* f = e->showAddDepenseBottomSheet();
  ASSERT_TRUE(f);
  epuiserEvenements();
  EXPECT_FALSE(f->travailleurVisible());
  f->motif()->champ()->setText(QStringLiteral("Avance mars"));
  // The task is launched and not awaited, because the test itself has to click in the dialog that
  // the task opens.
  lancerTache(f->_ouvrirCategories(), QStringLiteral("test"));
  QDialog* dc = dialogue(QStringLiteral("dialogueCategorie"));
  ASSERT_TRUE(dc);
  // The dialog can appear before its list is filled, so the test waits for the 27 default
  // categories before clicking one.
  ASSERT_TRUE(
      attendreQue([&] { return dc->findChild<QListWidget*>(QStringLiteral("liste"))->count() == 27; }));
  cliquerLigne(dc, QStringLiteral("Avance sur Salaire"));
  // This category is the one that reveals the worker field, which was hidden when the sheet
  // opened.
  ASSERT_TRUE(attendreQue([&] { return f->travailleurVisible(); }));
  lancerTache(f->_ouvrirTravailleurs(), QStringLiteral("test"));
  QDialog* dt = dialogue(QStringLiteral("choix_travailleur"));
  ASSERT_TRUE(dt);
  cliquerLigne(dt, QStringLiteral("Kasongo Jean"));
  ASSERT_TRUE(
      attendreQue([&] { return f->beneficiaire()->champ()->text() == QStringLiteral("Kasongo Jean"); }));
  // A worker stays attached when another category is chosen afterwards.
  f->choisirCategorie(QStringLiteral("Frais Generaux"));
  // Hiding the field does not detach the worker: the row saved below still has id_user TRV1
  // although its category is now "Frais Generaux".
  EXPECT_FALSE(f->travailleurVisible());
  f->choisirMode(QStringLiteral("Virement bancaire"));
  // The surrounding spaces are deliberate input: the stored deposit number is "VB 778".
  f->bordereau()->champ()->setText(QStringLiteral("  VB 778 "));
  f->champ(QStringLiteral("devise"))->setText(QStringLiteral("EURO"));
  capturer(f, QStringLiteral("feuille"));

  // The bad amounts go first, because a refusal leaves the sheet open and the same sheet can then
  // be corrected and saved. An empty field and an unreadable one give different reasons after the
  // same opening words.
  for (const auto& [mauvais, message] : {std::pair{"", "Montant : montant requis."},
                                         std::pair{"douze", "Montant : « douze » n'est pas un nombre."}}) {
    f->champ(QStringLiteral("montant"))->setText(QString::fromUtf8(mauvais));
    f->bouton()->click();
    // The message is read once the button is free again, when the attempt has ended.
    ASSERT_TRUE(attendreQue([&] { return !f->bouton()->estOccupe(); }));
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(message))
        << mauvais;
    EXPECT_TRUE(f->isVisible());
  }
  // The sheet proposes the number itself, and it becomes the iu of the saved row. It is kept here
  // to find that row and, later, to provoke a duplicate.
  const QString numero = f->champ(QStringLiteral("numero"))->text();
  // The space groups thousands and the comma marks decimals, so the stored amount is 1234.5.
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("1 234,50"));
  f->bouton()->click();
  // The row is read as soon as the voucher appears, which relies on the save being complete before
  // printing starts.
  ASSERT_TRUE(attendreQue([&] { return !spool->dialogues.empty(); }));
  const Row r = base().rawQuery(QStringLiteral("SELECT * FROM depenses WHERE iu = ?"), {numero}).value(0);
  EXPECT_EQ(r.value(QStringLiteral("id_user")), QStringLiteral("TRV1"));
  EXPECT_EQ(r.value(QStringLiteral("beneficiaire")), QStringLiteral("Kasongo Jean"));
  EXPECT_EQ(r.value(QStringLiteral("categorie")), QStringLiteral("Frais Generaux"));
  EXPECT_DOUBLE_EQ(r.value(QStringLiteral("montant")).toDouble(), 1234.5);
  EXPECT_EQ(r.value(QStringLiteral("devise")), QStringLiteral("EURO"));
  EXPECT_EQ(r.value(QStringLiteral("num_bordereau")), QStringLiteral("VB 778"));
  EXPECT_EQ(r.value(QStringLiteral("mode_paiement")), QStringLiteral("Virement bancaire"));
  EXPECT_EQ(r.value(QStringLiteral("mois")), QStringLiteral("03"));
  EXPECT_TRUE(textePdf(spool->dialogues.front().pdf).contains(QStringLiteral("1 234,50 EURO")));
  EXPECT_EQ(e->categorie(), QStringLiteral("Frais Generaux"));

  // The next opening keeps the category, hides the worker, and a cash mode writes no deposit number.
  AjoutDepenseSheet* g = nullptr;
  // The first sheet may be gone or just hidden. Both count as closed before the next one is
  // opened.
  ASSERT_TRUE(attendreQue([&] { return !e->feuille() || e->feuille()->isHidden(); }));
  g = e->showAddDepenseBottomSheet();
  EXPECT_EQ(g->champ(QStringLiteral("categorie"))->text(), QStringLiteral("Frais Generaux"));
  EXPECT_FALSE(g->travailleurVisible());
  g->choisirMode(QStringLiteral("Virement bancaire"));
  // A deposit number is typed under the bank transfer and the mode is then changed to Cash. The
  // row B-200 must end up with an empty num_bordereau in spite of that input.
  g->bordereau()->champ()->setText(QStringLiteral("VB 1"));
  g->choisirMode(QStringLiteral("Cash"));
  g->motif()->champ()->setText(QStringLiteral("Eau"));
  g->beneficiaire()->champ()->setText(QStringLiteral("Regideso"));
  g->champ(QStringLiteral("montant"))->setText(QStringLiteral("12"));
  // Reusing the first voucher's number brings up the information dialog instead of a save. Once it
  // is dismissed the same sheet accepts another number, and what was typed in the other fields is
  // used as it stands.
  g->champ(QStringLiteral("numero"))->setText(numero);
  g->bouton()->click();
  QDialog* existe = dialogue(QStringLiteral("informerDepense"));
  ASSERT_TRUE(existe);
  EXPECT_EQ(existe->findChild<QLabel*>(QStringLiteral("texte"))->text(),
            QStringLiteral("Numéro de bon de sortie déjà utilisé (") + numero +
                QStringLiteral("). Veuillez en générer un nouveau ou en saisir un autre."));
  existe->accept();
  g->champ(QStringLiteral("numero"))->setText(QStringLiteral("B-200"));
  g->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return spool->dialogues.size() == 2; }));
  const Row s = base().rawQuery(QStringLiteral("SELECT * FROM depenses WHERE iu = 'B-200'")).value(0);
  EXPECT_EQ(s.value(QStringLiteral("num_bordereau")).toString(), QString());
  // With no worker chosen, id_user falls back to the account of the signed-in user. This also
  // shows that TRV1 did not carry over from the first sheet.
  EXPECT_EQ(s.value(QStringLiteral("id_user")), QStringLiteral("caisse@exemple.cd"));

  // 595 by 842 points is an A4 page, captured here at two pixels per point.
  capturerPagePdf(spool->dialogues.front().pdf, QStringLiteral("depenses_bon_de_sortie"),
                  QSize(595 * 2, 842 * 2));
}

// Online, a failure keeps the sheet with what was typed and shows why; asked again from it after a lost
// answer the server already acted on, the expense is recorded once.
TEST_F(EcransDepensesTest, OnlineAFailureKeepsTheSheetAndItsRetryRecordsOnce) {
  enLigne(true);
  auto* e = ouvrirListe();
  const QString chemin = QStringLiteral("/meruva/mob/api_depenses.php");
  AjoutDepenseSheet* f = e->showAddDepenseBottomSheet();
  f->motif()->champ()->setText(QStringLiteral("Eau"));
  f->choisirCategorie(QStringLiteral("Loyer"));
  f->beneficiaire()->champ()->setText(QStringLiteral("Regideso"));
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("12,5"));
  const QString numero = f->champ(QStringLiteral("numero"))->text();
  // The sheet is tested for existence before its button is read: after a successful save the
  // screen may have dropped it, and f must not be used then.
  const auto enregistrer = [&] {
    f->bouton()->click();
    ASSERT_TRUE(attendreQue([&] { return !e->feuille() || !f->bouton()->estOccupe(); }));
  };
  // Besides the typed fields, the voucher number must stay the same, so that the retry concerns
  // the same expense and not a new one.
  const auto saisieGardee = [&] {
    ASSERT_EQ(e->feuille(), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->motif()->champ()->text(), QStringLiteral("Eau"));
    EXPECT_EQ(f->champ(QStringLiteral("categorie"))->text(), QStringLiteral("Loyer"));
    EXPECT_EQ(f->beneficiaire()->champ()->text(), QStringLiteral("Regideso"));
    EXPECT_EQ(f->champ(QStringLiteral("montant"))->text(), QStringLiteral("12,5"));
    EXPECT_EQ(f->champ(QStringLiteral("numero"))->text(), numero);
  };

  // In both cases the server refuses before recording anything, and its list stays empty. That is
  // the difference from the lost answers further down, where the server has acted.
  const struct {
    const char* nom;
    std::function<void()> panne;
    const char* message;
  } refus[] = {
      {"refusée", [&] { repondreJson(chemin, 200, R"({"status":"error","message":"Catégorie fermée"})", 1); },
       "Erreur lors de la synchronisation : Catégorie fermée"},
      {"HTTP 500",
       [&] {
         ComportementEssai c;
         c.statut = 500;
         c.fois = 1;
         serveurEssai().setComportement(chemin, c);
       },
       "Erreur lors de la synchronisation : Erreur serveur"},
  };
  for (const auto& r : refus) {
    SCOPED_TRACE(r.nom);
    r.panne();
    enregistrer();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(r.message));
    saisieGardee();
    // A failed ASSERT inside a lambda leaves that lambda alone, so the test has to check and stop
    // by itself.
    if (HasFatalFailure()) return;
    EXPECT_TRUE(depenses_essai::depenses(serveurEssai()).isEmpty());
    serveurEssai().effacerComportements();
  }

  // Two answers are lost in a row although the server does the work. One lost answer would not be
  // enough to reach the user, because the device repeats the request once by itself.
  perdreReponses({QStringLiteral("operation")}, 2, true);
  enregistrer();
  EXPECT_TRUE(BarreMessage::dernier().endsWith(QString::fromUtf8(operationUnique::kSansReponse)))
      << BarreMessage::dernier().toStdString();
  saisieGardee();
  if (HasFatalFailure()) return;
  // The expense is already on the server while the sheet still shows it as unanswered, which is
  // the state the retry has to cope with.
  EXPECT_EQ(depenses_essai::depenses(serveurEssai()).size(), 1);
  serveurEssai().effacerComportements();
  // The same sheet sends the same voucher number. The operation is recognised, the user is told it
  // was already done, and the server still holds one row, with "12,5" stored as 12.5.
  enregistrer();
  ASSERT_TRUE(attendreQue([&] { return !e->feuille() || e->feuille()->isHidden(); }));
  EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(operationUnique::kDejaFaite));
  const Rows recues = depenses_essai::depenses(serveurEssai());
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues.first().value(QStringLiteral("iu")), numero);
  EXPECT_DOUBLE_EQ(recues.first().value(QStringLiteral("montant")).toDouble(), 12.5);
}

TEST_F(EcransDepensesTest, CategoriesScreenAddsRefusesADuplicateAndHidesToOthers) {
  auto* e = ouvrir<CategoriesDepensesScreen>();
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->categories().size(), 27);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compte"))->text(), QStringLiteral("27 catégorie(s)"));
  capturer(e, QStringLiteral("categories"));
  // The lower-case spelling shows that the duplicate check ignores case, since the existing
  // category is written "Loyer". The list goes to 28 after the next, new name.
  e->findChild<QLineEdit*>(QStringLiteral("nouvelleCategorie"))->setText(QStringLiteral("loyer"));
  attendre(e->_ajouter());
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Cette catégorie existe déjà."));
  e->findChild<QLineEdit*>(QStringLiteral("nouvelleCategorie"))->setText(QStringLiteral("Gardiennage"));
  attendre(e->_ajouter());
  EXPECT_EQ(e->categories().size(), 28);
  pref("role", QStringLiteral("Caissier"));
  // Changing the role does not touch the open screen. Loading again rereads it, shows the notice
  // and removes the delete buttons.
  attendre(e->_charger());
  EXPECT_FALSE(e->findChild<QLabel*>(QStringLiteral("reserve"))->isHidden());
  EXPECT_TRUE(e->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^supprimer_"))).isEmpty());
}

}  // namespace

namespace {
TEST_F(EcransDepensesTest, OnlineWithoutServerCategoriesTheDefaultsShowWithoutDeleteButtons) {
  enLigne(true);
  auto* e = ouvrir<CategoriesDepensesScreen>();
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  EXPECT_EQ(e->categories().size(), 27);
  // The user is an administrator, so the missing buttons are not due to the role: the defaults
  // shown here have no server rows behind them to delete.
  EXPECT_TRUE(e->admin());
  EXPECT_TRUE(e->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^supprimer_"))).isEmpty());
}
}  // namespace

namespace {
// Two loads overlap: the slow answer to the earlier request must not replace the later list.
TEST_F(EcransDepensesTest, TheListKeepsTheAnswerToItsLatestLoad) {
  enLigne(true);
  // One expense in February and one in March make it possible to tell, from the iu alone, which of
  // the two loads filled the list.
  for (const auto& [iu, date] : {std::pair{"F1", "2024-02-10"}, std::pair{"M1", "2024-03-10"}})
    ASSERT_TRUE(attendre(depensesService::_saveDepense(
                             depense(QString::fromLatin1(iu), 5, QString::fromLatin1(date)), {}))
                    .ok());
  auto* e = ouvrirListe();
  ComportementEssai lent;
  // The flag is shared, so clearing it later through lent also releases the copy held by the
  // server. The limit of one request holds the February answer and lets the March one through.
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the later answer is in
  lent.fois = 1;
  serveurEssai().setComportement(depensesService::kChemin, lent);
  // Opening the list already sent requests to this path, so the test waits for one more than this
  // count, not for the first.
  const qsizetype recuesLent = serveurEssai().requetesRecues(depensesService::kChemin).size();
  e->appliquerPeriode(QDate(2024, 2, 1), QDate(2024, 2, 29));
  // The February request must have reached the server before March is asked for, otherwise the
  // hold could fall on the March request.
  ASSERT_TRUE(attendreQue(
      [&] { return serveurEssai().requetesRecues(depensesService::kChemin).size() > recuesLent; }));  // held
  e->_applyDepQuick(QStringLiteral("month"));
  // Loading is over for the screen although the February request is still open: the latest load
  // decides.
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  lent.retenue->store(false);  // the earlier answer comes now, after the later one
  // The late answer has to arrive and its events have to run before the list is checked. Checked
  // sooner, the test would pass without having met the overlap.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  ASSERT_EQ(e->lignes().size(), 1);
  EXPECT_EQ(e->lignes().first().value(QStringLiteral("iu")), QStringLiteral("M1"));
}

// The keyboard's swipe: Delete on the chosen card asks "Supprimer cette dépense ?"; "Annuler" keeps the card.
TEST_F(EcransDepensesTest, DeleteOnACardAsksItsOwnQuestionAndAnnulerKeepsIt) {
  depenseLigne::inserer(depense(QStringLiteral("K1"), 5));
  auto* e = ouvrirListe();
  ASSERT_EQ(cartes(e), 1);
  auto* vue = e->findChild<QListView*>(QStringLiteral("listeDepenses"));
  ASSERT_TRUE(vue);
  // The order matters: "annuler" leaves the card in place for the second turn, and "confirmer"
  // then cancels it.
  for (const char* bouton : {"annuler", "confirmer"}) {
    vue->setCurrentIndex(e->modele()->index(0, 0));
    vue->setFocus();
    QTest::keyClick(vue, Qt::Key_Delete);
    QDialog* d = dialogue(QStringLiteral("confirmerDepense"));
    ASSERT_TRUE(d);
    QStringList textes;
    for (QLabel* l : d->findChildren<QLabel*>()) textes << l->text();
    EXPECT_TRUE(textes.contains(QStringLiteral("Supprimer cette dépense ?")))
        << textes.join('|').toStdString();
    d->findChild<QPushButton*>(QString::fromLatin1(bouton))->click();
    epuiserEvenements();
    if (QString::fromLatin1(bouton) == QLatin1String("annuler")) {
      EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM depenses WHERE iu = 'K1'")), QStringLiteral("0"));
    }
  }
  // Confirming starts a write that ends later, so the change of status is waited for.
  ASSERT_TRUE(attendreQue([&] {
    return valeur(QStringLiteral("SELECT status FROM depenses WHERE iu = 'K1'")) == QStringLiteral("1");
  }));
}

// The range picker opens on the screen's period and confirms with "Valider".
TEST_F(EcransDepensesTest, TheRangePickerStartsOnThePeriodAndSaysValider) {
  auto* e = ouvrirListe();
  e->appliquerPeriode(QDate(2024, 2, 3), QDate(2024, 2, 20));
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  QTest::mouseClick(e->findChild<QWidget*>(QStringLiteral("periode")), Qt::LeftButton);
  QDialog* d = dialogue(QStringLiteral("selecteurPeriode"));
  ASSERT_TRUE(d);
  // Month 2 comes from the period just applied. The fixture's clock is in March, so a picker
  // opening on today would show 3.
  EXPECT_EQ(d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"))->monthShown(), 2);
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("bornesPeriode"))->text(),
            QStringLiteral("Du 03/02/2024 au 20/02/2024"));
  auto* ok = d->findChild<QPushButton*>(QStringLiteral("okDate"));
  EXPECT_EQ(ok->text(), QStringLiteral("Valider"));
  // The range is complete from the start, so it can be confirmed without choosing a date.
  EXPECT_TRUE(ok->isEnabled());
  d->findChild<QPushButton*>(QStringLiteral("annulerDate"))->click();
}
}  // namespace
