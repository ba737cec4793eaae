/*
 * Tests what the pro-forma edit dialog accepts and hands to its save callback, without any basket
 * or screen around it. Each dialog opens on 3 units at 100 with a discount of 10 in all, and the
 * callback stores what it receives in an optional. An optional still empty after the click means
 * the entry was refused.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/preferences_store.h"
#include "proforma/modifier_proforma_dialog.h"
#include "support/droit_remise_essai.h"
#include "support/fixtures.h"
#include "ui/erreur_champ.h"

namespace {

class MontantsSaisisProforma : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    PreferencesStore::instance().setString(QStringLiteral("modifier_vente"), QStringLiteral("oui"));
  }
  // Three units discounted 10 in all: 3.333… each, more decimals than anyone types.
  std::unique_ptr<ModifierProformaDialog> ouvrir(std::optional<SaisieProforma>& recu) {
    ProduitProforma p;
    p.id = 7;
    p.produit = QStringLiteral("Ciment");
    p.pv = 100;
    FiguresProforma f;
    f.totalCount = 3;
    f.Remise = 10;
    auto d = std::make_unique<ModifierProformaDialog>(p, f, [&recu](SaisieProforma s) -> QCoro::Task<> {
      recu = s;
      co_return;
    });
    d->show();
    return d;
  }
};

// Discount and price are amounts, the quantity a count that cannot be negative: each refusal
// names its field and nothing is handed to the save.
TEST_F(MontantsSaisisProforma, RefusParChampEtRemiseInchangeeGardee) {
  // A pointer to the field's accessor lets one loop type into a different field for each row.
  const struct {
    QLineEdit* (ModifierProformaDialog::*champ)() const;
    const char* saisi;
    const char* refus;
  } cas[] = {
      {&ModifierProformaDialog::champRemise, "-5", "Remise : un montant ne peut pas être négatif."},
      {&ModifierProformaDialog::champRemise, "0,001", "Remise : deux décimales au plus."},
      {&ModifierProformaDialog::champPrix, "-5000", "Prix de vente : un montant ne peut pas être négatif."},
      {&ModifierProformaDialog::champPrix, "abc", "Prix de vente : « abc » n'est pas un nombre."},
      {&ModifierProformaDialog::champQuantite, "-2", "Ne peut pas être négatif"},
  };
  for (const auto& c : cas) {
    std::optional<SaisieProforma> recu;
    auto d = ouvrir(recu);
    QLineEdit* champ = (d.get()->*c.champ)();
    champ->setText(QString::fromUtf8(c.saisi));
    d->boutonModifier()->click();
    // Pending events are run first, so that a save started late would be seen too.
    epuiserEvenements();
    EXPECT_FALSE(recu) << c.saisi;
    ASSERT_NE(erreurChamp::etiquette(champ), nullptr) << c.saisi;
    EXPECT_EQ(erreurChamp::etiquette(champ)->text(), QString::fromUtf8(c.refus));
  }

  std::optional<SaisieProforma> recu;
  auto d = ouvrir(recu);
  d->boutonModifier()->click();
  epuiserEvenements();
  ASSERT_TRUE(recu);
  // Saving untouched must give back 10 / 3 in full: reading a rounded 3,33 from the field would
  // make 9.99 for the three units.
  EXPECT_DOUBLE_EQ(recu->remise * recu->quantite, 10) << "the lines' discount, unchanged";
  std::optional<SaisieProforma> recu2;
  auto d2 = ouvrir(recu2);
  // The space between thousands is accepted along with the decimal comma.
  d2->champPrix()->setText(QStringLiteral("1 500,50"));
  d2->boutonModifier()->click();
  epuiserEvenements();
  ASSERT_TRUE(recu2);
  EXPECT_DOUBLE_EQ(recu2->prix, 1500.5);
}

// "Accorder des remises" (flag `tva`, the Admin always): without it the discount cannot be typed and
// the lines keep theirs.
TEST_F(MontantsSaisisProforma, RemiseSelonLeDroit) {
  for (const CasDroitRemise& c : kCasDroitRemise) {
    SCOPED_TRACE(c.nom());
    // The right is applied before the dialog is built, since the field is expected to be enabled
    // or not from the start.
    appliquerDroitRemise(c);
    std::optional<SaisieProforma> recu;
    auto d = ouvrir(recu);
    QLineEdit* remise = d->champRemise();
    EXPECT_EQ(remise->isEnabled(), c.accorde);
    remise->setFocus();
    // Real keys are sent because setText() would fill a disabled field as well.
    QTest::keyClick(remise, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(remise, "4");
    d->boutonModifier()->click();
    epuiserEvenements();
    ASSERT_TRUE(recu);
    // With the right, 4 per unit × 3 units = 12; without it, the keys change nothing and the
    // original 10 remains.
    EXPECT_DOUBLE_EQ(recu->remise * recu->quantite, c.accorde ? 12 : 10);
  }
}

}  // namespace
