/*
 * Checks the listing, filtering, deleting, sharing and opening of PDF files against real files
 * written in a folder set for the test. The listing functions are first called directly; the other
 * tests push the page on a navigator, wait until it is no longer busy, then drive it through its
 * search box and through clicks at positions the page reports. The documents folder, the share
 * action and the theme are set through free functions and outlive the fixture object, so the
 * fixture puts them back at the end. The sample files have fixed ages, which is what gives card 0
 * or card 1 a known meaning.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "core/chemins.h"
#include "core/montants.h"
#include "documents/mes_fichiers.h"
#include "documents/pages_documents.h"
#include "outils_documents.h"
#include "support/partages_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {

class MesFichiersTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    enregistrerPagesDocuments();
    // The path is built from dossier(), which comes from the base fixture, so the base set-up runs
    // before it. The empty widget pushed below gives nav.back() a page to return to.
    chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("Documents")));
    nav.resize(800, 600);
    nav.push(new QWidget);
    nav.show();
  }
  void TearDown() override {
    partage::setAction({});
    chemins::setDossierDocuments(QString());
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // A file of `octets` bytes, modified `ageMin` minutes ago.
  void poser(const QString& nom, int octets, int ageMin) {
    // For "archives/vieux.pdf" path() gives "archives", hence "<folder>/archives"; for a plain
    // name it gives ".", hence the folder itself. mkpath also succeeds when the folder already
    // exists.
    QDir().mkpath(fichiersPdf::dossier() + QFileInfo(nom).path().prepend(QLatin1Char('/')));
    QFile f(QDir(fichiersPdf::dossier()).filePath(nom));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(octets, 'x'));
    // Without the flush the buffered bytes would reach the disk when f closes, after the time is
    // set, and the file would look modified just now.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ageMin), QFileDevice::FileModificationTime);
  }
  // Three of the six files belong in the list. Their ages of 5, 10 and 30 minutes fix the order
  // Ventes, fevrier, janvier. The upper-case extension, the text file and the file in a subfolder
  // must stay out; being 1 minute old, one that slipped in would show up at the top.
  void dossierEssai() {
    poser(QStringLiteral("rapportCategorie_janvier.pdf"), 1536, 30);
    poser(QStringLiteral("Ventes_du_jour.pdf"), 2048, 5);
    poser(QStringLiteral("rapportcategorie_fevrier.pdf"), 512, 10);
    poser(QStringLiteral("ANCIEN.PDF"), 100, 1);
    poser(QStringLiteral("notes.txt"), 100, 1);
    poser(QStringLiteral("archives/vieux.pdf"), 100, 1);
  }
  MesFichiers* ouvrir() {
    auto* m = qobject_cast<MesFichiers*>(nav.push(QStringLiteral("MesFichiers")));
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // a pointer can't do.
    EXPECT_TRUE(attendreQue([&] { return !m->enCours(); }));
    return m;
  }
  static QStringList noms(const QList<FichierPdf>& f) {
    QStringList n;
    for (const auto& x : f) n << x.nom;
    return n;
  }
  static QString message(MesFichiers* m) {
    return m->findChild<QLabel*>(QStringLiteral("messageFichiers"))->text();
  }
  Navigateur nav;
};

TEST_F(MesFichiersTest, ListeLesPdfDuDossierDuPlusRecentAuPlusAncien) {
  dossierEssai();
  const auto tous = fichiersPdf::lister(fichiersPdf::dossier());
  EXPECT_EQ(noms(tous),
            (QStringList{QStringLiteral("Ventes_du_jour.pdf"), QStringLiteral("rapportcategorie_fevrier.pdf"),
                         QStringLiteral("rapportCategorie_janvier.pdf")}));
  // 1536 / 1024.0 is 1.5, written with a comma. The floating divisor matters: in whole numbers the
  // result would be 1.
  EXPECT_EQ(montants::formatQuantiteFr(1536 / 1024.0) + QStringLiteral(" KB"), QStringLiteral("1,5 KB"));
  EXPECT_EQ(montants::formatQuantiteFr(0 / 1024.0) + QStringLiteral(" KB"), QStringLiteral("0 KB"));
  // The capitals match both "rapportCategorie" and "rapportcategorie", and the filter keeps the
  // order of the list it is given.
  EXPECT_EQ(noms(fichiersPdf::filtrer(tous, QStringLiteral("CATEGORIE"))),
            (QStringList{QStringLiteral("rapportcategorie_fevrier.pdf"),
                         QStringLiteral("rapportCategorie_janvier.pdf")}));
  // A missing folder lists nothing and is not created.
  EXPECT_TRUE(fichiersPdf::lister(QDir(dossier()).filePath(QStringLiteral("absent"))).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QDir(dossier()).filePath(QStringLiteral("absent"))));
}

TEST_F(MesFichiersTest, RechercheMessagesEtCaptures) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    // Nothing has been written yet, so these first two passes, one per theme, see a list with no
    // PDF.
    auto* vide = ouvrir();
    EXPECT_EQ(message(vide), QStringLiteral("Aucun fichier PDF trouvé"));
    capturerDocuments(nav, QStringLiteral("mes_fichiers_vide"));
    nav.back();
    libererPages();
  }
  dossierEssai();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    auto* m = ouvrir();
    EXPECT_EQ(m->fichiersAffiches().size(), 3);
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("mes_fichiers"));
    auto* recherche = m->findChild<QLineEdit*>(QStringLiteral("rechercheFichiers"));
    QTest::keyClicks(recherche, QStringLiteral("categorie"));
    // The count is read straight after the keys, with no wait, so the filter has to run as the
    // text changes. Two of the three names contain "categorie".
    EXPECT_EQ(m->fichiersAffiches().size(), 2);
    recherche->setText(QStringLiteral("Factures"));
    EXPECT_EQ(message(m), QStringLiteral("Aucun résultat pour \"Factures\""));
    epuiserEvenements();
    capturerDocuments(nav, QStringLiteral("mes_fichiers_aucun_resultat"));
    recherche->clear();
    EXPECT_EQ(m->fichiersAffiches().size(), 3);
    nav.back();
    libererPages();
  }
}

TEST_F(MesFichiersTest, SupprimerAnnulerPuisConfirmerGardeLaRecherche) {
  dossierEssai();
  auto* m = ouvrir();
  auto* recherche = m->findChild<QLineEdit*>(QStringLiteral("rechercheFichiers"));
  recherche->setText(QStringLiteral("categorie"));
  ASSERT_EQ(m->fichiersAffiches().size(), 2);
  // Card 0 under this filter is the February file, 10 minutes old against 30 for January. Its path
  // is kept now because the list will have changed once it is deleted.
  const QString cible = m->fichiersAffiches()[0].chemin;
  auto* liste = m->liste();
  // The last message may come from an earlier test, so the cancelled pass checks that it is
  // unchanged and not that it is empty.
  const QString avant = BarreMessage::dernier();

  // Cancelling goes first because both passes aim at the same file: it must still exist for the
  // second one.
  for (bool confirmer : {false, true}) {
    SCOPED_TRACE(confirmer);
    // The bin of the first card.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, m->zoneBouton(0, true).center());
    QDialog* d = nullptr;
    // The lambda stores the dialog as well as testing for it, so d is set once the wait succeeds.
    ASSERT_TRUE(
        attendreQue([&] { return (d = m->findChild<QDialog*>(QStringLiteral("confirmationSuppression"))); }));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Confirmation"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("texteConfirmation"))->text(),
              QStringLiteral("Voulez-vous vraiment supprimer \"rapportcategorie_fevrier.pdf\"?"));
    if (!confirmer) {
      capturerDocuments(*d, QStringLiteral("mes_fichiers_confirmation"));
      d->reject();
      // A rejected dialog still among the children of the page would be found by the same name in
      // the next pass.
      libererPages();
      epuiserEvenements();
      EXPECT_TRUE(QFile::exists(cible));
      EXPECT_EQ(BarreMessage::dernier(), avant);
    } else {
      d->findChild<QPushButton*>(QStringLiteral("confirmerSuppression"))->click();
      // Both conditions are needed: the page may be idle before the deletion starts, and the file
      // may be gone before the list is read again.
      ASSERT_TRUE(attendreQue([&] { return !QFile::exists(cible) && !m->enCours(); }));
      EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Fichier \"rapportcategorie_fevrier.pdf\" supprimé"));
      // The list still follows the text in the search box.
      EXPECT_EQ(recherche->text(), QStringLiteral("categorie"));
      EXPECT_EQ(noms(m->fichiersAffiches()), QStringList{QStringLiteral("rapportCategorie_janvier.pdf")});
      // The full list went from three files to two, while the filtered one shows just January.
      EXPECT_EQ(m->tousLesFichiers().size(), 2);
    }
  }
}

TEST_F(MesFichiersTest, OuvrirEtPartager) {
  dossierEssai();
  auto* m = ouvrir();
  QList<Partage> partages;
  garderPartages(partages);
  // The second argument of zoneBouton picks the button: false is sharing, true is the bin used in
  // the deletion test.
  QTest::mouseClick(m->liste()->viewport(), Qt::LeftButton, {}, m->zoneBouton(0, false).center());
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].texte, QStringLiteral("Partage du fichier Ventes_du_jour.pdf"));
  // An action that returns false plays a failed share, which the page must report in the message
  // bar.
  partage::setAction([](const Partage&) { return false; });
  m->partager(0);
  EXPECT_TRUE(BarreMessage::dernier().startsWith(QStringLiteral("Erreur lors du partage: ")));

  // Elsewhere on the card opens the viewer.
  const QRect carte = m->liste()->visualRect(m->liste()->model()->index(1, 0));
  // The click lands a quarter of the card's width left of its centre, clear of both buttons: x =
  // 200 on a card 800 wide.
  QTest::mouseClick(m->liste()->viewport(), Qt::LeftButton, {},
                    carte.center() - QPoint(carte.width() / 4, 0));
  ASSERT_EQ(nav.courant()->objectName(), QStringLiteral("LirePDF"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Vous êtes sur windows"));
  nav.back();
  libererPages();
}

}  // namespace
