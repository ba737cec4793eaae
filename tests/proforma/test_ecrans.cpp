/*
 * Drives the pro-forma screens through simulated clicks, keys and drags, from the product list to
 * the printed and shared document. Data goes from seeded products to the basket, then to the
 * preview with its validation sheet, and last to the print page, all pushed on one Navigateur. A
 * click starts work that ends later, so the tests wait on the screens' flags and counters before
 * they read labels, rows or spooled PDFs. The page registry, preferences, printer choice, clock
 * and share action outlive a single screen, so the fixture and the tests have to set and reset
 * them in step.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "base_proforma.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "proforma/appercu_proforma.h"
#include "proforma/imprimer_proforma_screen.h"
#include "proforma/modifier_proforma_dialog.h"
#include "proforma/pages_proforma.h"
#include "proforma/proforma_screen.h"
#include "support/ecran_essai.h"
#include "support/partages_essai.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {

void capturerEcran(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("proforma_") + nom, 150);
}

// The card texts of a preview that start with `debut`.
QStringList textesCartes(QWidget* ecran, const QString& debut) {
  // Labels come in findChildren order with their raw text, no-break spaces included, so an
  // expected list has to follow the order of the cards. When nothing matches the result is an
  // empty list.
  QStringList t;
  for (QLabel* l : ecran->findChildren<QLabel*>())
    if (l->text().startsWith(debut)) t << l->text();
  return t;
}

class EcransProforma : public BaseProforma {
 protected:
  void SetUp() override {
    // The base setup runs first and its teardown last, so the pages and the spool live entirely
    // inside it. The empty printer name drops a choice left by an earlier test.
    BaseProforma::SetUp();
    enregistrerPagesProforma();
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirDocument({});
  }
  void TearDown() override {
    // These names are the ones this fixture takes out of the registry again; a page added to the
    // flow needs its name here too.
    for (const char* n : {"ProformaScreen", "AppercuProformaVentes", "ImprimerProformaScreen"})
      Pages::retirer(n);
    // The share action may be a lambda that refers to a local list of the test, so it is dropped
    // as soon as the test body has ended.
    partage::setAction({});
    spool.reset();
    theme::appliquer(false);
    BaseProforma::TearDown();
  }
  // Waits until the page on top is a T. Each failed cast writes null into e, so giving up returns
  // nullptr and callers must check the result before using it.
  template <class T>
  T* courant(Navigateur& nav) {
    T* e = nullptr;
    attendreQue([&] { return (e = qobject_cast<T*>(nav.courant())) != nullptr; });
    return e;
  }
  ProformaScreen* ouvrir(Navigateur& nav) {
    // Size and visibility come before the push, and pending events are drained after the load, so
    // that the list is laid out and visualRect() gives real positions to click.
    nav.resize(900, 680);
    nav.show();
    auto* e = qobject_cast<ProformaScreen*>(nav.push(QStringLiteral("ProformaScreen")));
    EXPECT_NE(e, nullptr);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // The row is counted in the model as currently filtered, and the point is in viewport
  // coordinates, which is why clicks go to the viewport and not to the list.
  static QPoint centre(ProformaScreen* e, int rang) {
    return e->liste()->visualRect(e->modele().index(rang)).center();
  }
  std::shared_ptr<SpoolImpression> spool;
};

TEST_F(EcransProforma, PanierTapeGlisseEtFiltre) {
  EnregistreurSons sons;
  const qint64 a = produit("Ciment", 10);
  produit("Fer à béton", 4);
  produit("Tôle", 8);
  Navigateur nav;
  ProformaScreen* e = ouvrir(nav);
  ASSERT_EQ(e->modele().rowCount(), 3);
  auto* titre = e->findChild<QLabel*>("sousTitreProforma");
  auto* valider = e->findChild<QPushButton*>("validerProforma");
  EXPECT_EQ(titre->text(), "0 article·s");
  EXPECT_EQ(valider->text(), "Valider Total : 0,00");  // an empty basket, no firm currency set

  QTest::mouseClick(e->liste()->viewport(), Qt::LeftButton, {}, centre(e, 0));
  // Both conditions matter: the basket has to show the line and the save has to be over before the
  // labels are compared or another tap is sent.
  ASSERT_TRUE(attendreQue([&] { return e->panier().nbLignes() == 1 && !e->enregistrement(); }));
  EXPECT_EQ(titre->text(), "1 article·s");
  EXPECT_EQ(valider->text(), "Valider Total : 10,00\u00a0USD");
  EXPECT_EQ(sons.sons(), QStringList{sons::kClic});

  // A refused sound shows its message and the tap still counts.
  sons.refuser("Pas de sortie audio");
  QTest::mouseClick(e->liste()->viewport(), Qt::LeftButton, {}, centre(e, 0));
  // A second tap on the same product raises its quantity and adds no line, so the wait is on the
  // count reaching 2; nbLignes() would already be 1.
  ASSERT_TRUE(
      attendreQue([&] { return e->panier().chiffresPour(a).totalCount == 2 && !e->enregistrement(); }));
  sons.refuser({});
  capturerEcran(&nav, "panier");

  // A swipe opens the dialog; a comma is read, text that is no number is refused under its field.
  const QPoint depart = centre(e, 0);
  QTest::mousePress(e->liste()->viewport(), Qt::LeftButton, {}, depart);
  // The move is built by hand to state that no button changed while the left one is still held,
  // which is what makes it a drag. It goes 120 pixels to the right of the press.
  QMouseEvent glisse(QEvent::MouseMove, QPointF(depart + QPoint(120, 0)),
                     e->liste()->viewport()->mapToGlobal(QPointF(depart + QPoint(120, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(e->liste()->viewport(), &glisse);
  capturerEcran(&nav, "glissement");
  QTest::mouseRelease(e->liste()->viewport(), Qt::LeftButton, {}, depart + QPoint(120, 0));
  ModifierProformaDialog* d = nullptr;
  // The release is what ends the swipe; the dialog is then looked up as a child of the screen, so
  // its presence or absence tells whether it is open.
  ASSERT_TRUE(attendreQue([&] { return (d = e->findChild<ModifierProformaDialog*>()) != nullptr; }));
  EXPECT_EQ(sons.sons().last(), sons::kTape);
  EXPECT_EQ(d->champQuantite()->text(), "2.0");
  // The price is locked in this setup; the tests that type a price set the preference
  // "modifier_vente" to "oui" first.
  EXPECT_FALSE(d->champPrix()->isEnabled());
  capturerEcran(d, "dialogue");
  d->champQuantite()->setText("deux");
  QTest::mouseClick(d->boutonModifier(), Qt::LeftButton);
  // The refusal leaves the dialog open, so the same pointer serves for the corrected entry below.
  EXPECT_NE(erreurChamp::etiquette(d->champQuantite()), nullptr);
  d->champQuantite()->setText("1,5");
  d->champRemise()->setText("1");
  QTest::mouseClick(d->boutonModifier(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->findChild<ModifierProformaDialog*>() == nullptr; }));
  EXPECT_DOUBLE_EQ(e->panier().chiffresPour(a).totalCount, 1.5);
  // The discount typed is per unit while the basket holds it for the whole line: 1.5 units × 1 =
  // 1.5.
  EXPECT_DOUBLE_EQ(e->panier().chiffresPour(a).Remise, 1.5);
  EXPECT_EQ(valider->text(), "Valider Total : 15,00\u00a0USD");
  // The cards are painted and have no child labels, so their text is read back from what the
  // viewport draws.
  EXPECT_TRUE(texteDessine(e->liste()->viewport()).contains("Qté:1,5"));

  // The dialog shows the discount per unit, so an unchanged save keeps it.
  d = e->montrerFenetreModification(a);
  // Going the other way, the dialog divides the line's discount by its quantity: 1.5 / 1.5 = 1.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->champRemise()->text(), "1");
  d->reject();

  // The filter on name and barcode, lower case.
  auto* recherche = e->findChild<QLineEdit*>("rechercheProforma");
  recherche->setText("B-FER");
  // The name "Fer à béton" does not contain "b-fer", so this match has to come from the barcode.
  EXPECT_EQ(e->modele().rowCount(), 1);
  recherche->setText("zzz");
  EXPECT_EQ(e->findChild<QLabel*>("messageProforma")->text(),
            "Aucun produit ne correspond à votre recherche.");
  recherche->clear();
  EXPECT_EQ(e->modele().rowCount(), 3);

  // The menu opens the statistics on the asked tab, and the history, by name.
  const QList<QAction*> entrees = e->menu()->actions();
  ASSERT_EQ(entrees.size(), 3);
  // The first two entries lead to the same page name and the third to the history. Going back each
  // time puts the pro-forma screen on top again for the next entry.
  for (int i = 0; i < 3; ++i) {
    entrees[i]->trigger();
    EXPECT_EQ(nav.courant()->objectName(), i < 2 ? "SyncStatsScreen" : "HistoriqueProformaScreen");
    nav.back();
  }
}

TEST_F(EcransProforma, AucunProduit) {
  Navigateur nav;
  ProformaScreen* e = ouvrir(nav);
  // An empty catalogue has its own message, different from the one for a search without result,
  // and it spells out the mode and the identifiers in use.
  EXPECT_EQ(e->findChild<QLabel*>("messageProforma")->text(),
            QString::fromUtf8("Aucun produit trouvé.\n(mode: local · idm: M1 · suc: S1)"));
}

// Dollars and francs in one basket: each currency has its own total, on the button as on the review.
TEST_F(EcransProforma, DeuxDevisesJamaisAdditionnees) {
  PreferencesStore::instance().setString("devise", "FC");
  const qint64 a = produit("Ciment", 10);
  const qint64 b = produit("Sable", 2000, 0, "FC");
  Navigateur nav;
  ProformaScreen* e = ouvrir(nav);
  auto* valider = e->findChild<QPushButton*>("validerProforma");
  // With an empty basket the firm's currency labels the zero. Once there are lines, their own
  // currencies take over, as the dollar total after the first sale shows.
  EXPECT_EQ(valider->text(), "Valider Total : 0,00\u00a0FC");
  // Calling the save directly and waiting for its task gives the same result as a tap without
  // depending on positions in the list.
  attendre(e->_enregistrerVente(a));
  EXPECT_EQ(valider->text(), "Valider Total : 10,00\u00a0USD");
  attendre(e->_enregistrerVente(b));
  EXPECT_EQ(valider->text(), QString::fromUtf8("Valider Total : 2\u202F000,00\u00a0FC · 10,00\u00a0USD"));
  QTest::mouseClick(valider, Qt::LeftButton);
  auto* ap = courant<AppercuProformaVentes>(nav);
  ASSERT_NE(ap, nullptr);
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  // The cards follow the order of the sales, dollars first here, while the grand total puts francs
  // first.
  EXPECT_EQ(textesCartes(ap, "Total:"),
            (QStringList{"Total: 10,00\u00a0USD", QString::fromUtf8("Total: 2\u202F000,00\u00a0FC")}));
  EXPECT_EQ(ap->findChild<QLabel*>("totalGeneralProforma")->text(),
            QString::fromUtf8("2\u202F000,00\u00a0FC · 10,00\u00a0USD"));

  // The client's currency converts every line at the firm's rate, on the sheet as on paper.
  PreferencesStore::instance().setString("taux", "2800");
  ImprimantesChoisies::choisirDocument("Bureau D-A4");
  QTest::mouseClick(ap->findChild<QPushButton*>("terminerProforma"), Qt::LeftButton);
  FeuilleValidationProforma* f = ap->feuille();
  ASSERT_NE(f, nullptr);
  QStringList offertes;
  for (int i = 0; i < f->devise()->count(); ++i) offertes << f->devise()->itemData(i).toString();
  EXPECT_EQ(offertes, (QStringList{"FC", "USD"}));
  // Francs are preselected: 10 × 2800 + 2000 = 30 000.
  EXPECT_EQ(f->total()->text(), QString::fromUtf8("Total: 30\u202F000,00\u00a0FC"));
  f->devise()->setCurrentIndex(1);
  // In dollars the sand becomes 2000 / 2800 = 0.714, so the total is 10.714, shown as 10,71.
  EXPECT_EQ(f->total()->text(), "Total: 10,71\u00a0USD");
  f->numero()->setText("P-9");
  QTest::mouseClick(f->enregistrer(), Qt::LeftButton);
  auto* imp = courant<ImprimerProformaScreen>(nav);
  ASSERT_NE(imp, nullptr);
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 1; }));
  // Reading the text of a PDF needs an external tool; without it the test stops here, with the
  // print already confirmed.
  if (!pdftotextDisponible()) return;
  QFile imprime(QDir(spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(imprime.open(QIODevice::ReadOnly));
  // No-break spaces and line breaks of the extracted text become single plain spaces, so the
  // expected strings can be typed normally.
  const QString t = texteDuPdf(imprime.readAll()).replace(QChar(0x202F), ' ').simplified();
  for (const char* attendu :
       {"Total HT: 10,71 USD", "Total TTC: 10,71 USD", "Taux: 1 USD = 2 800 FC", "0,71"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << " / " << t.toStdString();
  // The sand line must appear converted, so its amount in francs may not remain anywhere on the
  // paper.
  EXPECT_FALSE(t.contains("2 000,00")) << t.toStdString();
}

TEST_F(EcransProforma, DuPanierAuDocument) {
  // A tax rate of 16 makes this product 10 × 1.16 = 11.60, the total expected on the list, the
  // preview and the paper.
  const qint64 a = produit("Ciment", 10, 16);
  const qint64 b = produit("Fer", 4);
  {
    const proprietaires::PorteeEssai essai;
    ligne(b, 0);        // this basket's zero line
    ligne(b, 0, "77");  // another user's
    db->insert("clients", {{"client", "Kalala"},
                           {"tel", "081"},
                           {"adresse", "Gombe"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"}});
  }
  PreferencesStore::instance().setString("nomsuccursale", "Dépôt Kinshasa");
  PreferencesStore::instance().setString("adresse", "Av. du Port 3");
  ImprimantesChoisies::choisirDocument("Bureau D-A5");
  QList<Partage> partages;
  garderPartages(partages);

  Navigateur nav;
  ProformaScreen* e = ouvrir(nav);
  attendre(e->_enregistrerVente(a));
  // Prices carry the product's currency, on the list's cards as on the preview's.
  const QString carte = texteDessine(e->liste()->viewport());
  EXPECT_TRUE(carte.contains("Prix:10,00USD") && carte.contains("Total:11,60USD")) << carte.toStdString();
  QTest::mouseClick(e->findChild<QPushButton*>("validerProforma"), Qt::LeftButton);
  auto* ap = courant<AppercuProformaVentes>(nav);
  ASSERT_NE(ap, nullptr);
  // Validating removed the zero line of this basket; the one row left with a zero quantity belongs
  // to the other user.
  EXPECT_EQ(lignes("qte = 0").size(), 1);
  ASSERT_TRUE(attendreQue([&] { return !ap->chargement(); }));
  ASSERT_EQ(ap->lignes().size(), 1);
  EXPECT_EQ(textesCartes(ap, "Prix"), QStringList{"Prix: 10,00\u00a0USD"});
  // value(0) gives an empty string when no card matches, so a missing card fails the check without
  // reading past the list.
  for (const char* debut : {"Remise:", "TVA:", "Total:"})
    EXPECT_TRUE(textesCartes(ap, debut).value(0).endsWith("\u00a0USD")) << debut;
  EXPECT_EQ(ap->findChild<QLabel*>("totalGeneralProforma")->text(), "11,60\u00a0USD");
  capturerEcran(&nav, "appercu");

  QTest::mouseClick(ap->findChild<QPushButton*>("terminerProforma"), Qt::LeftButton);
  FeuilleValidationProforma* f = ap->feuille();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->numero()->text().size(), 12);
  // Francs are the default even though this basket holds only dollars, which is why index 1 is
  // picked before saving.
  EXPECT_EQ(f->devise()->currentData().toString(), "FC");
  QTest::keyClicks(ap->champNom(), "Kal");
  ASSERT_TRUE(attendreQue([&] { return f->suggestions()->count() == 1; }));
  capturerEcran(&nav, "feuille");
  // Choosing a suggestion fills the name and the address together and empties the list.
  QTest::mouseClick(f->suggestions()->viewport(), Qt::LeftButton, {},
                    f->suggestions()->visualItemRect(f->suggestions()->item(0)).center());
  EXPECT_EQ(ap->champNom()->text(), "Kalala");
  EXPECT_EQ(ap->champDetail()->toPlainText(), "Gombe");
  EXPECT_EQ(f->suggestions()->count(), 0);

  // The number used by another user's line is refused.
  semis(db).execute("UPDATE proforma SET facture = 'P-77' WHERE facture = '77'");
  f->numero()->setText("P-77");
  QTest::mouseClick(f->enregistrer(), Qt::LeftButton);
  QMessageBox* m = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (m = ap->findChild<QMessageBox*>("dialogueProforma")) != nullptr; }));
  EXPECT_EQ(m->windowTitle(), "Numéro existant");
  // Closing the message returns to the same sheet, whose fields can be changed and saved again.
  m->accept();

  f->numero()->setText("P-8");
  f->devise()->setCurrentIndex(1);
  QTest::mouseClick(f->enregistrer(), Qt::LeftButton);
  auto* imp = courant<ImprimerProformaScreen>(nav);
  ASSERT_NE(imp, nullptr);
  // Printing and uploading finish in no fixed order, so both counters are awaited before the spool
  // and the rows are read.
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 1 && imp->envoisTermines() == 1; }));
  ASSERT_EQ(spool->travaux().size(), 1u);
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Bureau D-A5");
  // A5 is 148 mm wide, and 148 / 25.4 × 72 = 419.53 points; the page inside the PDF is then
  // measured as well as the job.
  EXPECT_NEAR(spool->travaux()[0].value("largeur").toDouble(), 419.53, 1);
  QFile imprime(QDir(spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(imprime.open(QIODevice::ReadOnly));
  const QByteArray pdf = imprime.readAll();
  EXPECT_NEAR(taillesPagesPdf(pdf).at(0).width(), 420, 1.5);
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf).simplified();
    EXPECT_TRUE(t.contains("N°: P-8")) << t.toStdString();
    EXPECT_TRUE(t.contains("11,60 USD")) << t.toStdString();
    EXPECT_TRUE(t.contains("Kalala"));
  }
  // The upload took a copy; the validated line stays to send for the engine, whose copy the other
  // devices pull.
  EXPECT_EQ(lignes("facture = 'P-8'")[0]["etat"], "no");
  capturerEcran(&nav, "impression");

  // The date goes into both the file name and the message, so the clock is fixed until the share
  // is over.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  QTest::mouseClick(imp->findChild<QPushButton*>("envoyerProforma"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1 && !imp->partageEnCours(); }));
  horloge::reinitialiser();
  EXPECT_EQ(partages[0].fichier, QDir(copieTravail::dossier()).filePath("facture_proforma_17-12-2026.pdf"));
  EXPECT_TRUE(QFile::exists(partages[0].fichier));
  EXPECT_EQ(partages[0].texte,
            QString::fromUtf8("Mr, Mme Kalala, voici votre facture proforma du 17-12-2026\n"
                              "Dépôt Kinshasa\nAv. du Port 3"));
  QFile::remove(partages[0].fichier);

  // A share service that fails: the error dialog, and the screen is usable again.
  partage::setAction([](const Partage&) { return false; });
  QTest::mouseClick(imp->findChild<QPushButton*>("envoyerProforma"), Qt::LeftButton);
  QMessageBox* erreur = nullptr;
  ASSERT_TRUE(attendreQue(
      [&] { return (erreur = imp->findChild<QMessageBox*>("erreurImprimerProforma")) != nullptr; }));
  EXPECT_TRUE(erreur->text().startsWith("Une erreur s'est produite lors du partage : "));
  erreur->accept();
  EXPECT_FALSE(imp->partageEnCours());
  QFile::remove(partages[0].fichier);

  QTest::mouseClick(imp->findChild<QPushButton*>("retourImprimerProforma"), Qt::LeftButton);
  EXPECT_NE(courant<ProformaScreen>(nav), nullptr);
  // Depth 1 shows that the preview and the print page were both left, not covered by a second
  // product list.
  EXPECT_EQ(nav.profondeur(), 1);
}

}  // namespace
