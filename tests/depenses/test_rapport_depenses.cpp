/*
 * Checks the expense report from its rows to the finished file: reading them locally or from the
 * server, adding them up by currency, laying them out as a PDF and letting the user save or share
 * it. The first tests call the report functions directly and search the text extracted from the
 * PDF. The last one goes through the navigator and the dialogs as a user would. All of them rely
 * on the fixture's clock, 20 March 2024 at 11:00, which shows in the periods, the header and the
 * file name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <tuple>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "depenses/depense_ligne.h"
#include "depenses/pages_depenses.h"
#include "depenses/rapport_depenses.h"
#include "depenses/rapport_depenses_dialogue.h"
#include "depenses_fixture.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "support/autorisations_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {

namespace rd = rapportDepenses;

// Adds the report pages, the firm's name and its branches to the expense fixture, and clears after
// each test whatever could reach the next one.
class RapportDepensesTest : public DepensesTest {
 protected:
  void SetUp() override {
    DepensesTest::SetUp();
    if (HasFatalFailure()) return;
    pref("entreprise", QStringLiteral("Kivu Mart"));
    enregistrerPagesDepenses();
    // Branch S1 is listed twice on purpose: a plain join would then repeat its expenses and double
    // their amounts. S9, used by one expense below, has no line here, so the report has to fall
    // back on the identifier.
    base().execute(QStringLiteral(
        "INSERT INTO succursal (nom_succursal, idm, id_suc) VALUES ('Goma centre', 'M1', 'S1'), "
        "('Goma centre', 'M1', 'S1'), ('Bukavu', 'M1', 'S2')"));
  }
  void TearDown() override {
    // A failed ASSERT can leave a dialog open. Deletion is only requested here and takes place
    // when the events are drained, which must happen before the base fixture is taken down.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->deleteLater();
    // Sharing and permissions go through replaceable handlers that outlive a test, while the
    // variables a test gives them do not.
    partage::setAction({});
    Autorisations::setPlateforme({});
    epuiserEvenements();
    DepensesTest::TearDown();
  }
  // An expense of M1 with its currency, type and mode as given (an invalid QVariant: NULL).
  static void ajouter(const QString& iu, double montant, const QVariant& devise, const QString& date,
                      const QString& suc = QStringLiteral("S1"),
                      const QVariant& type = QStringLiteral("Charge"),
                      const QVariant& mode = QStringLiteral("Cash"),
                      const QString& status = QStringLiteral("0")) {
    // Starts from the fixture's ordinary expense and overwrites the fields a test wants to vary.
    // The reason includes the key, so every row has a text of its own in the PDF.
    Row r = depense(iu, montant, date, suc);
    r.insert(QStringLiteral("devise"), devise.isValid() ? devise : QVariant());
    r.insert(QStringLiteral("type_depense"), type.isValid() ? type : QVariant());
    r.insert(QStringLiteral("mode_paiement"), mode.isValid() ? mode : QVariant());
    r.insert(QStringLiteral("status"), status);
    r.insert(QStringLiteral("motif"), QStringLiteral("Motif ") + iu);
    depenseLigne::inserer(r);
  }
  // Waits for the window to appear, unlike present below, which looks once and is therefore the
  // one to use for proving that a dialog is not there.
  static QDialog* dialogue(const QString& nom) { return attendreFenetre(nom); }
  static bool present(const QString& nom) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* x = qobject_cast<QDialog*>(w); x && x->objectName() == nom && x->isVisible()) return true;
    return false;
  }
  static void capturerPage(const QByteArray& pdf, const QString& nom) {
    capturerPagePdf(pdf, QStringLiteral("depenses_") + nom, 2.0);
  }
  static const QDate kJour;
};
// The clock's date, used as the last day of most periods.
const QDate RapportDepensesTest::kJour(2024, 3, 20);

// Eight expenses, of which six belong to the report: X1 is left out by its status and X2 by its
// February date. Their amount, 999, occurs nowhere else, so finding it in the PDF would betray
// them.
TEST_F(RapportDepensesTest, LocalRowsTotalsAndLandscapePdf) {
  ajouter(QStringLiteral("A1"), 100, QStringLiteral("USD"), QStringLiteral("2024-03-18"));
  ajouter(QStringLiteral("A2"), 1500.5, QStringLiteral("FC"), QStringLiteral("2024-03-19"));
  ajouter(QStringLiteral("A3"), 20, QVariant(), QStringLiteral("2024-03-19"), QStringLiteral("S1"),
          QVariant(), QVariant());
  ajouter(QStringLiteral("A4"), 7, QStringLiteral(""), QStringLiteral("2024-03-20"));
  // A pallet order's expense carries its time after the date.
  ajouter(QStringLiteral("A5"), 50, QStringLiteral("USD"), QStringLiteral("2024-03-20 14:05:00"),
          QStringLiteral("S9"));
  ajouter(QStringLiteral("A6"), 30, QStringLiteral("USD"), QStringLiteral("2024-03-19"),
          QStringLiteral("S2"));
  ajouter(QStringLiteral("X1"), 999, QStringLiteral("USD"), QStringLiteral("2024-03-19"),
          QStringLiteral("S1"), QStringLiteral("Charge"), QStringLiteral("Cash"), QStringLiteral("1"));
  ajouter(QStringLiteral("X2"), 999, QStringLiteral("USD"), QStringLiteral("2024-02-19"));

  const Rows toutes = rd::lireLocal(QDate(2024, 3, 1), kJour, QStringLiteral("M1"), QString());
  // A5 is dated the last day at 14:05, so the end of the period must include the whole day and not
  // stop at midnight.
  ASSERT_EQ(toutes.size(), 6);  // the branch listed twice repeats nothing
  const auto totaux = rd::totaux(toutes);
  ASSERT_EQ(totaux.size(), 3);
  // An expense without a currency counts as FC: 1500.5 + 20 = 1520.5. USD adds up 100, 50 and 30
  // from three different branches.
  EXPECT_EQ(totaux[0], qMakePair(QStringLiteral("FC"), 1520.5));  // the NULL currency sorts first
  EXPECT_EQ(totaux[1], qMakePair(QString(), 7.0));
  EXPECT_EQ(totaux[2], qMakePair(QStringLiteral("USD"), 180.0));

  int pages = 0;
  // The flag set to true asks for the all-branches layout, and the page count comes back through
  // the last argument.
  const QByteArray pdf = rd::pdf(rd::enteteCourante({}, {}, QDate(2024, 3, 1), kJour), toutes, true, &pages);
  EXPECT_EQ(pages, 1);
  const QSizeF taille = PdfLu(pdf).taille(0);
  // 842 by 595 points is an A4 sheet on its side; the tolerance of one point absorbs rounding.
  EXPECT_NEAR(taille.width(), 842, 1);
  EXPECT_NEAR(taille.height(), 595, 1);
  const QString t = textePdf(pdf);
  // "Bukavu" is a branch name found through its identifier, while "S9" is printed as it is because
  // no branch carries it. The period and the rows use day/month/year, but the print date in the
  // header starts with the year.
  for (const char* attendu : {"Kivu Mart",
                              "Succursale: Toutes les succursales",
                              "Rapport des Dépenses",
                              "Agent: Awa",
                              "Date: 2024-03-20 11:00:00",
                              "Période: 01/03/2024 - 20/03/2024",
                              "Type Dépense",
                              "Bénéficiaire",
                              "20/03/2024",
                              "1 500,50 FC",
                              "20,00 FC",
                              "Total FC",
                              "1 520,50",
                              "Total USD",
                              "180,00",
                              "TOTAL FC: 1 520,50",
                              "TOTAL : 7,00",
                              "TOTAL USD: 180,00",
                              "Bukavu",
                              "S9"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(t.contains(QStringLiteral("999")));
  // The totals in the PDF keep the order given by totaux.
  EXPECT_LT(t.indexOf(QStringLiteral("TOTAL FC")), t.indexOf(QStringLiteral("TOTAL USD")));
  // The expense without type or mode shows the defaults; the others say "Charge" and "Cash" too.
  EXPECT_EQ(t.count(QStringLiteral("Charge")), 6);
  capturerPage(pdf, QStringLiteral("rapport_page"));

  // One branch: eight columns, its name in the header only.
  const Rows s1 = rd::lireLocal(QDate(2024, 3, 1), kJour, QStringLiteral("M1"), QStringLiteral("S1"));
  // A1 to A4 belong to S1; A5 is in S9 and A6 in S2.
  EXPECT_EQ(s1.size(), 4);
  // No branch name is given, only the identifier, so the header has to look the name up. The
  // single occurrence checked below shows that the branch column is gone.
  const QString u = textePdf(
      rd::pdf(rd::enteteCourante(QStringLiteral("S1"), QString(), QDate(2024, 3, 1), kJour), s1, false));
  EXPECT_TRUE(u.contains(QStringLiteral("Succursale: Goma centre")));
  EXPECT_EQ(u.count(QStringLiteral("Goma centre")), 1);
  EXPECT_FALSE(u.contains(QStringLiteral("Bukavu")));
}

// Covers the edges of a period: no expense at all, an expense after midnight that belongs to the
// day before, and a date that cannot be read.
TEST_F(RapportDepensesTest, EmptyPeriodBusinessDayAndUnreadableDate) {
  const QString vide = textePdf(rd::pdf(rd::enteteCourante({}, {}, kJour, kJour), {}, true));
  // An empty report still prints its column headings but none of its total lines. Both spellings
  // are checked because contains distinguishes capitals.
  EXPECT_TRUE(vide.contains(QStringLiteral("Montant")));
  EXPECT_FALSE(vide.contains(QStringLiteral("Total")));
  EXPECT_FALSE(vide.contains(QStringLiteral("TOTAL")));

  // Spent at 01:30 on the 21st, booked on the business day of the 20th.
  Row nuit = depense(QStringLiteral("N1"), 40, QStringLiteral("2024-03-21 01:30:00"));
  nuit.insert(QStringLiteral("journee"), QStringLiteral("2024-03-20"));
  depenseLigne::inserer(nuit);
  pref("jc_actif", QStringLiteral("oui"));
  // With the business day switched on, the journee column decides: the expense is found on the
  // 20th and not on the 21st. Once switched off, the real date decides and the same row moves to
  // the 21st.
  EXPECT_EQ(rd::lireLocal(kJour, kJour, QStringLiteral("M1"), {}).size(), 1);
  EXPECT_EQ(rd::lireLocal(kJour.addDays(1), kJour.addDays(1), QStringLiteral("M1"), {}).size(), 0);
  pref("jc_actif", QStringLiteral("non"));
  EXPECT_EQ(rd::lireLocal(kJour.addDays(1), kJour.addDays(1), QStringLiteral("M1"), {}).size(), 1);

  const Rows illisible{{{QStringLiteral("date_operation"), QStringLiteral("hier")}}};
  // A date that cannot be parsed stops the report with an error instead of printing a line with a
  // wrong or missing date.
  EXPECT_THROW(rd::pdf(rd::enteteCourante({}, {}, kJour, kJour), illisible, true), ErreurMeruva);
}

// Reads the report from the test server, checks the request that was sent, then goes through the
// ways the call can fail. Each of them must end in an ErreurMeruva, the type the callers can
// catch.
TEST_F(RapportDepensesTest, OnlineReportAndItsFailures) {
  // Pushed by the firm's devices: what the online report reads.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // E3 is cancelled by its status and must not come back. E2 has no currency and carries a time,
    // which puts the same two rules to the test on the server's side as on local rows.
    for (const auto& [iu, suc, motif, montant, devise, jour, status] :
         {std::tuple{"E1", "S1", "Loyer", 250, QVariant(QStringLiteral("USD")), "2024-03-19", "0"},
          {"E2", "S2", "Eau", 10, QVariant(), "2024-03-20 09:00:00", "0"},
          {"E3", "S1", "Eau", 10, QVariant(QStringLiteral("USD")), "2024-03-20", "1"}})
      lignes_poussees_essai::deposerLigne(b, QStringLiteral("depenses_essai"), QStringLiteral("M1"),
                                          QLatin1String(suc),
                                          {{QStringLiteral("iu"), QLatin1String(iu)},
                                           {QStringLiteral("motif"), QLatin1String(motif)},
                                           {QStringLiteral("categorie"), QLatin1String(motif)},
                                           {QStringLiteral("montant"), montant},
                                           {QStringLiteral("devise"), devise},
                                           {QStringLiteral("date_operation"), QLatin1String(jour)},
                                           {QStringLiteral("status"), QLatin1String(status)}});
  });
  const Rows lignes = attendre(rd::lireEnLigne(QDate(2024, 3, 1), kJour, QStringLiteral("M1"), QString()));
  ASSERT_EQ(lignes.size(), 2);
  const auto totaux = rd::totaux(lignes);
  // E2 is counted as FC, 10, and E1 gives 250 USD, the same grouping as for local rows.
  EXPECT_EQ(totaux,
            (QList<QPair<QString, double>>{{QStringLiteral("FC"), 10.0}, {QStringLiteral("USD"), 250.0}}));
  EXPECT_EQ(
      attendre(rd::lireEnLigne(QDate(2024, 3, 1), kJour, QStringLiteral("M1"), QStringLiteral("S1"))).size(),
      1);
  // The latest request is the one limited to S1. Its dates are sent with the year first, not in
  // the form shown to the user.
  const RequeteHttp r = serveurEssai().requetesRecues(QString::fromLatin1(rd::kChemin)).last();
  EXPECT_EQ(r.valeur(QStringLiteral("action")), QStringLiteral("get_report"));
  EXPECT_EQ(r.valeur(QStringLiteral("date_debut")), QStringLiteral("2024-03-01"));
  EXPECT_EQ(r.valeur(QStringLiteral("date_fin")), QStringLiteral("2024-03-20"));

  // A status of 0 means that no prepared answer is installed: the first case meets the server's
  // own refusal of an empty firm, and the last one gets no answer. An empty message means that any
  // text is accepted, as long as the error has the right type.
  const struct {
    const char* cas;
    int statut;
    QByteArray corps;
    bool pendu;  // the server never answers
    QString idm;
    QString message;
  } cas[] = {{"refus", 0, {}, false, QString(), QStringLiteral("Compte introuvable")},
             {"refus sans message", 200, R"({"status":"error"})", false, QStringLiteral("M1"),
              QStringLiteral("Erreur rapport")},
             {"HTTP 500", 500, "panne", false, QStringLiteral("M1"), QString()},
             {"pas du JSON", 200, "<html>", false, QStringLiteral("M1"), QString()},
             {"sans réponse", 0, {}, true, QStringLiteral("M1"), QString()}};
  for (const auto& c : cas) {
    serveurEssai().effacerComportements();
    // The hanging server lasts for one pass of the loop, because the object that causes it is
    // destroyed at the end of each pass.
    std::optional<DelaiDepasse> pendu;
    if (c.pendu) pendu.emplace(serveurEssai(), QString::fromLatin1(rd::kChemin));
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    // Skipped for status 0, so a prepared answer cannot replace the hang set up just above.
    if (c.statut) serveurEssai().setComportement(QString::fromLatin1(rd::kChemin), k);
    try {
      attendre(rd::lireEnLigne(QDate(2024, 3, 1), kJour, c.idm, QString()));
      // Reached only when the call returns normally, which is a failure in all these cases.
      ADD_FAILURE() << c.cas;
    } catch (const ErreurMeruva& e) {
      if (!c.message.isEmpty()) {
        EXPECT_EQ(e.message(), c.message) << c.cas;
      }
    }
  }
  // Removes the answer left by the last case, so it doesn't remain on the server after the test.
  serveurEssai().effacerComportements();
}

// Walks through the whole journey on one navigator: cancel, choose a period, be refused storage,
// save, share, and finally meet a failing server. The steps follow on from each other, and the
// report has to leave the navigator at depth 1 before it is opened again.
TEST_F(RapportDepensesTest, MenuPageAsksThePeriodThenOffersTheFile) {
  ajouter(QStringLiteral("M1"), 75, QStringLiteral("USD"), QStringLiteral("2024-03-18"));
  QList<Partage> partages;
  garderPartages(partages);
  // Changed to granted halfway through the test, so that the same button is tried with both
  // answers.
  StatutAutorisation statut = StatutAutorisation::Refusee;
  repondreAutorisations(statut);
  // Saved reports go into the test's own folder instead of the user's documents.
  chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("documents")));

  auto fenetre = std::make_unique<QWidget>();
  fenetre->resize(1024, 720);
  auto* nav = new Navigateur(fenetre.get());
  nav->resize(1024, 720);
  auto* ecran = new QLabel(QStringLiteral("Dépenses"));
  nav->push(ecran);
  fenetre->show();
  // Pushing the report by name opens a dialog and adds no page. Each opening checks this, so a
  // test step that forgets to go back fails here at depth 2.
  auto ouvrirRapport = [&] {
    nav->push(QStringLiteral("RapportDepenses"), {{QStringLiteral("idSuc"), QStringLiteral("S1")},
                                                  {QStringLiteral("nomSuc"), QStringLiteral("Goma")}});
    QDialog* d = dialogue(QStringLiteral("periodeRapportDepenses"));
    EXPECT_EQ(nav->profondeur(), 1);  // the screen below stays in place under the dialog
    EXPECT_EQ(nav->courant(), ecran);
    return d;
  };

  // Cancelled: nothing is built.
  QDialog* d = ouvrirRapport();
  ASSERT_TRUE(d);
  // The period starts as today alone, which matters below: the only expense is two days older.
  EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("periode"))->text(),
            QStringLiteral("20/03/2024  →  20/03/2024"));
  d->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
  epuiserEvenements();
  EXPECT_FALSE(present(QStringLiteral("periodeRapportDepenses")));
  EXPECT_FALSE(present(QStringLiteral("RapportDepensesGenere")));

  d = ouvrirRapport();
  ASSERT_TRUE(d);
  auto* periode = d->findChild<QLabel*>(QStringLiteral("periode"));
  // 20 March 2024 is a Wednesday, so the week starts on Monday the 18th, and each range stops at
  // today rather than at the end of its week, month or year. The month comes last because the
  // picker test below expects to start from it.
  const struct {
    const char* puce;
    const char* texte;
  } puces[] = {{"puce_week", "18/03/2024  →  20/03/2024"},
               {"puce_year", "01/01/2024  →  20/03/2024"},
               {"puce_today", "20/03/2024  →  20/03/2024"},
               {"puce_month", "01/03/2024  →  20/03/2024"}};
  for (const auto& p : puces) {
    QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(p.puce)), Qt::LeftButton);
    EXPECT_EQ(periode->text(), QString::fromUtf8(p.texte)) << p.puce;
  }
  // The range picker: cancelled keeps the period, a chosen range replaces it.
  for (bool choisir : {false, true}) {
    // The same two days are clicked in both passes, and only the closing button differs.
    // Cancelling runs first, while the month is still displayed, so an unwanted change would be
    // visible.
    d->findChild<QPushButton*>(QStringLiteral("choisirPlage"))->click();
    QDialog* plage = dialogue(QStringLiteral("selecteurPeriode"));
    ASSERT_TRUE(plage);
    auto* cal = plage->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
    EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(cal->maximumDate(), QDate(3100, 1, 1));
    // The first click gives the start of the range and the second its end. The signal is emitted
    // directly, so the calendar need not show February.
    Q_EMIT cal->clicked(QDate(2024, 2, 5));
    Q_EMIT cal->clicked(QDate(2024, 2, 9));
    plage->findChild<QPushButton*>(choisir ? QStringLiteral("okDate") : QStringLiteral("annulerDate"))
        ->click();
    ASSERT_TRUE(attendreQue([&] { return !present(QStringLiteral("selecteurPeriode")); }));
    epuiserEvenements();
    EXPECT_EQ(periode->text(), choisir ? QStringLiteral("05/02/2024  →  09/02/2024")
                                       : QStringLiteral("01/03/2024  →  20/03/2024"));
  }
  // Leaves the February range for the month, which contains the expense of 18 March.
  QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("puce_month")), Qt::LeftButton);
  if (const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES"); !dossier.isEmpty()) {
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      epuiserEvenements();
      d->grab().save(dossier + QStringLiteral("/depenses_rapport_periode") +
                     (sombre ? QStringLiteral("_sombre.png") : QStringLiteral("_clair.png")));
    }
    // The theme applies to the whole application, so the light one is put back after the pictures.
    theme::appliquer(false);
  }
  d->findChild<QPushButton*>(QStringLiteral("generer"))->click();

  // Storage refused, then granted; then shared.
  QDialog* actions = dialogue(QStringLiteral("RapportDepensesGenere"));
  ASSERT_TRUE(actions);
  actions->findChild<QPushButton*>(QStringLiteral("sauvegarder"))->click();
  // The refusal shows up as a message and no viewer is opened, hence the depth of 1 just after.
  ASSERT_TRUE(attendreQue(
      [] { return BarreMessage::dernier() == QStringLiteral("Permission de stockage refusée"); }));
  EXPECT_EQ(nav->profondeur(), 1);

  statut = StatutAutorisation::Accordee;
  d = ouvrirRapport();
  ASSERT_TRUE(d);
  // The dialog starts again from today at each opening. Without this choice the report would miss
  // the 75 USD of 18 March that the saved file is searched for.
  d->findChild<QPushButton*>(QStringLiteral("puce_month"))->click();
  d->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  actions = dialogue(QStringLiteral("RapportDepensesGenere"));
  ASSERT_TRUE(actions);
  actions->findChild<QPushButton*>(QStringLiteral("sauvegarder"))->click();
  ASSERT_TRUE(attendreQue([&] { return nav->profondeur() == 2; }));  // the viewer on the copy
  // The name ends with the clock's date and time, two digits each: 24-03-20 at 11:00:00 gives
  // 240320_110000.
  const QFileInfo info(QDir(chemins::dossierDocuments(QStringLiteral("Quovane")))
                           .filePath(QStringLiteral("rapport_depenses_240320_110000.pdf")));
  EXPECT_TRUE(info.exists());
  // Reads the file back from the disk, which proves that the report itself was written and not
  // just an empty file under the right name.
  EXPECT_TRUE(textePdf([&] {
                QFile f(info.filePath());
                f.open(QIODevice::ReadOnly);
                return f.readAll();
              }())
                  .contains(QStringLiteral("TOTAL USD: 75,00")));
  // Closes the viewer, since the next opening expects the navigator at depth 1.
  nav->back();
  epuiserEvenements();

  ouvrirRapport()->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  actions = dialogue(QStringLiteral("RapportDepensesGenere"));
  ASSERT_TRUE(actions);
  actions->findChild<QPushButton*>(QStringLiteral("partager"))->click();
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1; }));
  // This report keeps the default period, so both dates in the shared text are today.
  EXPECT_EQ(partages[0].texte, QStringLiteral("Rapport des dépenses 20/03/2024 - 20/03/2024"));
  EXPECT_TRUE(QFileInfo(partages[0].fichier).fileName().startsWith(QStringLiteral("depenses_")));

  // A report that fails opens nothing and is only logged.
  enLigne(true);
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement(QString::fromLatin1(rd::kChemin), panne);
  // The log capture has to exist before the button is pressed, or the message could be written
  // before anyone listens.
  CaptureJournal journal;
  ouvrirRapport()->findChild<QPushButton*>(QStringLiteral("generer"))->click();
  ASSERT_TRUE(attendreQue([&] { return journal.contient(QStringLiteral("Erreur rapport dépenses : ")); }));
  // The logged error proves that the failure has occurred. The events are then drained so that a
  // dialog opened late would be seen by the check that follows.
  epuiserEvenements();
  EXPECT_FALSE(present(QStringLiteral("RapportDepensesGenere")));
  EXPECT_EQ(nav->courant(), ecran);
  // Destroys the window and its navigator while the fixture still stands, and lets their last
  // events run before the test's variables disappear.
  fenetre.reset();
  epuiserEvenements();
}

}  // namespace
