/*
 * Types amounts as text into the service that adds, rents and collects rent on goods, and checks
 * what is refused and what reaches the test database. The fixture prepares the database, the
 * preferences and a fixed clock. The single test goes in order, because the rental and the rent
 * both start from the row stored when the good is added. At each stage the bad amounts come first
 * and row counts show that they wrote nothing, so a valid entry must not be moved ahead of those
 * counts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/location/biens_service.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"

namespace montantsSaisisTest {

namespace {
// The table name is pasted into the SQL as it stands, so callers pass literals.
int compteLignes(const char* table) {
  return DatabaseService::instance()
      .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
      .value(0)
      .value("n")
      .toInt();
}
}  // namespace

class MontantsSaisisLocation : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "nom=Caissier", "role=Admin", "devise=FC", "auto_sync_active=non"});
    // This is the day the rental below starts, so the result doesn't depend on the day the tests
    // run.
    horloge::fixer(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  BiensService service() const { return BiensService(ContexteBiens::lire()); }
  // Gives the refusal's message, or an empty string when f goes through. Any other exception type
  // isn't caught here and fails the test.
  static QString refus(const std::function<void()>& f) {
    try {
      f();
    } catch (const RefusBiens& r) {
      return r.message();
    }
    return {};
  }
};

// Each money field of a good, its rental and its rent: refused with the field and the reason (the
// good's required price in the form's own words first), and nothing written; "1 500,50" is read as
// people write it.
TEST_F(MontantsSaisisLocation, ChampsRefusesNommes) {
  const auto fiche = [](const char* prix, const char* tva) {
    return SaisieBien{"Salle", "Salles", QString::fromUtf8(prix), QString::fromUtf8(tva), "FC", "Jour"};
  };
  const struct {
    const char *prix, *tva, *refus;
  } cas[] = {
      {"-45,5", "", "Veuillez remplir tous les champs. — Prix : un montant ne peut pas être négatif."},
      {"abc", "", "Veuillez remplir tous les champs. — Prix : « abc » n'est pas un nombre."},
      {"0,001", "", "Veuillez remplir tous les champs. — Prix : deux décimales au plus."},
      {" ", "", "Veuillez remplir tous les champs."},
      {"10", "150", "TVA : le montant est trop élevé."},
      {"10", "-5", "TVA : un montant ne peut pas être négatif."},
      {"10", "16 %", "TVA : « 16 % » n'est pas un nombre."},
  };
  for (const auto& c : cas)
    EXPECT_EQ(refus([&] { service().ajouter(fiche(c.prix, c.tva)); }), QString::fromUtf8(c.refus)) << c.prix;
  EXPECT_EQ(compteLignes("biens"), 0);
  ASSERT_TRUE(service().ajouter(fiche("1 500,50", "")));
  const Row bien = DatabaseService::instance().rawQuery("SELECT * FROM biens").value(0);
  EXPECT_EQ(bien.value("prix").toDouble(), 1500.5);
  // An empty TVA is stored as 0, whereas a blank price was refused above.
  EXPECT_EQ(bien.value("tva").toDouble(), 0.0);

  SaisieLocation s;
  s.client = "Kabila";
  s.tel = "0990000000";
  s.nombre = "1";
  s.dateDebut = QDate(2026, 3, 10);
  for (const auto& [montant, garantie, attendu] :
       {std::tuple{"-45,5", "", "Montant : un montant ne peut pas être négatif."},
        std::tuple{"0,001", "", "Montant : deux décimales au plus."},
        std::tuple{"1500,50", "abc", "Valeur de la garantie : « abc » n'est pas un nombre."},
        std::tuple{"1500,50", "-1", "Valeur de la garantie : un montant ne peut pas être négatif."}}) {
    s.montant = QString::fromUtf8(montant);
    // The deposit is switched on only when its text isn't empty: "" starts with the null
    // character, so the first two rows rent without one.
    s.garantie = *garantie != 0;
    s.valeurGarantie = QString::fromUtf8(garantie);
    EXPECT_EQ(refus([&] { attendre(service().louer(bien, s)); }), QString::fromUtf8(attendu))
        << montant << garantie;
  }
  // Counts can't be negative, so a sum of 0 means both tables are empty.
  EXPECT_EQ(compteLignes("ventes") + compteLignes("clients"), 0);

  // No rental was stored, so a rented row is made in memory by adding a client to the good.
  Row loue = bien;
  loue.insert("client", "Kabila");
  for (const auto& [montant, attendu] : {std::pair{"-45,5", "Montant : un montant ne peut pas être négatif."},
                                         std::pair{"", "Montant : montant requis."},
                                         std::pair{"cent", "Montant : « cent » n'est pas un nombre."}}) {
    EXPECT_EQ(
        refus([&] { attendre(service().payerLoyer(loue, "Mars", "2026", QString::fromUtf8(montant))); }),
        QString::fromUtf8(attendu));
    // An empty amount raises no refusal here, unlike in payerLoyer, and the count below shows that
    // it records nothing either.
    EXPECT_EQ(refus([&] { service().reglerRetard(loue, 2, QString::fromUtf8(montant)); }),
              *montant ? QString::fromUtf8(attendu) : QString());
  }
  EXPECT_EQ(compteLignes("paiementloyer") + compteLignes("ventes"), 0);
  attendre(service().payerLoyer(loue, "Mars", "2026", "1 500,50"));
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT paye FROM paiementloyer").value(0).value("paye"),
            1500.5);
}

}  // namespace montantsSaisisTest
