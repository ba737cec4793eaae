/*
 * Drives the withdrawal screen, its form and its service through real Qt widgets, then checks the
 * local depenses table, the batches received by the test server and the printed PDFs. Tests seed
 * rows first, open the screen, act on it and poll with attendreQue, because saving, deleting and
 * uploading finish asynchronously. An upload can outlive the click that started it, so each test
 * and the whole program wait for the count of running uploads to reach zero before tearing down.
 * The clock, the preferences, the page registry and the chosen receipt printer are shared state
 * that a test sets before the code under test reads it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/taches.h"
#include "depenses/depense_ligne.h"
#include "depenses/depenses_screen.h"
#include "depenses/pages_depenses.h"
#include "depenses/retrait_screen.h"
#include "depenses/retrait_service.h"
#include "depenses/retrait_sheet.h"
#include "depenses_fixture.h"
#include "impression/imprimantes_choisies.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_suggestions.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace rs = retraitService;

namespace {

// A withdrawal's upload still travelling ends before the program does.
class FinEnvoisRetraits : public ::testing::Environment {
 public:
  // GoogleTest runs this after the last test, while the QApplication and its event loop can still
  // serve the upload.
  void TearDown() override {
    attendreQue([] { return rs::envoisEnCours() == 0; }, 30000);
  }
};
// Registration is a side effect of this static initialisation, so it takes place before main runs
// the tests. GoogleTest owns the object and deletes it; the pointer is kept just to have something
// to initialise, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const kFinEnvoisRetraits =
    ::testing::AddGlobalTestEnvironment(new FinEnvoisRetraits);

// Starts a task that a dialog will end; its result once it has one.
template <class T>
std::shared_ptr<std::optional<T>> demarrer(QCoro::Task<T>&& t) {
  // The result is shared between the caller and the coroutine, so whichever finishes first leaves
  // the other with valid storage. It stays an empty optional until the task ends.
  auto r = std::make_shared<std::optional<T>>();
  // The lambda takes the task and the result as parameters instead of capturing them. A coroutine
  // copies its parameters into its frame, whereas captures would die with this temporary lambda at
  // the first suspension.
  lancerTache(
      [](QCoro::Task<T> tache, std::shared_ptr<std::optional<T>> fin) -> QCoro::Task<> {
        *fin = co_await std::move(tache);
      }(std::move(t), r),
      QStringLiteral("test"));
  // When T is itself an optional, callers test two levels: the outer one says the task has ended,
  // the inner one says whether it produced a value.
  return r;
}

class RetraitsTest : public EcranDepensesTest {
 protected:
  // The order matters: uploads still running are awaited before the screens close and before the
  // base fixture tears down what they use. The receipt printer is then cleared so that the choice
  // made by one test does not direct the printing of the next.
  void TearDown() override {
    attendreQue([] { return rs::envoisEnCours() == 0; }, 30000);
    fermerEcrans();
    ImprimantesChoisies::choisirRecu({});
    DepensesTest::TearDown();
  }
  // A withdrawal as another writer may have left it.
  static Row retrait(const QString& iu, const QVariant& motif, const QString& reseau, const QVariant& montant,
                     const QVariant& devise, const QString& date = QStringLiteral("2024-03-20"),
                     const QString& suc = QStringLiteral("S1"), const QString& status = QStringLiteral("0")) {
    Row r = depense(iu, 0, date, suc);
    r[QStringLiteral("motif")] = motif;
    r[QStringLiteral("categorie")] = reseau;
    r[QStringLiteral("montant")] = montant;
    r[QStringLiteral("devise")] = devise;
    r[QStringLiteral("status")] = status;
    r[QStringLiteral("beneficiaire")] = QStringLiteral("Mulumba Jean");
    return r;
  }
  // Rows must be inserted before this call to be in the first load. It returns once the screen has
  // started and is no longer loading, with pending events drained. The wait uses EXPECT because
  // the fatal ASSERT macros need a void function, so after a timeout the screen is still returned.
  // The window in _fenetre owns it.
  RetraitScreen* ouvrirEcran() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(900, 720);
    auto* e = new RetraitScreen(_fenetre.get());
    e->resize(900, 720);
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return e->demarre() && !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  static QStringList ius(RetraitScreen* e) {
    QStringList l;
    for (int i = 0; i < e->modele()->rowCount(); ++i)
      l << e->modele()->ligne(i).value(QStringLiteral("iu")).toString();
    return l;
  }
  // The row buttons are areas computed by the delegate, so there is no button widget to look up.
  // The click goes to the centre of the rectangle the delegate itself returns, the delete one
  // coming first in the pair. visualRect is in viewport coordinates, hence the viewport as target.
  static void cliquerBouton(RetraitScreen* e, int rang, bool supprimer) {
    QListView* v = e->vue();
    const QRect r = v->visualRect(e->modele()->index(rang));
    const auto [s, i] = RetraitsDelegue::boutons(r);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, (supprimer ? s : i).center());
  }
  // Does nothing unless MERUVA_CAPTURES is set, so ordinary runs write no images.
  static void capturer(QWidget* w, const QString& nom) {
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    // Plain event processing may leave deleteLater objects alive. Flushing them first keeps closed
    // widgets out of the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    capturerDeuxThemes(w, QStringLiteral("retraits_") + nom, 60);
    epuiserEvenements();
  }
  static void capturerPdf(const QByteArray& pdf, const QString& nom) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    premierePagePdf(pdf, QSize(595 * 2, 842 * 2))
        .save(dossier + QStringLiteral("/retraits_") + nom + QStringLiteral(".png"));
  }
};

// Of the six rows, R4 is deleted and R5 belongs to branch S2, so four remain.
TEST_F(RetraitsTest, TheListHoldsEveryLiveRowOfTheBranchAndSearchesTheMotifThenTheNetwork) {
  depenseLigne::inserer(retrait(QStringLiteral("R1"), QStringLiteral("Retrait Orange client"),
                                QStringLiteral("Orange Money"), 1234.5, QStringLiteral("USD"),
                                QStringLiteral("2021-01-05")));
  depenseLigne::inserer(retrait(QStringLiteral("R2"), QStringLiteral("Paiement transfert"),
                                QStringLiteral("Orange Money"), 20, QVariant()));
  depenseLigne::inserer(
      retrait(QStringLiteral("R3"), QVariant(), QStringLiteral("Orange Money"), 7, QStringLiteral("FC")));
  depenseLigne::inserer(retrait(QStringLiteral("R4"), QStringLiteral("Orange annulé"), QStringLiteral("RIA"),
                                1, QStringLiteral("FC"), QStringLiteral("2024-03-20"), QStringLiteral("S1"),
                                QStringLiteral("1")));
  depenseLigne::inserer(retrait(QStringLiteral("R5"), QStringLiteral("Orange autre"), QStringLiteral("RIA"),
                                1, QStringLiteral("FC"), QStringLiteral("2024-03-20"), QStringLiteral("S2")));
  // The key is replaced by an explicit null after the row is built, so the insert has to cope with
  // a missing iu rather than an empty text.
  Row sansIu = retrait(QString(), QStringLiteral("Ancien"), QStringLiteral("MPESA"), 3, QStringLiteral("FC"));
  sansIu[QStringLiteral("iu")] = QVariant();
  depenseLigne::inserer(sansIu);
  // Online-only devices list their local withdrawals too.
  enLigne(true);

  auto* e = ouvrirEcran();
  // The row written without a key got one from the write layer.
  const QStringList lus = ius(e);
  ASSERT_EQ(lus.size(), 4);
  EXPECT_TRUE(lus[0].startsWith(QStringLiteral("ZEV"))) << lus[0].toStdString();
  // Newest insertion comes first: the row without a key was inserted last, R1 first. R1 also has
  // the oldest date, so it is last either way.
  EXPECT_EQ(lus.mid(1), (QStringList{QStringLiteral("R3"), QStringLiteral("R2"), QStringLiteral("R1")}));
  const auto role = [&](int rang, int r) { return e->modele()->index(rang).data(r).toString(); };
  EXPECT_TRUE(role(0, RetraitsModele::DateIuRole).startsWith(QStringLiteral("2024-03-20")));
  // R2 has no currency, so the text ends with the separating space and nothing after it.
  EXPECT_EQ(role(2, RetraitsModele::MontantRole), QStringLiteral("20,00 "));
  // The thousands separator is the narrow no-break space U+202F, not an ordinary space; a
  // comparison typed with a plain space would fail.
  EXPECT_EQ(role(3, RetraitsModele::MontantRole), QStringLiteral("1\u202F234,50 USD"));
  EXPECT_EQ(role(3, RetraitsModele::DateIuRole), QStringLiteral("2021-01-05\nR1"));
  EXPECT_EQ(e->entreesMenu(),
            (QStringList{QStringLiteral("Dépenses"), QStringLiteral("Importer les Sorties"),
                         QStringLiteral("Exporter les Sorties"), QStringLiteral("Rapport des Sorties")}));
  capturer(e, QStringLiteral("liste"));

  // The network is searched just for rows without a motif. R1 matches by its motif and R3, whose
  // motif is NULL, by its network. R2 is also on Orange Money, but its motif does not contain the
  // word, so it is left out. Case is ignored.
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->setText(QStringLiteral("ORANGE"));
  EXPECT_EQ(ius(e), (QStringList{QStringLiteral("R3"), QStringLiteral("R1")}));
  // The row on MPESA has the motif Ancien, so its network is not consulted and the list is empty.
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->setText(QStringLiteral("mpesa"));
  EXPECT_TRUE(ius(e).isEmpty());
  e->findChild<QLineEdit*>(QStringLiteral("recherche"))->clear();
  EXPECT_EQ(e->modele()->rowCount(), 4);
}

// The registry holds the screen; its menu and back arrow open the others through it.
TEST_F(RetraitsTest, TheMenuAndTheBackArrowOpenTheOtherScreensByName) {
  enregistrerPagesDepenses();
  // Simple labels take the place of the real target pages. Each stores the initialTab argument it
  // was opened with, which lets the test check the tab without building the real page.
  for (const char* nom : {"Dashboard", "SyncStatsScreen"})
    Pages::enregistrer(QString::fromLatin1(nom), [nom](const QVariantMap& a) {
      auto* l = new QLabel(QString::fromLatin1(nom));
      l->setProperty("onglet", a.value(QStringLiteral("initialTab")));
      return l;
    });
  // The screen is pushed through a Navigateur here instead of using ouvrirEcran, since its menu
  // and back arrow act on the navigator that holds it.
  _fenetre = std::make_unique<QWidget>();
  _fenetre->resize(900, 720);
  auto* nav = new Navigateur(_fenetre.get());
  nav->resize(900, 720);
  auto* e = qobject_cast<RetraitScreen*>(nav->push(QStringLiteral("RetraitScreen")));
  _fenetre->show();
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([&] { return e->demarre(); }));
  // Menu actions are found by object name, which is a short value such as Envoi and not the label
  // the user reads.
  const auto declencher = [&](const char* valeur) {
    e->findChild<QAction*>(QString::fromUtf8(valeur))->trigger();
    epuiserEvenements();
  };
  // Both entries lead to the same page and differ in the tab alone: Importer opens tab 1 and Envoi
  // tab 0. The page is pushed on top, so the depth is 2 until back() returns to the list.
  for (const auto& [valeur, onglet] : {std::pair{"Importer", 1}, std::pair{"Envoi", 0}}) {
    declencher(valeur);
    ASSERT_EQ(nav->courant()->objectName(), QStringLiteral("SyncStatsScreen")) << valeur;
    EXPECT_EQ(nav->courant()->property("onglet"), onglet) << valeur;
    EXPECT_EQ(nav->profondeur(), 2);
    nav->back();
  }
  // The same instance is current again: the screen stayed alive beneath the pushed page.
  ASSERT_EQ(nav->courant(), e);
  // Nothing lies beneath the screen now, so the arrow opens Dashboard in its place and the depth
  // stays 1.
  e->findChild<QToolButton*>(QStringLiteral("retour"))->click();
  epuiserEvenements();
  EXPECT_EQ(nav->courant()->objectName(), QStringLiteral("Dashboard"));
  EXPECT_EQ(nav->profondeur(), 1);

  // The first screen has been left for Dashboard, so a new instance is needed to try the remaining
  // menu entry.
  auto* r = qobject_cast<RetraitScreen*>(nav->replace(QStringLiteral("RetraitScreen")));
  ASSERT_TRUE(r);
  ASSERT_TRUE(attendreQue([&] { return r->demarre(); }));
  // Unlike the synchronisation entries, this one replaces the screen: the depth stays 1 and there
  // is no withdrawal list to go back to.
  r->findChild<QAction*>(QStringLiteral("Depenses"))->trigger();
  epuiserEvenements();
  EXPECT_TRUE(qobject_cast<DepensesScreen*>(nav->courant()));
  EXPECT_EQ(nav->profondeur(), 1);
  // The page registry outlives the test, so the labels are taken out again.
  for (const char* nom : {"Dashboard", "SyncStatsScreen"}) Pages::retirer(QString::fromLatin1(nom));
}

TEST_F(RetraitsTest, DeletingAsksThenMarksTheRowAndSendsTheDeletion) {
  depenseLigne::inserer(retrait(QStringLiteral("D1"), QStringLiteral("Retrait"), QStringLiteral("RIA"), 50,
                                QStringLiteral("USD")));
  depenseLigne::inserer(retrait(QStringLiteral("D2"), QStringLiteral("Retrait"), QStringLiteral("RIA"), 60,
                                QStringLiteral("USD")));
  // Both rows are marked as already sent. Otherwise the upload after the deletion would carry them
  // too, and the check for a single received row would fail.
  semis().execute(QStringLiteral("UPDATE depenses SET etat = 'ok'"));
  // A fixed clock makes delete_time predictable.
  horloge::fixer(QDateTime(QDate(2024, 5, 3), QTime(14, 7)));
  auto* e = ouvrirEcran();
  ASSERT_EQ(e->modele()->rowCount(), 2);
  // The count is taken before the deletion and compared as a difference, so earlier batches do not
  // matter.
  const int lots = depenses_essai::lotsRecus(serveurEssai());

  // Row 0 is D2, the last one inserted. The first attempt is cancelled and must leave its status
  // at 0.
  cliquerBouton(e, 0, true);
  QDialog* d = dialogue(QStringLiteral("confirmerDepense"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmer la suppression"));
  d->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
  epuiserEvenements();
  EXPECT_EQ(valeur(QStringLiteral("SELECT status FROM depenses WHERE iu = 'D2'")), QStringLiteral("0"));

  // The Delete key stands in for the swipe and asks in its own words.
  e->vue()->setFocus();
  e->vue()->setCurrentIndex(e->modele()->index(0));
  QTest::keyClick(e->vue(), Qt::Key_Delete);
  d = dialogue(QStringLiteral("confirmerDepense"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmer l'action"));
  d->findChild<QPushButton*>(QStringLiteral("confirmer"))->click();
  ASSERT_TRUE(attendreQue([&] { return e->modele()->rowCount() == 1 && !e->occupe(); }));
  // The row leaving the list does not prove that the server has it. The state returns to ok once
  // the upload is accepted, so the batch count can be read after this wait.
  ASSERT_TRUE(attendreQue([&] {
    return valeur(QStringLiteral("SELECT etat FROM depenses WHERE iu = 'D2'")) == QStringLiteral("ok");
  }));
  // Deletion keeps the row and marks it with status 1, the user and the time. The row has to
  // survive locally for the deletion to be sent.
  const Row r = base().rawQuery(QStringLiteral("SELECT * FROM depenses WHERE iu = 'D2'")).value(0);
  EXPECT_EQ(r.value(QStringLiteral("status")), QStringLiteral("1"));
  EXPECT_EQ(r.value(QStringLiteral("delete_user")), QStringLiteral("Awa"));
  EXPECT_EQ(r.value(QStringLiteral("delete_time")), QStringLiteral("2024-05-03 à 14:07"));
  // One post, holding the deletion alone.
  EXPECT_EQ(depenses_essai::lotsRecus(serveurEssai()), lots + 1);
  const Rows recues = depenses_essai::depenses(serveurEssai());
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues.first().value(QStringLiteral("status")).toString(), QStringLiteral("1"));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Dépenses synchronisées en ligne avec succès !"));
}

// Covers the three outcomes of an upload in turn: nothing to send, refused, then sent. Rows are
// selected by the branch passed in.
TEST_F(RetraitsTest, TheUploadPostsNothingWhenNothingWaitsAndKeepsRefusedRowsToSend) {
  const int lots = depenses_essai::lotsRecus(serveurEssai());
  EXPECT_EQ(attendre(rs::envoiDepenses(QStringLiteral("M1"), QStringLiteral("S1"))).issue,
            ResultatEnvoiManuel::Issue::Rien);
  EXPECT_EQ(depenses_essai::lotsRecus(serveurEssai()), lots);

  for (int i = 0; i < 3; ++i)
    depenseLigne::inserer(retrait(QStringLiteral("U%1").arg(i), QStringLiteral("Retrait"),
                                  QStringLiteral("RIA"), 5, QStringLiteral("FC")));
  // This row of branch S2 must stay pending through both uploads made for S1.
  depenseLigne::inserer(retrait(QStringLiteral("U9"), QStringLiteral("Autre"), QStringLiteral("RIA"), 5,
                                QStringLiteral("FC"), QStringLiteral("2024-03-20"), QStringLiteral("S2")));
  // One refusal is armed, so the first upload fails and the second goes through with no change to
  // the rows.
  depenses_essai::refuserEnvoi(serveurEssai(), 1);
  EXPECT_EQ(attendre(rs::envoiDepenses(QStringLiteral("M1"), QStringLiteral("S1"))).issue,
            ResultatEnvoiManuel::Issue::Refuse);
  // Four rows are still to send: the three of S1 that were refused and the one of S2. A refusal
  // must not mark anything as sent, or those rows would never be offered again.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'no'")), 4);
  const ResultatEnvoiManuel r = attendre(rs::envoiDepenses(QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_TRUE(r.envoye());
  EXPECT_EQ(r.lignes, 3);
  // The refused post counts as received, so two posts are added: the refused one and the accepted
  // one with three rows.
  EXPECT_EQ(depenses_essai::lotsRecus(serveurEssai()), lots + 2);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'no'")), 1);
}

// Follows one form through each refusal before a successful save, so the sheet must stay open and
// keep its fields after every rejected click.
TEST_F(RetraitsTest, TheFormSavesAWithdrawalPrintsItOnTheReceiptPrinterAndFillsMissingCurrencies) {
  auto spool = SpoolImpression::installer();
  ImprimantesChoisies::choisirRecu(QStringLiteral("Ticket 80"));
  // The firm's currency differs on purpose from FC, the form's initial choice. USD on A1 at the
  // end can then come from the preference alone.
  pref("devise", QStringLiteral("USD"));
  Row autre =
      retrait(QStringLiteral("A1"), QStringLiteral("Facture eau"), QStringLiteral("Charges"), 9, QVariant());
  depenseLigne::inserer(autre);
  // This number is held by a deleted row of another branch, the widest case the uniqueness check
  // has to cover.
  depenseLigne::inserer(retrait(QStringLiteral("PRIS"), QStringLiteral("Vieux"), QStringLiteral("RIA"), 1,
                                QStringLiteral("FC"), QStringLiteral("2024-03-20"), QStringLiteral("S9"),
                                QStringLiteral("1")));
  auto* e = ouvrirEcran();
  RetraitSheet* f = e->showAddDepenseBottomSheet();
  ASSERT_TRUE(f);
  ASSERT_TRUE(
      attendreQue([&] { return f->champ(QStringLiteral("date"))->text() == QStringLiteral("2024-03-20"); }));
  EXPECT_EQ(f->champ(QStringLiteral("date"))->text(), QStringLiteral("2024-03-20"));
  // The generated number is the current date and time followed by four word characters; with the
  // test clock at 2024-03-20 11:00:00 it starts with 20240320110000.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^20240320110000\\w{4}$"))
                  .match(f->champ(QStringLiteral("numero"))->text())
                  .hasMatch());
  EXPECT_EQ(f->devise()->currentText(), QStringLiteral("FC"));

  f->motif()->champ()->setText(QStringLiteral("Retrait transfert"));
  f->beneficiaire()->champ()->setText(QStringLiteral("Kabila Marie"));
  // The network is still empty, which gives the general message. Once it is chosen, an empty
  // amount gets its own message instead, as the loop below shows.
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return !f->bouton()->estOccupe(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez remplir tous les champs obligatoires"));

  // The network picker is started as a task because it waits for its dialog to be answered, and
  // the test has to answer it from the same thread.
  lancerTache(f->_ouvrirReseaux(), QStringLiteral("test"));
  QDialog* dr = dialogue(QStringLiteral("choix_reseau"));
  ASSERT_TRUE(dr);
  auto* liste = dr->findChild<QListWidget*>(QStringLiteral("liste"));
  ASSERT_EQ(liste->count(), 11);
  // The signal is emitted directly, which selects the network without depending on the item being
  // scrolled into view.
  Q_EMIT liste->itemClicked(liste->findItems(QStringLiteral("MPESA"), Qt::MatchStartsWith).first());
  ASSERT_TRUE(
      attendreQue([&] { return f->champ(QStringLiteral("reseau"))->text() == QStringLiteral("MPESA"); }));
  f->devise()->setCurrentText(QStringLiteral("EURO"));
  capturer(f, QStringLiteral("formulaire"));

  for (const auto& [mauvais, message] : {std::pair{"", "Montant : montant requis."},
                                         std::pair{"douze", "Montant : « douze » n'est pas un nombre."}}) {
    f->champ(QStringLiteral("montant"))->setText(QString::fromUtf8(mauvais));
    f->bouton()->click();
    ASSERT_TRUE(attendreQue([&] { return !f->bouton()->estOccupe(); }));
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(message))
        << mauvais;
  }
  // A number used in any branch, even by a deleted row, is refused.
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("1 234,5"));
  // The amount is valid from here on, so the number is the sole reason for the next two refusals.
  f->champ(QStringLiteral("numero"))->setText(QStringLiteral("PRIS"));
  f->bouton()->click();
  QDialog* existe = dialogue(QStringLiteral("informerDepense"));
  ASSERT_TRUE(existe);
  EXPECT_EQ(existe->findChild<QLabel*>(QStringLiteral("texte"))->text(),
            QStringLiteral("Numéro de bon de sortie déjà utilisé (PRIS). Veuillez en générer un nouveau ou "
                           "en saisir un autre."));
  existe->accept();
  f->champ(QStringLiteral("numero"))->clear();
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return !f->bouton()->estOccupe(); }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Veuillez saisir le numéro de bon"));
  // A fresh number is generated, then read before saving, since it is the key used to find the row
  // and the voucher text.
  f->generateIU();
  const QString numero = f->champ(QStringLiteral("numero"))->text();
  f->bouton()->click();

  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
  EXPECT_EQ(spool->travaux().front().value(QStringLiteral("imprimante")).toString(),
            QStringLiteral("Ticket 80"));
  const Row r = base().rawQuery(QStringLiteral("SELECT * FROM depenses WHERE iu = ?"), {numero}).value(0);
  EXPECT_EQ(r.value(QStringLiteral("categorie")), QStringLiteral("MPESA"));
  // The amount typed as 1 234,5 is stored as the number 1234.5: the grouping space is dropped and
  // the comma read as the decimal mark.
  EXPECT_DOUBLE_EQ(r.value(QStringLiteral("montant")).toDouble(), 1234.5);
  EXPECT_EQ(r.value(QStringLiteral("devise")), QStringLiteral("EURO"));
  EXPECT_EQ(r.value(QStringLiteral("user")), QStringLiteral("Awa"));
  EXPECT_EQ(r.value(QStringLiteral("id_suc")), QStringLiteral("S1"));
  EXPECT_EQ(r.value(QStringLiteral("mois")), QStringLiteral("03"));
  // These columns are left NULL by the form, not filled with an empty text.
  for (const char* nul : {"id_user", "type_depense", "mode_paiement"})
    EXPECT_TRUE(r.value(QString::fromLatin1(nul)).isNull()) << nul;

  // The voucher heads with the branch, not the firm, and names the network.
  QDir dossier(spool->dossier());
  // The spool numbers its files from 1, and this is the first job of the test.
  QFile fichier(dossier.filePath(QStringLiteral("1.pdf")));
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray bon = fichier.readAll();
  const QString texte = textePdf(bon);
  EXPECT_TRUE(texte.startsWith(QStringLiteral("Goma centre"))) << texte.toStdString();
  for (const QString& attendu :
       {QStringLiteral("BON DE SORTIE"), QStringLiteral("N°: ") + numero, QStringLiteral("Catégorie:"),
        QStringLiteral("MPESA"), QStringLiteral("1 234,50 EURO"), QStringLiteral("Signature Bénéficiaire")})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
  capturerPdf(bon, QStringLiteral("bon_de_sortie"));

  // The other writer's row got the firm's currency and everything was sent.
  ASSERT_TRUE(attendreQue([&] { return (!e->feuille() || e->feuille()->isHidden()) && !e->occupe(); }));
  // The count is limited to S1 because PRIS belongs to S9 and is not part of this upload. Reaching
  // zero covers both the new withdrawal and A1.
  ASSERT_TRUE(attendreQue([&] {
    return entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE id_suc = 'S1' AND etat = 'no'")) == 0;
  }));
  EXPECT_EQ(valeur(QStringLiteral("SELECT devise FROM depenses WHERE iu = 'A1'")), QStringLiteral("USD"));
  EXPECT_EQ(ius(e).first(), numero);

  // The network chosen stays for the next opening.
  RetraitSheet* g = e->showAddDepenseBottomSheet();
  EXPECT_EQ(g->champ(QStringLiteral("reseau"))->text(), QStringLiteral("MPESA"));
}

// Saving as a cashier must not touch the currency of rows other than the one being saved. The row
// is checked after the form has closed and the screen is idle, so an update made by the save would
// already be visible.
TEST_F(RetraitsTest, ACashierLeavesOtherRowsWithoutCurrencyAsTheyAre) {
  auto spool = SpoolImpression::installer();
  pref("devise", QStringLiteral("USD"));
  pref("caissier", QStringLiteral("oui"));
  depenseLigne::inserer(
      retrait(QStringLiteral("A1"), QStringLiteral("Facture"), QStringLiteral("Charges"), 9, QString()));
  auto* e = ouvrirEcran();
  RetraitSheet* f = e->showAddDepenseBottomSheet();
  f->motif()->champ()->setText(QStringLiteral("Retrait"));
  f->beneficiaire()->champ()->setText(QStringLiteral("Kabila Marie"));
  f->choisirReseau(QStringLiteral("RIA"));
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("10"));
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return (!e->feuille() || e->feuille()->isHidden()) && !e->occupe(); }));
  // A null and an empty QString compare equal, so this holds whether the column contains NULL or
  // an empty text.
  EXPECT_EQ(valeur(QStringLiteral("SELECT devise FROM depenses WHERE iu = 'A1'")), QString());
  // Without the caissier flag the same row gets the currency; a missing preference changes nothing.
  EXPECT_EQ(rs::updateMissingDeviseInDepenses(), 1);
  pref("devise", QString());
  // The result -1 means that no currency is configured, which is distinct from 0 rows to update.
  EXPECT_EQ(rs::updateMissingDeviseInDepenses(), -1);
}

// The withdrawal is recorded once its row is written: a failing print says so and closes the form,
// which a retry would only refuse as a used number.
TEST_F(RetraitsTest, APrintFailureAfterTheRowIsWrittenShowsTheErrorAndClosesTheForm) {
  auto spool = SpoolImpression::installer();
  // No receipt printer is chosen in this test, so printing goes through the dialog, which is set
  // to fail.
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  depenses_essai::refuserEnvoi(serveurEssai(), 1);  // no success message over the error
  auto* e = ouvrirEcran();
  RetraitSheet* f = e->showAddDepenseBottomSheet();
  f->motif()->champ()->setText(QStringLiteral("Retrait"));
  f->beneficiaire()->champ()->setText(QStringLiteral("Kabila Marie"));
  f->choisirReseau(QStringLiteral("RIA"));
  f->champ(QStringLiteral("montant"))->setText(QStringLiteral("10"));
  // Read before the click, because the form closes and its field is no longer available
  // afterwards.
  const QString numero = f->champ(QStringLiteral("numero"))->text();
  f->bouton()->click();
  ASSERT_TRUE(attendreQue([&] { return (!e->feuille() || e->feuille()->isHidden()) && !e->occupe(); }));
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur: ")))
      << BarreMessage::dernier().toStdString();
  // The row stays in the list although nothing was printed.
  EXPECT_EQ(ius(e), QStringList{numero});
}

TEST_F(RetraitsTest, TheReportIncludesItsEndDayAndTotalsRowsWithoutCurrencyAsFC) {
  const auto ajouter = [&](const char* iu, const QVariant& devise, double montant, const char* date) {
    depenseLigne::inserer(retrait(QString::fromLatin1(iu), QStringLiteral("Retrait"), QStringLiteral("RIA"),
                                  montant, devise, QString::fromLatin1(date)));
  };
  ajouter("P1", QStringLiteral("USD"), 100, "2024-03-01");
  ajouter("P2", QVariant(), 1000, "2024-03-10");
  // The time after the date makes this text sort after plain 2024-03-20. A bare text comparison
  // with the end date would lose the row, though it belongs to the last day.
  ajouter("P3", QStringLiteral("FC"), 500, "2024-03-20 16:45");
  ajouter("P4", QStringLiteral("EURO"), 7, "2024-03-15");
  ajouter("P5", QStringLiteral("USD"), 9999, "2024-03-21");
  depenseLigne::inserer(retrait(QStringLiteral("P6"), QStringLiteral("Supprimé"), QStringLiteral("RIA"), 1,
                                QStringLiteral("USD"), QStringLiteral("2024-03-05"), QStringLiteral("S1"),
                                QStringLiteral("1")));

  // P1 to P4 are kept. P5 falls one day after the end and P6 is deleted.
  const Rows lignes =
      rs::lireRapport(QDate(2024, 3, 1), QDate(2024, 3, 20), QStringLiteral("M1"), QStringLiteral("S1"));
  ASSERT_EQ(lignes.size(), 4);
  const auto t = rs::totaux(lignes);
  ASSERT_EQ(t.size(), 3);
  // FC adds P2, which has no currency, to P3: 1000 + 500 = 1500. The totals come as FC, EURO, USD,
  // which is not alphabetical order.
  EXPECT_EQ(t.at(0), (QPair<QString, double>{QStringLiteral("FC"), 1500}));
  EXPECT_EQ(t.at(1), (QPair<QString, double>{QStringLiteral("EURO"), 7}));
  EXPECT_EQ(t.at(2), (QPair<QString, double>{QStringLiteral("USD"), 100}));

  // Set before the header is built, since the header takes the firm's name from the preferences.
  pref("entreprise", QStringLiteral("Kivu Transferts"));
  const rs::EnteteRapportRetraits entete = enteteRapport::branche(QDate(2024, 3, 1), QDate(2024, 3, 20));
  EXPECT_EQ(entete.periode, QStringLiteral("2024-03-01 - 2024-03-20"));
  EXPECT_EQ(entete.dateImpression, QStringLiteral("2024-03-20 11:00:00"));
  const QByteArray pdf = rs::pdfRapport(entete, lignes);
  const QString texte = textePdf(pdf);
  for (const QString& attendu :
       {QStringLiteral("Kivu Transferts"), QStringLiteral("Succursale : Goma centre"),
        QStringLiteral("Rapport des Dépenses"), QStringLiteral("Période: 2024-03-01 - 2024-03-20"),
        QStringLiteral("Total FC"), QStringLiteral("1 500,00"), QStringLiteral("Total EURO"),
        QStringLiteral("1 000,00"), QStringLiteral("Bénéficiaire")})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString();
  // 9999 is the amount of P5, outside the period. The amounts found above show that the text uses
  // this same grouping, so its absence here means something.
  EXPECT_FALSE(texte.contains(QStringLiteral("9 999")));
  capturerPdf(pdf, QStringLiteral("rapport"));

  // A start after the end, or a period without rows: the header row alone.
  const Rows vide =
      rs::lireRapport(QDate(2024, 3, 20), QDate(2024, 3, 1), QStringLiteral("M1"), QStringLiteral("S1"));
  // Reversed dates give an empty result; they are neither swapped nor treated as an error. The PDF
  // is still produced, without a total line.
  EXPECT_TRUE(vide.isEmpty());
  EXPECT_FALSE(textePdf(rs::pdfRapport(entete, vide)).contains(QStringLiteral("Total")));
}

TEST_F(RetraitsTest, TheReportMenuAsksBothDatesThenOffersTheFile) {
  depenseLigne::inserer(retrait(QStringLiteral("M1"), QStringLiteral("Retrait"), QStringLiteral("RIA"), 5,
                                QStringLiteral("USD")));
  auto* e = ouvrirEcran();
  // One date missing: nothing follows.
  auto incomplet = demarrer(e->choisirPlageDates());
  // The task is already running and waiting on this dialog, so the test can fill it in and then
  // look at the result.
  QDialog* d = dialogue(QStringLiteral("periodeRetraits"));
  ASSERT_TRUE(d);
  d->findChild<QLineEdit*>(QStringLiteral("dateDebut"))->setText(QStringLiteral("2024-03-01"));
  d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
  ASSERT_TRUE(attendreQue([&] { return incomplet->has_value(); }));
  // The task has ended, but its value is an empty period: confirming with the end date missing
  // counts as no choice.
  EXPECT_FALSE(incomplet->value().has_value());

  auto complet = demarrer(e->choisirPlageDates());
  d = dialogue(QStringLiteral("periodeRetraits"));
  ASSERT_TRUE(d);
  capturer(d, QStringLiteral("periode"));
  d->findChild<QLineEdit*>(QStringLiteral("dateDebut"))->setText(QStringLiteral("2024-03-01"));
  d->findChild<QLineEdit*>(QStringLiteral("dateFin"))->setText(QStringLiteral("2024-03-20"));
  d->findChild<QPushButton*>(QStringLiteral("valider"))->click();
  ASSERT_TRUE(attendreQue([&] { return complet->has_value(); }));
  const auto periode = complet->value();
  ASSERT_TRUE(periode.has_value());
  EXPECT_EQ(periode->second, QDate(2024, 3, 20));

  // The period returned by the dialog is passed on as the menu would do, and the task ends when
  // the dialog offering the file is closed.
  auto rapport = demarrer(e->_openSalesReport(periode->first, periode->second));
  QDialog* action = dialogue(QStringLiteral("RapportRetraitsGenere"));
  ASSERT_TRUE(action);
  EXPECT_EQ(action->windowTitle(), QStringLiteral("PDF généré"));
  // Dismissing the dialog does not discard the report: the file remains and its path is still
  // returned.
  action->reject();
  ASSERT_TRUE(attendreQue([&] { return rapport->has_value(); }));
  const QString fichier = rapport->value();
  EXPECT_TRUE(QFileInfo(fichier).fileName().startsWith(QStringLiteral("depenses_")));
  EXPECT_TRUE(QFileInfo::exists(fichier));
  // The report is a real file on disk, so the test removes it.
  QFile::remove(fichier);
}

}  // namespace
