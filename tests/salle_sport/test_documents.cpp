/*
 * Checks the gym's documents at three depths: report rows built in memory, the PDF files rendered
 * from them and read back, and the subscriber screen that shares or saves them. The two plain
 * tests pass their own members, due dates and reference day, so they use neither the fixture's
 * database nor its clock. The fixture test drives the dialogs, with the clock, the share action
 * and the documents folder replaced. Those replacements are global, so they are undone in TearDown
 * before the base class closes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "salle_support.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/partage.h"

namespace documentsTest {

namespace {
// The phone is derived from the iu, so iu 1 gives 081 and an expected row can be read without a
// lookup. The token is empty by default, which leaves payloadQr to fall back on the iu.
Row membre(const QString& iu, const QString& nom, bool coaching = false, const QString& jeton = {}) {
  return {{"iu", iu},
          {"qr_token", jeton},
          {"nom", nom},
          {"telephone", "08" + iu},
          {"profession", "Comptable"},
          {"coaching", coaching ? "oui" : "non"}};
}
// Joining the cells makes one comparison cover the row order, the column order and the text
// together.
QStringList lignes(const documentsSalle::Rapport& r) {
  QStringList l;
  for (const QStringList& c : r.lignes) l << c.join('|');
  return l;
}
}  // namespace

// Every count is taken from 5 March 2025. The members sit on either side of each limit: due the
// same day, three days ahead, four days ahead, and without a usable date.
TEST(DocumentsSalle, RapportsSelonLesEcheances) {
  const QDate j(2025, 3, 5);
  const Rows membres{membre("1", "Ali", true), membre("2", "Bea"), membre("3", "Caro", true),
                     membre("4", "Dan")};
  salleSport::Echeances e;
  // Access due on the reference day still counts as active (J-0) and is not expired, while the
  // coaching ended 4 days before. This member therefore appears in all three reports.
  e["1"] = {{"ACCES", "2025-03-05"}, {"COACHING", "2025-03-01"}};
  e["2"] = {
      {"ACCES", "2025-03-08"}, {"COACHING", "2025-02-01"}, {"JOUR", "2025-03-04"}};  // no coaching taken
  // Access four days ahead stays out of "bientot", where three days ahead is kept. The coaching
  // date carries an hour: only 14 hours separate it from the start of 5 March, yet the report says
  // 1 day, so days are counted by date while the hour is still printed.
  e["3"] = {{"ACCES", "2025-03-09"}, {"COACHING", "2025-03-04 10:00:00"}};
  e["4"] = {{"ACCES", "2025-3-1"}};  // no date: skipped everywhere
  EXPECT_EQ(lignes(documentsSalle::construireRapport("actifs", membres, e, j)),
            QStringList({"1|Ali|081|Comptable|05/03/2025|J-0", "2|Bea|082|Comptable|08/03/2025|J-3",
                         "3|Caro|083|Comptable|09/03/2025|J-4"}));
  // The row names the lapsed category. Member 2 shows its day pass, ended on 4 March, and not the
  // older coaching date, because coaching is "non" for that member.
  const documentsSalle::Rapport exp = documentsSalle::construireRapport("expires", membres, e, j);
  EXPECT_EQ(exp.entetes.last(), "Expiré depuis");
  EXPECT_EQ(lignes(exp),
            QStringList({"1|Ali|081|Coaching|01/03/2025|4 j", "2|Bea|082|Journalier|04/03/2025|1 j",
                         "3|Caro|083|Coaching|04/03/2025 10:00|1 j"}));
  // Zero days left reads "Ce jour" here, where the "actifs" report writes J-0 for the same date.
  EXPECT_EQ(lignes(documentsSalle::construireRapport("bientot", membres, e, j)),
            QStringList({"1|Ali|081|Accès|05/03/2025|Ce jour", "2|Bea|082|Accès|08/03/2025|J-3"}));
  // A member absent from the due dates yields no row rather than an empty one.
  EXPECT_TRUE(documentsSalle::construireRapport("expires", {membre("9", "Zoé")}, e, j).lignes.isEmpty());
  // Without a token the iu is encoded whole, letters included; a token that is present takes
  // precedence over it.
  EXPECT_EQ(documentsSalle::payloadQr(membre("123456789012ABCD", "X")), "123456789012ABCD");
  EXPECT_EQ(documentsSalle::payloadQr(membre("1", "X", false, "JETON")), "JETON");
}

TEST(DocumentsSalle, PdfDuRapportPagineEtCarteQr) {
  Rows membres;
  salleSport::Echeances e;
  // Ninety rows are enough to overflow one page, which the page numbering below depends on.
  for (int i = 0; i < 90; ++i) {
    membres << membre(QString::number(1000 + i), QStringLiteral("Membre %1").arg(i));
    e[QString::number(1000 + i)] = {{"ACCES", "2025-04-01"}};
  }
  const QDate j(2025, 3, 5);
  const documentsSalle::Rapport r = documentsSalle::construireRapport("actifs", membres, e, j);
  const QByteArray pdf = documentsSalle::pdfRapport({"", "", "", "", "S7"}, r, j);
  // The count is read from the file and reused in the expected footers, so the test holds whether
  // the rows take two pages or more.
  const int pages = nombrePagesPdf(pdf);
  EXPECT_GE(pages, 2);
  // The wording is checked only where the pdftotext tool is installed; the page count and the
  // images are checked regardless.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf);
    // Text extraction may keep two spaces around the bullet or reduce them to one, so both forms
    // are accepted.
    EXPECT_TRUE(t.contains("MERUVA par Quovane  •  Page 1/" + QString::number(pages)) ||
                t.contains("MERUVA par Quovane • Page 1/" + QString::number(pages)))
        << t.left(400).toStdString();
    EXPECT_TRUE(t.contains("Page " + QString::number(pages) + "/" + QString::number(pages)));
    EXPECT_TRUE(t.contains("MERUVA"));  // the firm without a name
    EXPECT_TRUE(t.contains("Succursale S7"));
    EXPECT_TRUE(t.contains("90 abonné(s)/ligne(s)"));
    EXPECT_FALSE(t.contains("Adresse"));  // empty entries are left out
  }
  for (const QImage& p : rendrePagesPdf(pdf, 60)) capturer(p, "salle_rapport_actifs");

  const QByteArray carte = documentsSalle::pdfCarteQr(
      {"Gym Olympe", "Av. du Stade", "0990", "Gym Olympe", "S1"}, "123456789012ABCD", "Ali Kasongo");
  EXPECT_EQ(nombrePagesPdf(carte), 1);
  const std::vector<QImage> images = rendrePagesPdf(carte, 100);
  // Stops here on a wrong count, since the first image is indexed just below.
  ASSERT_EQ(images.size(), 1u);
  // The code is decoded from the rendered page, which proves that the drawn squares can be scanned
  // and not merely that the right string was passed in.
  EXPECT_EQ(lireCodes(images[0]).value(0), "123456789012ABCD");
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(carte);
    EXPECT_EQ(t.count("Gym Olympe"), 1);  // a branch named as the firm shows once
    EXPECT_TRUE(t.contains("QR PERSONNEL DE L'ABONNÉ"));
    EXPECT_TRUE(t.contains("À scanner à l'accueil"));
  }
  capturer(images[0], "salle_carte_qr");
}

// Opens the subscriber screen on a database holding one member, with files written under the
// test's own folder.
class DocumentsAbonnes : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    // The stub records the share and reports success. It captures this fixture, so it must be
    // removed before the fixture is destroyed.
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    FicheAbonneSalle f;
    f.nom = "Ali";
    f.telephone = "0811";
    ali = attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(f));
    // Blanks the token that registration fills in, so the screen has to fall back on the iu. The
    // row kept in ali was returned before this update; the test reads only its iu.
    semis(DatabaseService::instance())
        .rawUpdate("UPDATE abonnes_salle SET qr_token=''");  // received without it
  }
  void TearDown() override {
    // Also covers a test that stopped at a failed assertion while the refusing answers were still
    // installed.
    Autorisations::setPlateforme({});
    partage::setAction({});
    chemins::setDossierDocuments({});
    TestSalle::TearDown();
  }
  // Returns once loading has ended, so the list of members can be indexed straight away.
  AbonnesSalleScreen* ouvrir() {
    auto* e = new AbonnesSalleScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  QList<Partage> partages;
  Row ali;
};

TEST_F(DocumentsAbonnes, QrDuMembreRapportVideEtPermissionRefusee) {
  auto* e = ouvrir();
  QDialog* q = e->_showQr(e->abonnes()[0]);
  EXPECT_EQ(q->findChild<QLabel*>("nomQr")->text(), "Ali");
  // Grabs the widget as it is painted, so the decoded value is what a phone would read off the
  // screen.
  const QImage rendu = q->findChild<QWidget*>("codeQr")->grab().toImage();
  EXPECT_EQ(lireCodes(rendu).value(0), ali.value("iu").toString());  // its iu when the token is empty
  capturerSalle(q, "qr_membre");
  cliquer(q, "pdfPartager");
  QDialog* d = nullptr;
  // The condition also stores the window it finds; the assertion keeps a null pointer from
  // reaching the clicks below.
  ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("RapportGenere")) != nullptr; }));
  capturerSalle(d, "rapport_genere");
  cliquer(d, "partager");
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1; }));
  EXPECT_TRUE(QRegularExpression("^qr_abonne_\\d{13}\\.pdf$")
                  .match(QFileInfo(partages[0].fichier).fileName())
                  .hasMatch());

  // No due date yet: every report is empty.
  FeuilleSalle* choix = e->_chooseReport();
  capturerSalle(choix, "choix_rapport");
  cliquer(choix, "rapport_bientot");
  // Waiting for the notice first gives the next check its meaning: the report has finished and
  // still opened no window.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucune donnée pour ce rapport."; }));
  EXPECT_EQ(fenetreOuverte("RapportGenere"), nullptr);

  // Due on 4 March, one day before the fixed clock, hence one expired row. It is written behind
  // the screen's back, so the screen must fetch again before it can report it.
  semis(DatabaseService::instance())
      .rawUpdate(
          "INSERT INTO abonnements_salle (iu_abonne, categorie, date_echeance, idm, id_suc, status, iu) "
          "VALUES "
          "(?, 'ACCES', '2025-03-04', 'M1', 'S1', '0', 'X1')",
          {ali.value("iu")});
  attendre(e->_fetch());
  // Both permission callbacks answer with a refusal, so the save cannot get through by asking a
  // second time.
  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  // The task is started without being waited for, because the test has to click in the window that
  // it opens.
  lancerTache(e->_generateReport("expires"), "essai");
  ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("RapportGenere")) != nullptr; }));
  cliquer(d, "sauvegarder");
  laisserPasserTempsReel(100);  // a file written, were the save allowed, would show meanwhile
  // Holds when the folder was never created and also when it exists but is empty; only a file in
  // it fails the check.
  EXPECT_FALSE(QDir(QDir(dossier()).filePath("docs/Quovane")).exists() &&
               !QDir(QDir(dossier()).filePath("docs/Quovane")).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(_nav->courant(), e);  // nothing opened
  Autorisations::setPlateforme({});
  lancerTache(e->_generateReport("expires"), "essai");
  ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("RapportGenere")) != nullptr; }));
  cliquer(d, "sauvegarder");
  // A save that succeeds moves the navigator to another page, unlike the refused one.
  ASSERT_TRUE(attendreQue([&] { return _nav->courant() != e; }));
  const QStringList copies = QDir(QDir(dossier()).filePath("docs/Quovane")).entryList(QDir::Files);
  // Exactly one file also confirms that the refused attempt left nothing behind.
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(QRegularExpression("^salle_expires_\\d{6}_\\d{6}\\.pdf$").match(copies[0]).hasMatch())
      << copies[0].toStdString();
}

}  // namespace documentsTest
