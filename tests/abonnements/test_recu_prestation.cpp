/*
 * Checks the receipt for subscription services and hotel stays on its screen, on its A4 page and
 * on its thermal roll. The fixture swaps the printer, the share action, the clock and the PDF
 * reader page for recording or fixed ones, so a test clicks a dialogue button and then looks at
 * the job, share or path that was recorded. Other tests skip the screen, fill the inputs directly
 * and read the text back from the generated PDF. These replacements are global state, so TearDown
 * undoes them. Work that finishes later is awaited with attendreQue before its result is checked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "secteurs/abonnements/imprimer_prestation_abonne.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "secteurs/abonnements/recu_prestation_pdf.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace recuPrestationTest {

namespace {
// The amount is a QVariant so a test can pass a number or a text such as "12.5" or "abc". The
// default date is the day on which the fixture fixes the clock.
Row ligne(const QVariant& montant, const QString& devise, const QString& date = "2026-12-18",
          const QString& user = {}) {
  return {{"date_operation", date}, {"heure_operation", "10:20"}, {"montant", montant},
          {"devise", devise},       {"nom_user", user},           {"iu", "L1"}};
}

// A missing window or button is recorded as a failure instead of crashing. The ASSERT leaves only
// this helper, so the calling test goes on to its next line.
void cliquer(QWidget* w, const char* nom) {
  auto* b = w ? w->findChild<QPushButton*>(QString::fromLatin1(nom)) : nullptr;
  ASSERT_TRUE(b) << nom;
  b->click();
}

void capturerAbonnement(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("abonnements_") + nom);
}

// Returns the texts of all labels sharing one object name; comparing the whole list also checks
// how many there are.
QStringList textes(QWidget* e, const char* nom) {
  QStringList t;
  for (QLabel* l : e->findChildren<QLabel*>(QString::fromLatin1(nom))) t << l->text();
  return t;
}
}  // namespace

// Holds the replaced services and what they recorded. Tests that read preferences, print or
// navigate use it; the plain totals test does without.
class RecuPrestation : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The branch differs from the firm, which makes the A4 page name it. The footer mention is the
    // literal text "null", which must not reach the paper.
    reglerPreferences({"entreprise=Hôtel du Lac", "nomsuccursale=Goma", "adresse=Av. du Lac 12",
                       "telephone=0990001122", "nom=Aline", "mention_facture=null"});
    // Documents go under the test's own folder, so saved receipts and logos stay out of the user's
    // real one.
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    spool = SpoolImpression::installer();
    // The saved file's name is built from this moment, so the test can expect it exactly.
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 20, 30)));
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
    raccorderAbonnements();
    // Stands in for the PDF reader: it records the path it was asked to show and gives the
    // navigator an empty widget.
    Pages::enregistrer("LirePDF", [this](const QVariantMap& a) {
      vus << a.value("chemin").toString();
      return new QWidget;
    });
    theme::appliquer(false);
    nav = ouvrirNavigateur(430, 760);
  }
  // Dialogues are closed before the navigator is deleted. The page and share callbacks capture
  // this fixture, so they are removed before it goes away; the printer, width, folder and clock
  // are reset for the next test.
  void TearDown() override {
    fermerDialogues();
    delete nav;
    Pages::retirer("LirePDF");
    partage::setAction({});
    LargeurTicket::choisir(std::nullopt);
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // Gives null when the pushed page is of another type. Pending events are run first, so the
  // caller gets a page that has already had its turn to start up.
  ImprimerPrestationAbonne* ouvrir(const QVariantMap& args) {
    auto* e = qobject_cast<ImprimerPrestationAbonne*>(nav->push("ImprimerPrestationAbonne", args));
    epuiserEvenements();
    return e;
  }
  // Fills the inputs without opening a screen. The firm's details are read from the preferences at
  // the time of the call, so a test that changes a preference has to call this again.
  static EntreesRecuPrestation entrees(Rows lignes, QString mode = {}, QString note = {}) {
    EntreesRecuPrestation e;
    recuPrestation::lireEntreprise(e);
    e.abonne = {{"nom", "Kabila Jean"}, {"iu", "HSE123"}, {"categorie", "Chambre 12"}, {"telephone", "0811"}};
    e.lignes = std::move(lignes);
    e.iu = "HSE123";
    e.titre = "BON DE SÉJOUR";
    e.modePaiement = std::move(mode);
    e.note = std::move(note);
    e.moment = horloge::maintenant();
    return e;
  }

  std::shared_ptr<SpoolImpression> spool;
  // The share and reader callbacks append here. Tests check or wait for the expected size before
  // indexing.
  QList<Partage> partages;
  QStringList vus;
  // Created in SetUp and deleted by hand in TearDown.
  Navigateur* nav = nullptr;
};

// The dollar lines give 10 + 0 + 1.50 = 11.50, so 1150 centimes: "abc" counts as zero and "1,5" is
// read with its comma. The line without a currency joins FC: 12.50 + 2.50 = 15.00, so 1500.
TEST(RecuPrestationValeurs, TotauxParDeviseDansLOrdreDApparition) {
  const Rows lignes{ligne(10, "$"), ligne("12.5", "FC"), ligne(2.5, ""), ligne("abc", "$"),
                    ligne("1,5", "$")};
  const recuPrestation::Totaux t = recuPrestation::_totauxParDevise(lignes);
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].first, "$");
  EXPECT_EQ(t[1].first, "FC");
  EXPECT_EQ(montants::centimes(t[0].second), 1150);
  EXPECT_EQ(montants::centimes(t[1].second), 1500);
  EXPECT_TRUE(recuPrestation::_totauxParDevise({}).isEmpty());
  // The thousands separator is the narrow no-break space U+202F; an ordinary space would fail the
  // comparison.
  EXPECT_EQ(montants::formatFr(1234.5), "1\u202F234,50");
}

// One row per kind of caller: what the screen shows and what both layouts print.
TEST_F(RecuPrestation, ChaqueAppelantSurLEcranEtLesDeuxPages) {
  struct Cas {
    const char* titre;
    Rows lignes;
    const char* mode;
    const char* note;
    QStringList totaux;
    bool hotel = false;  // a hotel guest's receipt: the payer box is the client's
  };
  const QString nuit = "Arrivee prevue: 18/12/2026 00:00\nDepart prevu: 19/12/2026 00:00";
  const std::vector<Cas> cas{
      {"REÇU DE PRESTATIONS", {ligne(5, "USD"), ligne(3, "USD")}, "", "", {"Total USD : 8,00"}},
      {"FACTURE DE PAIEMENT",
       {ligne(5, "USD", "2026-12-17", "Aline"), ligne(7000, "FC")},
       "MPESA",
       "",
       {"Total USD : 5,00", "Total FC : 7\u202F000,00"}},
      {"FACTURE", {}, "", "", {}},
      {"REÇU DE PAIEMENT", {ligne("12.5", "")}, "Cash", "", {"Total FC : 12,50"}, true},
      {"BON DE SÉJOUR",
       {ligne(90, "USD")},
       "",
       "Sejour estime: 90,00 USD (3 x nuitee)\nRESTE ESTIME: 40,00 USD",
       {"Total USD : 90,00"},
       true},
      {"REÇU D'ACOMPTE", {ligne(50, "USD")}, "Cash", "", {"Total USD : 50,00"}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.titre);
    QVariantList lignes;
    for (const Row& l : c.lignes) lignes << l;
    QString note = QString::fromUtf8(c.note);
    // The table holds C strings, so this row leaves its note empty and takes the two-line text
    // built above.
    if (QString::fromUtf8(c.titre) == "REÇU D'ACOMPTE") note = nuit;
    auto* e = ouvrir({{"abonne", Row{{"nom", "Kabila Jean"},
                                     {"iu", "HSE1"},
                                     {"categorie", "Chambre 12"},
                                     {"telephone", "0811"},
                                     {"rubrique", c.hotel ? QString("INFORMATIONS CLIENT") : QString()}}},
                      {"lignes", lignes},
                      {"iu", "OP1"},
                      {"titre", QString::fromUtf8(c.titre)},
                      {"modePaiement", QString::fromUtf8(c.mode)},
                      {"note", note}});
    ASSERT_TRUE(e);
    // The row without lines must still show "0 prestation(s)", and below it no total at all.
    EXPECT_EQ(textes(e, "nombreLignes"), QStringList{QString::number(c.lignes.size()) + " prestation(s)"});
    // The screen shows the subscriber's number HSE1, not OP1, which is the operation's.
    EXPECT_EQ(textes(e, "iuAbonne"), QStringList{"IU: HSE1"});
    EXPECT_EQ(textes(e, "totalDevise"), c.totaux);
    // Its actions open once, after it is first shown.
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueActions") != nullptr; }));
    // Closed without choosing an action, so nothing is printed and the layouts can be generated
    // directly below.
    fenetreOuverte("dialogueActions")->reject();
    // The header is read after the page appears. Taking the inputs sooner would give a receipt
    // without the branch that is checked below.
    ASSERT_TRUE(attendreQue([e] { return e->entetePrete(); }));

    const EntreesRecuPrestation en = e->entrees();
    const QString a4 = texteDuPdf(recuPrestation::_generatePdf(en));
    const QString rouleau = texteDuPdf(recuPrestation::_generateThermique(en, 58 * kPointsParMm));
    if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
    for (const QString& t : {a4, rouleau}) {
      // The A4 box is narrow: a long title wraps.
      EXPECT_TRUE(t.simplified().contains(QString::fromUtf8(c.titre))) << t.toStdString();
      EXPECT_FALSE(t.contains("null"));
      EXPECT_FALSE(t.contains("MERUVA"));
    }
    // The label has to be there exactly when a mode was given: an empty mode prints no bare label.
    EXPECT_EQ(a4.contains("Mode de paiement:"), QString::fromUtf8(c.mode) != "");
    EXPECT_EQ(rouleau.contains("Mode:"), QString::fromUtf8(c.mode) != "");
    // The branch differs from the firm: it is named on A4 only.
    EXPECT_TRUE(a4.contains("Succursale: Goma"));
    EXPECT_FALSE(rouleau.contains("Goma"));
    EXPECT_TRUE(a4.contains("Catégorie: Chambre 12"));
    EXPECT_EQ(a4.contains("INFORMATIONS ABONNÉ"), !c.hotel);
    EXPECT_EQ(a4.contains("INFORMATIONS CLIENT"), c.hotel);
    // The operator line is expected on the roll for every row, although only one line in the table
    // names a user.
    EXPECT_TRUE(rouleau.contains("Opérateur:"));
    EXPECT_FALSE(a4.contains("Opérateur"));
    if (!note.isEmpty()) {
      // Each line of the note stays a line of its own on both layouts.
      for (const QString& t : {a4, rouleau}) {
        const QStringList lignesTexte = t.split('\n');
        for (const QString& morceau : note.split('\n')) {
          // Only the first 14 characters are compared, since the narrow roll may wrap the rest:
          // "Arrivee prevue: 18/12/2026 00:00" is looked for as "Arrivee prevue".
          const QString debut = morceau.left(14);
          EXPECT_TRUE(std::any_of(lignesTexte.begin(), lignesTexte.end(),
                                  [&](const QString& l) { return l.trimmed().startsWith(debut); }))
              << debut.toStdString() << "\n"
              << t.toStdString();
        }
      }
    }
    nav->back();
    epuiserEvenements();
  }
}

// A branch with the firm's own name is not repeated on A4. The footer mention belongs to the roll
// only. The credits depend on the exact lower-case "oui": "Oui" prints none, "oui" prints them on
// both layouts.
TEST_F(RecuPrestation, MentionSuccursaleEtCreditsDeLApplication) {
  auto& p = PreferencesStore::instance();
  reglerPreferences({"nomsuccursale=Hôtel du Lac", "mention_facture=Merci de revenir", "meruva=Oui"});
  EntreesRecuPrestation e = entrees({ligne(1, "USD")});
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  QString a4 = texteDuPdf(recuPrestation::_generatePdf(e));
  QString rouleau = texteDuPdf(recuPrestation::_generateThermique(e, 58 * kPointsParMm));
  EXPECT_FALSE(a4.contains("Succursale:"));
  EXPECT_TRUE(rouleau.contains("Merci de revenir"));
  EXPECT_FALSE(a4.contains("Merci de revenir"));
  EXPECT_FALSE(a4.contains("MERUVA") || rouleau.contains("MERUVA"));
  p.setString("meruva", "oui");
  // The inputs are filled again because the preference just changed is read while they are built.
  e = entrees({ligne(1, "USD")});
  a4 = texteDuPdf(recuPrestation::_generatePdf(e));
  rouleau = texteDuPdf(recuPrestation::_generateThermique(e, 58 * kPointsParMm));
  for (const QString& t : {a4, rouleau})
    EXPECT_TRUE(t.contains("Application: MERUVA") && t.contains("par Quovane")) << t.toStdString();
}

// First half: a chosen printer receives the job, whose QR must carry the operation number. Second
// half: no printer is chosen and the print dialogue fails, which must end in an error notice and a
// screen free for another try.
TEST_F(RecuPrestation, RouleauImprimeAvecSonQrEtSonEchec) {
  ImprimantesChoisies::choisirRecu("Ticket 58");
  auto* e = ouvrir({{"abonne", Row{{"nom", "Kabila"}, {"iu", "HSE1"}}},
                    {"lignes", QVariantList{ligne(40, "USD")}},
                    {"iu", "HAC000000000001XY12"},
                    {"titre", "REÇU DE PAIEMENT"},
                    {"modePaiement", "Cash"}});
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueActions") != nullptr; }));
  capturerAbonnement(e, "recu_ecran");
  capturerAbonnement(fenetreOuverte("dialogueActions"), "recu_actions");
  cliquer(fenetreOuverte("dialogueActions"), "actionThermique");
  // Waits for the job and also for the screen to be free, as the job can reach the spool before
  // the screen has finished.
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1 && !e->occupe(); }));
  QFile f(QDir(spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  const std::vector<QSizeF> pages = taillesPagesPdf(pdf);
  ASSERT_FALSE(pages.empty());
  // A receipt with one line is expected on a page 80 mm high, about 227 points, within one point.
  EXPECT_NEAR(pages[0].height(), 80 * kPointsParMm, 1);
  bool qr = false;
  // The code may be on any page of the roll, so the results are combined with "or" over the pages.
  for (const QImage& page : rendrePagesPdf(pdf, 200)) {
    qr |= lireCodes(page).contains("HAC000000000001XY12");
    capturer(page, "abonnements_recu_rouleau");
  }
  EXPECT_TRUE(qr);

  // From here the print dialogue raises an error instead of answering.
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  ImprimantesChoisies::choisirRecu({});
  LargeurTicket::choisir(LargeurTicket::de(80));
  e->montrerImpression();
  cliquer(fenetreOuverte("dialogueActions"), "actionThermique");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Erreur impression thermique: "); }));
  EXPECT_FALSE(e->occupe());
}

// Follows one open receipt through display, save and share. The steps build on each other: the
// indexes into vus and partages count the documents shown and shared so far.
TEST_F(RecuPrestation, A4OptionsSauvegardeEtPartage) {
  auto* e = ouvrir({{"abonne", Row{{"nom", "Kabila"}, {"iu", "HSE1"}}},
                    {"lignes", QVariantList{ligne(40, "USD"), ligne(5000, "FC")}},
                    {"iu", "../x"},
                    {"titre", "REÇU D'ACOMPTE"},
                    {"modePaiement", "Cash"},
                    {"note", "Acompte verse: 40,00 USD\nRESTE A PAYER: 50,00 USD"}});
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueActions") != nullptr; }));
  cliquer(fenetreOuverte("dialogueActions"), "actionA4");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueDocument") != nullptr; }));
  capturerAbonnement(fenetreOuverte("dialogueDocument"), "recu_document");
  cliquer(fenetreOuverte("dialogueDocument"), "documentAfficher");
  ASSERT_EQ(vus.size(), 1);
  // An operation number from a server row cannot lead the file out of the temporary folder.
  const QFileInfo premier(vus[0]);
  EXPECT_EQ(premier.absolutePath(), QFileInfo(copieTravail::dossier()).absoluteFilePath());
  EXPECT_TRUE(premier.fileName().startsWith("recu_")) << premier.fileName().toStdString();
  EXPECT_FALSE(premier.fileName().contains("/"));
  QFile f(vus[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray pdf = f.readAll();
  // A4 is 210 mm wide, which is 595 points.
  EXPECT_NEAR(taillesPagesPdf(pdf)[0].width(), 595, 1);
  for (const QImage& page : rendrePagesPdf(pdf, 80)) capturer(page, "abonnements_recu_a4");
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf);
    // indexOf gives -1 for a missing text, so the check proves that both totals are there, USD
    // first as in the lines.
    const qsizetype usd = t.indexOf("TOTAL USD:"), fc = t.indexOf("TOTAL FC:");
    EXPECT_TRUE(usd >= 0 && fc > usd) << t.toStdString();
    EXPECT_TRUE(t.contains("Merci de votre confiance."));
  }
  // The reader page was pushed over the receipt; going back makes the receipt current again for
  // the next action.
  nav->back();
  epuiserEvenements();

  // A second document of the same operation gets another name.
  const auto a4 = [&](const char* choix) {
    e->montrerImpression();
    cliquer(fenetreOuverte("dialogueActions"), "actionA4");
    ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueDocument") != nullptr; }));
    cliquer(fenetreOuverte("dialogueDocument"), choix);
    nav->back();
    epuiserEvenements();
  };
  a4("documentAfficher");
  ASSERT_EQ(vus.size(), 2);
  // The clock is fixed, so both documents are made at the same instant: the time alone could not
  // tell their names apart.
  EXPECT_NE(vus[1], vus[0]);
  // "Sauvegarder" makes the missing folder, copies, then shows the copy.
  const QString quovane = QDir(chemins::dossierDocuments()).filePath("Quovane");
  QDir(quovane).removeRecursively();
  a4("documentSauvegarder");
  ASSERT_EQ(vus.size(), 3);
  // The name comes from the fixed clock: 2026-12-18 at 10:20:30 gives 261218_102030.
  EXPECT_EQ(vus[2], QDir(quovane).filePath("recu_261218_102030.pdf"));
  EXPECT_TRUE(QFile::exists(vus[2]));
  // Removes the two displayed copies from the temporary folder; the saved one lies in the test's
  // own documents folder.
  for (int i = 0; i < 2; ++i) QFile::remove(vus[i]);

  // Shares of one operation write one stable file.
  for (int i = 0; i < 2; ++i) {
    e->montrerImpression();
    cliquer(fenetreOuverte("dialogueActions"), "actionPartager");
    // The second share starts only once the first is recorded and the screen is free again.
    ASSERT_TRUE(attendreQue([&] { return partages.size() == i + 1 && !e->occupe(); }));
  }
  EXPECT_EQ(partages[0].fichier, partages[1].fichier);
  EXPECT_EQ(QFileInfo(partages[0].fichier).absolutePath(),
            QFileInfo(copieTravail::dossier()).absoluteFilePath());
  EXPECT_EQ(partages[0].sujet, "Reçu prestations - Hôtel du Lac");
  EXPECT_EQ(partages[0].texte, "Reçu de prestations de Hôtel du Lac");
  // The shared file has its own name, so sharing does not overwrite a document already opened in
  // the reader.
  EXPECT_NE(vus[0], partages[0].fichier);
}

namespace {
// The file is closed when f goes out of scope, so the bytes are on disk before the caller reads
// them.
void ecrireFichier(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
  f.write(octets);
}
}  // namespace

// logo.png first, then logo.jpg, then logo.jpeg; none leaves the receipt without a logo.
TEST_F(RecuPrestation, LogoCherchePngPuisJpgPuisJpeg) {
  const QString img = QDir(chemins::dossierDocuments()).filePath("img");
  const struct {
    QStringList fichiers;
    QByteArray attendu;
  } cas[] = {{{"logo.jpeg"}, "logo.jpeg"},
             {{"logo.jpg", "logo.png"}, "logo.png"},
             {{"logo.jpeg", "logo.jpg"}, "logo.jpg"},
             {{"autre.png"}, ""},
             {{}, ""}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fichiers.join(',').toStdString());
    QDir(img).removeRecursively();
    if (!c.fichiers.isEmpty()) QDir().mkpath(img);
    // Each file contains its own name, so the bytes read tell which file was picked.
    for (const QString& f : c.fichiers) ecrireFichier(QDir(img).filePath(f), f.toUtf8());
    EXPECT_EQ(recuPrestation::lireLogo(), c.attendu);
    EntreesRecuPrestation e;
    recuPrestation::lireEntreprise(e);
    EXPECT_EQ(e.logo, c.attendu);
  }
  // Relies on the last case having no files: the folder was removed and not made again, so only
  // the lookup could have created it.
  EXPECT_FALSE(QDir(img).exists());  // looking creates no folder
}

#ifdef Q_OS_UNIX
// The actions come up on the first frame, before the header is read; an action picked meanwhile
// waits for the letterhead rather than printing without it.
TEST_F(RecuPrestation, DialogueAvantLEnTete) {
  const QString img = QDir(chemins::dossierDocuments()).filePath("img");
  ASSERT_TRUE(QDir().mkpath(img));
  // A pipe holds the logo's read back until the test writes it.
  const QString tube = QDir(img).filePath("logo.png");
  // Opening a pipe for reading blocks until a writer opens it, which is what keeps the header from
  // becoming ready.
  ASSERT_EQ(mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
  // Whatever the test's fate, the logo's read blocked on the pipe is let go.
  struct Deblocage {
    QByteArray chemin;
    bool fait = false;
    // Works once: the flag turns the destructor's call into a no-op after the test has written. If
    // no reader opens the pipe before the wait ends, it gives up without writing.
    void ecrire(const QByteArray& octets) {
      if (fait) return;
      fait = true;
      // Opening without a reader fails at once: wait until the logo's read has opened its end.
      int fd = -1;
      attendreQue([&] { return (fd = ::open(chemin.constData(), O_WRONLY | O_NONBLOCK)) >= 0; });
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      // A write may take only part of the bytes, so the loop sends the rest and stops on an error.
      // Closing afterwards gives the reader its end of file.
      for (qsizetype ecrits = 0; ecrits < octets.size();) {
        const ssize_t n = ::write(fd, octets.constData() + ecrits, size_t(octets.size() - ecrits));
        if (n <= 0) break;
        ecrits += n;
      }
      ::close(fd);
    }
    // Runs when the test body ends, even through a failed ASSERT, and before TearDown. Opening and
    // closing without data gives the blocked read an empty file.
    ~Deblocage() { ecrire({}); }
  } deblocage{QFile::encodeName(tube)};
  auto* e = ouvrir({{"abonne", Row{{"nom", "Kabila"}, {"iu", "HSE1"}}},
                    {"lignes", QVariantList{ligne(5, "USD")}},
                    {"iu", "OP1"},
                    {"titre", "REÇU DE PRESTATIONS"}});
  ASSERT_TRUE(e);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueActions") != nullptr; }));
  EXPECT_FALSE(e->entetePrete());
  // Until the header is read, the inputs hold the placeholder name "Entreprise" and no logo.
  EXPECT_EQ(e->entrees().entreprise, "Entreprise");
  EXPECT_TRUE(e->entrees().logo.isEmpty());
  cliquer(fenetreOuverte("dialogueActions"), "actionA4");
  epuiserEvenements();
  // The click was accepted, so the screen is busy, but the document dialogue has to wait for the
  // header.
  EXPECT_TRUE(e->occupe());
  EXPECT_FALSE(fenetreOuverte("dialogueDocument"));

  const QByteArray octets("\x89PNG logo");
  deblocage.ecrire(octets);
  ASSERT_TRUE(attendreQue([e] { return e->entetePrete(); }));
  EXPECT_EQ(e->entrees().entreprise, "Hôtel du Lac");
  EXPECT_EQ(e->entrees().succursale, "Goma");
  EXPECT_EQ(e->entrees().logo, octets);
  // There is no second click: the action picked earlier resumes once the header is ready.
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("dialogueDocument") != nullptr; }));
  EXPECT_FALSE(e->occupe());
  fenetreOuverte("dialogueDocument")->reject();
}
#endif

}  // namespace recuPrestationTest
