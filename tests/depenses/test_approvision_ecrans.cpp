/*
 * Drives the cash-entry and opening-balance screens as a user would: it seeds rows in the local
 * database or on the test server, opens a real widget in a host window, clicks, then checks what
 * is shown, stored, printed and sent. The work runs as asynchronous tasks, so a test waits on a
 * visible sign such as a message, a print job or a screen that is no longer busy before it reads
 * the result. A step that stops at a dialog is started without waiting, and the test then finds
 * the dialog and answers it. The tests share the inherited window, the preferences and the last
 * message shown, so the order of steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/horloge.h"
#include "core/taches.h"
#include "depenses/approvision_caisse.h"
#include "depenses/approvision_caisse_page.h"
#include "depenses/approvision_caisse_sheet.h"
#include "depenses/entree_caisse_documents.h"
#include "depenses/pages_depenses.h"
#include "depenses/solde_caisse_screen.h"
#include "depenses_fixture.h"
#include "impression/imprimantes_choisies.h"
#include "serveur_essai/endpoint_approvision_caisse.h"
#include "support/acces_base.h"
#include "support/delai_depasse.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_suggestions.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace ecd = entreeCaisseDocuments;

namespace {
// Adds to the inherited fixture what these screens need: opening a page in a fresh window,
// optional screenshots, and seeding one cash entry. The expected values in the tests depend on the
// fixed columns that entree() writes.
class EcransEntreesTest : public EcranDepensesTest {
 protected:
  // Assigning a new window destroys the previous one together with the page it owns, so a page
  // pointer from an earlier call must not be used after the next. The page is created before
  // show() because a child added to a window already on screen would stay hidden.
  template <class P>
  P* ouvrir() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(820, 720);
    auto* page = new P(_fenetre.get());
    page->resize(820, 720);
    _fenetre->show();
    return page;
  }
  // Waits for both conditions because a page that has not begun loading is not busy either, and
  // checking occupe() alone could let a test read an empty list. EXPECT is used since a gtest
  // ASSERT cannot appear in a function that returns a value; after a timeout the page is still
  // returned.
  ApprovisionCaissePage* ouvrirPage() {
    auto* e = ouvrir<ApprovisionCaissePage>();
    EXPECT_TRUE(attendreQue([&] { return e->demarre() && !e->occupe(); }));
    epuiserEvenements();
    return e;
  }
  // Screenshots are off unless MERUVA_CAPTURES names a folder: unset and empty both give an empty
  // string, which capturer() takes as "do nothing". The folder is created on demand, parents
  // included.
  static QString dossierCaptures() {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (!dossier.isEmpty()) QDir().mkpath(dossier);
    return dossier;
  }
  // Saves one widget in both themes and leaves the light one active, so later steps see the same
  // theme whether or not captures are on. A null widget is skipped.
  static void capturer(QWidget* w, const QString& nom) {
    const QString dossier = dossierCaptures();
    if (dossier.isEmpty() || !w) return;
    // Widgets waiting for deleteLater() are destroyed first, so that a closed one does not appear
    // in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The name "liste" gives entrees_liste_clair.png, then entrees_liste_sombre.png. Events are
    // drained after each theme change so that the grab shows the repainted widget.
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      epuiserEvenements();
      w->grab().save(dossier + QStringLiteral("/entrees_") + nom +
                     (sombre ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png")));
    }
    theme::appliquer(false);
    epuiserEvenements();
  }
  // Documents have one look in both themes: the first page as a PNG.
  static void capturerPdf(const QByteArray& pdf, const QString& nom) {
    capturerPagePdf(pdf, QStringLiteral("entrees_") + nom, 1.5);
  }
  // Seeds one entry for idm M1, in USD, for customer Mme Bahati. The label goes into both libelle
  // and nom_provenance, and provenance is left out. etat starts as 'ok', so a later 'no' can only
  // have been written by the code under test. By default the row is live (status 0) and belongs to
  // branch S1.
  static void entree(const QString& iu, double montant, const QString& date, const QVariant& libelle,
                     const QString& status = QStringLiteral("0"), const QString& suc = QStringLiteral("S1")) {
    semis().execute(
        QStringLiteral("INSERT INTO approvisionner_caisse (date_operation, montant, devise, caisse, "
                       "nom_caissier, libelle, nom_provenance, idm, id_suc, client, iu, status, etat, "
                       "mode_paiement) VALUES (?, ?, 'USD', 'caisse@exemple.cd', 'Awa', ?, ?, 'M1', ?, "
                       "'Mme Bahati', ?, ?, 'ok', 'Cash')"),
        {date, montant, libelle, libelle, suc, iu, status});
  }
};

TEST_F(EcransEntreesTest, TheListShowsLiveEntriesOfTheBranchNewestFirstAndSearchesThem) {
  // Of the four rows only E1 and E2 may appear: E3 carries the deleted status 1 and E4 belongs to
  // branch S2. E2 must come first, being dated 20 March against 18 March for E1. It also has a
  // null label, so the list has to cope with one.
  entree(QStringLiteral("E1"), 1500, QStringLiteral("2024-03-18"), QStringLiteral("Apport gérant"));
  entree(QStringLiteral("E2"), 320.75, QStringLiteral("2024-03-20"), QVariant());
  entree(QStringLiteral("E3"), 99, QStringLiteral("2024-03-20"), QStringLiteral("Supprimée"),
         QStringLiteral("1"));
  entree(QStringLiteral("E4"), 99, QStringLiteral("2024-03-20"), QStringLiteral("Autre branche"),
         QStringLiteral("0"), QStringLiteral("S2"));
  auto* e = ouvrirPage();
  ModeleEntreesCaisse* m = e->modele();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->ligne(0).value(QStringLiteral("iu")).toString(), QStringLiteral("E2"));
  capturer(e, QStringLiteral("liste"));

  // The search also looks at amounts: "1500" keeps E1 and drops E2, whose amount is 320.75. The
  // row count is read straight after setText(), with no wait, so filtering has to finish within
  // the text change itself.
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->setText(QStringLiteral("1500"));
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->ligne(0).value(QStringLiteral("iu")).toString(), QStringLiteral("E1"));
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->setText(QStringLiteral("introuvable"));
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("vide"));

  // Without a branch nothing loads and the screen does not stay busy.
  pref("idsuc", QString());
  // Opening this second page destroys the first, so e and m are dangling from here on.
  auto* vide = ouvrir<ApprovisionCaissePage>();
  ASSERT_TRUE(attendreQue([&] { return vide->demarre() && !vide->occupe(); }));
  EXPECT_EQ(vide->modele()->rowCount(), 0);
}

TEST_F(EcransEntreesTest, TheListIndexComesWithTheSchemaAndTheFirstOpeningCreatesNothing) {
  // The page once made its index at its first opening, on the interface thread.
  const QString avant = AccesBase::objetsSchema();
  // The index must be there before any page has opened. The whole schema listing is kept as text
  // and compared after the opening, so a table or index created by the page would show up as a
  // difference.
  EXPECT_TRUE(
      avant.split(QLatin1Char('\n')).contains(QStringLiteral("index idx_approvisionner_caisse_liste")))
      << avant.toStdString();
  ouvrirPage();
  EXPECT_EQ(AccesBase::objetsSchema(), avant);
  // Asks SQLite how it would run a list query with three equality filters and a descending sort on
  // date, then id. The index must serve the sort as well as the filters, otherwise the plan would
  // mention a temporary B-tree. The query is written out here, so a change to the one the page
  // runs has to be copied by hand.
  QString plan;
  for (const Row& r : base().rawQuery(
           QStringLiteral(
               "EXPLAIN QUERY PLAN SELECT id FROM approvisionner_caisse WHERE idm = ? AND id_suc = ? "
               "AND status = ? ORDER BY date_operation DESC, id DESC"),
           {QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("0")}))
    plan += r.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
  EXPECT_TRUE(plan.contains(QStringLiteral("idx_approvisionner_caisse_liste"))) << plan.toStdString();
  EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
}

TEST_F(EcransEntreesTest, ACardsButtonsDeleteAfterConfirmationAndPrintTheVoucherOnTheDocumentPrinter) {
  // The spool is installed and the document printer chosen before the page opens, so the click
  // below produces a recorded job instead of paper.
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirDocument(QStringLiteral("Bureau"));
  entree(QStringLiteral("D1"), 10, QStringLiteral("2024-03-20"), QStringLiteral("A supprimer"));
  auto* e = ouvrirPage();
  QListView* v = e->liste();
  // The buttons are reached by position, measured from the bottom right corner of the card's
  // rectangle in viewport coordinates. If the card layout changes, these offsets must change with
  // it.
  const QRect r = v->visualRect(e->modele()->index(0));
  // "Imprimer" is the right-hand button, "Supprimer" left of it.
  const QPoint imprimer(r.right() - 60, r.bottom() - 24), supprimer(r.right() - 160, r.bottom() - 24);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, imprimer);
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  // The job must name the printer chosen for documents above.
  EXPECT_EQ(spool->travaux()[0].value(QStringLiteral("imprimante")).toString(), QStringLiteral("Bureau"));
  // The card holds only what it shows: the voucher reads the stored row, customer included.
  QFile bon(QDir(spool->dossier()).filePath(QStringLiteral("1.pdf")));
  ASSERT_TRUE(bon.open(QIODevice::ReadOnly));
  EXPECT_TRUE(textePdf(bon.readAll()).contains(QStringLiteral("Mme Bahati")));

  // The same coordinates still hold because printing leaves the card where it was. This click only
  // opens the confirmation; nothing is deleted until its button is pressed.
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, supprimer);
  QDialog* d = dialogue(QStringLiteral("confirmerDepense"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmer la suppression"));
  d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
  ASSERT_TRUE(
      attendreQue([&] { return BarreMessage::dernier() == QStringLiteral("Entrée caisse supprimée"); }));
  // Deletion keeps the row: status becomes 1 and etat goes from the seeded 'ok' to 'no', hence
  // "1no" when the two are joined.
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT status || etat FROM approvisionner_caisse WHERE iu = 'D1'")).toString(),
      QStringLiteral("1no"));
  // The message can appear before the list has been read again, so the empty list is waited for
  // separately.
  ASSERT_TRUE(attendreQue([&] { return !e->occupe() && e->modele()->rowCount() == 0; }));
}

TEST_F(EcransEntreesTest, TheFormSavesPrintsUploadsAndRefusesWhatItMust) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirDocument(QStringLiteral("Bureau"));
  // PRIS is a deleted entry, yet its number must still be refused further down: a voucher number
  // stays taken after deletion. Its date also keeps it out of the upload for 20 March.
  entree(QStringLiteral("PRIS"), 1, QStringLiteral("2024-03-01"), QStringLiteral("vieux"),
         QStringLiteral("1"));
  // A balance for the same day with etat 'no', which the upload after saving must pick up and turn
  // into 'ok'.
  semis().execute(
      QStringLiteral("INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, iu, "
                     "status, etat) VALUES (50, 'FC', 'x', '2024-03-20', 'M1', 'S1', 'SOL1', '0', 'no')"));
  auto* e = ouvrirPage();
  ApprovisionCaisseSheet* f = attendre(e->_showAddApprovisionBottomSheet());
  ASSERT_TRUE(f);
  EXPECT_EQ(e->categories(), approvisionCaisse::categoriesLocales());
  EXPECT_EQ(f->champ(QStringLiteral("devise"))->text(), QStringLiteral("FC"));
  EXPECT_EQ(f->champ(QStringLiteral("date"))->text(), QStringLiteral("2024-03-20"));
  EXPECT_FALSE(f->factureVisible());
  // choisirParmi() finishes only once a row has been picked. Waiting for it here would block the
  // test before it could click, so it is started as a task and its dialog is looked up afterwards.
  lancerTache(f->choisirParmi(QStringLiteral("categorie"), QStringLiteral("Catégorie"), e->categories()),
              QStringLiteral("test"));
  QDialog* dc = dialogue(QStringLiteral("choix_categorie"));
  ASSERT_TRUE(dc);
  cliquerLigne(dc, QStringLiteral("Paiement Facture"));
  // The invoice field appears only for a category that needs it; it was hidden when the form
  // opened.
  ASSERT_TRUE(attendreQue([&] { return f->factureVisible(); }));
  // Typed the French way, with a space between thousands and a decimal comma; it must be stored as
  // 1250.5.
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("1 250,5"));
  f->client()->champ()->setText(QStringLiteral("Mme Bahati"));
  f->libelle()->champ()->setText(QStringLiteral("Règlement facture"));
  capturer(f, QStringLiteral("formulaire"));

  // Refusals keep the form open with its input.
  f->bouton()->click();
  // Read straight after the click because this refusal comes from the form's own fields. The
  // duplicate number below needs a wait, as it is reported later.
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez saisir le numéro de facture"));
  f->champ(QStringLiteral("facture"))->setText(QStringLiteral("F-77"));
  // The number proposed by the form is kept so that it can be put back after the refused ones, and
  // used to find the saved row.
  const QString numero = f->champ(QStringLiteral("numero"))->text();
  f->champ(QStringLiteral("numero"))->setText(QStringLiteral("PRIS"));
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] {
    return BarreMessage::dernier() ==
           QStringLiteral(
               "Numéro de bon d'entrée déjà utilisé (PRIS). Veuillez en générer un nouveau ou en "
               "saisir un autre.");
  }));
  for (const auto& [texte, message] : {std::pair{"", "Veuillez saisir le numéro de bon"}}) {
    f->champ(QStringLiteral("numero"))->setText(QString::fromUtf8(texte));
    f->bouton()->click();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(message));
  }
  // A valid number goes back in first, so that the amount is the only thing left to refuse. The
  // messages differ for a missing amount and for text that is not a number, and both carry the
  // same prefix.
  f->champ(QStringLiteral("numero"))->setText(numero);
  for (const auto& [mauvais, message] : {std::pair{"", "Montant : montant requis."},
                                         std::pair{"douze", "Montant : « douze » n'est pas un nombre."}}) {
    f->champ(QStringLiteral("montant"))->setText(QString::fromUtf8(mauvais));
    f->bouton()->click();
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(message))
        << mauvais;
  }
  EXPECT_TRUE(f->isVisible());
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("1 250,5"));
  f->bouton()->click();
  // A recorded print job is the sign that the entry has been saved, so the row can be read from
  // here on.
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  const Row r =
      base().rawQuery(QStringLiteral("SELECT * FROM approvisionner_caisse WHERE iu = ?"), {numero}).value(0);
  EXPECT_DOUBLE_EQ(r.value(QStringLiteral("montant")).toDouble(), 1250.5);
  // The category goes to provenance and the typed label to nom_provenance, two columns that are
  // easy to swap.
  EXPECT_EQ(r.value(QStringLiteral("provenance")).toString(), QStringLiteral("Paiement Facture"));
  EXPECT_EQ(r.value(QStringLiteral("nom_provenance")).toString(), QStringLiteral("Règlement facture"));
  EXPECT_EQ(r.value(QStringLiteral("caisse")).toString(), QStringLiteral("caisse@exemple.cd"));
  // No payment mode was entered. toString() gives an empty string for a null column too, so either
  // form of "nothing" is accepted.
  EXPECT_EQ(r.value(QStringLiteral("mode_paiement")).toString(), QString());
  // Saving also adds the customer to the clients table, once, with an iu that begins with ZEV.
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM clients WHERE client = 'Mme Bahati' AND iu LIKE 'ZEV%'")),
      1);
  // Both uploads follow: the day's entries and the day's waiting balance are marked sent.
  ASSERT_TRUE(attendreQue([&] {
    return valeur(QStringLiteral("SELECT etat FROM solde_caisse WHERE iu = 'SOL1'")).toString() ==
           QStringLiteral("ok");
  }));
  // Read without a wait: the test counts on the entries being marked before the balance, whose
  // mark was awaited just above.
  EXPECT_EQ(
      valeur(QStringLiteral("SELECT etat FROM approvisionner_caisse WHERE iu = ?"), {numero}).toString(),
      QStringLiteral("ok"));
  EXPECT_EQ(valeur(QStringLiteral("SELECT etat FROM approvisionner_caisse WHERE iu = 'PRIS'")).toString(),
            QStringLiteral("ok"));  // another day: not posted
  // The button was pressed six times, five of them refused, and only the accepted one led to a
  // request.
  EXPECT_EQ(
      serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php")).size(), 1);

  // A second form saved without a category: no carried-over category, no invoice asked.
  ApprovisionCaisseSheet* g = attendre(e->_showAddApprovisionBottomSheet());
  ASSERT_TRUE(g);
  // Each opening must build a new form. With the old one, the category and the invoice field of
  // the first entry could carry over.
  ASSERT_NE(g, f);
  EXPECT_FALSE(g->factureVisible());
  g->champ(QStringLiteral("montant"))->setText(QStringLiteral("40"));
  const QString numero2 = g->champ(QStringLiteral("numero"))->text();
  g->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 2; }));
  // A missing category is stored as NULL, not as an empty string.
  EXPECT_TRUE(valeur(QStringLiteral("SELECT provenance FROM approvisionner_caisse WHERE iu = ?"), {numero2})
                  .isNull());
  // SOL1 was marked sent after the first save, so this second upload finds no waiting balance and
  // says so.
  ASSERT_TRUE(attendreQue([&] {
    return BarreMessage::dernier() ==
           QStringLiteral("Aucun solde caisse à synchroniser pour cette période !");
  }));
}

TEST_F(EcransEntreesTest, TheReportSaysWhenThePeriodIsEmptyAndOffersTheFileOtherwise) {
  auto* e = ouvrirPage();
  // Nothing has been seeded yet, so the report ends with a notice and an empty path. No dialog
  // opens in this case, which is why the task can simply be awaited.
  QString fichier = attendre(ecd::_openApprovisionnementReport(e, QDate(2024, 3, 20), QDate(2024, 3, 18)));
  EXPECT_TRUE(fichier.isEmpty());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Aucune donnée pour cette période"));

  pref("entreprise", QStringLiteral("Kivu Mart"));
  pref("adresse", QStringLiteral("Av. du Lac 12, Goma"));
  entree(QStringLiteral("P1"), 1500, QStringLiteral("2024-03-18"), QStringLiteral("Apport gérant"));
  entree(QStringLiteral("P2"), 320.75, QStringLiteral("2024-03-20"), QStringLiteral("Versement"));
  // The lambda captures nothing and takes its values as parameters, which are copied into the
  // coroutine. Captures would live in the temporary lambda, gone once this statement ends while
  // the task is still waiting on the dialog. The path is written through a pointer, so fichier has
  // to outlive the task.
  lancerTache(
      [](QPointer<QWidget> ecran, QString* sortie) -> QCoro::Task<> {
        *sortie = co_await ecd::_openApprovisionnementReport(ecran, QDate(2024, 3, 18), QDate(2024, 3, 20));
      }(e, &fichier),
      QStringLiteral("test"));
  QDialog* d = dialogue(QStringLiteral("RapportEntreesGenere"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Rapport généré"));
  capturer(d, QStringLiteral("rapport_dialogue"));
  // Compares the texts and the order of the buttons, so adding or moving one in the dialog means
  // updating this list.
  QStringList boutons;
  for (auto* b : d->findChildren<QPushButton*>()) boutons << b->text();
  EXPECT_EQ(boutons, (QStringList{QStringLiteral("Partager"), QStringLiteral("Afficher"),
                                  QStringLiteral("Sauvegarder"), QStringLiteral("Fermer")}));
  // The path arrives only after the dialog closes, because the task resumes at that point; hence
  // the wait before the file is opened.
  d->findChild<QPushButton*>(QStringLiteral("fermer"))->click();
  ASSERT_TRUE(attendreQue([&] { return !fichier.isEmpty(); }));
  EXPECT_TRUE(QFileInfo(fichier).fileName().startsWith(QStringLiteral("rapport_entrees_")));
  QFile f(fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  // Both seeded entries are in USD, and the total names its currency.
  EXPECT_TRUE(textePdf(pdf).contains(QStringLiteral("Total USD")));
  capturerPdf(pdf, QStringLiteral("rapport"));

  // The period dialog gives nothing until both days are chosen.
  lancerTache([](QPointer<QWidget> ecran) -> QCoro::Task<> { co_await ecd::choisirPlageDates(ecran); }(e),
              QStringLiteral("t"));
  // Only the look of the period dialog matters here; it is then rejected and whatever the task
  // returns is dropped.
  QDialog* p = dialogue(QStringLiteral("periodeEntrees"));
  ASSERT_TRUE(p);
  capturer(p, QStringLiteral("periode"));
  p->reject();
}

TEST_F(EcransEntreesTest, TheVoucherLooksFinished) {
  pref("adresse", QStringLiteral("Av. du Lac 12, Goma"));
  pref("telephone", QStringLiteral("+243 990 000 111"));
  // The voucher content is built from a row written by hand, so this test needs neither a stored
  // entry nor a printer.
  const Row r{{QStringLiteral("iu"), QStringLiteral("20240320110000AbCd")},
              {QStringLiteral("date_operation"), QStringLiteral("2024-03-20")},
              {QStringLiteral("nom_provenance"), QStringLiteral("Apport du gérant")},
              {QStringLiteral("client"), QStringLiteral("Mme Bahati")},
              {QStringLiteral("nom_caissier"), QStringLiteral("Awa")},
              {QStringLiteral("montant"), 1250.5},
              {QStringLiteral("devise"), QStringLiteral("USD")}};
  const QByteArray pdf = bonCaisse::produire(ecd::_buildBonEntreeContent(r));
  // The amount 1250.5 is printed with a space between thousands, a decimal comma and two decimals.
  EXPECT_TRUE(textePdf(pdf).contains(QStringLiteral("1 250,50 USD")));
  capturerPdf(pdf, QStringLiteral("bon_entree"));
}

TEST_F(EcransEntreesTest, OpeningBalancesShowLiveRowsNewestFirstAndDeletionMarksThemToSend) {
  // B1 and B2 are live, while B3 is deleted and dated between them. The screen must therefore show
  // two rows, with B2 of 20 March first. All start with etat 'ok'.
  for (const auto& [iu, date, status] :
       {std::tuple{"B1", "2024-03-18", "0"}, std::tuple{"B2", "2024-03-20", "0"},
        std::tuple{"B3", "2024-03-19", "1"}})
    semis().execute(
        QStringLiteral("INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, "
                       "iu, status, etat) VALUES (1500.0, 'USD', 'caisse@exemple.cd', ?, 'M1', 'S1', ?, ?, "
                       "'ok')"),
        {QString::fromUtf8(date), QString::fromUtf8(iu), QString::fromUtf8(status)});
  auto* s = ouvrir<SoldeCaisseScreen>();
  ASSERT_TRUE(attendreQue([&] { return !s->occupe(); }));
  epuiserEvenements();
  ASSERT_EQ(s->soldes().size(), 2);
  EXPECT_EQ(s->soldes()[0].value(QStringLiteral("iu")).toString(), QStringLiteral("B2"));
  // This screen writes the amount plainly, with a decimal point and no grouping, unlike the
  // voucher's "1 250,50".
  EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("montant"))->text(), QStringLiteral("1500.0 USD"));
  capturer(s, QStringLiteral("soldes"));

  // Deletion goes by the database id, which SQLite assigned at insertion, so it is looked up from
  // the iu.
  const qint64 id = valeur(QStringLiteral("SELECT id FROM solde_caisse WHERE iu = 'B2'")).toLongLong();
  // Started without waiting, since the task stays suspended until the confirmation is answered.
  lancerTache(s->demanderConfirmationSuppression(id), QStringLiteral("test"));
  QDialog* d = dialogue(QStringLiteral("confirmerDepense"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmation"));
  d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
  ASSERT_TRUE(
      attendreQue([&] { return BarreMessage::dernier() == QStringLiteral("Enregistrement supprimé"); }));
  // As with entries, the row stays in the table: status 1 hides it and 'no' puts it among the rows
  // still to be sent. Only B1 is left on screen.
  EXPECT_EQ(valeur(QStringLiteral("SELECT status || etat FROM solde_caisse WHERE iu = 'B2'")).toString(),
            QStringLiteral("1no"));
  ASSERT_TRUE(attendreQue([&] { return !s->occupe() && s->soldes().size() == 1; }));

  pref("idsuc", QString());
  // Replaces the window, so s must not be used any more. With no branch set, the screen must come
  // to rest with an empty list.
  auto* vide = ouvrir<SoldeCaisseScreen>();
  ASSERT_TRUE(attendreQue([&] { return !vide->occupe(); }));
  EXPECT_TRUE(vide->soldes().isEmpty());
}
TEST_F(EcransEntreesTest, OnlineTheListAndTheFormUseTheServerAndAFailedPrintStillClosesTheForm) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirDocument(QStringLiteral("Bureau"));
  enLigne(true);
  // This entry exists only on the test server, and the local table gets no row in this test.
  // Seeing 75.5 in the list therefore shows that the page read the server.
  approvision_essai::ajouterEntree(serveurEssai(),
                                   {{QStringLiteral("iu"), QStringLiteral("SRV1")},
                                    {QStringLiteral("idm"), QStringLiteral("M1")},
                                    {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                    {QStringLiteral("libelle"), QStringLiteral("Apport serveur")},
                                    {QStringLiteral("montant"), 75.5},
                                    {QStringLiteral("devise"), QStringLiteral("USD")},
                                    {QStringLiteral("date_operation"), QStringLiteral("2024-03-19")},
                                    {QStringLiteral("status"), QStringLiteral("0")}});
  auto* e = ouvrirPage();
  ASSERT_EQ(e->modele()->rowCount(), 1);
  EXPECT_DOUBLE_EQ(e->modele()->ligne(0).value(QStringLiteral("montant")).toDouble(), 75.5);

  // The server refuses a number it holds: the form stays open with the message.
  ApprovisionCaisseSheet* f = attendre(e->_showAddApprovisionBottomSheet());
  ASSERT_TRUE(f);
  EXPECT_EQ(e->categories().size(), 3);
  f->champ(QStringLiteral("numero"))->setText(QStringLiteral("SRV1"));
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("12"));
  f->client()->champ()->setText(QStringLiteral("Nouveau client"));
  f->bouton()->click();
  ASSERT_TRUE(attendreQue(
      [&] { return BarreMessage::dernier() == QStringLiteral("Erreur: Numéro de bon déjà utilisé"); }));
  EXPECT_TRUE(f->isVisible());
  // The button must be released after a refusal, otherwise the user could not correct the number
  // and try again.
  EXPECT_FALSE(f->bouton()->estOccupe());

  // Recorded on the server, then the printer fails: said, the form closes, no upload starts.
  spool->echouent.insert(QStringLiteral("Bureau"));
  // The chosen printer fails and the print dialog is set to raise, so no way of printing is left
  // for the next save.
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  // The form may be deleted when it closes, which would leave f dangling. The QPointer becomes
  // null instead, and the wait accepts either a deleted or a hidden form.
  QPointer<ApprovisionCaisseSheet> pf(f);
  // The refusal above left a message that already begins with "Erreur: ". Overwriting it makes
  // sure the wait below reacts to a new message and not to the old one.
  BarreMessage::montrer(e, QStringLiteral("-"));
  // Only the number changes; the amount and the customer typed before the refusal are still in the
  // form.
  f->champ(QStringLiteral("numero"))->setText(QStringLiteral("SRV2"));
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] {
    return BarreMessage::dernier().startsWith(QStringLiteral("Erreur: ")) && (!pf || !pf->isVisible());
  }));
  // SRV1 and SRV2: the refused attempt added nothing, and the failed print did not undo the
  // recorded entry.
  EXPECT_EQ(approvision_essai::entrees(serveurEssai()).size(), 2u);
  // Online, the typed customer is not written to the local clients table, unlike the offline save,
  // which adds one.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM clients")), 0);
  ASSERT_TRUE(attendreQue([&] { return !e->occupe() && e->modele()->rowCount() == 2; }));
  EXPECT_TRUE(
      serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/sync_approvisionner_caisse.php")).isEmpty());

  // A server that never answers ends the load with its message once the wait is over.
  {
    // The stalled behaviour is tied to this object, so the load and the wait for its message both
    // stay inside the block.
    DelaiDepasse pendu(serveurEssai(), approvisionCaisse::kChemin, 0.02);
    e->_fetchApprovisionnements();
    ASSERT_TRUE(attendreQue(
        [&] { return BarreMessage::dernier().startsWith(QStringLiteral("Erreur chargement: ")); }));
  }
  serveurEssai().effacerComportements();
}
TEST_F(EcransEntreesTest, TheRegisteredPagesAndTheMenuOpenTheirScreensAndOnlineNoUpkeepRuns) {
  enregistrerPagesDepenses();
  QVariantMap recu;
  Pages::enregistrer(QStringLiteral("SyncStatsScreen"), [&recu](const QVariantMap& a) {
    recu = a;
    return new QWidget;
  });
  enLigne(true);
  Navigateur nav;
  nav.resize(820, 720);
  nav.show();
  // Pushed first so that there is a screen beneath the entries page to come back to at the end.
  nav.push(QStringLiteral("Dashboard"));
  auto* e = qobject_cast<ApprovisionCaissePage*>(nav.push(QStringLiteral("ApprovisionCaissePage")));
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([&] { return e->demarre() && !e->occupe(); }));
  // Online, the upkeep leaves the device alone.
  EXPECT_FALSE(PreferencesStore::instance().containsKey(QStringLiteral("rename_libelle")));
  const QStringList attendues{
      QStringLiteral("Importer les Entrées Trésorerie"), QStringLiteral("Exporter les Entrées Trésorerie"),
      QStringLiteral("Rapport des Entrées Trésorerie"), QStringLiteral("Historique des Soldes Trésorerie")};
  // The labels are compared in menu order. They are not the keys that choisirMenu() takes below,
  // which are shorter, such as "Importer" or "Envoi".
  QStringList menu;
  for (QAction* a : e->findChild<QMenu*>(QStringLiteral("menuEntrees"))->actions()) menu << a->text();
  EXPECT_EQ(menu, attendues);

  // Import and export open the same screen on different tabs, 1 and 0. recu still holds 1 from the
  // import when the export is chosen, so reading 0 shows that the page was opened again with new
  // arguments.
  e->choisirMenu(QStringLiteral("Importer"));
  EXPECT_EQ(recu.value(QStringLiteral("initialTab")).toInt(), 1);
  nav.back();
  e->choisirMenu(QStringLiteral("Envoi"));
  EXPECT_EQ(recu.value(QStringLiteral("initialTab")).toInt(), 0);
  nav.back();
  // Both visits were stacked on top of the entries page, so going back returns to that same
  // object, not to a new page.
  EXPECT_EQ(nav.courant(), e);
  e->choisirMenu(QStringLiteral("Historique des Soldes"));
  ASSERT_TRUE(attendreQue([&] { return qobject_cast<SoldeCaisseScreen*>(nav.courant()) != nullptr; }));
  // The balances took the entries' place: back leads to the screen below them.
  nav.back();
  EXPECT_EQ(nav.courant()->objectName(), QStringLiteral("Dashboard"));
  Pages::retirer(QStringLiteral("SyncStatsScreen"));
}
}  // namespace
