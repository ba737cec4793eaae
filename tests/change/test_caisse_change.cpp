#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/change/caisse_change_service.h"
#include "serveur_essai/endpoint_depenses.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Cashier caisse@exemple.cd of firm M1 at branch S1, the ledger and the funds rule on; run once on
// the local table and once through the stand-in server, which must answer alike.
class CaisseChangeTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it must be tested
    // here before anything is built on it.
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "email=caisse@exemple.cd", "nom=Awa", "gestion_solde_caisse=oui",
                       "solde_conditionne_sortie=oui",
                       GetParam() ? "internet_only=oui" : "internet_only=non"});
    // Tests read this instant back: it gives heure 11:00:00 and the digits 20240320110000000
    // inside each iu.
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    ouvrirBasePrete();
  }
  void TearDown() override {
    // The frozen clock and the delay factor outlive the fixture object, so both are put back
    // before the next test runs.
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  // Waits for the write but drops its result. A movement that is not recorded passes silently
  // here, and tests notice it through lignes() or solde().
  static void mouvement(const QString& sens, double montant, const QString& reference = QStringLiteral("R1"),
                        const QString& devise = QStringLiteral("USD"),
                        const QString& idSuc = QStringLiteral("S1")) {
    attendre(CaisseChangeService::enregistrerMouvement(QStringLiteral("2024-03-20"), devise, idSuc,
                                                       QStringLiteral("Essai"), reference, sens, montant,
                                                       QStringLiteral("DEPOT")));
  }
  // Called without a branch it reads S1, the idsuc preference: BalancesAreKeptPerBranch gets 100
  // this way while S2 holds 7.
  static double solde(const QString& devise = QStringLiteral("USD"), const QString& idSuc = {}) {
    return attendre(CaisseChangeService::soldeDisponible(devise, idSuc));
  }
  // An empty string means the exit is allowed; otherwise the text is the refusal shown to the
  // cashier.
  static QString refus(double montant, const QString& devise = QStringLiteral("USD")) {
    return attendre(CaisseChangeService::bloquerSiFondsInsuffisants(devise, QStringLiteral("S1"), montant));
  }
  // The rows written, from wherever this mode keeps them.
  Rows lignes() {
    // Neither path filters on status, so cancelled rows are returned too; the cancelling test
    // counts them.
    if (GetParam()) return depenses_essai::mouvementsCaisse(serveurEssai());
    return DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM caisse_change ORDER BY id"));
  }
};

TEST_P(CaisseChangeTest, FundsRuleComparesInWholeCentsAndNamesTheBalance) {
  mouvement(QStringLiteral("entree"), 100);
  EXPECT_DOUBLE_EQ(solde(), 100);
  EXPECT_EQ(refus(100), QString());
  // 100.004 rounds to 10000 cents, equal to the balance, while 100.01 is 10001 and is refused.
  EXPECT_EQ(refus(100.004), QString());
  EXPECT_EQ(refus(100.01), QStringLiteral("Fonds insuffisants : disponible 100\u00a0USD"));
  mouvement(QStringLiteral("entree"), 50.5);
  // A whole balance is printed without decimals, any other with a comma and two digits. The
  // currency follows a no-break space, so an ordinary space here would fail the comparison.
  EXPECT_EQ(refus(1000), QStringLiteral("Fonds insuffisants : disponible 150,50\u00a0USD"));
  // 0.7 + 0.1 is a hair below 0.8 in binary: the same cents all the same.
  mouvement(QStringLiteral("entree"), 0.7, QStringLiteral("R2"), QStringLiteral("EUR"));
  mouvement(QStringLiteral("entree"), 0.1, QStringLiteral("R2"), QStringLiteral("EUR"));
  EXPECT_EQ(refus(0.8, QStringLiteral("EUR")), QString());
  // A currency without a row has nothing to give.
  EXPECT_EQ(refus(0.01, QStringLiteral("FC")), QStringLiteral("Fonds insuffisants : disponible 0\u00a0FC"));
  pref("solde_conditionne_sortie", QStringLiteral("non"));
  EXPECT_EQ(refus(1e9), QString());
}

TEST_P(CaisseChangeTest, LedgerOffRecordsAndCancelsNothingButStillReadsTheBalance) {
  mouvement(QStringLiteral("entree"), 100);
  pref("gestion_solde_caisse", QStringLiteral("non"));
  mouvement(QStringLiteral("entree"), 40, QStringLiteral("R2"));
  // Had this cancellation taken effect, the balance below would read 0 instead of 100.
  attendre(CaisseChangeService::annulerMouvement(QStringLiteral("R1")));
  EXPECT_EQ(lignes().size(), 1);
  EXPECT_DOUBLE_EQ(solde(), 100);
  // The funds rule is still on in the preferences, yet nothing is refused: it applies only while
  // the ledger is on.
  EXPECT_EQ(refus(1e9), QString());
}

TEST_P(CaisseChangeTest, RowsCarryTheCashierAndOnlyPositiveAmountsAreRecorded) {
  // The till is empty: an exit held to its balance would be refused by the server.
  pref("solde_conditionne_sortie", QStringLiteral("non"));
  // A negative entry is skipped, not turned into an exit.
  for (const double montant : {0.0, -5.0}) mouvement(QStringLiteral("entree"), montant);
  EXPECT_TRUE(lignes().isEmpty());
  mouvement(QStringLiteral("sortie"), 12.5, QStringLiteral("OP7"), QStringLiteral("FC"));
  const Rows r = lignes();
  ASSERT_EQ(r.size(), 1);
  const Row& l = r.first();
  // The iu is CC, the frozen time down to the millisecond, then four characters that vary.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^CC20240320110000000[A-Z0-9]{4}$"))
                  .match(l.value(QStringLiteral("iu")).toString())
                  .hasMatch())
      << l.value(QStringLiteral("iu")).toString().toStdString();
  // Matched by position with colonnes below, so both lists must keep the same length and order.
  // The date is the one passed by the caller, while the hour comes from the clock.
  const QStringList attendus{
      QStringLiteral("M1"),         QStringLiteral("S1"),       QStringLiteral("caisse@exemple.cd"),
      QStringLiteral("Awa"),        QStringLiteral("FC"),       QStringLiteral("sortie"),
      QStringLiteral("DEPOT"),      QStringLiteral("OP7"),      QStringLiteral("Essai"),
      QStringLiteral("2024-03-20"), QStringLiteral("11:00:00"), QStringLiteral("Awa"),
      QStringLiteral("0")};
  const QStringList colonnes{QStringLiteral("idm"),         QStringLiteral("id_suc"),
                             QStringLiteral("caissier_iu"), QStringLiteral("caissier_nom"),
                             QStringLiteral("devise"),      QStringLiteral("sens"),
                             QStringLiteral("type"),        QStringLiteral("reference"),
                             QStringLiteral("libelle"),     QStringLiteral("date_operation"),
                             QStringLiteral("heure"),       QStringLiteral("user"),
                             QStringLiteral("status")};
  for (int i = 0; i < colonnes.size(); ++i)
    EXPECT_EQ(l.value(colonnes.at(i)).toString(), attendus.at(i)) << colonnes.at(i).toStdString();
  EXPECT_DOUBLE_EQ(l.value(QStringLiteral("montant")).toDouble(), 12.5);
}

TEST_P(CaisseChangeTest, CancellingTakesEveryRowOfTheReferenceAndABlankOneNothing) {
  mouvement(QStringLiteral("entree"), 100, QStringLiteral("OP1"));
  mouvement(QStringLiteral("sortie"), 30, QStringLiteral("OP1"));
  mouvement(QStringLiteral("entree"), 5, QStringLiteral("OP2"));
  // A blank reference matches no row: 100 - 30 + 5 leaves 75.
  attendre(CaisseChangeService::annulerMouvement(QStringLiteral("   ")));
  EXPECT_DOUBLE_EQ(solde(), 75);
  // The reference is trimmed before matching, and both OP1 rows go, the entry and the exit,
  // leaving the 5 of OP2.
  attendre(CaisseChangeService::annulerMouvement(QStringLiteral(" OP1 ")));
  EXPECT_DOUBLE_EQ(solde(), 5);
  // Cancelled rows stay in the ledger with status 1; they are not deleted.
  int annulees = 0;
  for (const Row& l : lignes())
    annulees += l.value(QStringLiteral("status")).toString() == QLatin1String("1");
  EXPECT_EQ(annulees, 2);
}

TEST_P(CaisseChangeTest, BalancesAreKeptPerBranch) {
  mouvement(QStringLiteral("entree"), 100);
  mouvement(QStringLiteral("entree"), 7, QStringLiteral("R2"), QStringLiteral("USD"), QStringLiteral("S2"));
  EXPECT_DOUBLE_EQ(solde(), 100);
  EXPECT_DOUBLE_EQ(solde(QStringLiteral("USD"), QStringLiteral("S2")), 7);
  EXPECT_EQ(attendre(CaisseChangeService::bloquerSiFondsInsuffisants(QStringLiteral("USD"),
                                                                     QStringLiteral("S2"), 8)),
            QStringLiteral("Fonds insuffisants : disponible 7\u00a0USD"));
}

// With the clock frozen, the first 19 characters of each iu are identical and only the last four
// tell rows apart. Suffixes drawn purely at random from 36^4 values would collide in about 1% of
// runs of 200.
TEST_P(CaisseChangeTest, IdsStayDistinctWithinOneFrozenMillisecond) {
  // Both rows of an exchange are written back to back; the server keeps one row per iu.
  for (int i = 0; i < 200; ++i)
    mouvement(QStringLiteral("entree"), 1, QStringLiteral("R") + QString::number(i));
  QSet<QString> ius;
  for (const Row& l : lignes()) ius.insert(l.value(QStringLiteral("iu")).toString());
  EXPECT_EQ(ius.size(), 200);
  EXPECT_DOUBLE_EQ(solde(), 200);
}

INSTANTIATE_TEST_SUITE_P(LocalEtEnLigne, CaisseChangeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EnLigne") : std::string("Local");
                         });

// Deriving brings the fixture but not its tests, and gives this suite its own instantiation with
// the online mode alone.
class CaisseChangeServeurTest : public CaisseChangeTest {};

TEST_P(CaisseChangeServeurTest, AnyServerFaultReadsAsBalanceZeroAndRefusesExits) {
  mouvement(QStringLiteral("entree"), 100);
  // The faults cover an error status inside a normal HTTP 200, an HTTP failure, a body that is not
  // JSON, and silence.
  const struct {
    const char* nom;
    ComportementEssai comportement;
    bool pendu = false;  // the server never answers
  } pannes[] = {
      {"refus",
       {0, 200, QByteArrayLiteral(R"({"status":"error","message":"non"})"),
        QByteArrayLiteral("application/json")}},
      {"http 500", {0, 500, QByteArrayLiteral("{}")}},
      {"html", {0, 200, QByteArrayLiteral("<html>Erreur</html>"), QByteArrayLiteral("text/html")}},
      {"attente", {}, true},
  };
  for (const auto& p : pannes) {
    // Built only for the silent case and declared inside the loop, so it is still alive when the
    // behaviours are cleared and gone before the next fault.
    std::optional<DelaiDepasse> pendu;
    if (p.pendu) pendu.emplace(serveurEssai());
    serveurEssai().setComportement(CaisseChangeService::kChemin,
                                   pendu ? pendu->comportement() : p.comportement);
    EXPECT_DOUBLE_EQ(solde(), 0) << p.nom;
    EXPECT_EQ(refus(1), QStringLiteral("Fonds insuffisants : disponible 0\u00a0USD")) << p.nom;
    serveurEssai().effacerComportements();
  }
  // The zero was not remembered: once the server answers again, the real balance is back.
  EXPECT_DOUBLE_EQ(solde(), 100);
}

INSTANTIATE_TEST_SUITE_P(EnLigne, CaisseChangeServeurTest, ::testing::Values(true));

class CaisseChangeLocalTest : public CaisseChangeTest {};

TEST_P(CaisseChangeLocalTest, AFailureInTheCallersTransactionLeavesNeitherRow) {
  mouvement(QStringLiteral("entree"), 100, QStringLiteral("OP1"));
  EXPECT_THROW(DatabaseService::instance().transaction([](Executor& ex) {
    // The overloads taking an Executor write inside the caller's transaction and return whether
    // they wrote. ASSERT_TRUE needs a lambda returning void, since it leaves by a bare return.
    ASSERT_TRUE(CaisseChangeService::enregistrerMouvement(
        ex, QStringLiteral("2024-03-20"), QStringLiteral("USD"), QStringLiteral("S1"),
        QStringLiteral("Change reçu"), QStringLiteral("OP2"), QStringLiteral("entree"), 10,
        QStringLiteral("CHANGE_IN")));
    ASSERT_TRUE(CaisseChangeService::annulerMouvement(ex, QStringLiteral("OP1")));
    throw std::runtime_error("panne");
  }),
               std::runtime_error);
  // Without the rollback there would be two rows and a balance of 10, OP1 being cancelled and OP2
  // added.
  EXPECT_EQ(lignes().size(), 1);
  EXPECT_DOUBLE_EQ(solde(), 100);
  // Ledger off: the caller's transaction is told nothing was written.
  pref("gestion_solde_caisse", QStringLiteral("non"));
  DatabaseService::instance().transaction(
      [](Executor& ex) { EXPECT_FALSE(CaisseChangeService::annulerMouvement(ex, QStringLiteral("OP1"))); });
  EXPECT_DOUBLE_EQ(solde(), 100);
}

INSTANTIATE_TEST_SUITE_P(Local, CaisseChangeLocalTest, ::testing::Values(false));

}  // namespace
