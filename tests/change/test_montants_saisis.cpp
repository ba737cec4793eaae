/*
 * Types amounts and rates into two exchange screens, the exchange desk and the till's opening
 * capital, and checks both the message shown and the rows written. Each test first feeds entries
 * that must be refused, counting rows after each one to show that nothing was booked, then a valid
 * entry in grouped figures whose stored value is compared. The fixture prepares preferences,
 * clock, database and till before the window exists, and ouvrir returns a page only after waiting
 * for it to load.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/change/bureau_change_screen.h"
#include "secteurs/change/raccordement_change.h"
#include "secteurs/change/solde_caisse_change_page.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"

// Admin Awa of firm M1, branch S1, on 20 March 2024; currencies FC and USD, selling rate 2800; a till
// that can pay out any exchange.
class MontantsSaisisChange : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@exemple.cd", "nom=Awa", "role=Admin",
                       "nomsuccursale=Gombe", "internet_only=non", "gestion_solde_caisse=oui",
                       "taux_vente=2800", "taux_achat=2750"});
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    ouvrirBasePrete();
    for (const char* d : {"FC", "USD"})
      base().execute(QStringLiteral("INSERT INTO devises (devise, idm, status) VALUES (?, 'M1', '0')"),
                     {QString::fromLatin1(d)});
    base().execute(
        QStringLiteral("INSERT INTO login (nom, role, email, idm, idsuc) VALUES "
                       "('Awa', 'Admin', 'awa@exemple.cd', 'M1', 'S1')"));
    // A billion francs in the till, against the 4 202 150,25 FC of the one exchange booked below:
    // lack of funds cannot be the cause of a refusal.
    semis(base()).execute(QStringLiteral(
        "INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, status) "
        "VALUES (1e9, 'FC', 'awa@exemple.cd', '2024-03-20', 'M1', 'S1', '0')"));
    raccorderChange();
    _fenetre = std::make_unique<Navigateur>();
    _fenetre->resize(760, 900);
  }
  void TearDown() override {
    _fenetre.reset();
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // Counts rows of any status. The table name is spliced into the SQL, since a name cannot be
  // bound as a parameter, so pass literals only.
  static int nombre(const char* table) {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))
        .value(0)
        .value("n")
        .toInt();
  }
  // Gives null when the name leads to a page of another type. The expectations here do not stop
  // the test, so callers must assert the result before using it.
  template <class E>
  E* ouvrir(const char* page) {
    auto* e = qobject_cast<E*>(_fenetre->push(QString::fromLatin1(page)));
    EXPECT_NE(e, nullptr);
    _fenetre->show();
    EXPECT_TRUE(e && attendreQue([e] { return e->charge(); }));
    return e;
  }
  std::unique_ptr<Navigateur> _fenetre;
};

// A rate is no amount of money but is refused the same way: letters or a sign are named, and neither
// the entry nor the expense is booked; grouped figures with a decimal comma read in both fields.
TEST_F(MontantsSaisisChange, BureauRefuseTauxEtMontantQuiNeSeLisentPas) {
  auto* e = ouvrir<BureauChangeScreen>("BureauChangeScreen");
  ASSERT_TRUE(e);
  auto* taux = e->findChild<QLineEdit*>("taux");
  auto* montant = e->findChild<QLineEdit*>("montant");
  // findText gives -1 for a currency that is not listed, which would leave the box without a
  // selection; both must therefore be among the devises inserted in SetUp.
  for (const auto& [liste, devise] : {std::pair{"provenance", "USD"}, std::pair{"restitution", "FC"}}) {
    auto* c = e->findChild<QComboBox*>(liste);
    c->setCurrentIndex(c->findText(devise));
  }
  e->findChild<QLineEdit*>("client")->setText("Mme Bahati");
  // Each row names the field that must carry the error. In 28OO and 2 8OO the last two characters
  // are the letter O, not zeros.
  const struct {
    const char* taux;
    const char* montant;
    QLineEdit* champ;
    const char* refus;
  } cas[] = {
      {"28OO", "100", taux, "Taux : « 28OO » n'est pas un nombre."},
      {"2 8OO", "100", taux, "Taux : « 2 8OO » n'est pas un nombre."},
      {"-2800", "100", taux, "Taux : un taux doit être supérieur à 0."},
      {"2800", "0,001", montant, "Montant : deux décimales au plus."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.taux) + " / " + c.montant);
    taux->setText(QString::fromUtf8(c.taux));
    montant->setText(QString::fromUtf8(c.montant));
    e->findChild<QPushButton*>("enregistrer")->click();
    // The four refusals differ in wording, so a message left over from the previous case cannot
    // satisfy this wait.
    EXPECT_TRUE(attendreQue([&] { return BarreMessage::dernier() == QString::fromUtf8(c.refus); }))
        << BarreMessage::dernier().toStdString();
    ASSERT_TRUE(erreurChamp::etiquette(c.champ));
    EXPECT_EQ(erreurChamp::etiquette(c.champ)->text(), QString::fromUtf8(c.refus));
    // Pending events are run before counting, so that a write queued behind the refusal would be
    // seen.
    epuiserEvenements();
    EXPECT_EQ(nombre("approvisionner_caisse"), 0);
    EXPECT_EQ(nombre("depenses"), 0);
  }
  taux->setText("2 800,5");
  montant->setText("1 500,50");
  e->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QDialog*>("operationReussie") != nullptr; }));
  // The success dialog has to be answered and gone before the booked row is read.
  e->findChild<QDialog*>("operationReussie")->findChild<QPushButton*>("non")->click();
  ASSERT_TRUE(attendreQue([&] { return e->findChild<QDialog*>("operationReussie") == nullptr; }));
  // Exactly one row also confirms that the four refused entries left nothing behind.
  ASSERT_EQ(nombre("depenses"), 1);
  // 1 500,50 × 2 800,5 = 4 202 150,25, the francs paid out; the tolerance is half a centime.
  EXPECT_NEAR(base().rawQuery("SELECT montant FROM depenses").value(0).value("montant").toDouble(),
              4202150.25, 0.005);
}

// The capital laid down before opening reads "5 000 000" as the other forms do, and refuses what
// is no amount without writing a movement.
TEST_F(MontantsSaisisChange, CapitalDOuvertureLuCommeLesAutresMontants) {
  auto* p = ouvrir<SoldeCaisseChangePage>("SoldeCaisseChangePage");
  ASSERT_TRUE(p);
  p->_openCapitalForm();
  ASSERT_TRUE(attendreQue([&] { return _fenetre->findChild<QDialog*>("formulaire_capital") != nullptr; }));
  // The same dialog serves the three refusals and the valid entry, so a refusal has to leave it
  // open; this pointer would dangle otherwise.
  QDialog* d = _fenetre->findChild<QDialog*>("formulaire_capital");
  for (const auto& [saisi, refus] : {std::pair{"-25000", "Montant : un montant ne peut pas être négatif."},
                                     std::pair{"5 OOO OOO", "Montant : « 5 OOO OOO » n'est pas un nombre."},
                                     std::pair{"0,001", "Montant : deux décimales au plus."}}) {
    SCOPED_TRACE(saisi);
    d->findChild<QLineEdit*>("montant")->setText(QString::fromUtf8(saisi));
    d->findChild<QPushButton*>("enregistrer")->click();
    // This form puts its own prefix before the reason, where the exchange desk shows the reason
    // alone.
    const QString attendu = QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(refus);
    EXPECT_TRUE(attendreQue([&] { return BarreMessage::dernier() == attendu; }))
        << BarreMessage::dernier().toStdString();
    epuiserEvenements();
    // SetUp fills solde_caisse, not this table, so it starts empty and zero means that no movement
    // was written.
    EXPECT_EQ(nombre("caisse_change"), 0);
  }
  d->findChild<QLineEdit*>("montant")->setText("5 000 000");
  d->findChild<QPushButton*>("enregistrer")->click();
  ASSERT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Capital enregistré"; }));
  const Rows r = base().rawQuery("SELECT montant FROM caisse_change WHERE status = '0'");
  // Without this check an empty result would pass the loop below unnoticed. The number of rows is
  // left open, but each live one must hold the full 5 000 000.
  ASSERT_FALSE(r.isEmpty());
  for (const Row& l : r) EXPECT_DOUBLE_EQ(l.value("montant").toDouble(), 5000000);
}
