/*
 * Exercises the sheets opened from the treasury page: the movement history with its search and
 * cancellations, and the statement with its period, PDF, sharing and saving. Each test writes
 * movements through TresorerieService, opens the page, starts a sheet as a background task and
 * then works its widgets by object name. Results are awaited with attendreQue, since the sheets
 * load and save asynchronously. Two accounts, coffre and banque, are created before every test,
 * and the process-wide settings changed here, the documents folder and the share action, are put
 * back in TearDown.
 */
#include <QCalendarWidget>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "core/chemins.h"
#include "page_fixture.h"
#include "support/fichiers.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "tresorerie/tresorerie_comptes_page.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {

using TS = TresorerieService;

// Fixture holding the iu of two accounts and the helpers that read or operate an open sheet. The
// helpers use what findChild returns without testing it, so they need a sheet of the right kind.
class TresoFeuilles : public TresoPageTest {
 protected:
  void SetUp() override {
    TresoPageTest::SetUp();
    // Stops when the base could not be set up, as the accounts below need its database.
    if (HasFatalFailure()) return;
    // Saved statements go under the test's own folder instead of the user's documents.
    chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("Documents")));
    coffre = attendre(TS::enregistrerCompte({}, QStringLiteral("Coffre"), {}, QStringLiteral("Coffre"), {},
                                            {}, {}, {}, {}, {}));
    banque = attendre(TS::enregistrerCompte({}, QStringLiteral("Rawbank"), {}, QStringLiteral("Banque"), {},
                                            {}, {}, {}, {}, {}));
  }
  void TearDown() override {
    chemins::setDossierDocuments({});
    // The share action set by a test refers to that test's local variables, so it must not outlive
    // the test.
    partage::setAction({});
    TresoPageTest::TearDown();
  }
  // Titles in the order findChildren meets them, over the whole sheet.
  static QStringList titresTuiles(QDialog* f) {
    QStringList l;
    for (QLabel* t : f->findChildren<QLabel*>(QStringLiteral("titreMouvement"))) l << t->text();
    return l;
  }
  // Turns the stacked widget's page into a text that tests can compare: index 1 gives the message
  // itself, index 2 "liste", anything else "attente". An error and a loaded list are thus awaited
  // in the same way.
  static QString zone(QDialog* f) {
    auto* z = f->findChild<QStackedWidget*>(QStringLiteral("zoneHistorique"));
    if (z->currentIndex() == 1) return f->findChild<QLabel*>(QStringLiteral("messageHistorique"))->text();
    return z->currentIndex() == 2 ? QStringLiteral("liste") : QStringLiteral("attente");
  }
  static int tuiles(QDialog* f) {
    // Pending events run first, so tiles whose adding or removal is still queued are settled
    // before the count. This also makes the method usable as a condition inside attendreQue.
    epuiserEvenements();
    return int(f->findChild<QWidget*>(QStringLiteral("listeMouvements"))
                   ->findChildren<QLabel*>("titreMouvement")
                   .size());
  }
  // Runs the statement sheet with the given period and answers the output dialog with `sortie`.
  QByteArray rapport(TresorerieComptesPage* page, QDate debut, QDate fin, const QString& compteIu = {}) {
    // Goes as far as the save button and leaves what follows to the test: a refusal message with
    // the sheet still open, or the RapportGenere dialog. An empty compteIu asks for all accounts.
    lancerTache(page->_ouvrirRapport(compteIu), QStringLiteral("test"));
    QDialog* f = attendreDialogue(QStringLiteral("feuilleTresorerie"));
    if (!f) return {};
    choisirDate(f, QStringLiteral("Date de début"), debut);
    choisirDate(f, QStringLiteral("Date de fin"), fin);
    cliquer(f, QStringLiteral("enregistrer"));
    return {};
  }
  // The button's object name is "date_" followed by its visible label, so the label must match to
  // the letter.
  static void choisirDate(QDialog* f, const QString& label, QDate jour) {
    f->findChild<QPushButton*>(QStringLiteral("date_") + label)->click();
    QDialog* d = attendreDialogue(QStringLiteral("selecteurDate"));
    ASSERT_TRUE(d);
    d->findChild<QCalendarWidget*>()->setSelectedDate(jour);
    cliquer(d, QStringLiteral("okDate"));
    // The picker has to be gone before returning; otherwise the next call could find this one,
    // still closing, and set the wrong date.
    attendreQue([] { return !dialogue(QStringLiteral("selecteurDate")); });
  }
  // The first page of a statement as a picture, on white, for review.
  static void capturerPdf(const QByteArray& pdf) {
    capturerPagePdf(pdf, QStringLiteral("tresorerie_releve_page1"), 2.0);
  }
  QString coffre, banque;
};

// Four tiles come from three operations, because the transfer writes one row per account. The test
// follows them through a search, a refused cancellation, a transfer cancelled as a pair and an
// expense cancelled alone.
TEST_F(TresoFeuilles, HistoriqueRechercheSurEntreeEtAnnulations) {
  attendre(TS::apport(coffre, "2024-03-01", "FC", QStringLiteral("Capital"), 1000));
  const QString ref = attendre(TS::transfert(banque, coffre, false, "2024-03-02", "FC", {}, 300));
  attendre(TS::depense(coffre, "2024-03-03", "FC", {}, QStringLiteral("Loyer"), QStringLiteral("DEP9"), 50));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  lancerTache(page->_ouvrirHistorique(), QStringLiteral("test"));
  QDialog* f = attendreDialogue(QStringLiteral("feuilleHistorique"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(),
            QStringLiteral("Mouvements de trésorerie"));
  ASSERT_TRUE(attendreQue([&] { return zone(f) == QStringLiteral("liste"); }));
  EXPECT_EQ(tuiles(f), 4);
  const QLabel* montant = f->findChild<QWidget*>(QStringLiteral("mouvement_") + ref + "O")
                              ->findChild<QLabel*>("montantMouvement");
  // The outgoing side shows a true minus sign, not a hyphen, and a no-break space before the
  // currency.
  EXPECT_EQ(montant->text(), QStringLiteral("−300\u00a0FC"));
  capturer(f, QStringLiteral("historique"));

  auto* recherche = f->findChild<QLineEdit*>(QStringLiteral("rechercheHistorique"));
  recherche->setText(QStringLiteral("loyer"));
  laisserPasserTempsReel(50);  // a search, were typing to start one, would land meanwhile
  EXPECT_EQ(tuiles(f), 4);     // typing alone does not search
  Q_EMIT recherche->returnPressed();
  // The word is found in the expense's label "Loyer" despite the capital, which leaves one tile.
  EXPECT_TRUE(attendreQue([&] { return tuiles(f) == 1; }));

  // A transfer side goes with its partner; the expense alone although it has a reference.
  recherche->clear();
  Q_EMIT recherche->returnPressed();
  ASSERT_TRUE(attendreQue([&] { return tuiles(f) == 4; }));
  f->findChild<QWidget*>(QStringLiteral("mouvement_") + ref + "I")
      ->findChild<QToolButton*>("annulerMouvement")
      ->click();
  QDialog* q = attendreDialogue(QStringLiteral("confirmerAnnulation"));
  ASSERT_TRUE(q);
  // The confirmation for a transfer must warn that both sides go; any label of the dialog may
  // carry that text.
  bool texteTransfert = false;
  for (QLabel* l : q->findChildren<QLabel*>())
    texteTransfert |= l->text().startsWith(QStringLiteral("Les deux côtés du transfert"));
  EXPECT_TRUE(texteTransfert);
  cliquer(q, QStringLiteral("non"));
  epuiserEvenements();
  // Answering no must leave the ledger as it was, with no row at status 1.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie WHERE status = '1'")), 0);
  f->findChild<QWidget*>(QStringLiteral("mouvement_") + ref + "I")
      ->findChild<QToolButton*>("annulerMouvement")
      ->click();
  cliquer(attendreDialogue(QStringLiteral("confirmerAnnulation")), QStringLiteral("oui"));
  // Both conditions are awaited together because the message and the refreshed list need not
  // arrive at the same moment. Of 4 tiles, the 2 sides of the transfer are gone.
  EXPECT_TRUE(attendreQue([&] { return message() == QStringLiteral("Mouvement annulé") && tuiles(f) == 2; }));
  EXPECT_EQ(entier(QStringLiteral(
                       "SELECT COUNT(*) FROM mouvements_tresorerie WHERE status = '1' AND reference = ?"),
                   {ref}),
            2);
  // The expense's iu is not returned to the test, so it is read back from its type in order to
  // find its tile.
  const Rows depense =
      base().rawQuery(QStringLiteral("SELECT iu FROM mouvements_tresorerie WHERE type = 'DEPENSE'"));
  f->findChild<QWidget*>(QStringLiteral("mouvement_") + depense.first().value("iu").toString())
      ->findChild<QToolButton*>("annulerMouvement")
      ->click();
  cliquer(attendreDialogue(QStringLiteral("confirmerAnnulation")), QStringLiteral("oui"));
  EXPECT_TRUE(attendreQue([&] { return tuiles(f) == 1; }));
  // Two sides of the transfer plus the expense make 3; the contribution is the one live row left.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM mouvements_tresorerie WHERE status = '1'")), 3);

  // Closing the sheet reloads the page's balances.
  semis(base()).rawUpdate(
      QStringLiteral("UPDATE mouvements_tresorerie SET montant = 4000 WHERE type = 'APPORT'"));
  // The amount was changed behind the page's back, so 4000 can appear only through a reload. It is
  // exactly 4000 because the incoming 300 and the expense of 50 are cancelled and no longer count.
  f->reject();
  EXPECT_TRUE(attendreQue([&] { return page->soldes().value(coffre).value("FC") == 4000.0; }));
}

// A user with the role User sees the movements of the current branch alone and gets no cancel
// button.
TEST_F(TresoFeuilles, HistoriqueDUnUtilisateurDeSaSuccursale) {
  attendre(TS::apport(coffre, "2024-03-01", "FC", QStringLiteral("Ici"), 10));
  // The branch is switched between the two writes, so the first row belongs to the earlier branch
  // and the second to S2, which remains the current one when the page opens.
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S2"));
  attendre(TS::apport(coffre, "2024-03-01", "FC", QStringLiteral("Ailleurs"), 10));
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("User"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  lancerTache(page->_ouvrirHistorique(coffre), QStringLiteral("test"));
  QDialog* f = attendreDialogue(QStringLiteral("feuilleHistorique"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(),
            QStringLiteral("Mouvements — Coffre"));
  ASSERT_TRUE(attendreQue([&] { return zone(f) == QStringLiteral("liste"); }));
  EXPECT_EQ(titresTuiles(f), QStringList{QStringLiteral("Ailleurs")});
  EXPECT_FALSE(f->findChild<QToolButton*>(QStringLiteral("annulerMouvement")));
  f->reject();

  // An unknown account: nothing after the dash; a failing server: the error with its prefix.
  enLigne(true);
  // Only the history request is refused. Other actions pass through, so the page itself keeps
  // working online.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("historique")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Base indisponible"}});
  });
  lancerTache(page->_ouvrirHistorique(QStringLiteral("inconnu")), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([] { return dialogue(QStringLiteral("feuilleHistorique")) != nullptr; }));
  f = dialogue(QStringLiteral("feuilleHistorique"));
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("titreFeuille"))->text(), QStringLiteral("Mouvements — "));
  // The text comes from the message page of the stack, so the match also shows that no list is
  // displayed.
  EXPECT_TRUE(
      attendreQue([&] { return zone(f) == QStringLiteral("Erreur : Exception: Base indisponible"); }));
  f->reject();
}

// Takes the statement through its refusals, then a full report that is shared, then a single
// account that is saved.
TEST_F(TresoFeuilles, RapportRefusEtDocument) {
  bool partageFait = false;
  QString partageNom;
  // Replaces the real sharing and notes the file name it is handed; returning true reports success
  // to the caller.
  partage::setAction([&](const Partage& p) {
    partageFait = true;
    partageNom = QFileInfo(p.fichier).fileName();
    return true;
  });
  // Coffre opens March with 100 FC, then goes to 150 with the receipt and to 120 with the
  // withdrawal. Banque receives 12 USD, with nothing before. The totals expected in the PDF come
  // from these four lines.
  attendre(TS::apport(coffre, "2024-02-10", "FC", {}, 100));
  attendre(TS::apport(coffre, "2024-03-05", "FC", QStringLiteral("Recette"), 50));
  attendre(TS::retrait(coffre, false, "2024-03-06", "FC", QStringLiteral("Achat"), 30));
  attendre(TS::apport(banque, "2024-03-07", "USD", {}, 12));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();

  // The end before the start, then a period where nothing happened to an account that never moved.
  lancerTache(page->_ouvrirRapport(), QStringLiteral("test"));
  QDialog* f = attendreDialogue(QStringLiteral("feuilleTresorerie"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("noteSuccursale"))->text().left(12),
            QStringLiteral("Laissez « To"));
  capturer(f, QStringLiteral("feuille_rapport"));
  choisirDate(f, QStringLiteral("Date de début"), QDate(2024, 3, 10));
  // The end is one day before the start, the smallest gap that must be refused.
  choisirDate(f, QStringLiteral("Date de fin"), QDate(2024, 3, 9));
  cliquer(f, QStringLiteral("enregistrer"));
  EXPECT_TRUE(
      attendreQue([] { return message() == QStringLiteral("La date de fin précède la date de début"); }));
  f->reject();
  const QString neuf =
      attendre(TS::enregistrerCompte({}, QStringLiteral("Neuf"), {}, {}, {}, {}, {}, {}, {}, {}));
  // The page loaded its accounts before this one existed, so it is reloaded before the sheet is
  // opened for it.
  attendre(page->_load());
  rapport(page, QDate(2024, 3, 1), QDate(2024, 3, 20), neuf);
  EXPECT_TRUE(attendreQue([] { return message() == QStringLiteral("Aucun mouvement sur cette période"); }));
  // The refusal leaves the sheet open, so the period can be corrected; the test closes it itself.
  EXPECT_TRUE(dialogue(QStringLiteral("feuilleTresorerie")));
  dialogue(QStringLiteral("feuilleTresorerie"))->reject();

  // Every account over March: three sections, the grand total, then shared under its plain name.
  const CopiesTemporaires copies(QStringLiteral("rapport_tresorerie_*.pdf"));
  rapport(page, QDate(2024, 3, 1), QDate(2024, 3, 20));
  QDialog* sortie = attendreDialogue(QStringLiteral("RapportGenere"));
  ASSERT_TRUE(sortie);
  EXPECT_EQ(message(), QStringLiteral("Rapport généré"));
  // The object was built before the report was generated, so exactly one new file is expected, the
  // one just written.
  const QStringList temporaires = copies.nouvelles();
  ASSERT_EQ(temporaires.size(), 1);
  QFile fichier(temporaires.first());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray pdf = fichier.readAll();
  // Extracted text keeps words, not the width of the gaps between them.
  const QString texte = textePdf(pdf, QStringLiteral("\n")).simplified();
  // Both sides go through simplified(), which turns runs of spaces and no-break spaces into one
  // plain space. Without it, "100 FC" or the gaps around the bar would not match.
  for (const char* attendu :
       {"RAPPORT DE TRESORERIE", "Kivu Change", "Tel : +243 990 000 111",
        "Periode : du 01/03/2024 au 20/03/2024", "Portee : Toutes les succursales", "Edite par : Awa",
        "Solde d'ouverture : 100 FC", "Recette", "150", "120", "Solde de cloture : 120 FC",
        "Aucun mouvement sur la periode.", "TOTAL DE LA TRESORERIE", "Ouverture : 100 FC   |   0 USD",
        "Cloture : 120 FC   |   12 USD"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu).simplified())) << attendu;
  capturerPdf(pdf);
  cliquer(sortie, QStringLiteral("partager"));
  EXPECT_TRUE(attendreQue([&] { return partageFait; }));
  // The temporary file has a suffix after the name, while the shared one must not.
  EXPECT_EQ(partageNom, QStringLiteral("rapport_tresorerie.pdf"));

  // One account over days without movement: still printed, from its opening, without a grand total;
  // saving names the copy by the clock and opens the viewer.
  auto* nav = new Navigateur(_fenetre.get());
  // A first page is pushed so that the viewer arrives on top of something, as it would in the
  // application.
  nav->push(new QWidget);
  Navigateur::setRacine(nav);
  rapport(page, QDate(2024, 3, 10), QDate(2024, 3, 20), coffre);
  ASSERT_TRUE(attendreDialogue(QStringLiteral("RapportGenere")));
  cliquer(dialogue(QStringLiteral("RapportGenere")), QStringLiteral("sauvegarder"));
  // The name carries the date and time of the test's clock, here 20 March 2024 at 11:00:00,
  // written as 240320_110000.
  const QString attendu = QDir(chemins::dossierDocuments(QStringLiteral("Quovane")))
                              .filePath(QStringLiteral("rapport_tresorerie_240320_110000.pdf"));
  EXPECT_TRUE(attendreQue([&] { return message() == QStringLiteral("Enregistré : ") + attendu; }));
  ASSERT_TRUE(QFile::exists(attendu));
  QFile copie(attendu);
  copie.open(QIODevice::ReadOnly);
  const QString seul = textePdf(copie.readAll(), QStringLiteral("\n")).simplified();
  EXPECT_FALSE(seul.contains(QStringLiteral("TOTAL DE LA TRESORERIE")));
  // The period starts on 10 March, after all of coffre's movements, so its opening is 100 + 50 -
  // 30 = 120. That opening is why this statement is printed while the one for the account that
  // never moved was refused.
  EXPECT_TRUE(seul.contains(QStringLiteral("Solde d'ouverture : 120 FC")));
  EXPECT_TRUE(seul.contains(QStringLiteral("Aucun mouvement sur la periode.")));
  // courant() is tested first because the navigator may have no current page while the viewer is
  // opening.
  EXPECT_TRUE(attendreQue(
      [&] { return nav->courant() && nav->courant()->objectName() == QStringLiteral("LirePDF"); }));
  // Clears the global root, so it no longer points to this test's navigator once the window is
  // gone.
  Navigateur::setRacine(nullptr);
}

}  // namespace
