/*
 * Tests the stock counting screen: a typed count is saved after a delay, compared with the
 * theoretical stock, and turned into stock movements on validation. Each test lays its products,
 * opens the screen on an inventory created by the fixture, types through real key events and
 * checks labels and database together. The delay factor decides what is tested: a small one lets
 * the timed save run quickly, a huge one rules it out so that only validating or closing can have
 * saved the count.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/executor.h"
#include "core/horloge.h"
#include "ecrans_stock_fixture.h"
#include "stock/ecran_stock_commun.h"
#include "stock/inventaire_comptage_screen.h"
#include "stock/inventaire_service.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"

namespace {

using essaiStock::capturer;

class EcranComptage : public EcranStock {
 protected:
  void SetUp() override {
    EcranStock::SetUp();
    // Shortens the delays to a twentieth. The factor is global, so TearDown puts it back to 1 for
    // the tests that follow.
    horloge::setFacteurDelais(0.05);
    code = attendre(svc.creer("2024-06-10", "S1", {}));
  }
  void TearDown() override {
    horloge::setFacteurDelais(1);
    EcranStock::TearDown();
  }
  // Waits for a first page that is not empty, so at least one product must be laid before the
  // call.
  InventaireComptageScreen* ouvrir() {
    nav->push(new QWidget);  // the screen it was opened from
    auto* e = new InventaireComptageScreen(code, "S1");
    nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement() && !e->produits().isEmpty(); }));
    return e;
  }
  // Clears and types with key events, as a user would, so the field reacts to each keystroke.
  void taper(InventaireComptageScreen* e, const QString& bc, const QString& texte) {
    QLineEdit* c = e->champ(bc);
    c->selectAll();
    QTest::keyClick(c, Qt::Key_Backspace);
    QTest::keyClicks(c, texte);
  }
  double compteEnBase(const QString& bc) {
    const Rows r = db->rawQuery("SELECT stock_compte FROM inventaire_lignes WHERE barcode = ?", {bc});
    // -1 means that no line is stored, which keeps "not counted" apart from a count of 0.
    return r.isEmpty() ? -1 : r[0].value("stock_compte").toDouble();
  }
  QString theorique(InventaireComptageScreen* e, const QString& bc) {
    return enfant<QLabel>(e, "theorique_" + bc)->text();
  }
  InventaireService svc;
  QString code;
};

TEST_F(EcranComptage, SaisiesEnregistreesApresLeDelai) {
  produit("A", 0);
  mouvement({.barcode = "A", .qte = 4});
  produit("B", 0);
  mouvement({.barcode = "B", .qte = 10});
  auto* e = ouvrir();
  EXPECT_EQ(theorique(e, "A"), "Théorique: 4");

  // The comma is read as a decimal separator: 2.5 counted against 4 expected gives a gap of -1.5,
  // shown in red.
  taper(e, "A", "2,5");
  EXPECT_EQ(compteEnBase("A"), -1);  // nothing before the delay
  ASSERT_TRUE(attendreQue([&] { return compteEnBase("A") == 2.5; }));
  EXPECT_EQ(theorique(e, "A"), "Théorique: 4   Écart: -1,5");
  EXPECT_EQ(static_cast<TexteColore*>(enfant<QLabel>(e, "theorique_A"))->couleur(), ecranStock::rouge());

  for (const auto& [saisi, refus] :
       {std::pair{"abc", "Veuillez saisir un nombre valide"}, std::pair{"-3", "Ne peut pas être négatif"}}) {
    // Refused input shows its reason on the field and leaves the last good count, 2.5, both in the
    // database and in the screen's own lines.
    taper(e, "A", saisi);
    ASSERT_TRUE(attendreQue([&] { return erreurChamp::etiquette(e->champ("A")) != nullptr; })) << saisi;
    EXPECT_EQ(erreurChamp::etiquette(e->champ("A"))->text(), refus);
    EXPECT_EQ(compteEnBase("A"), 2.5) << saisi;
    EXPECT_EQ(e->lignes().value("A").value("stock_compte").toDouble(), 2.5) << saisi;
  }

  taper(e, "B", "10");
  ASSERT_TRUE(attendreQue([&] { return compteEnBase("B") == 10; }));
  // A count that matches still shows its gap, as +0 and in green. Both products are now counted
  // but only A differs, hence 2 counted and 1 gap.
  EXPECT_EQ(theorique(e, "B"), "Théorique: 10   Écart: +0");
  EXPECT_EQ(static_cast<TexteColore*>(enfant<QLabel>(e, "theorique_B"))->couleur(), ecranStock::vert());
  EXPECT_EQ(enfant<QLabel>(e, "compteurs")->text(), "Comptés: 2   Écarts: 1");
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "inventaire_comptage");
  }
}

TEST_F(EcranComptage, ProduitHorsDesPagesChargeesEtFinDeListe) {
  // Padding to two digits gives P00 to P49, so that searching "P07" finds exactly one product.
  for (int i = 0; i < 50; ++i) produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), 1);
  produit({.barcode = "HORS", .nature = QVariant()});  // never listed
  // ZZ has no product row and appears on no page, yet its stored line must be included in the
  // counters.
  attendre(svc.sauverLigne(code, "ZZ", "S1", "Ancien", 3, 1, 5));
  auto* e = ouvrir();
  EXPECT_EQ(e->produits().size(), 50);
  // The first page holds all 50 products, but the end is known only once a further load brings
  // nothing more.
  EXPECT_FALSE(e->finAtteinte());
  attendre(e->_chargerPage(false));
  EXPECT_TRUE(e->finAtteinte());
  EXPECT_EQ(e->produits().size(), 50);
  EXPECT_EQ(enfant<QLabel>(e, "compteurs")->text(), "Comptés: 1   Écarts: 1");

  enfant<QLineEdit>(e, "recherche")->setText("P07");
  ASSERT_TRUE(attendreQue([&] { return e->produits().size() == 1; }));
  // The search narrows the products shown, not the counters, which cover the whole inventory.
  EXPECT_EQ(enfant<QLabel>(e, "compteurs")->text(), "Comptés: 1   Écarts: 1");
}

TEST_F(EcranComptage, UnComptageTapeJusteAvantLaValidationEnFaitPartie) {
  produit("A", 0);
  mouvement({.barcode = "A", .qte = 10});
  auto* e = ouvrir();
  horloge::setFacteurDelais(1000);  // the save timer never fires by itself
  taper(e, "A", "7");
  QVariant reponse;
  // Connected before the click, so the answer cannot be missed. The page sends it once the
  // validation has been confirmed.
  QObject::connect(e, &PageReponse::repondu, [&](const QVariant& v) { reponse = v; });
  QTest::mouseClick(enfant<QPushButton>(e, "valider"), Qt::LeftButton);
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = essaiStock::dialogue("confirmerValidation")) != nullptr; }));
  EXPECT_TRUE(d->findChild<QLabel*>("texte")->text().startsWith("1 produit(s) compté(s), 1 écart(s)."));
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    capturer(nav.get(), "inventaire_comptage_validation", d);
  }
  QTest::mouseClick(d->findChild<QPushButton*>("confirmer"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return reponse.isValid(); }));
  EXPECT_TRUE(reponse.toBool());
  // Counting 7 where 10 were expected writes one movement of 7 − 10 = -3 and brings the product to
  // 7.
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire' AND qte = -3"), 1);
  EXPECT_DOUBLE_EQ(qteProduit("A"), 7);
}

// A count that cannot be read stops the validation on its product, never leaves it out in silence.
TEST_F(EcranComptage, UnComptageIllisibleArreteLaValidation) {
  produit("A", 0);
  mouvement({.barcode = "A", .qte = 10});
  produit("B", 0);
  mouvement({.barcode = "B", .qte = 4});
  auto* e = ouvrir();
  horloge::setFacteurDelais(1000);
  taper(e, "A", "7");
  // A is readable and B is not, which shows that the valid count is still saved although the
  // validation stops before its confirmation dialog.
  taper(e, "B", "sept");
  QTest::mouseClick(enfant<QPushButton>(e, "valider"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return BarreMessage::dernier().startsWith("Comptage invalide"); }));
  EXPECT_EQ(BarreMessage::dernier(),
            "Comptage invalide pour « Produit B » : corrigez-le ou videz-le avant de valider.");
  EXPECT_EQ(essaiStock::dialogue("confirmerValidation"), nullptr);
  EXPECT_EQ(compteEnBase("A"), 7);
  // The button must be usable again, so that the user can correct B and validate once more.
  EXPECT_TRUE(enfant<QPushButton>(e, "valider")->isEnabled());
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire'"), 0);
}

TEST_F(EcranComptage, FermerAvecUneSaisieEnAttenteLEnregistre) {
  produit("A", 0);
  auto* e = ouvrir();
  horloge::setFacteurDelais(1000);
  taper(e, "A", "4");
  // With the timer out of reach, only closing the page can have written the 4.
  nav->back();
  ASSERT_TRUE(attendreQue([&] { return compteEnBase("A") == 4; }));
}

TEST_F(EcranComptage, ValiderSansComptageAvertit) {
  produit("A", 0);
  auto* e = ouvrir();
  QTest::mouseClick(enfant<QPushButton>(e, "valider"), Qt::LeftButton);
  // Waits for the attempt to end before looking for the warning; the dialog must not have opened.
  ASSERT_TRUE(attendreQue([&] { return !e->validation(); }));
  EXPECT_EQ(BarreMessage::dernier(), "Comptez au moins un produit avant de valider");
  EXPECT_EQ(essaiStock::dialogue("confirmerValidation"), nullptr);
}

}  // namespace
