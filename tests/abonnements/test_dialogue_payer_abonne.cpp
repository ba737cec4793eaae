/*
 * Checks the dialog that pays what a subscriber still owes. The fixture opens it on three unpaid
 * lines, which it groups into one amount field per currency; valider() then either accepts the
 * dialog or leaves it open with a notice. The single test works on that one dialog from start to
 * end, so the texts and the payment mode left by a step carry over to the next.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "secteurs/abonnements/dialogue_payer_abonne.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/theme.h"

namespace {
class DialoguePayerAbonneTest : public TestDonnees {
 protected:
  // The currency goes into c before the dialog is built, as the line with an empty one falls back
  // on it.
  void SetUp() override {
    TestDonnees::SetUp();
    c.devise = "FC";
    d = std::make_unique<DialoguePayerAbonne>(Row{{"iu", "A1"}, {"nom", "Zoé Kabila"}},
                                              Rows{{{"id", 3},
                                                    {"montant", 5000},
                                                    {"devise", ""},
                                                    {"date_operation", "2026-12-03"},
                                                    {"heure_operation", "09:00"}},
                                                   {{"id", 2},
                                                    {"montant", 20},
                                                    {"devise", "USD"},
                                                    {"date_operation", "2026-12-02"},
                                                    {"heure_operation", "10:00"}},
                                                   {{"id", 1},
                                                    {"montant", 10.5},
                                                    {"devise", "USD"},
                                                    {"date_operation", "2026-12-01"},
                                                    {"heure_operation", "11:00"}}},
                                              c);
    d->show();
  }
  // The dialog goes before the base teardown, so it does not outlive the data set up there.
  void TearDown() override {
    d.reset();
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // Gives null for a currency in which no line is due.
  QLineEdit* champ(const char* devise) {
    return d->findChild<QLineEdit*>(QStringLiteral("montant_") + devise);
  }
  void capturer(const QString& nom) {
    capturerDeuxThemes(d.get(), QStringLiteral("abonnements_payer_") + nom);
  }
  paiementsAbonnes::Contexte c;
  std::unique_ptr<DialoguePayerAbonne> d;
};

TEST_F(DialoguePayerAbonneTest, DusBornesEtRefus) {
  // A line without currency is due in the firm's; currencies in the order met; dues in plain form.
  EXPECT_EQ(champ("FC")->text(), "5000");
  // 20 + 10.5 = 30.5. The field shows it with a point, the label with a comma and a no-break space
  // before the currency.
  EXPECT_EQ(champ("USD")->text(), "30.50");
  EXPECT_EQ(d->findChild<QLabel*>("du_USD")->text(), "30,50\u00a0USD");
  EXPECT_EQ(d->findChild<QPushButton*>("payer")->text(), "Enregistrer le paiement");
  capturer("cash");
  // Above the due is refused and named, never cut down to it; below is paid as typed, the rest due.
  for (const char* trop : {"45", "1 500,5", "30,51"}) {
    champ("USD")->setText(trop);
    d->valider();
    EXPECT_FALSE(d->result() == QDialog::Accepted) << trop;
    EXPECT_EQ(Avis::dernier(), "Montant payé (USD) : il dépasse ce qui reste dû (30,50\u00a0USD).") << trop;
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(champ("USD")->text(), trop);
  }
  champ("USD")->setText("12,5");
  champ("FC")->setText("");
  // An empty field counts as 0 and its currency keeps its place in the list; "12,5" is read as
  // 12.5.
  EXPECT_EQ(d->montants(), (QList<QPair<QString, double>>{{"FC", 0}, {"USD", 12.5}}));

  champ("FC")->setText("");
  champ("USD")->setText("abc");
  // Unreadable text has its own refusal. Were it read as 0, the notice would be the one about a
  // missing amount, checked next.
  d->valider();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  EXPECT_EQ(Avis::dernier(), "Montant payé (USD) : « abc » n'est pas un nombre.");
  champ("USD")->setText("0");
  champ("FC")->setText("");
  d->valider();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  EXPECT_EQ(Avis::dernier(), "Saisissez un montant à payer.");

  // The mode stays on MPESA for the rest of the test, which brings in the rule of one currency at
  // a time.
  d->findChild<QComboBox*>("modePaiement")->setCurrentText("MPESA");
  EXPECT_EQ(d->findChild<QPushButton*>("payer")->text(), "Payer via MPESA");
  EXPECT_EQ(d->findChild<QLabel*>("notePaiement")->text(),
            "Paiement mobile money : une seule devise à la fois. Le reliquat reste dû.");
  champ("USD")->setText("10");
  champ("FC")->setText("2000");
  capturer("mobile");
  d->valider();
  EXPECT_EQ(Avis::dernier(), "Pour le mobile money, payez une seule devise à la fois.");
  EXPECT_TRUE(d->isVisible());
  // A 0 is enough to leave USD as the one currency paid, so the rule looks at amounts and not at
  // filled fields. Paying 10 out of 30.50 is then accepted.
  champ("FC")->setText("0");
  d->valider();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->mode(), "MPESA");
}
}  // namespace
