/*
 * Builds A4 invoices with FactureService and reads their text back from the PDF, then drives the
 * options dialog button by button with such a PDF. Sales go in as rows and come out as bytes,
 * which the dialog shares, shows or saves. The share action, permissions, documents folder and
 * clock are set outside the fixture's own members, so TearDown puts them back before the base
 * class ends its work. The share action stores its items in partages and touches nothing else.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "recus/facture_ecran.h"
#include "recus/facture_service.h"
#include "support/autorisations_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {
Row venteBus(const QVariant& totPv, const QVariant& devise, const QString& produit = "Location bus") {
  Row r{{"produit", produit}, {"tot_pv", totPv}, {"date_operation", "2026-12-10"}, {"heure", "08:30"}};
  // An invalid devise leaves the key out of the row, which is not the same input as an empty
  // currency; the 7,00 line of the totals test takes this path.
  if (devise.isValid()) r.insert("devise", devise);
  return r;
}

QByteArray facture(const Rows& lignes, const QString& adresseClient = {}, const QString& telClient = {}) {
  return attendre(FactureService::genererA4("Av. Lumumba 4", adresseClient, "Kabila", telClient,
                                            QDateTime(QDate(2026, 12, 17), QTime(9, 5)), "Kivu Bus", "FB-12",
                                            "0990000000", lignes));
}

// A hidden dialog is passed over, so one just closed but not yet deleted is not taken for the next
// one opened.
QDialog* dialogueFacture() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "optionsFactureA4" && d->isVisible())
      return d;
  return nullptr;
}
}  // namespace

class FactureServiceTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
  }
  void TearDown() override {
    partage::setAction({});
    Autorisations::setPlateforme({});
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  QList<Partage> partages;
};

TEST_F(FactureServiceTest, TotauxParDeviseEtPages) {
  CaptureJournal journal;
  const QString texte =
      texteDuPdf(facture({venteBus(100, "USD"), venteBus(" 12,5 ", "FC"), venteBus("abc", "USD"),
                          venteBus(50, "USD"), venteBus(7, QVariant())}));
  EXPECT_TRUE(journal.contient("Nombre ventes PDF : 5"));
  // USD adds 100, "abc" counted as 0, and 50, which makes 150,00. The text " 12,5 " is read
  // despite its blanks and decimal comma.
  const qsizetype usd = texte.indexOf("Total USD : 150,00 USD");
  const qsizetype fc = texte.indexOf("Total FC : 12,50 FC");
  EXPECT_GE(usd, 0);
  // indexOf gives -1 for absent text, so being greater than usd proves both that the FC total is
  // there and that it follows the USD one.
  EXPECT_GT(fc, usd);
  EXPECT_TRUE(texte.contains("12,50 FC"));
  // The line without currency: "Total " then " : " (the extracted text may merge the blanks).
  EXPECT_TRUE(texte.contains(QRegularExpression("Total\\s+: 7,00")));
  EXPECT_TRUE(texte.contains("Nom : Kabila"));
  EXPECT_FALSE(texte.contains("Adresse :"));
  EXPECT_FALSE(texte.contains("Téléphone :"));
  EXPECT_TRUE(texte.contains("17/12/2026 09:05"));
  EXPECT_TRUE(texteDuPdf(facture({}, "Goma", "0810")).contains("Téléphone : 0810"));
  CaptureJournal vide;
  facture({});
  EXPECT_TRUE(vide.contient("Première vente PDF : null"));

  Rows longues;
  for (int i = 0; i < 40; ++i) longues << venteBus(i, "USD", QString("Trajet %1").arg(i));
  const QByteArray deuxPages = facture(longues);
  ASSERT_EQ(nombrePagesPdf(deuxPages), 2);
  const QString t = texteDuPdf(deuxPages);
  EXPECT_TRUE(t.contains("Page 1 / 2"));
  EXPECT_TRUE(t.contains("Page 2 / 2"));
  EXPECT_EQ(t.count("KIVU BUS"), 2);
}

TEST_F(FactureServiceTest, QuatreActionsDuDialogue) {
  const QByteArray pdf = facture({venteBus(100, "USD")});
  Navigateur nav;
  nav.resize(800, 600);
  nav.show();
  QWidget* ecran = nav.push("EcranBus");
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
  auto choisir = [&](const QString& bouton) {
    bool fini = false;
    // The coroutine takes its values as parameters, not captures: the closure is a temporary that
    // dies at the end of this statement, while the coroutine still runs and would read captures
    // that no longer exist.
    auto tache = [](QPointer<QWidget> e, QByteArray p, bool& f) -> QCoro::Task<> {
      co_await factureEcran::montrerDialogueImpression(e, p);
      f = true;
    }(ecran, pdf, fini);
    ASSERT_TRUE(attendreQue([] { return dialogueFacture() != nullptr; }));
    dialogueFacture()->findChild<QPushButton*>(bouton)->click();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    epuiserEvenements();
  };
  choisir("partager");
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].texte, "Facture");
  EXPECT_TRUE(QFileInfo(partages[0].fichier).fileName().startsWith("facture_"));

  choisir("afficher");
  EXPECT_EQ(nav.courant()->objectName(), "LirePDF");
  nav.back();

  choisir("sauvegarder");
  choisir("sauvegarder");  // the same second: one copy
  const QDir quovane(QDir(dossier()).filePath("docs/Quovane"));
  EXPECT_EQ(quovane.entryList(QDir::Files), QStringList{"facture_261217_090507.pdf"});
  EXPECT_EQ(nav.courant()->objectName(), "LirePDF");
  nav.back();
  nav.back();

  refuserAutorisations();
  // The minute changes so that a save would create a second file under a new name; the count of
  // one then proves that the refusal wrote nothing.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 6)));
  choisir("sauvegarder");
  EXPECT_EQ(BarreMessage::dernier(), "Permission de stockage refusée");
  EXPECT_EQ(quovane.entryList(QDir::Files).size(), 1);

  choisir("annuler");
  EXPECT_EQ(partages.size(), 1);
}
