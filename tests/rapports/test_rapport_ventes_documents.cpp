/*
 * Follows the sales report from seeded sales to what the user ends up with: the pages of a PDF,
 * the rows of a workbook and the dialog that asks for both. The document tests gather data with
 * S::rassembler, write the bytes of S::produirePdf to the test folder and read the text of the
 * pages back. The road and dialog tests start a coroutine with lancerTache and poll with
 * attendreQue, because sheets, viewers and notices come up from the event loop. Preferences,
 * theme, last notice and hooks are shared by the process, so settings come before the call that
 * reads them and hooks are put back at the end of a test.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "core/autorisations.h"
#include "core/horloge.h"
#include "core/proprietaires.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "rapport_ventes_fixture.h"
#include "rapports/rapport_ventes_dialog.h"
#include "rapports/sales_report_service.h"
#include "support/autorisations_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/partages_essai.h"
#include "support/semis_essai.h"
#include "tableur/export_excel_ecran.h"
#include "tableur/export_excel_service.h"
#include "tableur/spreadsheet_reader.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace testRapportVentesDocuments {

namespace {
using S = SalesReportService;

void capturer(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("rapport_ventes_") + nom, 0);
}

// Does nothing unless MERUVA_CAPTURES names a folder, so an ordinary run draws no page image.
// Pages count from 0: the last one is pages.size() - 1.
void capturerPage(const QString& pdf, int page, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  PdfLu(pdf).image(page, 1.6).save(dossier + QStringLiteral("/rapport_ventes_pdf_") + nom +
                                   QStringLiteral(".png"));
}

// The file is closed when f goes out of scope, so the caller can read the path it gets back at
// once. WriteOnly truncates, which means that two documents of one test need different names.
QString ecrirePdf(const QString& dossier, DonneesRapportVentes& d, const QString& nom) {
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".pdf");
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(S::produirePdf(d));
  return chemin;
}

// Polls until a child with this object name is on screen. The result is null when the wait runs
// out, so callers test it before use. A dialog closed earlier can still be among the children,
// which is why visibility counts as well as the name.
template <typename T>
T* visible(QObject* parent, const char* nom) {
  T* w = nullptr;
  attendreQue([&] {
    for (T* c : parent->findChildren<T*>(QString::fromLatin1(nom)))
      if (c->isVisible()) w = c;
    return w != nullptr;
  });
  return w;
}

// The workbook road, its "file saved" dialog closed as soon as it shows.
void exporter(QWidget* ecran, const EntreesRapportVentes& e) {
  bool fini = false;
  // The lambda captures nothing on purpose of lifetime: its parameters are copied into the
  // coroutine frame, while captures would belong to a temporary that dies at the end of this
  // statement, before the coroutine resumes.
  lancerTache(
      [](QPointer<QWidget> w, EntreesRapportVentes e, bool* f) -> QCoro::Task<> {
        co_await RapportVentesDialog::exporterVentesExcel(w, e);
        *f = true;
      }(ecran, e, &fini),
      "test");
  // The condition does two jobs at each poll: it rejects the file dialog that holds the export up,
  // then tells whether the coroutine has reached its end. When the export writes no file there is
  // no dialog to close and the loop just waits for fini.
  attendreQue(
      [&] {
        for (QDialog* d : ecran->findChildren<QDialog*>("dialogueFichierExcel"))
          if (d->isVisible()) d->reject();
        return fini;
      },
      20000);
}

// Looks among the top-level windows, not under a given parent, and gives null when no sheet is
// visible. The static_cast relies on this object name being given to a QDialog.
QDialog* feuilleOuverte() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("feuilleRapportVentes") && w->isVisible())
      return static_cast<QDialog*>(w);
  return nullptr;
}
}  // namespace

// --- the PDF

TEST_F(RapportVentesTest, DocumentVentesPaiementsSyntheseEtSupprimees) {
  DonneesRapportVentes d = attendre(S::rassembler(mars()));
  const QString pdf = ecrirePdf(dossier(), d, "admin");
  const QStringList pages = textesPagesPdf(pdf);
  capturerPage(pdf, 0, "ventes");
  capturerPage(pdf, pages.size() - 1, "supprimees");
  // The first flow runs over two landscape pages; the deleted lines start a page of their own.
  ASSERT_EQ(pages.size(), 3);
  // Joins the two pages of the first flow, so that a text counts wherever the page break falls.
  const QString premier = pages.mid(0, 2).join('\n');
  for (const char* attendu :
       {"Boutique Lumière", "Succursale: Gombe", "Rapport des Ventes - Recettes", "Caisse: tous",
        "Agent: Chef", "Période: 2026-03-01 - 2026-03-31", "Vendu. en gros", "Total PA", "Profit",
        "TOTAL USD", "TOTAL FC", "Inconnu", "N/A", "SYNTHÈSE TOTAUX PAR DEVISE",
        "Ventes : totaux par devise et par moyen de paiement", "Non précisé", "Mobile Money", "29,50"})
    EXPECT_TRUE(premier.contains(QString::fromUtf8(attendu))) << attendu;
  // This is the address of the user who deleted a line. It belongs to the third page, where it is
  // expected further down.
  EXPECT_FALSE(premier.contains("chef@x.cd"));
  // The narrow no-break space of the amounts is drawn; extraction reads that glyph as a space.
  EXPECT_TRUE(premier.contains(QRegularExpression(QString::fromUtf8("4[\u202F ]500,00"))));
  // The synthesis ends the first flow and must not come again after the deleted lines.
  EXPECT_FALSE(pages[2].contains(QString::fromUtf8("SYNTHÈSE")));
  for (const char* attendu : {"Rapport des Ventes / Recettes Supprimées", "VENTES / RECETTES SUPPRIMÉES",
                              "Supprimé par", "Date suppression", "chef@x.cd", "Vendu en gros", "TOTAL USD"})
    EXPECT_TRUE(pages[2].contains(QString::fromUtf8(attendu))) << attendu;
  const PdfLu doc(pdf);
  // Sizes are in points: 297 mm / 25.4 x 72 is 841.9 and 210 mm gives 595.3, hence the tolerance
  // of 1.
  EXPECT_NEAR(doc.taille(0).width(), 842, 1);  // A4 landscape
  EXPECT_NEAR(doc.taille(0).height(), 595, 1);
}

// Takes one report through three sets of preferences. The gathering reads them, so a change comes
// before the rassembler it is meant for, and it stays in force afterwards: the fee form is
// gathered while the role is still User.
TEST_F(RapportVentesTest, DocumentSelonRoleFormeEtDevises) {
  auto& p = PreferencesStore::instance();
  p.setString("role", "User");
  DonneesRapportVentes synth = attendre(S::rassembler(mars("tous", "oui")));
  const QStringList s = textesPagesPdf(ecrirePdf(dossier(), synth, "synthese"));
  // The purchase total and the profit are for the admin role. A plain user still gets the sales
  // totals.
  EXPECT_FALSE(s[0].contains("Total PA"));
  EXPECT_FALSE(s[0].contains("Profit"));
  EXPECT_TRUE(s[0].contains("TOTAL USD"));
  // The summary merges the Riz lines: a base total of 45 over a quantity of 3 gives 15.
  EXPECT_TRUE(s[0].contains("15,00"));  // average unit price of Riz

  // Fee form of a school: its title and payer word.
  p.setString("secteur", "ECOLE");
  DonneesRapportVentes frais = attendre(S::rassembler(mars()));
  const QString cheminFrais = ecrirePdf(dossier(), frais, "frais");
  capturerPage(cheminFrais, 0, "frais");
  const QString f = textesPagesPdf(cheminFrais).join('\n');
  for (const char* attendu :
       {"Rapport des Paiements - Recettes", "Apprenant", "Numéro reçu", "Total Paiements"})
    EXPECT_TRUE(f.contains(QString::fromUtf8(attendu))) << attendu;

  // Only francs, conversion on: each synthesis row has its dollar equivalents; no deleted line, no
  // deleted page.
  reglerPreferences({"secteur=COMMERCE", "convertir_total_usd=oui", "taux=2850"});
  // This cashier has one sale, F2, in FC. That leaves FC as the single currency, which the dollar
  // equivalents need along with the setting and a rate above 0.
  DonneesRapportVentes fc = attendre(S::rassembler(mars("b@x.cd")));
  ASSERT_TRUE(fc.equivalentsUsd);
  const QString cheminFc = ecrirePdf(dossier(), fc, "fc");
  const QStringList pagesFc = textesPagesPdf(cheminFc);
  ASSERT_EQ(pagesFc.size(), 1);
  EXPECT_TRUE(pagesFc[0].contains(QRegularExpression(QString::fromUtf8("≈ USD \\(taux 2\\s850\\)"))))
      << pagesFc[0].toStdString();
  EXPECT_TRUE(pagesFc[0].contains("1,58"));  // 4500 / 2850
  capturerPage(cheminFc, 0, "equivalents");
}

TEST_F(RapportVentesTest, LongueperiodeSurPlusieursPagesSansRepeterLEntete) {
  {
    // The guard lasts for this block and the next one has its own, so neither is in force when the
    // gathering starts.
    const proprietaires::PorteeEssai essai;
    // The seeded deleted line has to go: its page would come last, and the synthesis is expected
    // on the last page below.
    semis(base()).execute("DELETE FROM ventes WHERE status = '1'");
  }
  {
    const proprietaires::PorteeEssai essai;
    Executor* db = base();
    // bloc is destroyed at the closing brace, ahead of essai and before the gathering reads the
    // table.
    auto bloc = db->insertionEnBloc("ventes", {"idm", "id_suc", "status", "date_operation", "devise",
                                               "produit", "qte", "pa", "pv", "facture", "id_user"});
    // 1 + i % 28 keeps the dates between the 1st and the 28th: i = 27 gives 28 and i = 28 starts
    // again at 01. The padding to two digits gives the same yyyy-MM-dd form as the bounds of the
    // report.
    for (int i = 0; i < 400; ++i)
      bloc->ajouter({"M1", "S1", "0", QString("2026-03-%1").arg(1 + i % 28, 2, 10, QChar('0')), "USD",
                     QString("Article %1").arg(i), 1, 2, 3, QString("L%1").arg(i), "a@x.cd"});
  }
  DonneesRapportVentes d = attendre(S::rassembler(mars()));
  const QStringList pages = textesPagesPdf(ecrirePdf(dossier(), d, "long"));
  ASSERT_GE(pages.size(), 4);
  EXPECT_TRUE(pages[0].contains(QString::fromUtf8("Qté")));
  // Looks at the pages strictly between the first, which has the header, and the last, which has
  // the synthesis. With 4 pages, i takes the values 1 and 2.
  for (int i = 1; i + 1 < pages.size(); ++i) EXPECT_FALSE(pages[i].contains(QString::fromUtf8("Qté"))) << i;
  EXPECT_TRUE(pages.last().contains("SYNTHÈSE TOTAUX PAR DEVISE"));
}

// --- the PDF road and its output sheet

TEST_F(RapportVentesTest, RouteDuPdfEtFeuilleDeSortie) {
  // partages and statut are both reached by reference from the hooks: shares are added to the
  // list, and a later change of statut changes the answer to the next permission request.
  QList<Partage> partages;
  garderPartages(partages);
  StatutAutorisation statut = StatutAutorisation::Refusee;
  repondreAutorisations(statut);

  QWidget ecran;
  ecran.resize(1100, 720);
  ecran.show();
  bool fini = false;
  // The road is started and not awaited, because it stays suspended as long as the sheet is open
  // and the test has to press the buttons of that sheet in the meantime.
  lancerTache(
      [](QPointer<QWidget> w, bool* f) -> QCoro::Task<> {
        co_await RapportVentesDialog::_openSalesReport(w, RapportVentesTest::mars());
        *f = true;
      }(&ecran, &fini),
      "test");
  ASSERT_TRUE(attendreQue([] { return feuilleOuverte() != nullptr; }));
  QDialog* feuille = feuilleOuverte();
  // The working PDF is written before the sheet shows, so one file must be there by now.
  const QStringList pdfs = pdfsTemporaires();
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_TRUE(QRegularExpression("^ventes_\\d{13}\\.pdf$").match(pdfs[0]).hasMatch())
      << pdfs[0].toStdString();
  // The theme applies to the whole application. Events are drained so that the sheet has taken it
  // up before the picture, and the light theme is put back for the steps that follow.
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturer(feuille, "feuille");
  }
  theme::appliquer(false);

  feuille->findChild<QPushButton*>("partager")->click();
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].texte, "Rapport des ventes / recettes du 2026-03-01 au 2026-03-31");
  // The file handed to the share is the working copy itself, not a second file.
  EXPECT_TRUE(partages[0].fichier.endsWith(pdfs[0]));
  // A share that does not open is said on the sheet, which stays for another action.
  partage::setAction([](const Partage&) { return false; });
  feuille->findChild<QPushButton*>("partager")->click();
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors du partage: partage impossible");
  EXPECT_NE(BarreMessage::courante(feuille), nullptr);
  EXPECT_TRUE(feuille->isVisible());
  garderPartages(partages);

  feuille->findChild<QPushButton*>("afficher")->click();
  QDialog* vue = visible<QDialog>(feuille, "visionneuseRapportVentes");
  ASSERT_TRUE(vue);
  EXPECT_EQ(Avis::dernier(), QString::fromUtf8("Vous êtes sur windows"));
  vue->close();
  epuiserEvenements();
  EXPECT_TRUE(feuille->isVisible());  // back to the sheet

  feuille->findChild<QPushButton*>("sauvegarder")->click();
  // The notice may come after the click has returned, since the permission is asked for first. It
  // is therefore polled.
  ASSERT_TRUE(
      attendreQue([] { return Avis::dernier() == QString::fromUtf8("Permission de stockage refusée"); }));
  const QDir quovane(dossier() + "/Documents/Quovane");
  // A refusal must write nothing. The empty folder also prepares the next wait, where the first
  // file to appear can then be nothing but the saved copy.
  EXPECT_TRUE(quovane.entryList(QDir::Files).isEmpty());
  statut = StatutAutorisation::Accordee;
  feuille->findChild<QPushButton*>("sauvegarder")->click();
  ASSERT_TRUE(attendreQue([&] { return !quovane.entryList(QDir::Files).isEmpty(); }));
  // value(0) gives an empty string on an empty list, which fails the match instead of reading past
  // the end.
  EXPECT_TRUE(QRegularExpression("^rapport_ventes_\\d{6}_\\d{6}\\.pdf$")
                  .match(quovane.entryList(QDir::Files).value(0))
                  .hasMatch());
  // A successful save opens the viewer as well. The one closed earlier may still be a child of the
  // sheet, so one visible viewer among them is enough.
  ASSERT_TRUE(attendreQue([&] {
    const auto vues = feuille->findChildren<QDialog*>("visionneuseRapportVentes");
    return std::any_of(vues.begin(), vues.end(), [](QDialog* v) { return v->isVisible(); });
  }));
  for (QDialog* v : feuille->findChildren<QDialog*>("visionneuseRapportVentes")) v->close();
  EXPECT_FALSE(fini);  // the road ends with the sheet
  feuille->findChild<QPushButton*>("annulerFeuille")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // The copy was shared, so it outlives the sheet. The test of a sheet closed without sharing
  // expects the opposite.
  EXPECT_EQ(pdfsTemporaires().size(), 1);  // the working copy stays
  // The hooks refer to locals of this test and have to be dropped before those go out of scope.
  partage::setAction({});
  Autorisations::setPlateforme({});
}

// The saved copy is named from the application's clock, so that a fixed clock names it.
TEST_F(RapportVentesTest, CopieSauvegardeeNommeeParLHorloge) {
  // 17 December 2026 at 9:05:03 gives 261217_090503: a two-digit year first, and single digits
  // padded with 0.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 3)));
  const QString travail = rapportGenere::ecrireCopieTravail("%PDF-1.4 essai", "rapport_ventes");
  ASSERT_FALSE(travail.isEmpty());
  const QString copie = rapportGenere::sauvegarder(travail, "rapport_ventes");
  // Both calls that need the fixed time are done, so the clock is released before the name is
  // checked.
  horloge::reinitialiser();
  EXPECT_EQ(QFileInfo(copie).fileName(), "rapport_ventes_261217_090503.pdf");
  QFile f(copie);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "%PDF-1.4 essai");
  // There is no sheet here to clear the working copy away, so the test removes it.
  QFile::remove(travail);
}

// A deleted line's amounts stay whole in their cells, whatever the width of its texts.
TEST_F(RapportVentesTest, LesMontantsSupprimesNeSeCoupentPas) {
  // Status 1 puts this sale among the deleted lines, on the last page. Its long product, client
  // and user texts compete for width with the amounts: 1000 x 1000 gives 1 000 000,00 and 1000 x
  // 900 gives 900 000,00.
  vente({{"facture", "F11"},
         {"status", "1"},
         {"produit", "Ciment gris Portland 42,5 R en sacs de cinquante kilos livré au dépôt"},
         {"client", "Entreprise de construction et de travaux publics du Kasaï"},
         {"qte", 1000},
         {"pa", 900},
         {"pv", 1000},
         {"delete_user", "chef.adjoint.de.la.succursale@x.cd"},
         {"delete_time", "2026-03-10 12:00:00"}});
  DonneesRapportVentes d = attendre(S::rassembler(mars()));
  const QString derniere = textesPagesPdf(ecrirePdf(dossier(), d, "supprimees_larges")).last();
  // A number cut between two rows of its cell would have a line break between its groups, which
  // these patterns refuse. They accept the narrow no-break space or a plain one.
  for (const char* nombre : {"1[\u202F ]000[\u202F ]000,00", "900[\u202F ]000,00"})
    EXPECT_TRUE(derniere.contains(QRegularExpression(QString::fromUtf8(nombre)))) << nombre << "\n"
                                                                                  << derniere.toStdString();
}

// A report looked at and closed leaves no working copy behind.
TEST_F(RapportVentesTest, FeuilleFermeeSansPartageNeLaissePasDeCopie) {
  QWidget ecran;
  ecran.resize(1100, 720);
  ecran.show();
  bool fini = false;
  lancerTache(
      [](QPointer<QWidget> w, bool* f) -> QCoro::Task<> {
        co_await RapportVentesDialog::_openSalesReport(w, RapportVentesTest::mars());
        *f = true;
      }(&ecran, &fini),
      "test");
  ASSERT_TRUE(attendreQue([] { return feuilleOuverte() != nullptr; }));
  EXPECT_EQ(pdfsTemporaires().size(), 1);
  // Looking at the report in the viewer does not count as a use that keeps the copy.
  feuilleOuverte()->findChild<QPushButton*>("afficher")->click();
  for (QDialog* v : feuilleOuverte()->findChildren<QDialog*>("visionneuseRapportVentes")) v->close();
  // Closing the viewer leaves the sheet open. It is this button that ends the coroutine and lets
  // the copy be removed.
  feuilleOuverte()->findChild<QPushButton*>("annulerFeuille")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(pdfsTemporaires().isEmpty());
}

// internet_only sends the reads to the test server, which answers 500, so the gathering fails
// before a PDF exists. No sheet opens to suspend the road, and it can therefore be awaited
// directly.
TEST_F(RapportVentesTest, RouteDuPdfEnEchecMontreLErreurSansFichier) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().setComportement(QString::fromLatin1(S::kChemin), {0, 500, "panne"});
  QWidget ecran;
  ecran.show();
  attendre(RapportVentesDialog::_openSalesReport(&ecran, mars()));
  EXPECT_EQ(Avis::dernier(), "Erreur : " + texteEchecServeur(EchecServeur::ErreurHttp, 500));
  EXPECT_TRUE(pdfsTemporaires().isEmpty());
  EXPECT_EQ(feuilleOuverte(), nullptr);
}

// --- the workbook

TEST_F(RapportVentesTest, ClasseurRelu) {
  // ecrit holds the path given by the chooser and, while it is empty, shows that the chooser was
  // not reached. That is why it is cleared between exports.
  QString ecrit;
  // Stands in for the file dialog: the suggested name is kept and moved to the test folder, so the
  // check on the name still bears on what the export suggested.
  ExportExcelEcran::definirChoixChemin([&](QWidget*, const QString& suggere) {
    ecrit = dossier() + "/" + QFileInfo(suggere).fileName();
    return ChoixEnregistrement{ChoixEnregistrement::Issue::Chemin, ecrit, {}};
  });
  ExportExcelService::definirOuverture([](const QString&) {});
  // Turns business days on, which puts their line in the heading and takes F5 out of March.
  PreferencesStore::instance().setString("jc_actif", "oui");
  QWidget ecran;
  ecran.show();
  exporter(&ecran, mars());
  ASSERT_FALSE(ecrit.isEmpty());
  EXPECT_TRUE(ecrit.endsWith("rapport_ventes_2026-03-01_2026-03-31.xlsx"));
  const LignesTableur rows = SpreadsheetReader::readRows(ecrit);
  ASSERT_GT(rows.size(), 12);
  const auto premiere = [&](int i) { return rows.value(i).value(0); };
  EXPECT_EQ(premiere(0), QString::fromUtf8("Boutique Lumière"));
  EXPECT_EQ(premiere(1), "Rapport des ventes - recettes");
  EXPECT_EQ(premiere(2), "Periode : 2026-03-01 au 2026-03-31");
  EXPECT_TRUE(premiere(3).startsWith("Journees d'exploitation : "));
  EXPECT_EQ(premiere(4), "Succursale : Gombe");
  EXPECT_EQ(premiere(5), "Caissier : tous");
  // The header is at index 7 here and at 6 in the tests of lignesClasseur below, since the line
  // about business days adds a row to the heading.
  EXPECT_EQ(rows[7].mid(0, 4), (QStringList{"N", "Date", "Heure", "Facture"}));
  const QStringList firsts = [&] {
    QStringList f;
    for (const auto& r : rows) f << r.value(0);
    return f;
  }();
  // The business day leaves F5 out: four lines in USD, FC and the empty currency ("-").
  EXPECT_TRUE(firsts.contains("TOTAL USD"));
  EXPECT_TRUE(firsts.contains("TOTAL FC"));
  EXPECT_TRUE(firsts.contains("TOTAL -"));
  EXPECT_TRUE(firsts.contains("QUANTITE TOTALE"));
  EXPECT_TRUE(firsts.contains("NOMBRE DE LIGNES : 4"));
  EXPECT_TRUE(firsts.contains("VENTES : TOTAUX PAR DEVISE ET PAR MOYEN DE PAIEMENT"));
  const int tiret = int(firsts.indexOf("TOTAL -"));
  // The empty currency shows as a dash in the currency column too, not just in the label of the
  // total.
  EXPECT_EQ(rows[tiret].last(), "-");

  // One cashier, one currency: no total quantity.
  ecrit.clear();
  exporter(&ecran, mars("b@x.cd"));
  QStringList f2;
  for (const auto& r : SpreadsheetReader::readRows(ecrit)) f2 << r.value(0);
  EXPECT_FALSE(f2.contains("QUANTITE TOTALE"));
  EXPECT_TRUE(f2.contains("NOMBRE DE LIGNES : 1"));

  // Nothing in the period: the orange message and no file.
  ecrit.clear();
  EntreesRapportVentes vide = mars();
  vide.dateDebut = vide.dateFin = "2025-01-01";
  exporter(&ecran, vide);
  EXPECT_TRUE(ecrit.isEmpty());
  EXPECT_EQ(Avis::dernier(), "Aucune vente sur cette periode.");

  // A failed read says so and writes nothing.
  PreferencesStore::instance().setString("internet_only", "oui");
  // The HTTP status is 200 and the failure is in the body. As that body has no message, the text
  // falls back to "Erreur API rapport".
  serveurEssai().setComportement(QString::fromLatin1(S::kChemin),
                                 {0, 200, R"({"status":"error"})", "application/json"});
  exporter(&ecran, mars());
  EXPECT_TRUE(ecrit.isEmpty());
  EXPECT_EQ(Avis::dernier(), "Lecture des ventes impossible : Erreur API rapport");
  // The chooser captures ecrit by reference, so it must not outlive this test.
  ExportExcelEcran::definirChoixChemin({});
  ExportExcelService::definirOuverture({});
}

// lignesClasseur gets what it needs as arguments, so literal rows are enough and no fixture is
// used. Of the four booleans, the third brings in PA and Profit and the fourth selects the fee
// form.
TEST(RapportVentesClasseur, ColonnesSelonRoleEtForme) {
  const EntreesRapportVentes e{"2026-03-01", "2026-03-31", "oui", "tous", "", ""};
  const Rows lignes{
      {{"produit", "Riz"}, {"qte", "2,5"}, {"tot_pa", 25.0}, {"tot_pv", 40.0}, {"devise", " USD "}}};
  // Six heading rows come before the column header, so the first data line is at index 7.
  const auto entete = [](const QList<QStringList>& rows) { return rows[6]; };
  // Admin summary: "PA" is the average cost, no date, hour or unit price.
  const QList<QStringList> admin =
      S::lignesClasseur(e, "F", "Toutes", false, true, true, false, "Client", lignes, {});
  EXPECT_EQ(entete(admin), (QStringList{"N", "Facture", "Client", "Produit", "Qte", "PA", "Remise", "TVA",
                                        "Total", "Profit", "Devise"}));
  // "2,5" is read as 2.5 and PA is 25 / 2.5 = 10.00. The spaces around USD are trimmed.
  EXPECT_EQ(admin[7][4], "2.50");
  EXPECT_EQ(admin[7][5], "10.00");
  EXPECT_EQ(admin[7].last(), "USD");
  EXPECT_EQ(S::lignesClasseur(e, "F", "T", false, true, false, false, "Client", lignes, {})[6],
            (QStringList{"N", "Facture", "Client", "Produit", "Qte", "Remise", "TVA", "Total", "Devise"}));
  // Fee form keeps its date in the summary and has no profit, whatever the role.
  EXPECT_EQ(
      S::lignesClasseur(e, "F", "T", false, true, true, true, "Patient", lignes, {})[6],
      (QStringList{"N", "Date", "Facture", "Patient", "Frais", "Qte", "Remise", "TVA", "Total", "Devise"}));
  EXPECT_EQ(admin[1][0], "Rapport des ventes - recettes (synthese)");

  // Figures kept as text with groups and a decimal comma are the numbers they say, never 0.
  const Rows groupes{{{"produit", "Riz"}, {"qte", "1 000"}, {"tot_pa", "1 500,50"}, {"tot_pv", 3000.0}}};
  const QList<QStringList> lus =
      S::lignesClasseur(e, "F", "T", false, true, true, false, "Client", groupes, {});
  // "1 000" is read as 1000, and 1500.50 / 1000 = 1.5005 is written as 1.50.
  EXPECT_EQ(lus[7][4], "1000.00");
  EXPECT_EQ(lus[7][5], "1.50");
}

// --- the dialog

class RapportVentesDialogTest : public RapportVentesTest {
 protected:
  void SetUp() override {
    RapportVentesTest::SetUp();
    _ecran.resize(1100, 720);
    _ecran.show();
  }
  // generateSalesReport gives no dialog back, so it is started in the background and the dialog is
  // found under _ecran. One rejected earlier is hidden and passed over, which lets a test open a
  // second. The result is null if none appears in time.
  RapportVentesDialog* ouvrir() {
    lancerTache(RapportVentesDialog::generateSalesReport(&_ecran), "test");
    RapportVentesDialog* d = nullptr;
    attendreQue([&] {
      for (RapportVentesDialog* c : _ecran.findChildren<RapportVentesDialog*>())
        if (c->isVisible()) d = c;
      return d != nullptr;
    });
    return d;
  }
  // Drives a field's chooser to its end.
  void choisirDate(RapportVentesDialog* d, const char* champ, QDate date) {
    QTest::mouseClick(d->findChild<QLineEdit*>(champ), Qt::LeftButton);
    QDialog* choix = visible<QDialog>(d, "choixDate");
    // A failed ASSERT leaves this helper and not the test that called it.
    ASSERT_TRUE(choix);
    choix->findChild<QCalendarWidget*>()->setSelectedDate(date);
    choix->findChild<QPushButton*>("okDate")->click();
    // The lookup by name comes first: once no chooser is left, choix is not touched.
    attendreQue([&] { return !d->findChild<QDialog*>("choixDate") || !choix->isVisible(); });
  }
  // rang is the row in the list: 0 is "tous" and the users come after it. The signal is emitted by
  // hand in place of a click on the row.
  void choisirCaissier(RapportVentesDialog* d, int rang) {
    QTest::mouseClick(d->findChild<QLineEdit*>("champCaissier"), Qt::LeftButton);
    QDialog* liste = visible<QDialog>(d, "listeCaissiers");
    ASSERT_TRUE(liste);
    auto* vue = liste->findChild<QListWidget*>("utilisateurs");
    Q_EMIT vue->itemClicked(vue->item(rang));
    attendreQue([&] { return !liste->isVisible(); });
  }
  // Fills what the generate button insists on: both dates and the cashier. The login table needs a
  // user beforehand, or a notice would come up instead of the list.
  void remplir(RapportVentesDialog* d) {
    choisirDate(d, "champDebut", {2026, 3, 1});
    choisirDate(d, "champFin", {2026, 3, 31});
    choisirCaissier(d, 0);
  }
  QWidget _ecran;
};

TEST_F(RapportVentesDialogTest, ChampsSelonLeRoleEtChampsManquants) {
  // One user of the firm, one of the firm without an e-mail and one of another firm. The list must
  // count 3 rows: "tous" and the two users of M1.
  base()->execute(
      "INSERT INTO login (idm, nom, email) VALUES ('M1', 'Awa', 'a@x.cd'), ('M1', 'Sans courriel', NULL), "
      "('M2', 'Autre', 'o@x.cd')");
  RapportVentesDialog* d = ouvrir();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->findChild<QLineEdit*>("champSuccursale"));
  EXPECT_EQ(d->findChild<QLineEdit*>("champSuccursale")->text(), "Gombe");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    capturer(d, "dialogue");
  }
  theme::appliquer(false);

  d->findChild<QPushButton*>("generer")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs!");
  choisirDate(d, "champDebut", {2026, 3, 1});
  choisirDate(d, "champFin", {2026, 2, 1});  // not checked against the start
  EXPECT_EQ(d->findChild<QLineEdit*>("champFin")->text(), "2026-02-01");

  QTest::mouseClick(d->findChild<QLineEdit*>("champSynthese"), Qt::LeftButton);
  QDialog* question = visible<QDialog>(d, "questionSynthese");
  ASSERT_TRUE(question);
  question->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([&] { return d->synthese() == "oui"; }));

  // The local users of the firm, "tous" first; one without an e-mail leaves the field empty.
  QTest::mouseClick(d->findChild<QLineEdit*>("champCaissier"), Qt::LeftButton);
  QDialog* liste = visible<QDialog>(d, "listeCaissiers");
  ASSERT_TRUE(liste);
  EXPECT_EQ(liste->findChild<QListWidget*>("utilisateurs")->count(), 3);
  liste->reject();
  choisirCaissier(d, 1);
  EXPECT_EQ(d->caissier(), "a@x.cd");
  choisirCaissier(d, 2);
  EXPECT_EQ(d->caissier(), "");
  // Both dates are filled, but row 2 has emptied the cashier field, so the workbook is refused in
  // the same words as the PDF.
  d->findChild<QPushButton*>("excel")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs!");
  d->reject();

  // The new role is seen by opening another dialog. A plain user has no branch field, and the
  // branch is then S1 without being asked.
  PreferencesStore::instance().setString("role", "User");
  RapportVentesDialog* u = ouvrir();
  ASSERT_TRUE(u);
  EXPECT_EQ(u->findChild<QLineEdit*>("champSuccursale"), nullptr);
  EXPECT_EQ(u->idSuc(), "S1");
  u->reject();
}

TEST_F(RapportVentesDialogTest, ListeDesCaissiersEnLigneEtVide) {
  // No user has been added yet, so the click brings a notice and no list.
  RapportVentesDialog* vide = ouvrir();
  QTest::mouseClick(vide->findChild<QLineEdit*>("champCaissier"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucun utilisateur disponible disponible."; }));
  vide->reject();
  epuiserEvenements();

  PreferencesStore::instance().setString("internet_only", "oui");
  // Online, the dialog asks the server, so the users go into the database behind the server and
  // not into base().
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("INSERT INTO login (idm, nom, email) VALUES ('M1', 'Awa', 'a@x.cd'), ('M1', 'Bob', 'b@x.cd')");
  });
  RapportVentesDialog* d = ouvrir();
  QTest::mouseClick(d->findChild<QLineEdit*>("champCaissier"), Qt::LeftButton);
  QDialog* liste = visible<QDialog>(d, "listeCaissiers");
  ASSERT_TRUE(liste);
  EXPECT_EQ(liste->findChild<QListWidget*>("utilisateurs")->count(), 3);
  liste->reject();
  epuiserEvenements();

  // Overwrites the last notice. The text awaited below is the one already seen at the start of
  // this test, and a leftover would satisfy the wait at once.
  Avis::info("-");
  serveurEssai().setComportement(QString::fromLatin1(S::kChemin), {0, 500, "panne"});
  // Must exist before the click to catch the log line. The user reads the same notice as for an
  // empty list, and the log alone tells the failure apart.
  CaptureJournal journal;
  QTest::mouseClick(d->findChild<QLineEdit*>("champCaissier"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucun utilisateur disponible disponible."; }));
  EXPECT_TRUE(journal.contient("get_caissiers erreur: "));
  d->reject();
}

TEST_F(RapportVentesDialogTest, OccupePendantLaGenerationEtFermeEnCours) {
  PreferencesStore::instance().setString("internet_only", "oui");
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute("INSERT INTO login (idm, nom, email) VALUES ('M1', 'Awa', 'a@x.cd')");
  });
  RapportVentesDialog* d = ouvrir();
  remplir(d);
  EXPECT_EQ(d->caissier(), "tous");
  // Holds the answer back so that the busy dialog can be looked at and closed. It comes after
  // remplir because the list of cashiers is read from the same path and would be held back too.
  serveurEssai().setComportement(QString::fromLatin1(S::kChemin), {800});
  d->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([&] { return d->occupe(); }));
  for (const char* b : {"annuler", "excel", "generer"})
    EXPECT_FALSE(d->findChild<QPushButton*>(b)->isEnabled()) << b;
  EXPECT_TRUE(d->findChild<BoutonOccupe*>("generer")->estOccupe());
  QPointer<RapportVentesDialog> garde(d);
  // Closes the dialog directly, since its cancel button is disabled while the request runs.
  d->reject();
  // The late answer comes and is dropped: nothing opens after it.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  laisserPasserTempsReel(100);  // a sheet or a file, were the answer not dropped, would come meanwhile
  EXPECT_EQ(feuilleOuverte(), nullptr);
  EXPECT_TRUE(pdfsTemporaires().isEmpty());
}

TEST_F(RapportVentesDialogTest, GenererOuvreLaFeuilleEtLibereLesBoutons) {
  RapportVentesDialog* d = ouvrir();
  // The dialog is already open: the users are read when the cashier field is clicked, so a late
  // insert is still listed.
  base()->execute("INSERT INTO login (idm, nom, email) VALUES ('M1', 'Awa', 'a@x.cd')");
  remplir(d);
  d->findChild<QPushButton*>("generer")->click();
  ASSERT_TRUE(attendreQue([] { return feuilleOuverte() != nullptr; }));
  // Busy lasts as long as the sheet is open, not just while the report is being made.
  EXPECT_TRUE(d->occupe());
  feuilleOuverte()->reject();
  ASSERT_TRUE(attendreQue([&] { return !d->occupe(); }));
  EXPECT_TRUE(d->isVisible());  // ready for the next report
  EXPECT_TRUE(d->findChild<QPushButton*>("excel")->isEnabled());
  d->reject();
}

}  // namespace testRapportVentesDocuments
