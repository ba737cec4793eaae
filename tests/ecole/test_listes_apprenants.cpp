/*
 * Checks the pupil lists from both ends: PDF blocks called directly, and reports run through the
 * screen. In the second case the test seeds tables, opens the screen, runs the report coroutine to
 * its end and reads back the last PDF the screen kept. The assertions are made on the text and
 * size of the pages, so they cover what a reader of the document would see. Preferences, theme and
 * message bar are shared state that the tests set or read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>

#include "core/taches.h"
#include "ecole_support.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace listesApprenantsTest {

namespace {
// pages, tailles and images share one index, the page number counted from zero.
struct PdfListe {
  QStringList pages;
  QList<QSizeF> tailles;
  std::vector<QImage> images;
};
// Copies everything out of the reader at once, so the result can outlive both it and the PDF
// bytes.
PdfListe lirePdf(const QByteArray& pdf) {
  const PdfLu lu(pdf);
  PdfListe r;
  r.pages = lu.textes();
  for (int i = 0; i < lu.pages(); ++i) {
    r.tailles << lu.taille(i);
    r.images.push_back(lu.image(i, 1.5));
  }
  return r;
}
// Does nothing unless MERUVA_CAPTURES names a folder, so ordinary runs write no image. Just the
// first page is saved.
void capturerPdf(const PdfListe& pdf, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || pdf.images.empty()) return;
  QDir().mkpath(dossier);
  pdf.images.front().save(dossier + "/ecole_pdf_" + nom + ".png");
}
void capturerDialogue(QDialog* d, const QString& nom) {
  capturerWidget(d, QStringLiteral("ecole_") + nom, 200);
}
Row eleve(const QString& code, const QString& nom, const QString& sexe, const QString& classe = "6A") {
  return {{"code", code}, {"nom", nom},       {"postnom", "P"},       {"prenom", "Pr"},
          {"sexe", sexe}, {"classe", classe}, {"tel_tutaire", "0810"}};
}
}  // namespace

class ListesApprenants : public EcranEcole {
 protected:
  // Waits for the end of loading, because the tests then call the report methods directly and
  // those need the screen's data in place.
  ApprenantsScreen* ouvrir() {
    auto* e = new ApprenantsScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->loading(); }));
    return e;
  }
  // Runs a report up to the "Rapport généré" dialog, then closes it.
  PdfListe rapport(ApprenantsScreen* e, QCoro::Task<> t) {
    // Becomes true when the report coroutine has finished, whether or not it produced a document.
    bool fini = false;
    // The lambda captures nothing and takes the task and the flag as parameters. Parameters live
    // in the coroutine's frame, whereas captures would vanish with the temporary lambda at the
    // first suspension. The flag is a reference to a local variable, so this method must not
    // return before the coroutine ends.
    lancerTache(
        [](QCoro::Task<> t, bool& f) -> QCoro::Task<> {
          co_await std::move(t);
          f = true;
        }(std::move(t), fini),
        "rapport");
    // Two ways out: the dialog appears and is closed, or the report ends without one, as when no
    // pupil matches. Without the second, that case would wait until the timeout.
    EXPECT_TRUE(attendreQue([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w);
            d && d->isVisible() && d->windowTitle() == "Rapport généré") {
          d->close();
          return true;
        }
      return fini;
    }));
    // Closing the dialog only lets the coroutine go on, so its real end is awaited before the
    // windows are inspected.
    attendreQue([&] { return fini; });
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->objectName() == "chargementPdf" && w->isVisible()) << "le chargement reste ouvert";
    // Reads the last PDF kept by the screen. After a report that made nothing, that is still the
    // earlier one.
    return lirePdf(e->dernierPdf());
  }
};

TEST_F(ListesApprenants, ListeSansFiltreCompteEtOmetLesFiltresVides) {
  auto& p = PreferencesStore::instance();
  // With no firm name, the heading must fall back to "MERUVA", which is checked below.
  p.setString("entreprise", "");
  p.setString("adresse", "Av. du Collège 12");
  semerLocal("apprenants", eleve("A1", "Amani", "M"));
  semerLocal("apprenants", eleve("B2", "Bora", "F"));
  semerLocal("apprenants", eleve("C3", "Chiku", "X", "5B"));  // listed, not counted
  // The status 1 marks the pupil as deleted, so the name must not appear in the list.
  semerLocal("apprenants", {{"code", "D4"}, {"nom", "Parti"}, {"status", 1}});
  auto* e = ouvrir();
  const PdfListe pdf = rapport(e, e->_openListeReport({}, {}, {}));
  ASSERT_EQ(pdf.pages.size(), 1);
  const QString t = pdf.pages.first();
  EXPECT_EQ(e->dernierPdfNom(), "liste_apprenants");
  EXPECT_TRUE(t.contains("MERUVA")) << t.toStdString();
  EXPECT_TRUE(t.contains("LISTE DES APPRENANTS"));
  EXPECT_TRUE(t.contains("Garçons: 1"));
  EXPECT_TRUE(t.contains("Filles: 1"));
  // Three pupils are listed but the total is 2, one boy plus one girl: it is the sum of the two
  // counts, not the number of rows.
  EXPECT_TRUE(t.contains("Effectif: 2"));
  EXPECT_TRUE(t.contains("Chiku"));
  EXPECT_FALSE(t.contains("Parti"));
  // Empty filters are left out altogether, label included.
  EXPECT_FALSE(t.contains("Section:"));
  EXPECT_FALSE(t.contains("Option:"));
  EXPECT_FALSE(t.contains("Classe:"));
  EXPECT_TRUE(t.contains("Année scolaire: 2026-2027") || t.contains("Année: 2026-2027")) << t.toStdString();
  // Text extraction may change the spacing, so the footer is also looked for with its blanks
  // collapsed.
  EXPECT_TRUE(t.contains("MERUVA par Quovane  -  Page 1/1") ||
              t.simplified().contains("MERUVA par Quovane - Page 1/1"));
  // This list is in portrait, unlike the report of new pupils.
  EXPECT_LT(pdf.tailles.first().width(), pdf.tailles.first().height());
  capturerPdf(pdf, "liste_apprenants");
}

TEST_F(ListesApprenants, PiedDePageEtFiltreSansEleve) {
  Rows eleves;
  // Enough rows to run over several pages, 5 in this layout. Changing the row height or margins
  // may change that number.
  for (int i = 0; i < 170; ++i) eleves << eleve(QString("M%1").arg(i), QString("Nom%1").arg(i), "M");
  int pages = 0;
  const PdfListe pdf =
      lirePdf(blocsPdfEcole::listeApprenantsPdf(eleves, {"Secondaire", "", "", "2026-2027"}, &pages));
  ASSERT_EQ(pages, 5);
  EXPECT_TRUE(pdf.pages[1].simplified().contains("Page 2/5")) << pdf.pages[1].toStdString();
  EXPECT_TRUE(pdf.pages[0].contains("Section: Secondaire"));
  // A filter that matches nobody still gives its document, header row only, counts at zero.
  const PdfListe vide = lirePdf(blocsPdfEcole::listeApprenantsPdf({}, {"", "", "6e A", ""}));
  ASSERT_EQ(vide.pages.size(), 1);
  EXPECT_TRUE(vide.pages[0].contains("Effectif: 0"));
  EXPECT_TRUE(vide.pages[0].contains("Contact Tuteur"));
}

TEST_F(ListesApprenants, NomsDeCodeEtTitre) {
  // The second entry has a code but an empty name: nomDeCode must return the code, "5B", rather
  // than a blank. An unknown code such as "ZZ" also comes back as it is.
  const Rows refs{{{"code", "6A"}, {"nom", "6e A"}}, {{"code", "5B"}, {"nom", ""}}};
  EXPECT_EQ(blocsPdfEcole::nomDeCode(refs, "6A"), "6e A");
  EXPECT_EQ(blocsPdfEcole::nomDeCode(refs, "5B"), "5B");
  EXPECT_EQ(blocsPdfEcole::nomDeCode(refs, "ZZ"), "ZZ");
  EXPECT_EQ(blocsPdfEcole::nomDeCode(refs, ""), "");
  auto& p = PreferencesStore::instance();
  p.setString("entreprise", "Collège Lumière");
  p.setString("nomsuccursale", "Collège Lumière");
  const PdfListe pdf = lirePdf(blocsPdfEcole::listeApprenantsPdf({}, {}));
  EXPECT_EQ(pdf.pages[0].count("Collège Lumière"), 1);  // a branch named like the firm is not repeated
  EXPECT_EQ(blocsPdfEcole::dateImpression(), "2026-12-17 10:00:00");
}

TEST_F(ListesApprenants, NouveauxInscritsParInscriptionOuAnneeDEntree) {
  semer("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
  semer("classes", {{"code", "6A"}, {"nom", "6e A"}});
  semerLocal("apprenants", eleve("Z1", "Zola", "M"));
  semerLocal("apprenants", eleve("E1", "Élise", "F"));
  semerLocal("apprenants", eleve("R1", "Ruth", "F"));
  // The full name and sex are left empty by default, so a name printed for these pupils has to
  // come from their own record.
  auto ins = [&](const QString& m, const QString& type, const QString& nomComplet = {}) {
    semerLocal("inscriptions_ecole", {{"matricule", m},
                                      {"annee_scolaire", "2026-2027"},
                                      {"classe", "6A"},
                                      {"type_inscription", type},
                                      {"nom_complet", nomComplet},
                                      {"sexe", ""},
                                      {"iu", "I" + m}});
  };
  ins("Z1", "nouveau");
  ins("E1", "nouveau");
  ins("R1", "reinscription");
  // No pupil has this matricule. The row must still be listed, under the name stored in the
  // enrolment.
  ins("GONE", "nouveau", "Absent Kasongo");
  auto* e = ouvrir();
  // The year is passed as code and name together, since an entry year may hold either one.
  PdfListe pdf = rapport(e, e->_openNouveauxInscritsReport("A26", "2026-2027", {}, {}, {}));
  ASSERT_EQ(pdf.pages.size(), 1);
  QString t = pdf.pages.first();
  EXPECT_EQ(e->dernierPdfNom(), "nouveaux_inscrits");
  EXPECT_GT(pdf.tailles.first().width(), pdf.tailles.first().height());
  EXPECT_TRUE(t.contains("Section: Toutes"));
  // Zola, Élise and the enrolment without a pupil make 3. The last has no sex recorded and is
  // counted all the same, unlike in the plain list.
  EXPECT_TRUE(t.contains("Effectif: 3"));
  EXPECT_FALSE(t.contains("Ruth"));
  // "absent kasongo" < "zola" < "élise": character codes after lower-casing.
  const int a = int(t.indexOf("Absent Kasongo")), z = int(t.indexOf("Zola")), el = int(t.indexOf("Élise"));
  // indexOf gives -1 for a missing name, which would pass the "smaller than" check below, so
  // presence is verified first. "É" becomes "é", whose code lies above "z", hence Élise after
  // Zola.
  ASSERT_GE(a, 0);
  EXPECT_LT(a, z);
  EXPECT_LT(z, el);
  EXPECT_TRUE(t.contains("6e A"));
  capturerPdf(pdf, "nouveaux_inscrits");

  // No enrolment of type "nouveau" that year: the pupils whose entry year names it.
  semis(DatabaseService::instance()).execute("DELETE FROM inscriptions_ecole");
  DatabaseService::instance().execute("UPDATE apprenants SET annee_entree = 'A26' WHERE code = 'R1'");
  DatabaseService::instance().execute("UPDATE apprenants SET annee_entree = ' 2026-2027 ' WHERE code = 'E1'");
  pdf = rapport(e, e->_openNouveauxInscritsReport("A26", "2026-2027", {}, {}, {}));
  t = pdf.pages.value(0);
  EXPECT_TRUE(t.contains("Ruth"));
  EXPECT_TRUE(t.contains("Élise"));
  EXPECT_FALSE(t.contains("Zola"));

  DatabaseService::instance().execute("UPDATE apprenants SET annee_entree = 'no'");
  // Kept to show that a report without pupils gives a message and leaves the previous document in
  // place.
  const QByteArray avant = e->dernierPdf();
  rapport(e, e->_openNouveauxInscritsReport("A26", "2026-2027", {}, {}, {}));
  EXPECT_EQ(BarreMessage::dernier(), "Aucun nouvel inscrit pour 2026-2027 avec ce filtre.");
  EXPECT_EQ(e->dernierPdf(), avant);
}

TEST_F(ListesApprenants, DialoguesDesFiltresEtSansAnnee) {
  auto* e = ouvrir();
  // With no school year there is nothing to choose from: the call ends with a message.
  attendre(e->showNouveauxInscritsDialog());
  EXPECT_EQ(BarreMessage::dernier(), "Aucune année scolaire enregistrée.");
  // The older year is seeded first, so a box that merely kept its first entry would show A25 and
  // fail the check on A26.
  semer("anneescolaire", {{"code", "A25"}, {"nom", "2025-2026"}});
  semer("anneescolaire", {{"code", "A26"}, {"nom", "2026-2027"}});
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QDialog* d = e->showListeDialog();
    EXPECT_EQ(d->windowTitle(), "Imprimer la liste des Apprenants");
    capturerDialogue(d, "dialogue_liste");
    d->close();
    attendre(e->showNouveauxInscritsDialog());
    QDialog* n = nullptr;
    // The method returns a task and not the dialog, so the window is searched by name. The
    // visibility test keeps out one closed in the previous round that may still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "dialogueNouveauxInscrits" && w->isVisible()) n = static_cast<QDialog*>(w);
    ASSERT_TRUE(n);
    auto* annees = n->findChild<QComboBox*>("anneeNouveaux");
    EXPECT_EQ(annees->currentData().toString(), "A26");  // the current year's, not the first
    capturerDialogue(n, "dialogue_nouveaux");
    n->close();
  }
  // The theme is global to the application and is put back to light for the tests that follow.
  theme::appliquer(false);
}

}  // namespace listesApprenantsTest
