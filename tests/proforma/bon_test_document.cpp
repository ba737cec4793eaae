#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "bon_base.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "proforma/bon_commandes.h"
#include "proforma/bon_document.h"
#include "proforma/bon_entrees_screen.h"
#include "proforma/bon_historique_screen.h"
#include "proforma/bon_imprimer_screen.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"

namespace bonTestDocument {

namespace {

// simplified() turns each run of whitespace, line breaks and non-breaking spaces included, into
// one plain space, so an expected text such as "Tôle 3 1 200,00 3 600,00" can be searched as a
// single string.
QString texte(const QByteArray& pdf) { return texteDuPdf(pdf).simplified(); }

class DocumentBons : public BaseBons {
 protected:
  void SetUp() override {
    BaseBons::SetUp();
    // The spool is installed before any screen opens, because ImprimerBonScreen prints as soon as
    // it is shown.
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirDocument("Bureau D-A5");
    reglerPreferences({"entreprise=Quincaillerie Amani", "nomsuccursale=Dépôt Limete",
                       "info=Matériaux de construction", "adresse=Av. du Port 3", "telephone=0810000000"});
  }
  void TearDown() override {
    // Releases the fixture's hold on the spool before the pages and the database go away.
    spool.reset();
    BaseBons::TearDown();
  }
  QByteArray dernierPdf() {
    // The spool's files are looked up by job count: after two jobs this reads "2.pdf", the latest.
    // A file that cannot be opened gives an empty array, so callers wait for the print to finish
    // first.
    QFile f(QDir(spool->dossier()).filePath(QString::number(spool->travaux().size()) + ".pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::shared_ptr<SpoolImpression> spool;
};

TEST_F(DocumentBons, Contenu) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  ligneBon("Ciment gris", 2.5, 4, "B1", "Kalala");
  ligneBon("Tôle", 3, 1200, "B1", "Kalala");
  // Same number and supplier but branch S2: it must stay out of the document, which is why two
  // lines are expected below and "Ailleurs" is searched for as absent.
  ligneBon("Ailleurs", 9, 9, "B1", "Kalala", "M1", "S2");
  EnteteBon e = EnteteBon::depuisPreferences();
  e.agent = "Amani";
  e.fournisseur = "Kalala";
  e.numero = "B1";
  const auto lignes = bonsCommandes::lignesDocument(*db, "B1", "M1", "S1");
  ASSERT_EQ(lignes.size(), 2);
  const QByteArray pdf = documentBon::construire(e, lignes, FormatPdf::a4(), "2024-03-05 09:07:03");
  capturerPdf(pdf, "bon_commande");
  capturer(rendrePagesPdf(pdf, 100).at(0), "bon_commande");
  const QString t = texte(pdf);
  // The amounts follow from the two lines: 2.5 × 4 = 10,00 and 3 × 1200 = 3 600,00, hence 3
  // 610,00. The test has written no product row so far, and the lines count in FC.
  for (const char* attendu :
       {"Quincaillerie Amani", "Succursale : Dépôt Limete", "Bon des Commandes", "Matériaux de construction",
        "Adresse : Av. du Port 3", "Téléphone : 0810000000", "Agent : Amani", "Fournisseur : Kalala",
        "Date : 2024-03-05 09:07:03", "Numéro : B1", "Article Qté P.U Total", "Ciment gris 2.5 4,00 10,00",
        "Tôle 3 1 200,00 3 600,00", "Total: 3 610,00 FC", "Application: MERUVA", "par Quovane"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << " / " << t.toStdString();
  for (const char* absent : {"Ailleurs", "USD"}) EXPECT_FALSE(t.contains(absent)) << absent;

  // A line priced in dollars keeps its currency: one total per currency, never their sum.
  db->execute(
      "INSERT INTO produits (id, produit, devise, idm, id_suc) VALUES (77, 'Tôle', 'usd', 'M1', 'S1')");
  // The currency comes from the product the line points to, so moving the line to product 77 is
  // enough to change it. The product holds "usd" in small letters and the document prints "USD".
  db->execute("UPDATE bons_commandes SET id_produit = '77' WHERE produit = 'Tôle'");
  const QString deux = texte(
      documentBon::construire(e, bonsCommandes::lignesDocument(*db, "B1", "M1", "S1"), FormatPdf::a4(), "x"));
  for (const char* attendu : {"Total: 10,00 FC · 3 600,00 USD", "3 600,00 USD", "4,00 FC"})
    EXPECT_TRUE(deux.contains(QString::fromUtf8(attendu))) << attendu << " / " << deux.toStdString();
  // 3 610 would be 10 francs added to 3 600 dollars.
  EXPECT_FALSE(deux.contains("3 610")) << deux.toStdString();

  // A branch named like the firm prints no branch line; an order without line prints zeros.
  e.nomSuccursale = e.entreprise;
  const QString vide = texte(documentBon::construire(e, {}, FormatPdf::a4(), "x"));
  EXPECT_FALSE(vide.contains("Succursale")) << vide.toStdString();
  EXPECT_TRUE(vide.contains("Total: 0,00 FC"));
  for (const char* entete : {"Article", "Qté", "P.U"}) EXPECT_TRUE(vide.contains(QString::fromUtf8(entete)));
}

TEST_F(DocumentBons, LigneSansPrixEtDateImprimee) {
  ligneBon("Sans prix", 2, 0, "B2", "Kalala");
  // ligneBon cannot write a null price or name, so both are blanked afterwards. The document line
  // must then show "Inconnu" and zero amounts, while the quantity 2 prints without decimals.
  db->execute("UPDATE bons_commandes SET pa = NULL, produit = NULL WHERE num = 'B2'");
  const auto l = bonsCommandes::lignesDocument(*db, "B2", "M1", "S1");
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].produit, "Inconnu");
  EXPECT_EQ(l[0].qte, "2");
  EXPECT_EQ(l[0].pu, "0,00");
  EXPECT_EQ(l[0].total, "0,00");
  EXPECT_DOUBLE_EQ(l[0].montant, 0);
  // The print date is read from the application's clock, so the clock is frozen to get an exact
  // text, then released for the tests that follow. Single digits are padded: 9:07:03 gives
  // "09:07:03".
  horloge::fixer(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
  EXPECT_EQ(documentBon::dateImpression(), "2024-03-05 09:07:03");
  horloge::reinitialiser();
}

TEST_F(DocumentBons, EcranImprimeALOuvertureEtRevientAuPanier) {
  ligneBon("Ciment", 2, 5, "B1", "Kalala");
  ligneBon("Fer", 1, 5, "B9", "Mbuyi");
  // The print screen gets no argument: it finds the order to print through these two preferences,
  // which must be set before it is pushed.
  PreferencesStore::instance().setString("facture", "B1");
  PreferencesStore::instance().setString("fournisseur", "Kalala");
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  // A page is put under the print screen on purpose, so the final check on the depth shows that
  // going back to the basket clears the whole stack instead of popping one page.
  nav.push("HistoriqueBonScreen");
  auto* imp = qobject_cast<ImprimerBonScreen*>(nav.push("ImprimerBonScreen"));
  // Nothing has been clicked yet: this first print comes from opening the screen.
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 1; }));
  ASSERT_EQ(spool->travaux().size(), 1u);
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Bureau D-A5");
  const QByteArray pdf = dernierPdf();
  // An A5 page is 148 mm wide, and 148 / 25.4 × 72 is about 419.5 points; the tolerance absorbs
  // the rounding.
  EXPECT_NEAR(taillesPagesPdf(pdf).at(0).width(), 420, 1.5);
  if (pdftotextDisponible()) {
    EXPECT_TRUE(texte(pdf).contains("Fournisseur : Kalala"));
  }
  capturerBon(&nav, "impression");

  QTest::mouseClick(imp->findChild<QPushButton*>("imprimerBon"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 2; }));
  EXPECT_EQ(spool->travaux().size(), 2u);

  // A failing printer: the red toast, the screen stays.
  spool->echouent.insert("Bureau D-A5");
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  QTest::mouseClick(imp->findChild<QPushButton*>("imprimerBon"), Qt::LeftButton);
  // A failed print also counts as finished, so the counter reaches 3 and can be waited on whatever
  // the outcome.
  ASSERT_TRUE(attendreQue([&] { return imp->impressionsTerminees() == 3; }));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur : ")) << Avis::dernier().toStdString();
  EXPECT_EQ(nav.courant(), imp);

  QTest::mouseClick(imp->findChild<QPushButton*>("retourImprimerBon"), Qt::LeftButton);
  EXPECT_NE(courant<BonEntreesScreen>(nav), nullptr);
  EXPECT_EQ(nav.profondeur(), 1);
}

// Follows the history from loading to deletion and reprinting. An entry is one order number on one
// date, so order A, with lines on two days, gives two entries. The order of the steps matters: the
// deletion leaves two entries, and the reprint then relies on order B being the first of them.
TEST_F(DocumentBons, Historique) {
  // Order A: lines added on two days; order B in November; C of another branch with A's number.
  ligneBon("Ciment", 2, 5, "20261216100000", "Kalala Frères", "M1", "S1", "2026-12-15");
  ligneBon("Fer", 1, 10, "20261216100000", "Kalala Frères", "M1", "S1", "2026-12-16");
  ligneBon("Tôle", 4, 2.5, "20261120080000", "Mbuyi", "M1", "S1", "2026-11-20");
  ligneBon("Autre", 1, 99, "20261216100000", "Ailleurs", "M1", "S2", "2026-12-16");
  ligneBon("Ouverte", 1, 1);  // the open basket stays out
  ligneBon("Vide", 1, 1, "", "Sans numéro", "M1", "S1", "pas une date");

  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  auto* h = qobject_cast<HistoriqueBonScreen*>(nav.push("HistoriqueBonScreen"));
  // Four entries are two for A, one for B and one for the line without number; the open basket and
  // branch S2 are left out.
  ASSERT_TRUE(attendreQue([&] { return h->entrees().size() == 4; }));
  const auto& e = h->entrees();
  EXPECT_EQ(e[0].num, "20261216100000");
  EXPECT_EQ(e[0].date_operation, "2026-12-15");
  EXPECT_EQ(e[1].date_operation, "2026-12-16");
  using Totaux = QList<QPair<QString, double>>;
  // 2 × 5 + 1 × 10 = 20, although the first date alone holds 10.
  EXPECT_EQ(e[0].totaux, (Totaux{{"FC", 20}}));  // the whole order on each of its dates
  EXPECT_EQ(e[1].totaux, (Totaux{{"FC", 20}}));
  EXPECT_EQ(e[2].fournisseur, "Mbuyi");
  EXPECT_EQ(e[2].totaux, (Totaux{{"FC", 10}}));
  capturerBon(&nav, "historique");

  auto* recherche = h->findChild<QLineEdit*>("rechercheHistoriqueBon");
  // Number and date together identify an entry, since the number alone repeats for order A.
  const auto numeros = [&] {
    QStringList n;
    for (const auto& x : h->entreesAffichees()) n << x.num + "/" + x.date_operation;
    return n;
  };
  recherche->setText("2026-11");
  EXPECT_EQ(numeros(), QStringList{"20261120080000/2026-11-20"});
  // Capitals typed with an accent still find "Kalala Frères".
  recherche->setText("FRÈRES");
  EXPECT_EQ(h->entreesAffichees().size(), 2);
  // The search also matches inside the number: "1216" is found in 20261216100000, thus in both
  // entries of order A, but not in 20261120080000.
  recherche->setText("1216");
  EXPECT_EQ(h->entreesAffichees().size(), 2);
  recherche->setText("rien");
  EXPECT_TRUE(h->findChild<QWidget*>("videHistoriqueBon")->isVisible());

  // An entry without number opens nothing.
  recherche->setText("Sans numéro");
  ASSERT_EQ(h->entreesAffichees().size(), 1);
  // The actions are zones painted in the list rather than buttons, so the click is aimed at the
  // rectangle the screen gives for that row.
  QTest::mouseClick(h->liste()->viewport(), Qt::LeftButton, {}, h->zoneImprimer(0).center());
  EXPECT_EQ(Avis::dernier(), "Le numéro de facture est vide.");
  EXPECT_EQ(nav.courant(), h);

  // Deleting with a search typed: the order goes in this branch only, the full list comes back.
  recherche->setText("frères");
  // Row 1 is A's entry of 16 December, yet the whole order is deleted, so four entries become two.
  QTest::mouseClick(h->liste()->viewport(), Qt::LeftButton, {}, h->zoneSupprimer(1).center());
  ASSERT_TRUE(attendreQue([&] { return h->entrees().size() == 2; }));
  // The two remaining entries do not match "frères": the text stays in the field but no longer
  // filters after the reload.
  EXPECT_EQ(h->entreesAffichees().size(), 2);
  EXPECT_EQ(recherche->text(), "frères");
  EXPECT_TRUE(bons("num = '20261216100000' AND id_suc = 'S1'").isEmpty());
  EXPECT_EQ(bons("num = '20261216100000' AND id_suc = 'S2'").size(), 1);

  // The duplicate prints its own supplier, whatever was validated last.
  PreferencesStore::instance().setString("fournisseur", "Dernier");
  // Both preferences are set to another order, so a duplicate that trusted them would print the
  // wrong supplier and number.
  PreferencesStore::instance().setString("facture", "20261216100000");
  recherche->clear();
  ASSERT_EQ(h->entreesAffichees()[0].num, "20261120080000");
  QTest::mouseClick(h->liste()->viewport(), Qt::LeftButton, {}, h->zoneImprimer(0).center());
  auto* dup = courant<ImprimerBonEncoreScreen>(nav);
  ASSERT_NE(dup, nullptr);
  ASSERT_TRUE(attendreQue([&] { return dup->impressionsTerminees() == 1; }));
  if (pdftotextDisponible()) {
    const QString t = texte(dernierPdf());
    EXPECT_TRUE(t.contains("Fournisseur : Mbuyi")) << t.toStdString();
    EXPECT_TRUE(t.contains("Numéro : 20261120080000"));
    EXPECT_TRUE(t.contains("Tôle 4 2,50 10,00"));
  }
  // Coming back must find the same history screen, with its two entries still loaded.
  nav.back();
  EXPECT_EQ(nav.courant(), h);
  EXPECT_EQ(h->entrees().size(), 2);
}

TEST_F(DocumentBons, EchecDeChargementDeLHistorique) {
  // Dropping the table before the page opens makes its first load fail. The screen must then
  // report the error and show its empty state rather than wait for entries.
  semis(db).execute("DROP TABLE bons_commandes");
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  auto* h = qobject_cast<HistoriqueBonScreen*>(nav.push("HistoriqueBonScreen"));
  ASSERT_TRUE(attendreQue([&] {
    return Avis::dernier().startsWith("Erreur lors du chargement des bons : ");
  })) << Avis::dernier().toStdString();
  EXPECT_TRUE(h->entrees().isEmpty());
  EXPECT_TRUE(h->findChild<QWidget*>("videHistoriqueBon")->isVisible());
}

}  // namespace

}  // namespace bonTestDocument
