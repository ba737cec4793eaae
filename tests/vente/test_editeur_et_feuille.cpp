#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/montants.h"
#include "core/preferences_store.h"
#include "support/droit_remise_essai.h"
#include "support/fixtures.h"
#include "ui/erreur_champ.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/feuille_vente_par_total.h"

namespace {

struct Rendu {
  bool appele = false;
  double q = 0, remise = 0, prix = 0;
  bool gros = false;
  QString lot, date;
};

class Editeur : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    PreferencesStore::instance().setString("tva", "oui");
  }
  DialogueModifierProduit::Entrees entrees() {
    DialogueModifierProduit::Entrees e;
    e.produit = "Savon";
    e.qte = 2;
    e.pv = 100;
    e.prixGros = 100;
    e.stock = 10;
    e.nature = "Produit";
    e.qteParGros = 6;
    e.prixModifiable = true;
    return e;
  }
  std::unique_ptr<DialogueModifierProduit> ouvrir(const DialogueModifierProduit::Entrees& e, Rendu& r,
                                                  bool avecLot = false) {
    DialogueModifierProduit::OnValiderAvecLot lot;
    if (avecLot)
      lot = [&r](double q, double remise, double prix, bool gros, const QString& l, const QString& d) {
        r = {true, q, remise, prix, gros, l, d};
      };
    auto d = std::make_unique<DialogueModifierProduit>(
        e,
        [&r](double q, double remise, double prix, bool gros) { r = {true, q, remise, prix, gros, {}, {}}; },
        lot);
    d->show();
    return d;
  }
  static QLineEdit* champ(QWidget* d, const char* nom) { return d->findChild<QLineEdit*>(nom); }
  static void saisir(QLineEdit* c, const QString& t) {
    c->clear();
    QTest::keyClicks(c, t);
  }
};

TEST_F(Editeur, ControleDeQuantite) {
  const struct {
    bool gros;
    const char* saisie;
    bool accepte;
  } cas[] = {{false, "12", true}, {false, "12.5", false}, {false, "12,5", false}, {false, "2,5", true},
             {true, "2", true},   {true, "3", false},     {false, "0", true},     {false, "-1", false}};
  for (const auto& c : cas) {
    auto e = entrees();
    if (c.gros) {
      e.prixGros = 550;
      PreferencesStore::instance().setString("vente_gros_detail", "oui");
    } else {
      PreferencesStore::instance().setString("vente_gros_detail", "non");
    }
    Rendu r;
    auto d = ouvrir(e, r);
    saisir(champ(d.get(), "champQuantite"), c.saisie);
    d->valider();
    EXPECT_EQ(r.appele, c.accepte) << c.saisie;
    EXPECT_EQ(d->result() == QDialog::Accepted, c.accepte) << c.saisie;
    if (!c.accepte) {
      EXPECT_EQ(d->erreurQuantite(), "Quantité invalide") << c.saisie;
    }
  }
}

TEST_F(Editeur, MessageEnDirectEtSansControle) {
  Rendu r;
  auto d = ouvrir(entrees(), r);
  saisir(champ(d.get(), "champQuantite"), "13");
  EXPECT_EQ(d->erreurQuantite(), "Quantité max: 12");
  saisir(champ(d.get(), "champQuantite"), "4");
  EXPECT_EQ(d->erreurQuantite(), "");
  for (const bool service : {true, false}) {
    auto e = entrees();
    if (service)
      e.nature = "Service";
    else
      e.venteSansStock = true;
    Rendu r2;
    auto d2 = ouvrir(e, r2);
    // Below zero is no quantity, whether the stock is checked or not.
    saisir(champ(d2.get(), "champQuantite"), "-3");
    d2->valider();
    EXPECT_FALSE(r2.appele);
    EXPECT_EQ(d2->erreurQuantite(), "Quantité invalide");
    saisir(champ(d2.get(), "champQuantite"), "500");
    EXPECT_EQ(d2->erreurQuantite(), "");
    d2->valider();
    EXPECT_TRUE(r2.appele);
    EXPECT_DOUBLE_EQ(r2.q, 500);
  }
}

TEST_F(Editeur, OuvertureEnGrosEtBascule) {
  PreferencesStore::instance().setString("vente_gros_detail", "oui");
  auto e = entrees();
  e.qte = 24;
  e.qteParGros = 12;
  e.prixGros = 1100;
  e.stock = 100;
  Rendu r;
  auto d = ouvrir(e, r);
  EXPECT_EQ(champ(d.get(), "champQuantite")->text(), "2");
  EXPECT_EQ(champ(d.get(), "champPrix")->text(), montants::formatQuantiteFr(1100));
  // Packs typed, the limit in packs: 124 units are 10,333 packs of 12.
  saisir(champ(d.get(), "champQuantite"), "11");
  EXPECT_EQ(d->erreurQuantite(), "Quantité max: " + montants::formatQuantiteFr(124.0 / 12));
  saisir(champ(d.get(), "champQuantite"), "2");
  auto* caseGros = d->findChild<QCheckBox*>("caseGros");
  ASSERT_NE(caseGros, nullptr);
  EXPECT_TRUE(caseGros->isChecked());
  EXPECT_EQ(caseGros->text(), "Désactiver le prix de gros");
  caseGros->click();
  EXPECT_EQ(champ(d.get(), "champPrix")->text(), "100");
  EXPECT_EQ(champ(d.get(), "champQuantite")->text(), "2");
  EXPECT_EQ(caseGros->text(), "Appliquer le prix de gros");

  // Same prices: no check box and never wholesale.
  auto egal = entrees();
  Rendu r2;
  auto d2 = ouvrir(egal, r2);
  EXPECT_EQ(d2->findChild<QCheckBox*>("caseGros"), nullptr);
  d2->valider();
  EXPECT_FALSE(r2.gros);
}

// "Accorder des remises" (flag `tva`): without it the line keeps its discount, whatever is typed.
TEST_F(Editeur, RemiseSelonLeDroit) {
  for (const CasDroitRemise& c : kCasDroitRemise) {
    SCOPED_TRACE(c.nom());
    appliquerDroitRemise(c);
    auto e = entrees();
    e.remise = 20;  // 10 per unit over the 2 units
    Rendu r;
    auto d = ouvrir(e, r);
    auto* remise = champ(d.get(), "champRemise");
    EXPECT_EQ(remise->isEnabled(), c.accorde);
    remise->setFocus();
    QTest::keyClick(remise, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(remise, "4");
    d->valider();
    ASSERT_TRUE(r.appele);
    EXPECT_DOUBLE_EQ(r.remise, c.accorde ? 4 : 10);
  }
}

TEST_F(Editeur, RemiseParUniteEtVirguleDecimale) {
  auto e = entrees();
  e.qte = 4;
  e.remise = 20;  // basket discount over 4 units
  e.remiseProduit = 3;
  Rendu r;
  auto d = ouvrir(e, r);
  EXPECT_EQ(champ(d.get(), "champRemise")->text(), "5");
  d->valider();  // unchanged: 4 x 5 keeps the basket's 20
  EXPECT_DOUBLE_EQ(r.remise, 5);

  e.remise = 0;
  Rendu r2;
  auto d2 = ouvrir(e, r2);
  EXPECT_EQ(champ(d2.get(), "champRemise")->text(), "3");
  saisir(champ(d2.get(), "champPrix"), "2,5");
  champ(d2.get(), "champRemise")->clear();
  d2->valider();
  EXPECT_DOUBLE_EQ(r2.prix, 2.5);
  EXPECT_DOUBLE_EQ(r2.remise, 0);  // an emptied field keeps the fallback, the line's 0

  // A text that is no number keeps the dialog open with a message under that field.
  Rendu r3;
  auto d3 = ouvrir(e, r3);
  saisir(champ(d3.get(), "champRemise"), "abc");
  d3->valider();
  EXPECT_FALSE(r3.appele);
  ASSERT_NE(erreurChamp::etiquette(champ(d3.get(), "champRemise")), nullptr);
  EXPECT_FALSE(erreurChamp::etiquette(champ(d3.get(), "champRemise"))->text().isEmpty());

  // Emptied quantity: the basket quantity.
  Rendu r4;
  auto d4 = ouvrir(e, r4);
  champ(d4.get(), "champQuantite")->clear();
  d4->valider();
  EXPECT_DOUBLE_EQ(r4.q, 4);
}

TEST_F(Editeur, ChoixDuLot) {
  auto e = entrees();
  e.lots = {{"A12", "2025-03-01", 20}, {"B7", "", 5}, {"C3", "2024-12-01", 2.5}};
  Rendu sans;
  auto d0 = ouvrir(e, sans);
  EXPECT_EQ(d0->findChild<QComboBox*>("choixLot"), nullptr);  // no lot action, no picker

  Rendu r;
  auto d = ouvrir(e, r, true);
  auto* lots = d->findChild<QComboBox*>("choixLot");
  ASSERT_NE(lots, nullptr);
  // The first to expire first, the lot without a date last.
  ASSERT_EQ(lots->count(), 4);
  EXPECT_EQ(lots->itemText(0), "Automatique (recommandé)");
  EXPECT_EQ(lots->itemText(1), "Lot C3 — exp. 2024-12-01 (2,5)");
  EXPECT_EQ(lots->itemText(2), "Lot A12 — exp. 2025-03-01 (20)");
  EXPECT_EQ(lots->itemText(3), "Lot B7 (5)");
  d->valider();
  EXPECT_EQ(r.lot, "");
  EXPECT_EQ(r.date, "");
  Rendu r2;
  auto d2 = ouvrir(e, r2, true);
  d2->findChild<QComboBox*>("choixLot")->setCurrentIndex(2);
  d2->valider();
  EXPECT_EQ(r2.lot, "A12");
  EXPECT_EQ(r2.date, "2025-03-01");
}

FeuilleVenteParTotal::Produit produitTotal(double pv, double tva, double remise, double stock = 100,
                                           const QString& nature = "Produit", bool manque = false) {
  return {"Savon", pv, remise, tva, stock, nature, "USD", manque};
}

QString banniere(FeuilleVenteParTotal& f) { return f.findChild<QLabel*>("banniereTotal")->text(); }
bool ajoutPossible(FeuilleVenteParTotal& f) { return f.findChild<QPushButton*>("ajouterTotal")->isEnabled(); }
void taper(FeuilleVenteParTotal& f, const QString& touches) {
  for (const QChar c : touches) f._tape(QString(c));
}

TEST(VenteParTotal, QuantiteDuMontant) {
  FeuilleVenteParTotal f(produitTotal(300, 16, 20));
  EXPECT_DOUBLE_EQ(f.prixNet(), 328.0);
  EXPECT_EQ(banniere(f), "Saisissez le montant demandé par le client.");
  EXPECT_FALSE(ajoutPossible(f));
  taper(f, "1000");
  EXPECT_EQ(banniere(f), "≈ 3.049 unité(s)");
  EXPECT_TRUE(ajoutPossible(f));
  f._valider();
  ASSERT_TRUE(f.quantite());
  EXPECT_DOUBLE_EQ(*f.quantite(), 3.048780487804878);
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(VenteParTotal, BannieresEtStock) {
  const struct {
    FeuilleVenteParTotal::Produit p;
    const char* montant;
    const char* attendu;
    bool ajout;
  } cas[] = {
      {produitTotal(100, 0, 100), "500", "Prix unitaire invalide : vente impossible.", false},
      {produitTotal(10, 0, 0, 2), "25", "Stock insuffisant : 2 disponible(s).", false},
      {produitTotal(10, 0, 0, 2), "20", "≈ 2.000 unité(s)", true},
      {produitTotal(10, 0, 0, 2, "Produit", true), "25", "≈ 2.500 unité(s)", true},
      {produitTotal(10, 0, 0, 0, "Service"), "25", "≈ 2.500 prestation(s)", true},
      {produitTotal(10, 0, 0, 0, "Consommable"), "5", "≈ 0.500 prestation(s)", true},
      {produitTotal(10, 0, 0, 0, ""), "5", "≈ 0.500 prestation(s)", true},
  };
  for (const auto& c : cas) {
    FeuilleVenteParTotal f(c.p);
    taper(f, c.montant);
    EXPECT_EQ(banniere(f), QString::fromUtf8(c.attendu)) << c.montant;
    EXPECT_EQ(ajoutPossible(f), c.ajout) << c.attendu;
  }
  FeuilleVenteParTotal service(produitTotal(10, 16, 1, 0, "Service"));
  const QString detail = service.findChild<QLabel*>("detailProduitTotal")->text();
  EXPECT_EQ(detail, "PU : 10,00\u00a0USD  •  TVA 16 %  •  Remise 1,00");
  FeuilleVenteParTotal produit(produitTotal(10, 0, 0, 3.5));
  EXPECT_EQ(produit.findChild<QLabel*>("detailProduitTotal")->text(), "PU : 10,00\u00a0USD  •  Stock 3,5");
}

TEST(VenteParTotal, Clavier) {
  FeuilleVenteParTotal f(produitTotal(10, 0, 0));
  f._tape(".");
  EXPECT_EQ(f.montantTexte(), "0.");
  f._efface();
  f._efface();
  EXPECT_EQ(f.montantTexte(), "0");
  f._tape("0");
  EXPECT_EQ(f.montantTexte(), "0");
  f.findChild<QPushButton*>("touche_7")->click();
  EXPECT_EQ(f.montantTexte(), "7");
  f._tape(".");
  f._tape(".");
  f._tape("5");
  EXPECT_EQ(f.montantTexte(), "7.5");
  f.findChild<QPushButton*>("toucheEffacer")->click();
  f._efface();
  f._efface();
  EXPECT_EQ(f.montantTexte(), "0");
  // Dismissed: nothing comes back.
  f.reject();
  EXPECT_FALSE(f.quantite());
}

}  // namespace
