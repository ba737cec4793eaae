#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/preferences_store.h"
#include "support/fixtures.h"
#include "ui/erreur_champ.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/feuille_vente_par_total.h"

namespace {

// The keypad writes what it is given: a third decimal or an absurd sum is said, and nothing is
// added; "1.5" still sells.
TEST(MontantsSaisisVente, ClavierDuMontantAPayer) {
  const struct {
    const char* touches;
    const char* banniere;
    bool ajout;
  } cas[] = {
      {"1.005", "Montant à payer : deux décimales au plus.", false},
      {"9999999999999", "Montant à payer : le montant est trop élevé.", false},
      {"1.5", "≈ 0.150 unité(s)", true},
  };
  for (const auto& c : cas) {
    FeuilleVenteParTotal f({"Savon", 10, 0, 0, 100, "Produit", "USD", false});
    for (const QChar t : QString::fromLatin1(c.touches)) f._tape(QString(t));
    EXPECT_EQ(f.findChild<QLabel*>("banniereTotal")->text(), QString::fromUtf8(c.banniere)) << c.touches;
    EXPECT_EQ(f.findChild<QPushButton*>("ajouterTotal")->isEnabled(), c.ajout) << c.touches;
    f._valider();
    EXPECT_EQ(f.quantite().has_value(), c.ajout) << c.touches;
  }
}

class MontantsSaisisEditeur : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    PreferencesStore::instance().setString("tva", "oui");  // may grant discounts
  }
  struct Rendu {
    bool appele = false;
    double q = 0, remise = 0, prix = 0;
  };
  static DialogueModifierProduit::Entrees entrees() {
    DialogueModifierProduit::Entrees e;
    e.produit = "Savon";
    e.qte = 3;
    e.remise = 10;  // over 3 units: 3.333… each
    e.pv = 100;
    e.prixGros = 100;
    e.stock = 10;
    e.nature = "Produit";
    e.prixModifiable = true;
    return e;
  }
  std::unique_ptr<DialogueModifierProduit> ouvrir(Rendu& r) {
    auto d = std::make_unique<DialogueModifierProduit>(entrees(),
                                                       [&r](double q, double remise, double prix, bool) {
                                                         r = {true, q, remise, prix};
                                                       });
    d->show();
    return d;
  }
};

// The line's discount and price are amounts: refused by name, the line left as it was. A discount
// per unit shown with more decimals than anyone types is kept while untouched.
TEST_F(MontantsSaisisEditeur, RemiseEtPrixParLeLecteur) {
  const struct {
    const char* champ;
    const char* saisi;
    const char* refus;
  } cas[] = {
      {"champRemise", "-5", "Remise : un montant ne peut pas être négatif."},
      {"champRemise", "0,001", "Remise : deux décimales au plus."},
      {"champPrix", "-5000", "Prix de vente : un montant ne peut pas être négatif."},
      {"champPrix", "cent", "Prix de vente : « cent » n'est pas un nombre."},
  };
  for (const auto& c : cas) {
    Rendu r;
    auto d = ouvrir(r);
    auto* champ = d->findChild<QLineEdit*>(QString::fromLatin1(c.champ));
    champ->clear();
    QTest::keyClicks(champ, QString::fromUtf8(c.saisi));
    d->valider();
    EXPECT_FALSE(r.appele) << c.saisi;
    ASSERT_NE(erreurChamp::etiquette(champ), nullptr) << c.saisi;
    EXPECT_EQ(erreurChamp::etiquette(champ)->text(), QString::fromUtf8(c.refus));
  }

  Rendu r;
  auto d = ouvrir(r);
  d->valider();
  ASSERT_TRUE(r.appele);
  EXPECT_DOUBLE_EQ(r.remise * r.q, 10) << "the basket's discount, unchanged";
  Rendu r2;
  auto d2 = ouvrir(r2);
  auto* prix = d2->findChild<QLineEdit*>(QStringLiteral("champPrix"));
  prix->clear();
  QTest::keyClicks(prix, QStringLiteral("1 500,50"));
  d2->valider();
  ASSERT_TRUE(r2.appele);
  EXPECT_DOUBLE_EQ(r2.prix, 1500.5);
}

}  // namespace
