/*
 * Checks how typed amounts are read on the sale sheet and in the service dialog. A bad amount is
 * refused with one message, given both as the last notice and on a label tied to the field, while
 * the window stays open and no row is written. The sale test then types a good discount in the
 * same sheet and follows it through to the saved sale.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "salon_support.h"
#include "secteurs/salon/raccordement_salon.h"
#include "secteurs/salon/services_salon_screen.h"
#include "secteurs/salon/vente_service_salon_screen.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

class MontantsSaisisSalon : public TestSalon {
 protected:
  void SetUp() override {
    TestSalon::SetUp();
    raccorderSalon();
    // Status "0" with the firm and branch of the preferences makes this a service the sale screen
    // lists, and the only one, so the test can take the first entry. Its price of 2000 is the base
    // of the discount sums.
    DatabaseService::instance().insert("services_salon", {{"nom_service", "Mariage"},
                                                          {"categorie", "Coiffure"},
                                                          {"prix", 2000.0},
                                                          {"idm", "M1"},
                                                          {"id_suc", "S1"},
                                                          {"status", "0"},
                                                          {"iu", "SV1"},
                                                          {"devise", "USD"}});
  }
};

// The discount typed on a sale: refused with its reason and nothing sold, or read as written.
TEST_F(MontantsSaisisSalon, RemiseDeLaVente) {
  auto* e = ouvrir<VenteServiceSalonScreen>();
  ASSERT_EQ(e->services().size(), 1);
  QDialog* f = e->_openBottomSheet(e->services()[0]);
  auto* remise = f->findChild<QLineEdit*>("remise");
  auto* total = f->findChild<QLabel*>("total");
  ASSERT_TRUE(total);
  // Each value breaks one rule: "-45,5" is a proper number but for its sign, and "0,001" is
  // positive but has three decimals.
  for (const auto& [saisi, refus] :
       {std::pair{"-45,5", "Remise (montant) : un montant ne peut pas être négatif."},
        std::pair{"abc", "Remise (montant) : « abc » n'est pas un nombre."},
        std::pair{"0,001", "Remise (montant) : deux décimales au plus."}}) {
    remise->setText(QString::fromUtf8(saisi));
    EXPECT_EQ(total->text(), QString()) << saisi;  // no total computed without the discount
    cliquer(f, "enregistrer");
    epuiserEvenements();
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(refus));
    // The sheet stays open from one value to the next, so the label has to change to the new
    // reason and not keep the previous one.
    ASSERT_TRUE(erreurChamp::etiquette(remise)) << saisi;
    EXPECT_EQ(erreurChamp::etiquette(remise)->text(), QString::fromUtf8(refus));
    EXPECT_TRUE(f->isVisible());
  }
  EXPECT_EQ(nombre("ventes"), 0);
  // The space groups thousands and the comma marks decimals, so this reads as 1500.5. The total
  // becomes 2000 - 1500.5 = 499.5, shown with a no-break space before the currency.
  remise->setText("1 500,50");
  EXPECT_EQ(total->text(), "499,50\u00a0USD");
  cliquer(f, "enregistrer");
  ASSERT_TRUE(attendreQue([&] { return _nav->courant()->objectName() == "ImpressionVenteSalon"; }));
  const Row v = DatabaseService::instance().rawQuery("SELECT remise, tot_pv FROM ventes").value(0);
  EXPECT_EQ(v.value("remise").toDouble(), 1500.5);
  // tot_pv keeps the price before the discount, so whoever reads the table has to subtract remise
  // to get the 499.5 paid.
  EXPECT_EQ(v.value("tot_pv").toDouble(), 2000.0);
}

// The price and the two shares of a service: refused with the field and the reason, the dialog kept.
TEST_F(MontantsSaisisSalon, PrixEtPartsDuService) {
  auto* e = ouvrir<ServicesSalonScreen>();
  // Each case has one bad value, the others being valid or empty, so the message can only come
  // from the field named in champ.
  const struct {
    const char *prix, *coiffeur, *proprietaire, *champ, *refus;
  } cas[] = {
      {"12,345", "", "", "prix", "Prix : deux décimales au plus."},
      {"10", "abc", "", "pourcentageCoiffeur", "% Coiffeur : « abc » n'est pas un nombre."},
      {"10", "", "cent", "pourcentageProprietaire", "% Propriétaire : « cent » n'est pas un nombre."},
      {"10", "12,345", "", "pourcentageCoiffeur", "% Coiffeur : deux décimales au plus."},
  };
  for (const auto& c : cas) {
    e->_showAddDialog();
    QDialog* d = fenetreOuverte("dialogueAjout");
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("nom")->setText("Tresses");
    d->findChild<QLineEdit*>("prix")->setText(c.prix);
    d->findChild<QLineEdit*>("pourcentageCoiffeur")->setText(c.coiffeur);
    d->findChild<QLineEdit*>("pourcentageProprietaire")->setText(c.proprietaire);
    cliquer(d, "ajouterService");
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(c.refus));
    ASSERT_TRUE(erreurChamp::etiquette(d->findChild<QLineEdit*>(c.champ))) << c.champ;
    EXPECT_TRUE(d->isVisible());
    // A refusal leaves the dialog open. It is closed and waited for, or the next turn could find
    // this one by its name instead of the new one.
    d->close();
    ASSERT_TRUE(attendreQue([] { return !fenetreOuverte("dialogueAjout"); }));
  }
  EXPECT_EQ(nombre("services_salon", "nom_service = 'Tresses'"), 0);
}
