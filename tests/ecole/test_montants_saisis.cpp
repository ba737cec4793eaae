/*
 * Drives two school screens with amounts typed by hand, the yearly fee scale and the reduction
 * dialog, and checks what each accepts or refuses. Both tests set the text of a field, click the
 * apply button found by its object name, then read the message kept on the field. A refused text
 * must leave nothing applied. An accepted one may have a space between thousands and a comma
 * before the decimals.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "secteurs/ecole/baremes_frais_annee.h"
#include "secteurs/ecole/remise_dialog.h"
#include "structure_support.h"
#include "support/fixtures.h"
#include "ui/barre_message.h"

class MontantsSaisisEcole : public TestStructureEcole {};

// A scale line's amount typed wrong stops the whole scale before its confirmation: nothing written.
TEST_F(MontantsSaisisEcole, BaremeRefuseAvantLaConfirmation) {
  semer("anneescolaire", {{"nom", "2026-2027"}, {"code", "2026-2027"}});
  semer("inscriptions_ecole", {{"iu", "INS1"},
                               {"matricule", "P1"},
                               {"nom_complet", "P1"},
                               {"annee_scolaire", "2026-2027"},
                               {"classe", "C1"},
                               {"statut", "inscrit"},
                               {"frais_detail", ""}});
  auto* e = new BaremesFraisAnneeScreen;
  _nav->push(e);
  // The screen loads asynchronously, so its lines can be read only once it is ready and no longer
  // loading; the field pointer taken below comes from them.
  ASSERT_TRUE(attendreQue([e] { return e->pret() && !e->chargement(); }));
  ASSERT_FALSE(e->lignes().isEmpty());
  QLineEdit* montant = e->lignes().first().montant;
  // One field serves all three texts, so each refusal must replace the message left by the one
  // before.
  for (const auto& [saisi, refus] :
       {std::pair{"-45,5", "Montant de l'époque : un montant ne peut pas être négatif."},
        std::pair{"abc", "Montant de l'époque : « abc » n'est pas un nombre."},
        std::pair{"0,001", "Montant de l'époque : deux décimales au plus."}}) {
    montant->setText(QString::fromUtf8(saisi));
    e->findChild<QPushButton*>("appliquerBareme")->click();
    epuiserEvenements();
    EXPECT_EQ(dialogue("confirmerBareme"), nullptr) << saisi;
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(refus));
    EXPECT_EQ(erreurChampTexte(montant), QString::fromUtf8(refus));
    EXPECT_TRUE(e->bareme().isEmpty()) << saisi;
  }
  EXPECT_EQ(lignesLocales("SELECT frais_detail FROM inscriptions_ecole").value(0).value("frais_detail"), "");
  montant->setText(QStringLiteral("1 500,50"));
  ASSERT_EQ(e->bareme().size(), 1);
  EXPECT_EQ(e->bareme().first().value("montant").toDouble(), 1500.5);
}

// The value of a reduction is held to its kind: an amount off the full price, or a share of at most
// 100 %. A refused value keeps the dialog open with the field marked.
TEST_F(MontantsSaisisEcole, ValeurDeLaReduction) {
  struct Cas {
    const char* type;
    const char* saisi;
    const char* refus;  // empty: applied
    double net;
  };
  // Where a refusal is expected, net stays 0 and is not read. From a full price of 2000, an amount
  // of 1500.50 leaves 499.5 and a share of 12.5 % leaves 2000 - 250 = 1750.
  const Cas cas[] = {
      {"montant", "-45,5", "Montant fixe déduit : un montant ne peut pas être négatif.", 0},
      {"montant", "abc", "Montant fixe déduit : « abc » n'est pas un nombre.", 0},
      {"montant", "", "Montant fixe déduit : montant requis.", 0},
      {"montant", "0,001", "Montant fixe déduit : deux décimales au plus.", 0},
      {"pct", "150", "Pourcentage (%) : le montant est trop élevé.", 0},
      {"pct", "-10", "Pourcentage (%) : un montant ne peut pas être négatif.", 0},
      {"montant", "1 500,50", "", 499.5},
      {"pct", "12,5", "", 1750},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.type) + " " + c.saisi);
    DialogueRemise d({{"code", "FRSC"}, {"plein", 2000.0}, {"devise", "USD"}}, nullptr);
    d.choix(QString::fromLatin1(c.type));
    // Each kind has a field of its own. The std::string makes this a comparison of text; two const
    // char* would compare addresses.
    QLineEdit* champ = d.findChild<QLineEdit*>(c.type == std::string("pct") ? "valeurPct" : "valeurMontant");
    champ->setText(QString::fromUtf8(c.saisi));
    d.findChild<QAbstractButton*>("appliquerRemise")->click();
    if (*c.refus) {
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(erreurChampTexte(champ), QString::fromUtf8(c.refus));
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_DOUBLE_EQ(d.apercu(), c.net);
    }
  }
}
