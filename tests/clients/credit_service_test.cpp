/*
 * Checks which of a client's credit invoices CreditService reports as unpaid, and the amounts it
 * gives for them. The local case seeds sale lines and payments, then compares totals, which mix
 * currencies at the preset rate. The online case scripts the server's answers and checks both how
 * they are read and what was asked. Both go through factures(), which waits for the result and
 * lets a failure surface as an exception.
 */
#include <gtest/gtest.h>

#include "clients/credit_service.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
// One sale line, on credit by default through status 5. Entries in champs replace the defaults, so
// a caller states only what makes its line different.
void ligneCredit(const QString& facture, double totPv, const QVariantMap& champs = {}) {
  Row r{{"facture", facture}, {"idm", "M1"},     {"id_suc", "S1"}, {"status", "5"},
        {"client", "Kabila"}, {"tot_pv", totPv}, {"devise", "FC"}, {"date_operation", "2026-12-10"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  DatabaseService::instance().insert("ventes", r);
}
// A payment on an invoice. It counts with the default status "0" and is ignored with "1".
void paiement(const QString& facture, double montant, const QString& devise, const QString& status = "0") {
  DatabaseService::instance().insert("journaliers", {{"facture", facture},
                                                     {"montant", montant},
                                                     {"devise", devise},
                                                     {"status", status},
                                                     {"idm", "M1"},
                                                     {"client", "Kabila"}});
}

}  // namespace

class Credit : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    PreferencesStore::instance().setString("idm", "M1");
    PreferencesStore::instance().setString("taux", "2500");
  }
  static Rows factures(const QString& client = "Kabila") {
    CreditService s;
    return attendre(s.facturesNonSoldees(client));
  }
};

TEST_F(Credit, FacturesNonSoldeesLocales) {
  // 5000 plus 500 of tva minus 1000 of remise leaves 4500 due. It is inserted before the older F1
  // to show that the result is sorted by date and not by insertion.
  ligneCredit("F2", 5000, {{"date_operation", "2026-12-12"}, {"tva", 500}, {"remise", 1000}});
  ligneCredit("F1", 10000, {{"date_operation", "2026-12-01"}});
  // 4 USD at 2500 add 10000 FC to the 10000 FC already there, hence the total of 20000. A single
  // credit line is enough for the cash lines of its invoice to count too.
  ligneCredit("F1", 4, {{"devise", "USD"}, {"status", "0"}});  // cash line of a credit invoice
  ligneCredit("F3", 2000);                                     // paid off
  ligneCredit("F4", 3000, {{"status", "0"}});                  // no credit line
  ligneCredit("F5", 3000, {{"status", "1"}});                  // deleted
  ligneCredit("F6", 3000, {{"client", "Autre"}});
  // 1 USD counts as 2500 FC, so F1 still owes 20000 - 2500 = 17500.
  paiement("F1", 1, "USD");
  paiement("F1", 999999, "FC", "1");  // cancelled payment
  paiement("F3", 2000, "");
  // The spaces around the name must be trimmed before the comparison, or no invoice would match.
  const Rows r = factures(" Kabila ");
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[0]["facture"].toString(), "F1");
  EXPECT_DOUBLE_EQ(r[0]["total"].toDouble(), 20000);
  EXPECT_DOUBLE_EQ(r[0]["paye"].toDouble(), 2500);
  EXPECT_DOUBLE_EQ(r[0]["reste"].toDouble(), 17500);
  EXPECT_EQ(r[0]["devise"].toString(), "FC");
  EXPECT_EQ(r[0]["date"].toString(), "2026-12-01");
  EXPECT_EQ(r[1]["facture"].toString(), "F2");
  EXPECT_DOUBLE_EQ(r[1]["reste"].toDouble(), 4500);

  PreferencesStore::instance().setString("devise", "USD");
  // The same debt seen in dollars: 17500 / 2500 = 7.
  EXPECT_DOUBLE_EQ(factures()[0]["reste"].toDouble(), 7);
  EXPECT_TRUE(factures("  ").isEmpty());
}

TEST_F(Credit, FacturesNonSoldeesEnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = CreditService::kCheminCredit;
  // The answer mixes numbers written as text with a plain one, and gives no currency: all must be
  // read as amounts, and the currency falls back to FC.
  serveurEssai().setComportement(
      chemin,
      {0, 200,
       R"({"status":"success","data":[{"facture":"F9","total":"1500","paye":500,"reste":"1000","date":"2026-12-01"}]})",
       "application/json"});
  const Rows r = factures();
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r[0]["total"].toDouble(), 1500);
  EXPECT_DOUBLE_EQ(r[0]["reste"].toDouble(), 1000);
  EXPECT_EQ(r[0]["devise"].toString(), "FC");
  // The server needs the target currency and the rate to do the same conversion as the local
  // calculation.
  const auto champs = serveurEssai().requetesRecues(chemin).last().champs;
  EXPECT_TRUE(champs.contains({"action", "get_factures"}));
  EXPECT_TRUE(champs.contains({"pivot", "FC"}));
  EXPECT_TRUE(champs.contains({"taux", "2500"}));

  // Two kinds of failure must both throw: an HTTP error, then an answer with code 200 whose body
  // says "error".
  serveurEssai().setComportement(chemin, {0, 500, "panne"});
  EXPECT_THROW(factures(), ErreurMeruva);
  serveurEssai().setComportement(chemin,
                                 {0, 200, R"({"status":"error","message":"Refus"})", "application/json"});
  EXPECT_THROW(factures(), ErreurMeruva);
}
