/*
 * Follows a card from its holder's data to PDF bytes, then on to printing, saving and sharing.
 * Some tests read page sizes and text straight back from the bytes of pdfPreset or DocumentCartes.
 * The others start a coroutine, click the buttons of its dialogs by object name while the event
 * loop turns, wait for a flag, then look at the print spool, the folders or the collected
 * messages. Sector, documents folder, share action, permissions and clock are process-wide, so the
 * fixture sets or resets them around each test.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "cartes/etat_carte.h"
#include "cartes/options_carte.h"
#include "cartes/pdf_carte.h"
#include "cartes_essai.h"
#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "documents/fichiers_temporaires.h"
#include "impression/aide_pdf.h"
#include "impression/boites_pdf.h"
#include "support/autorisations_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/partage.h"

namespace {
// Marks the end of a task started by the test, which goes on clicking meanwhile.
QCoro::Task<> finirEssaiCarte(QCoro::Task<> tache, bool* fini) {
  // If the task throws, the exception leaves through here and the flag stays false, so the waiting
  // test reports a timeout.
  co_await std::move(tache);
  *fini = true;
}

// The name passed on contains tags on purpose, so the test can check that the question shows it
// unaltered. The result is stored before the flag is raised, so whoever sees the flag can read it.
QCoro::Task<> supprimerEssaiCarte(QWidget* ecran, EtatCarte* etat, bool* supprime, bool* fini) {
  *supprime = co_await cartes::deleteCustom(ecran, etat, "tpl_a", "Élèves <b>2025</b>",
                                            &PreferencesStore::instance());
  *fini = true;
}

// Hands the answer out before raising the flag; the optional tells a choice from no choice.
QCoro::Task<> demanderEssaiCarte(QWidget* ecran, std::optional<cartes::ChoixImpressionCarte>* choix,
                                 bool* fini) {
  *choix = co_await cartes::askPrintOptions(ecran);
  *fini = true;
}

class PdfCarte : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The sector decides the card's wording: this one titles it CARTE D'ÉLÈVE, and universite
    // gives CARTE D'ÉTUDIANT. A test that changes it relies on this line to restore it for the
    // next.
    TermesSecteur::setSecteur("ECOLE");
    // Keeps saved cards inside the test's own folder.
    chemins::setDossierDocuments(dossier() + "/Documents");
    ecran.resize(800, 600);
    ecran.show();
    // Keeps the text and drops the colour; the test that checks a colour passes its own callback.
    dire = [this](const QString& t, QColor) { messages << t; };
  }
  void TearDown() override {
    // A test's share action holds references to its local variables, so it must not outlive that
    // test.
    partage::setAction({});
    Autorisations::setPlateforme({});
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // Waits for a visible dialog of that name and returns null if none appears in time. Visibility
  // matters because tests open the same dialog several times, and a closed one may still be a
  // child of the screen.
  QDialog* dialogue(const QString& nom) {
    QDialog* trouve = nullptr;
    attendreQue([&] {
      for (QDialog* d : ecran.findChildren<QDialog*>(nom))
        if (d->isVisible()) trouve = d;
      return trouve != nullptr;
    });
    return trouve;
  }
  // Finds the button by object name inside the named dialog. A failed ASSERT leaves only this
  // helper, so the test itself continues to its own wait.
  void cliquer(const QString& dialogueNom, const QString& bouton) {
    QDialog* d = dialogue(dialogueNom);
    ASSERT_TRUE(d) << dialogueNom.toStdString();
    auto* b = d->findChild<QAbstractButton*>(bouton);
    ASSERT_TRUE(b) << bouton.toStdString();
    b->click();
  }
  DonneesCarte donnees(const Row& r = eleveEssai()) {
    return ProfilCarte::de(GenreCarte::eleve).donnees(r, contexteEleveEssai());
  }
  // The card data is captured by value, so the builder does not touch the fixture when it is
  // called from another thread.
  cartes::ReconstructeurCarte reconstruire() {
    return [d = donnees()](QString face, int copies) { return cartes::pdfPreset(d, 0, 0, {}, face, copies); };
  }

  QWidget ecran;
  QStringList messages;
  cartes::DireCarte dire;
};

TEST_F(PdfCarte, DeuxPagesAuFormatExactDeLaCarte) {
  const QByteArray pdf = cartes::pdfPreset(donnees(), 0, 0, {});
  capturerPdf(pdf, "carte_pdf");
  // Relies on the external pdfinfo tool; without it the test is skipped from here on, text checks
  // included.
  const QString info = pdfinfo(pdf, {"-box"});
  if (info.isEmpty()) GTEST_SKIP() << "pdfinfo manquant";
  // pdfinfo rounds to two decimals, so 242.6457 points shows as 242.65; the closer check on both
  // sides is made below on sizes read from the bytes.
  EXPECT_TRUE(info.contains(QRegularExpression(R"(MediaBox:\s+0\.00\s+0\.00\s+242\.65\s+153\.01)")))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(R"(CropBox:\s+0\.00\s+0\.00\s+242\.65\s+153\.01)")));
  EXPECT_TRUE(info.contains(QRegularExpression(R"(Pages:\s+2\n)")));
  EXPECT_TRUE(info.endsWith("--stderr--\n")) << info.toStdString();  // no repair, no warning
  EXPECT_TRUE(pdf.contains("LiberationSans"));
  const auto tailles = taillesPagesPdf(pdf);
  ASSERT_EQ(tailles.size(), 2u);
  EXPECT_NEAR(tailles[0].width(), 242.6457, 0.01);
  EXPECT_NEAR(tailles[0].height(), 153.0142, 0.01);

  const QString recto = textePagePdf(pdf, 0);
  // Text extraction folds runs of spaces: the title's own text is checked where it is composed.
  EXPECT_TRUE(recto.contains(QRegularExpression("CARTE D'ÉLÈVE\\s+-\\s+2024-2025"))) << recto.toStdString();
  // The separator depends on the medium: a hyphen on the printed page, a bullet on screen.
  EXPECT_EQ(cartes::ligneTitre(donnees(), ConstantesFace::page()), "CARTE D'ÉLÈVE  -  2024-2025");
  EXPECT_EQ(cartes::ligneTitre(donnees(), ConstantesFace::ecran()), "CARTE D'ÉLÈVE  •  2024-2025");
  // Without a year the separator has to go too, leaving the bare title.
  DonneesCarte sansAnnee = donnees();
  sansAnnee.annee.clear();
  EXPECT_EQ(cartes::ligneTitre(sansAnnee, ConstantesFace::page()), "CARTE D'ÉLÈVE");
  EXPECT_TRUE(recto.contains("École"));
  EXPECT_TRUE(recto.contains("MATRICULE E0123"));
  EXPECT_TRUE(recto.contains("Valable pour l'année en cours"));
  EXPECT_TRUE(recto.contains("SEXE"));
  EXPECT_TRUE(recto.contains("Délivré le", Qt::CaseInsensitive));
  const QString verso = textePagePdf(pdf, 1);
  EXPECT_TRUE(verso.contains("Matricule : E0123"));
  EXPECT_TRUE(verso.contains("KABILA MUTOMBO Jean"));

  // Changing the sector between two renderings changes the title, so the wording is looked up each
  // time and not kept from the first card.
  TermesSecteur::setSecteur("universite");
  EXPECT_TRUE(
      textePagePdf(cartes::pdfPreset(donnees(), 0, 0, {}), 0).contains("CARTE D'ÉTUDIANT - 2024-2025"));
}

// A bulk document leaves its writer in blocks: cut anywhere, even inside an object or the cross-reference
// table, it comes out byte for byte as from one buffer; a file it cannot read comes back joined, unchanged.
TEST_F(PdfCarte, UnDocumentEnBlocsSortCommeDUnSeulTenant) {
  cartes::DocumentCartes doc(QStringLiteral("Cartes"));
  const DonneesCarte d = donnees();
  // Three cards of two pages each make the six pages counted below, each card with its own style
  // and palette.
  for (int i = 0; i < 3; ++i) {
    doc.ajouter(cartes::pageRecto(d, cartes::style(i), cartes::palette(i), {}));
    doc.ajouter(cartes::pageVerso(d, {}));
  }
  QByteArray brut;
  for (const QByteArray& b : doc.terminer()) brut += b;
  const QSizeF taille(cartes::kLargeurPagePt, cartes::kHauteurPagePt);
  const QByteArray attendu = boitesPdfExactes(brut, taille);
  // Had the box step changed nothing, comparing its results for different cuts would prove very
  // little.
  ASSERT_NE(attendu, brut);
  const auto tailles = taillesPagesPdf(attendu);
  ASSERT_EQ(tailles.size(), 6u);
  EXPECT_NEAR(tailles[5].width(), 242.6457, 0.01);
  // Cuts the bytes into blocks of the given length; mid stops at the end, so the last block may be
  // shorter.
  const auto couper = [](const QByteArray& octets, qsizetype longueur) {
    QList<QByteArray> blocs;
    for (qsizetype i = 0; i < octets.size(); i += longueur) blocs << octets.mid(i, longueur);
    return blocs;
  };
  // Blocks of 7 bytes split keywords and numbers, a length of size minus one leaves a final block
  // of a single byte, and the full size gives one block.
  for (const qsizetype longueur : {qsizetype(7), qsizetype(1000), brut.size() - 1, brut.size()})
    EXPECT_EQ(boitesPdfExactes(couper(brut, longueur), taille), attendu) << longueur;
  const QByteArray illisible = "%PDF-1.4\nrien d'autre\n";
  EXPECT_EQ(boitesPdfExactes(couper(illisible, 5), taille), illisible);
  // No blocks at all gives empty bytes, not an error.
  EXPECT_EQ(boitesPdfExactes(QList<QByteArray>{}, taille), QByteArray());
}

TEST_F(PdfCarte, LesStylesSombresNePortentNiBandeNiMentionEtNoCacheSaLigne) {
  // On these two styles the number appears once, in the information lines, because there is no
  // strip to repeat it.
  for (int s : {2, 6}) {
    const QString t = textePagePdf(cartes::pdfPreset(donnees(), s, 3, {}), 0);
    EXPECT_EQ(t.count("MATRICULE E0123"), 1) << s;  // the information line, no strip
    EXPECT_FALSE(t.contains("Valable")) << s;
    EXPECT_TRUE(t.contains("KABILA")) << s;
  }
  Row r = eleveEssai();
  // The text "no" and the empty string both mean that there is no value: the whole line goes,
  // label included, so the card never shows a bare "SEXE".
  r["sexe"] = "no";
  r["lieu_naissance"] = "";
  const QString t = textePagePdf(cartes::pdfPreset(donnees(r), 7, 0, {}), 0);
  EXPECT_FALSE(t.contains("SEXE"));
  EXPECT_FALSE(t.contains("LIEU NAISS."));
  EXPECT_EQ(t.count("MATRICULE E0123"), 2);  // the line and the gradient band
}

// Only the front carries "SEXE", which is how a page's side is recognised. Two copies of both
// faces come out as front, back, front, back, so each card's sides stay next to each other.
TEST_F(PdfCarte, LeConstructeurDImpressionRepeteLesFacesDemandees) {
  struct Cas {
    const char* face;
    int copies;
    QList<bool> rectos;
  };
  for (const Cas& c : {Cas{"recto", 3, {true, true, true}}, Cas{"les deux", 2, {true, false, true, false}},
                       Cas{"verso", 2, {false, false}}, Cas{"recto", 1, {true}}}) {
    const QByteArray pdf = cartes::pdfPreset(donnees(), 4, 2, {}, c.face, c.copies);
    // Stops on a wrong page count, because the loop below asks for each page by index.
    ASSERT_EQ(nombrePagesPdf(pdf), c.rectos.size()) << c.face;
    for (int i = 0; i < c.rectos.size(); ++i)
      EXPECT_EQ(textePagePdf(pdf, i).contains("SEXE"), c.rectos[i]) << c.face << " page " << i;
  }
}

TEST_F(PdfCarte, LesCopiesVontDeUnAVingtEtAnnulerNImprimeRien) {
  auto spool = SpoolImpression::installer();
  std::optional<cartes::ChoixImpressionCarte> choix;
  bool fini = false;
  auto t = demanderEssaiCarte(&ecran, &choix, &fini);
  QDialog* d = dialogue("OptionsImpressionCarte");
  ASSERT_TRUE(d);
  auto* moins = d->findChild<QToolButton*>("copiesMoins");
  auto* plus = d->findChild<QToolButton*>("copiesPlus");
  auto* nombre = d->findChild<QLabel*>("copies");
  EXPECT_EQ(nombre->text(), "1");
  EXPECT_FALSE(moins->isEnabled());
  // More tries than needed: from 1, nineteen clicks reach 20, and the button then disables itself.
  for (int i = 0; i < 25; ++i)
    if (plus->isEnabled()) plus->click();
  EXPECT_EQ(nombre->text(), "20");
  EXPECT_FALSE(plus->isEnabled());
  // One step back from the limit, so the answer below carries 19 and not simply the maximum.
  moins->click();
  EXPECT_EQ(nombre->text(), "19");
  d->findChild<QPushButton*>("faceLesDeux")->click();
  d->findChild<QPushButton*>("imprimer")->click();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  ASSERT_TRUE(choix);
  EXPECT_EQ(choix->face, "les deux");
  EXPECT_EQ(choix->copies, 19);

  // Cancelled: nothing printed, nothing said.
  fini = false;
  // Same dialog, now opened by the whole printing path, to check what cancelling leaves behind.
  auto annule = finirEssaiCarte(cartes::imprimerCarte(&ecran, "carte_E0123", reconstruire(), dire), &fini);
  cliquer("OptionsImpressionCarte", "annuler");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // Neither a direct job nor a print dialog: cancelling stops before both ways out.
  EXPECT_TRUE(spool->travaux().empty());
  EXPECT_TRUE(spool->dialogues.empty());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PdfCarte, LImpressionEnvoieDesPagesDeCarteAuSpoolEtAuDialogue) {
  auto spool = SpoolImpression::installer();
  // With a stored printer the job goes straight to the spool; without one the print dialog opens.
  // The pages must be the same either way.
  for (bool imprimante : {true, false}) {
    if (imprimante)
      PreferencesStore::instance().setString("imprimante_document", "Bureau");
    else
      PreferencesStore::instance().remove("imprimante_document");
    bool fini = false;
    auto t = finirEssaiCarte(cartes::imprimerCarte(&ecran, "carte_E0123", reconstruire(), dire), &fini);
    cliquer("OptionsImpressionCarte", "faceLesDeux");
    // One click takes the copies from 1 to 2; with both faces that makes the four pages expected
    // below.
    cliquer("OptionsImpressionCarte", "copiesPlus");
    cliquer("OptionsImpressionCarte", "imprimer");
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    QByteArray pdf;
    if (imprimante) {
      // The direct job is read back from the file the spool kept, the other one from the bytes
      // given to the dialog.
      ASSERT_EQ(spool->travaux().size(), 1u);
      EXPECT_EQ(spool->travaux()[0]["tache"].toString(), "carte_E0123");
      QFile f(QDir(spool->dossier()).filePath("1.pdf"));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      pdf = f.readAll();
    } else {
      ASSERT_EQ(spool->dialogues.size(), 1u);
      EXPECT_EQ(spool->dialogues[0].nomTache, "carte_E0123");
      pdf = spool->dialogues[0].pdf;
    }
    const auto tailles = taillesPagesPdf(pdf);
    ASSERT_EQ(tailles.size(), 4u);
    // Each page keeps the card's width; it is not placed on a larger sheet.
    for (const QSizeF& s : tailles) EXPECT_NEAR(s.width(), 242.6457, 0.01);
  }
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PdfCarte, SauvegardeDansQuovaneSansSortirDuDossier) {
  // The saved name ends with date and time to the second, here 241211_143000, so the clock is
  // fixed to make it predictable.
  horloge::fixer(QDateTime(QDate(2024, 12, 11), QTime(14, 30, 0)));
  const QString a = cartes::ecrireTemporaire("un", "carte_E0123");
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith("carte_E0123_"));
  EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(fichiersTemporaires::dossier()).absoluteFilePath());
  const QString premier = cartes::sauvegarderCarte(a, "carte_E0123");
  EXPECT_EQ(QFileInfo(premier).fileName(), "carte_E0123_241211_143000.pdf");
  const QString b = cartes::ecrireTemporaire("deux", "carte_E0123");
  // Within the same second the name is the same, and the second save replaces the first: one file
  // remains and it holds "deux".
  EXPECT_EQ(cartes::sauvegarderCarte(b, "carte_E0123"), premier);
  QFile f(premier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "deux");
  const QString quovane = chemins::dossierDocuments("Quovane");
  EXPECT_EQ(QDir(quovane).entryList(QDir::Files).size(), 1);

  // These bases contain separators or dots that could lead to another folder. Both the temporary
  // file and the saved copy must still sit directly in their own folder, and the save must
  // succeed.
  for (const char* base : {"carte_../../evade", "carte_a/b\\c", "carte_.."}) {
    const QString t = cartes::ecrireTemporaire("x", base);
    EXPECT_EQ(QFileInfo(t).absolutePath(), QFileInfo(fichiersTemporaires::dossier()).absoluteFilePath())
        << base;
    const QString s = cartes::sauvegarderCarte(t, base);
    ASSERT_FALSE(s.isEmpty()) << base;
    EXPECT_EQ(QFileInfo(s).absolutePath(), QFileInfo(quovane).absoluteFilePath()) << base;
  }
}

TEST_F(PdfCarte, LesActionsDuDialoguePartagentEtSauventSaufRefus) {
  QStringList partages;
  // Records the file instead of sharing it, and reports success.
  partage::setAction([&](const Partage& p) {
    partages << p.fichier;
    return true;
  });
  const QByteArray pdf = cartes::pdfPreset(donnees(), 0, 0, {});
  // Opens the result dialog afresh, presses one button and waits for the end, so each action is
  // tested on its own.
  const auto lancer = [&](const char* bouton) {
    bool fini = false;
    auto t = finirEssaiCarte(cartes::showPdfOptions(&ecran, pdf, "carte_E0123", reconstruire(), dire), &fini);
    cliquer("CarteGeneree", bouton);
    EXPECT_TRUE(attendreQue([&] { return fini; }));
  };
  lancer("partager");
  ASSERT_EQ(partages.size(), 1);
  QFile f(partages[0]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), pdf);

  // With permission refused, saving writes no file and shows no message. Clearing the platform
  // afterwards lets the same button save one.
  refuserAutorisations();
  lancer("sauvegarder");
  EXPECT_TRUE(QDir(chemins::dossierDocuments("Quovane")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(messages.isEmpty());
  Autorisations::setPlateforme({});
  lancer("sauvegarder");
  EXPECT_EQ(QDir(chemins::dossierDocuments("Quovane")).entryList(QDir::Files).size(), 1);
}

// The copies are drawn again on a worker thread, the interface turning meanwhile; a failure there
// reaches the screen's message.
TEST_F(PdfCarte, LesCopiesSeRedessinentHorsDuFilDeLInterface) {
  auto spool = SpoolImpression::installer();
  // The worker thread writes this flag and the test reads it, hence the atomic; sharing it keeps
  // it alive for every copy of the builder. It starts as true, so a builder that was never called
  // fails the check too.
  auto surLeFilUi = std::make_shared<std::atomic<bool>>(true);
  const cartes::ReconstructeurCarte base = reconstruire();
  // Notes the thread it runs on, then draws the card as usual, so the print really goes through.
  const cartes::ReconstructeurCarte temoin = [base, surLeFilUi](QString face, int copies) {
    *surLeFilUi = QThread::currentThread() == QCoreApplication::instance()->thread();
    return base(face, copies);
  };
  bool fini = false;
  auto t = finirEssaiCarte(cartes::imprimerCarte(&ecran, "carte_E0123", temoin, dire), &fini);
  cliquer("OptionsImpressionCarte", "copiesPlus");
  cliquer("OptionsImpressionCarte", "imprimer");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(*surLeFilUi);
  EXPECT_EQ(spool->dialogues.size(), 1u);

  fini = false;
  // Throws while drawing the copies; the error has to cross back to the interface thread and end
  // up as the text after "Impression impossible : ".
  const cartes::ReconstructeurCarte panne = [](QString, int) -> QByteArray {
    throw ErreurMeruva(QStringLiteral("Mémoire insuffisante"));
  };
  auto t2 = finirEssaiCarte(cartes::imprimerCarte(&ecran, "carte_E0123", panne, dire), &fini);
  cliquer("OptionsImpressionCarte", "imprimer");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // A count of one also shows that the successful print before it said nothing.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Impression impossible : Mémoire insuffisante");
}

TEST_F(PdfCarte, UnEchecDeGenerationSAfficheEnRouge) {
  // The temporary folder cannot be made: a file stands in its place.
  QFile bouchon(QDir(dossier()).filePath("tmp"));
  // The file only has to exist, so it is opened and closed empty.
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.close();
  QList<QColor> couleurs;
  cartes::DemandePdfCarte demande;
  demande.titulaire = eleveEssai();
  demande.contexte = contexteEleveEssai();
  // Keeps the colour as well, which the fixture's own callback drops.
  attendre(cartes::genererPdf(&ecran, demande, [&](const QString& t, QColor c) {
    messages << t;
    couleurs << c;
  }));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Erreur génération : ")) << messages[0].toStdString();
  // Something must follow the prefix, so the user sees a cause; its exact wording is not fixed
  // here.
  EXPECT_GT(messages[0].size(), QString("Erreur génération : ").size());
  EXPECT_EQ(couleurs[0], QColor(cartes::kRougeCarte));
}
TEST_F(PdfCarte, SupprimerUnModeleDemandeConfirmation) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  CustomTemplate a;
  a.id = "tpl_a";
  etat.templates = {a};
  // The template to delete is also the selected one, so the deletion has to clear the selection as
  // well.
  etat.selectedCustomId = "tpl_a";
  // The order matters: cancelling first must leave the template in place, and only then is there
  // something for the second turn to delete.
  for (const char* bouton : {"annuler", "supprimer"}) {
    bool supprime = false, fini = false;
    auto t = supprimerEssaiCarte(&ecran, &etat, &supprime, &fini);
    QDialog* d = dialogue("SupprimerModele");
    ASSERT_TRUE(d);
    bool texte = false;
    // The label's text must contain the name exactly as given, with its tags neither removed nor
    // escaped.
    for (QLabel* l : d->findChildren<QLabel*>()) texte |= l->text() == "Supprimer « Élèves <b>2025</b> » ?";
    EXPECT_TRUE(texte);
    cliquer("SupprimerModele", bouton);
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(supprime, QString(bouton) == "supprimer");
  }
  // After the confirmed turn the list and the selection are empty in memory, and the store holds
  // "[]" and an empty string to match.
  EXPECT_TRUE(etat.templates.isEmpty());
  EXPECT_FALSE(etat.selectedCustomId.has_value());
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_card_templates"), "[]");
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_card_selected_custom"), "");
}
}  // namespace
