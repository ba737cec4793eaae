/*
 * Checks how the salon's takings are split between hairdressers and owner, what has been paid and
 * what remains, first through the computing functions and then through the two screens that show
 * them. Small helpers write services, hairdressers, sales and payments; dues and revenus read them
 * back for a period and give sums per currency. A sale names its hairdresser and its service by
 * iu, and the service's percentages decide the split. Recording a payment also writes an expense
 * line under the same iu, and cancelling marks both. The fixture fixes the clock and the user,
 * because dates, payment identifiers and the default period derive from them.
 */
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/executor.h"
#include "core/montants.h"
#include "core/schema/etape_68.h"
#include "core/schema/etapes_120_a_124.h"
#include "salon_support.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/raccordement_salon.h"
#include "secteurs/salon/revenu_salon_screen.h"
#include "secteurs/salon/situation_coiffeurs_screen.h"
#include "secteurs/salon/situation_salon.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace situationTest {

namespace {
namespace ss = situationSalon;

// The iu doubles as the name. Percentages are variants so that a null can be stored, which is not
// the same row as one holding 0; status "1" is a deleted service.
void service(const QString& iu, const QVariant& pc, const QVariant& pp, const QString& status = "0") {
  DatabaseService::instance().insert("services_salon", {{"iu", iu},
                                                        {"nom_service", iu},
                                                        {"pourcentage_coiffeur", pc},
                                                        {"pourcentage_proprietaire", pp},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"status", status}});
}
// Returns the row id because the dues are keyed by it, whereas sales and payments refer to the
// hairdresser by iu. Tests need both.
qint64 nouveauCoiffeur(const QString& iu, const QString& nom, const QString& status = "0") {
  return DatabaseService::instance().insert(
      "coiffeurs", {{"iu", iu}, {"nom", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", status}});
}
// The total is the amount before the discount, as the reader subtracts the discount itself. The
// hairdresser's iu goes into tableid, and the default day falls within the tested period.
void vente(const QString& coiffeur, const QString& produit, double totPv, const QVariant& remise,
           const QVariant& devise, const QString& jour = "2026-12-10") {
  Row l{{"tableid", coiffeur}, {"id_produit", produit}, {"tot_pv", totPv}, {"date_operation", jour},
        {"idm", "M1"},         {"id_suc", "S1"},        {"status", "0"}};
  // Left out when null: older lines were written without them.
  if (!remise.isNull()) l.insert("remise", remise);
  if (!devise.isNull()) l.insert("devise", devise);
  semis(DatabaseService::instance()).insert("ventes", l);
}
// Writes the payment row alone, without the expense line that _enregistrerPaiement adds. This
// allows null currencies, cancelled payments and other dates to be set up directly.
void paiement(const QString& coiffeur, double montant, const QVariant& devise, const QString& status = "0",
              const QString& jour = "2026-12-12") {
  DatabaseService::instance().insert("paiementcoiffeurs", {{"id_coiffeur", coiffeur},
                                                           {"montant", montant},
                                                           {"devise", devise},
                                                           {"date_paiement", jour},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"status", status}});
}
// Turns the sums into a map that can be compared in one go. The map sorts by currency, so a test
// that cares about the order looks at devises() as well. A currency present at zero stays in the
// map and is distinct from a missing one.
QMap<QString, double> montantsParDevise(const monnaie::Sommes& p) {
  QMap<QString, double> m;
  for (const QString& d : p.devises()) m.insert(d, p.valeur(d));
  return m;
}
// The end is the day of the fixed clock and is included: payments recorded on the 19th count in
// this period.
const ss::Periode kDecembre{"2026-12-01", "2026-12-19"};
}  // namespace

// Gives each test the same three services: SV1 at 40/60, a deleted one at 50/50 and one with null
// percentages. Most expected amounts below are 40 percent of an SV1 sale.
class SituationSalon : public TestSalon {
 protected:
  void SetUp() override {
    TestSalon::SetUp();
    raccorderSalon();
    // Recorded payments take their date and identifier from this clock, down to the second, and
    // the revenue screen opens on its month.
    horloge::fixer(QDateTime(QDate(2026, 12, 19), QTime(10, 0, 5)));
    // The name ends up in the user column of payments and expenses, the email in id_user and in
    // delete_user on a cancellation.
    PreferencesStore::instance().setString("nom", "Caissier");
    PreferencesStore::instance().setString("email", "caisse@exemple.cd");
    service("SV1", 40, 60);
    service("SV2", 50, 50, "1");  // deleted
    service("SV3", QVariant(), QVariant());
  }
};

// The share is computed on the total less the discount, floored at zero: 30 less 5 gives 25, but
// 20 less 30 gives 0 and not -10, which would lower the dues of the other sales.
TEST_F(SituationSalon, BaseNeverBelowZero) {
  const struct { double tot, remise, attendu; } cas[] = {{30, 0, 30}, {30, 5, 25}, {20, 30, 0}, {10, 10, 0}};
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(ss::base(c.tot, c.remise), c.attendu) << c.tot << " " << c.remise;
}

// Puts in one period the lines that count and those that must not. For Amani, 40 percent of 90 and
// of 50 make 36 + 20 = 56 USD; the payments in USD make 10 + 5, the one without currency being
// read as USD.
TEST_F(SituationSalon, DuesPerHairdresserAndCurrency) {
  const qint64 a = nouveauCoiffeur("HA", "Amani");
  // A deleted hairdresser, given a sale and a payment below to show that neither brings her back.
  const qint64 b = nouveauCoiffeur("HB", "Bora", "1");
  vente("HA", "SV1", 100, 10, "USD");               // 36
  vente("HA", "SV1", 50, QVariant(), QVariant());   // no discount, no currency: 20 USD
  vente("HA", "SV2", 80, 0, "USD");                 // deleted service
  vente("HA", "P9", 80, 0, "USD");                  // not a service
  vente("HA", "SV3", 80, 0, "FC");                  // null percentage
  vente("HA", "SV1", 20, 30, "USD");                // discount above the line
  vente("HA", "SV1", 100, 0, "USD", "2026-11-30");  // before the period
  vente("HB", "SV1", 100, 0, "USD");
  paiement("HA", 10, "USD");
  paiement("HA", 5, QVariant());
  paiement("HA", 7, "EURO");
  paiement("HA", 100, "USD", "1");               // cancelled
  paiement("HA", 30, "USD", "0", "2026-11-28");  // paid in another period
  paiement("HB", 9, "USD");

  const ss::Dues d = ss::dues("M1", "S1", kDecembre);
  // One entry remains: the deleted hairdresser is left out of both the list and the map.
  ASSERT_EQ(d.coiffeurs.size(), 1);
  EXPECT_FALSE(d.parId.contains(b));
  const ss::Situation s = d.parId.value(a);
  // FC is listed although its amount is 0: the sale of the service with null percentages opens the
  // currency without adding anything.
  EXPECT_EQ(s.aPayer.devises(), QStringList({"USD", "FC"}));
  EXPECT_DOUBLE_EQ(s.aPayer.valeur("USD"), 56);
  EXPECT_DOUBLE_EQ(s.aPayer.valeur("FC"), 0);
  EXPECT_EQ(montantsParDevise(s.paye), (QMap<QString, double>{{"USD", 15}, {"EURO", 7}}));
  // The currencies owed come first, then those that appear through a payment alone.
  EXPECT_EQ(s.reste.devises(), QStringList({"USD", "FC", "EURO"}));
  // What remains may be negative: 7 EURO were paid and none were due, so -7 is kept as an advance.
  // In USD, 56 - 15 leaves 41, with no conversion between currencies.
  EXPECT_EQ(montantsParDevise(s.reste), (QMap<QString, double>{{"USD", 41}, {"FC", 0}, {"EURO", -7}}));
}

// Checks the totals of the whole salon. USD takings are 90 + 40 = 130, of which 36 go to the
// hairdresser and 94 to the owner; the 50 FC split into 20 and 30.
TEST_F(SituationSalon, RevenueMaps) {
  nouveauCoiffeur("HA", "Amani");
  vente("HA", "SV1", 100, 10, "USD");
  // No hairdresser row has the iu HX, so this sale cannot appear on a card, but its 20 FC stay
  // due.
  vente("HX", "SV1", 50, 0, "FC");  // hairdresser since deleted: still in the global due
  vente("HA", "P9", 40, 0, "USD");  // receipts only
  // Recorded the full way, so an expense line exists and must be recognised and left out of
  // depenses. The next payment has no such line; both count as paid.
  ss::_enregistrerPaiement({{"iu", "HA"}, {"nom", "Amani"}}, "USD", 10);
  paiement("HA", 4, "EURO");

  const ss::Revenus r = ss::revenus("M1", "S1", kDecembre);
  EXPECT_EQ(montantsParDevise(r.recettes), (QMap<QString, double>{{"USD", 130}, {"FC", 50}}));
  EXPECT_EQ(montantsParDevise(r.partProprietaire), (QMap<QString, double>{{"USD", 94}, {"FC", 30}}));
  EXPECT_EQ(montantsParDevise(r.partCoiffeurs), (QMap<QString, double>{{"USD", 36}, {"FC", 20}}));
  EXPECT_EQ(montantsParDevise(r.du), montantsParDevise(r.partCoiffeurs));
  EXPECT_TRUE(r.depenses.vide());  // the hairdresser's payment is in what was paid, not twice
  EXPECT_EQ(montantsParDevise(r.paye), (QMap<QString, double>{{"USD", 10}, {"EURO", 4}}));
  // Due less paid, per currency: 36 - 10 = 26 USD, 20 FC untouched, and -4 EURO for a payment in a
  // currency never earned.
  EXPECT_EQ(montantsParDevise(r.reste), (QMap<QString, double>{{"USD", 26}, {"FC", 20}, {"EURO", -4}}));

  // A period without rows gives sums with no currency at all, not zeros; the screen relies on its
  // own display for that case.
  const ss::Revenus vide = ss::revenus("M1", "S1", {"2025-01-01", "2025-01-31"});
  for (const monnaie::Sommes* p : {&vide.recettes, &vide.partProprietaire, &vide.partCoiffeurs,
                                   &vide.depenses, &vide.du, &vide.paye, &vide.reste})
    EXPECT_TRUE(p->vide());
  // The thousands are parted by a narrow no-break space and the currency by a no-break space, so
  // comparing with ordinary spaces would fail.
  EXPECT_EQ(montants::formatMontant(1234.5, "USD"), QString("1\u202f234,50\u00a0USD"));
}

// Every takings line is split, per currency, and the two parts make the takings: a visit without a
// hairdresser and a service without percentages are the salon's alone.
TEST_F(SituationSalon, LaRepartitionCouvreToutesLesRecettes) {
  nouveauCoiffeur("HA", "Amani");
  vente("", "SV1", 30000, 0, "FC");  // 40/60, nobody to pay
  vente("HA", "SV3", 20, 0, "USD");  // no percentages
  vente("HA", "SV1", 10, 0, "USD");  // 4 to the hairdresser
  vente("", "P9", 5, 0, "USD");      // not a service
  const ss::Revenus r = ss::revenus("M1", "S1", kDecembre);
  EXPECT_EQ(montantsParDevise(r.recettes), (QMap<QString, double>{{"FC", 30000}, {"USD", 35}}));
  // In USD the owner keeps 20 without percentages, 6 of the 10 and the 5 outside the services: 31.
  // In FC the 40/60 service has no hairdresser, so the whole 30 000 is the owner's.
  EXPECT_EQ(montantsParDevise(r.partProprietaire), (QMap<QString, double>{{"FC", 30000}, {"USD", 31}}));
  // FC stays listed at 0 on the hairdressers' side, so both parts cover the same currencies as the
  // takings.
  EXPECT_EQ(montantsParDevise(r.partCoiffeurs), (QMap<QString, double>{{"FC", 0}, {"USD", 4}}));
  // Compared in cents because a sum of two doubles may differ from the total in its last digits
  // without any money being lost.
  for (const QString& d : r.recettes.devises())
    EXPECT_EQ(montants::centimes(r.partProprietaire.valeur(d) + r.partCoiffeurs.valeur(d)),
              montants::centimes(r.recettes.valeur(d)))
        << d.toStdString();
  // What the hairdressers are owed is what their screen owes them.
  EXPECT_EQ(montantsParDevise(r.du), montantsParDevise(r.partCoiffeurs));
}

// 35 000 FC less 5 000 sold at 30 000: the hairdresser's half, the split and the takings all stand on
// 30 000; another expense stays an expense.
TEST_F(SituationSalon, DiscountTakenOnce) {
  nouveauCoiffeur("HA", "Amani");
  service("SV5", 50, 50);
  // The sale is written by the salon's own code and not by the helper, so that writer and reader
  // are checked to agree on which side of the discount the stored total stands. Were 30 000 stored
  // with the discount beside it, the base would fall to 25 000 and the share to 12 500.
  ligneVenteSalon::Vente v;
  v.coiffeurIu = "HA";
  v.coiffeurNom = "Amani";
  v.modePaiement = "Cash";
  v.service = {{"iu", "SV5"}, {"nom_service", "Tresses"}, {"prix", 35000}, {"devise", "FC"}};
  v.remise = 5000;
  // 35000 x 1 - 5000 = 30000, the sum the client pays.
  v.total = ligneVenteSalon::total(35000, 1, 5000);
  ligneVenteSalon::_enregistrerVenteService(v);
  semis(DatabaseService::instance())
      .insert("depenses", {{"montant", 2000},
                           {"devise", "FC"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"},
                           {"iu", "DEP1"},
                           {"date_operation", "2026-12-19"}});
  ss::_enregistrerPaiement({{"iu", "HA"}, {"nom", "Amani"}}, "FC", 10000);

  // The dues are keyed by row id while the test knows the iu, hence the lookup.
  const ss::Situation s = ss::dues("M1", "S1", kDecembre)
                              .parId.value(DatabaseService::instance()
                                               .rawQuery("SELECT id FROM coiffeurs WHERE iu = 'HA'")
                                               .value(0)
                                               .value("id")
                                               .toLongLong());
  // Half of 30 000 is 15 000; with 10 000 paid, 5 000 remains.
  EXPECT_DOUBLE_EQ(s.aPayer.valeur("FC"), 15000);
  EXPECT_DOUBLE_EQ(s.reste.valeur("FC"), 5000);
  const ss::Revenus r = ss::revenus("M1", "S1", kDecembre);
  EXPECT_EQ(montantsParDevise(r.recettes), (QMap<QString, double>{{"FC", 30000}}));
  EXPECT_EQ(montantsParDevise(r.partCoiffeurs), (QMap<QString, double>{{"FC", 15000}}));
  EXPECT_EQ(montantsParDevise(r.partProprietaire), (QMap<QString, double>{{"FC", 15000}}));
  EXPECT_EQ(montantsParDevise(r.paye), (QMap<QString, double>{{"FC", 10000}}));
  // The 10 000 paid to the hairdresser also has an expense line, but it is not repeated here: just
  // the 2 000 of the other expense.
  EXPECT_EQ(montantsParDevise(r.depenses), (QMap<QString, double>{{"FC", 2000}}));
}

// Lines written before, with their total already less the discount, get the shop's form back once;
// a shop line of the same shape and a line already right are left alone.
TEST_F(SituationSalon, OldDiscountedLinesRepairedOnce) {
  // The three lines differ by iu, product and total. They start as already sent, so a change of
  // etat reveals which of them the migration touched.
  const auto ligne = [](const QString& iu, const QString& produit, double totPv) {
    semis(DatabaseService::instance())
        .insert("ventes", {{"iu", iu},
                           {"id_produit", produit},
                           {"pv", 35000},
                           {"qte", 1},
                           {"remise", 5000},
                           {"tot_pv", totPv},
                           {"tot_pa", totPv},
                           {"nature", "Service"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"},
                           {"etat", "ok"}});
  };
  // Recognised by its shape: 35000 x 1 - 5000 = 30000 equals the stored total, and SV1 is a salon
  // service.
  ligne("V1", "SV1", 30000);  // an old salon line
  ligne("V2", "P9", 30000);   // not a salon service
  ligne("V3", "SV1", 35000);  // already before the discount
  // Condenses each line to "iu=total/etat", sorted by iu so the comparison does not depend on the
  // order of storage.
  const auto etat = [] {
    QStringList l;
    for (const Row& r :
         DatabaseService::instance().rawQuery("SELECT iu, tot_pv, etat FROM ventes ORDER BY iu"))
      l << r.value("iu").toString() + "=" + QString::number(r.value("tot_pv").toDouble()) + "/" +
               r.value("etat").toString();
    return l;
  };
  // The second pass must find nothing to do. V1 then holds 35 000, which no longer has the shape
  // of a total already less its discount, so the amount is not added twice.
  for (int fois = 0; fois < 2; ++fois)
    DatabaseService::instance().transaction(
        [](Executor& ex) { etapeSeule(MigrationV68(), ex, PreferencesStore::instance()); });
  // The repaired line returns to "no" and will be sent again with its new total; the two others
  // keep both values.
  EXPECT_EQ(etat(), (QStringList{"V1=35000/no", "V2=30000/ok", "V3=35000/ok"}));
}

// An empty optional is a refusal, so zero, negative and unreadable amounts are handled alike by
// the caller. 0,004 is refused too: it is above zero but comes to 0,00 at two decimals.
TEST_F(SituationSalon, PaymentAmountReading) {
  const struct {
    const char* texte;
    std::optional<double> attendu;
  } cas[] = {{"12,5", 12.5}, {"12.5", 12.5}, {"0", {}}, {"", {}}, {"abc", {}}, {"-3", {}}, {"0,004", {}}};
  for (const auto& c : cas) EXPECT_EQ(ss::montantPaiement(c.texte), c.attendu) << c.texte;
}

// One call must leave two rows, the payment and its expense, tied by the returned iu. That link is
// what cancelling and the revenue totals use.
TEST_F(SituationSalon, PaymentWritesRowAndExpenseLine) {
  const QString iu = ss::_enregistrerPaiement({{"iu", "HA"}, {"nom", "Amani"}}, "FC", 12.5);
  // The prefix joins PAY, the firm M1 and the fixed time, 2026-12-19 10:00:05. Just the beginning
  // is compared, because what follows varies to keep two payments of one second apart.
  EXPECT_TRUE(iu.startsWith("PAYM120261219100005")) << iu.toStdString();
  const Rows p = DatabaseService::instance().rawQuery("SELECT * FROM paiementcoiffeurs");
  ASSERT_EQ(p.size(), 1);
  const Row attenduP{{"id_coiffeur", "HA"},
                     {"coiffeur", "Amani"},
                     {"montant", 12.5},
                     {"devise", "FC"},
                     {"date_paiement", "2026-12-19"},
                     {"idm", "M1"},
                     {"id_suc", "S1"},
                     {"user", "Caissier"},
                     {"iu", iu},
                     {"status", "0"}};
  // Values are compared as text, so a number and its written form match: 12.5 here and "12.5" in
  // the expense.
  for (auto it = attenduP.cbegin(); it != attenduP.cend(); ++it)
    EXPECT_EQ(p[0].value(it.key()).toString(), it.value().toString()) << it.key().toStdString();

  const Rows d = DatabaseService::instance().rawQuery("SELECT * FROM depenses WHERE iu = ?", {iu});
  ASSERT_EQ(d.size(), 1);
  const Row attenduD{{"motif", "Paiement coiffeur - Amani"},
                     {"categorie", "Salaire coiffeur"},
                     {"montant", "12.5"},
                     {"mois", "12"},
                     {"annee", "2026"},
                     {"date_operation", "2026-12-19"},
                     {"beneficiaire", "Amani"},
                     {"user", "Caissier"},
                     {"status", "0"},
                     {"delete_user", "no"},
                     {"delete_time", "no"},
                     {"id_user", "caisse@exemple.cd"},
                     {"idm", "M1"},
                     {"etat", "no"},
                     {"id_enligne", "0"},
                     {"iu", iu},
                     {"devise", "FC"},
                     {"type_depense", "Paiement coiffeur"},
                     {"mode_paiement", "Espèces"},
                     {"id_suc", "S1"}};
  // Guards the list itself: a column written twice would collapse into one key and silently drop a
  // check.
  ASSERT_EQ(attenduD.size(), 20);
  for (auto it = attenduD.cbegin(); it != attenduD.cend(); ++it)
    EXPECT_EQ(d[0].value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
}

// Payment and expense go in together or not at all. A payment without its expense line, or the
// reverse, would make the revenue report and the accounts disagree.
TEST_F(SituationSalon, FailedExpenseLineWritesNeither) {
  // The trigger makes SQLite refuse the insert into depenses, which stands for a failure halfway
  // through the recording.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_depense BEFORE INSERT ON depenses BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  EXPECT_ANY_THROW(ss::_enregistrerPaiement({{"iu", "HA"}, {"nom", "Amani"}}, "USD", 10));
  // Counts every row, cancelled ones included: nothing was written and then merely marked.
  EXPECT_EQ(nombre("paiementcoiffeurs"), 0);
  EXPECT_EQ(nombre("depenses"), 0);
}

// With the clock fixed, both payments fall in the same second. Should they share an iu, cancelling
// the first would also cancel the second.
TEST_F(SituationSalon, CancelKeepsPaymentsOfOneSecondApart) {
  const Row amani{{"iu", "HA"}, {"nom", "Amani"}};
  const QString un = ss::_enregistrerPaiement(amani, "USD", 10);
  const QString deux = ss::_enregistrerPaiement(amani, "USD", 20);
  ASSERT_NE(un, deux);
  // The clock moves on before the cancellation so that delete_time can be told from the time of
  // the payment.
  horloge::fixer(QDateTime(QDate(2026, 12, 19), QTime(11, 30, 0)));
  ss::_supprimerPaiement(un);

  auto& db = DatabaseService::instance();
  const Row dep = db.rawQuery("SELECT * FROM depenses WHERE iu = ?", {un}).value(0);
  // The expense line is marked and dated, not removed, and keeps the name of who cancelled it.
  EXPECT_EQ(dep.value("status").toString(), "1");
  EXPECT_EQ(dep.value("delete_user").toString(), "caisse@exemple.cd");
  EXPECT_EQ(dep.value("delete_time").toString(), "2026-12-19 11:30:00");
  // Exactly one row marked in each table shows that the second payment was not caught up in it.
  EXPECT_EQ(nombre("paiementcoiffeurs", "status = '1'"), 1);
  EXPECT_EQ(nombre("depenses", "status = '1'"), 1);

  // The current month comes from the fixed clock, December 2026. The one payment left is the
  // second, of 20.
  const Rows h = ss::paiements("HA", ss::Periode::moisCourant());
  ASSERT_EQ(h.size(), 1);
  EXPECT_EQ(ss::montantHistorique(h[0]), "20,00\u00a0USD");
  // A period whose end precedes its start gives an empty list and no error.
  EXPECT_TRUE(ss::paiements("HA", {"2026-12-19", "2026-12-01"}).isEmpty());
}

// The migration has to add the column to an old table and do nothing on one that has it, since
// SQLite refuses to add a column twice.
TEST_F(SituationSalon, StatusColumnAddedOnce) {
  const auto colonnes = [] {
    QStringList n;
    for (const Row& c : DatabaseService::instance().rawQuery("PRAGMA table_info(paiementcoiffeurs)"))
      n << c.value("name").toString();
    return n;
  };
  // A new base has it: the revenue report reads it before this page was ever opened.
  EXPECT_EQ(colonnes().count("status"), 1);
  auto& db = DatabaseService::instance();
  semis(db).execute("DROP TABLE paiementcoiffeurs");
  // Rebuilds the table in its old shape, without status, then puts one payment in it before the
  // migration runs.
  semis(db).execute(
      "CREATE TABLE paiementcoiffeurs (id INTEGER PRIMARY KEY AUTOINCREMENT, id_coiffeur TEXT, "
      "montant REAL NOT NULL, date_paiement TEXT NOT NULL, devise TEXT, idm TEXT NOT NULL, id_suc INTEGER)");
  db.execute(
      "INSERT INTO paiementcoiffeurs (id_coiffeur, montant, date_paiement, idm, id_suc) "
      "VALUES ('HA', 8, '2026-12-02', 'M1', 'S1')");
  etapeSeule(MigrationV123(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  const QStringList apres = colonnes();
  EXPECT_EQ(apres.count("status"), 1);
  // A payment written before the column counts as live.
  EXPECT_EQ(ss::paiements("HA", kDecembre).size(), 1);
  // A second run on the migrated table must leave the same columns in the same order.
  etapeSeule(MigrationV123(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  EXPECT_EQ(colonnes(), apres);
}

namespace {
// findChildren goes down the whole tree, so the texts include labels nested in inner widgets.
// Tests can look for an amount without knowing the layout.
QStringList textes(QWidget* w) {
  QStringList t;
  for (QLabel* l : w->findChildren<QLabel*>()) t << l->text();
  return t;
}
}  // namespace

// The sale of 100 less 10 gives 90 in takings, 54 for the owner and 36 due, of which 26 remain
// after the payment. No hairdresser row exists here, which the global totals do not need.
TEST_F(SituationSalon, RevenueScreenShowsTheMaps) {
  vente("HA", "SV1", 100, 10, "USD");
  ss::_enregistrerPaiement({{"iu", "HA"}, {"nom", "Amani"}}, "USD", 10);
  auto* e = ouvrir<RevenuSalonScreen>();
  attendreQue([&] { return textes(e->findChild<QWidget*>("recettes")).contains(QString("90,00\u00a0USD")); });
  // By default the screen goes from the first of the month to the day of the fixed clock.
  EXPECT_EQ(e->findChild<QLabel*>("periode")->text(), "01/12/2026 - 19/12/2026");
  const QStringList t = textes(e->findChild<QWidget*>("recettes"));
  EXPECT_TRUE(t.contains(QString("90,00\u00a0USD"))) << t.join("|").toStdString();
  EXPECT_TRUE(textes(e->findChild<QWidget*>("partProprietaire")).contains("54,00\u00a0USD"));
  EXPECT_TRUE(textes(e->findChild<QWidget*>("situationGlobale")).contains("26,00\u00a0USD"));
  capturerSalon(e, "revenus");

  // A period without any row: takings and expenses say there is no data, while the shares and the
  // global situation show zeros in USD.
  e->setPeriode(QDate(2025, 1, 1), QDate(2025, 1, 31));
  EXPECT_TRUE(e->findChild<QWidget*>("recettes")->findChild<QLabel*>("aucuneDonnee"));
  EXPECT_TRUE(e->findChild<QWidget*>("depenses")->findChild<QLabel*>("aucuneDonnee"));
  EXPECT_EQ(textes(e->findChild<QWidget*>("situationGlobale")).count("0,00\u00a0USD"), 3);
  EXPECT_TRUE(textes(e->findChild<QWidget*>("partCoiffeurs")).contains("0,00\u00a0USD"));
  capturerSalon(e, "revenus_vide");

  // A read that fails says so in French; the database's words stay in the log.
  semis(DatabaseService::instance()).execute("ALTER TABLE paiementcoiffeurs RENAME TO paiementcoiffeurs_x");
  // Changing the period forces a new read, which now fails because the payments table has been
  // renamed. The notice must hold the screen's own sentence.
  e->setPeriode(QDate(2026, 12, 1), QDate(2026, 12, 19));
  EXPECT_EQ(Avis::dernier(), "Impossible de charger les revenus de la période.");
  semis(DatabaseService::instance()).execute("ALTER TABLE paiementcoiffeurs_x RENAME TO paiementcoiffeurs");
}

// Walks through the screens as a cashier would: from the revenue to the dues, a payment, its
// cancellation in the history, and back. The amounts follow from a single sale, 40 percent of 90,
// that is 36 USD.
TEST_F(SituationSalon, DuesScreenPaysListsAndCancels) {
  const qint64 a = nouveauCoiffeur("HA", "Amani");
  vente("HA", "SV1", 100, 10, "USD");
  auto* rev = ouvrir<RevenuSalonScreen>();
  menu(rev, "Situation des Coiffeurs");
  attendreQue([&] { return qobject_cast<SituationCoiffeursScreen*>(_nav->courant()); });
  auto* e = qobject_cast<SituationCoiffeursScreen*>(_nav->courant());
  ASSERT_TRUE(e);
  // Cards are named after the hairdresser's row id, not the iu.
  auto* carte = e->findChild<QWidget*>("coiffeur" + QString::number(a));
  ASSERT_TRUE(carte);
  EXPECT_TRUE(textes(carte->findChild<QWidget*>("aPayer")).contains("36,00\u00a0USD"));
  // Nothing is paid yet, and the card still shows a zero in USD, the currency of the sum due.
  EXPECT_TRUE(textes(carte->findChild<QWidget*>("paye")).contains("0,00\u00a0USD"));
  capturerSalon(e, "situation");

  cliquer(carte, "payer");
  QDialog* d = fenetreOuverte("dialoguePaiement");
  ASSERT_TRUE(d);
  // A refused amount leaves the dialog open for correction, and the count afterwards shows that no
  // payment was written.
  for (const char* faux : {"0", ""}) {
    d->findChild<QLineEdit*>("montant")->setText(faux);
    cliquer(d, "enregistrer");
    EXPECT_TRUE(fenetreOuverte("dialoguePaiement")) << faux;
  }
  EXPECT_EQ(nombre("paiementcoiffeurs"), 0);
  EXPECT_EQ(d->findChild<QComboBox*>("devise")->currentText(), "FC");  // the firm's
  // The currency must be changed from the proposed FC: a payment in FC would leave the 36 USD due
  // as they were.
  d->findChild<QComboBox*>("devise")->setCurrentText("USD");
  d->findChild<QLineEdit*>("montant")->setText("12,5");
  capturerSalon(d, "paiement");
  cliquer(d, "enregistrer");
  // The card is looked up anew at each try, because the list is reloaded after the payment and an
  // earlier pointer may no longer be valid. It waits for 36 - 12.5 = 23.5.
  attendreQue([&] {
    auto* c = e->findChild<QWidget*>("coiffeur" + QString::number(a));
    return !fenetreOuverte("dialoguePaiement") && c &&
           textes(c->findChild<QWidget*>("reste")).contains("23,50\u00a0USD");
  });
  EXPECT_FALSE(fenetreOuverte("dialoguePaiement"));
  // Taken again for the same reason before its history button is used.
  carte = e->findChild<QWidget*>("coiffeur" + QString::number(a));
  EXPECT_TRUE(textes(carte->findChild<QWidget*>("reste")).contains("23,50\u00a0USD"));

  carte->findChild<QToolButton*>("historique")->click();
  QDialog* h = fenetreOuverte("historiquePaiements");
  ASSERT_TRUE(h);
  EXPECT_TRUE(textes(h).contains("12,50\u00a0USD"));
  capturerSalon(h, "historique");
  cliquer(h, "supprimer");
  // Cancelling asks for confirmation in a second dialog whose button is also called "supprimer",
  // so the click has to be aimed at that dialog.
  QDialog* q = fenetreOuverte("confirmerSuppression");
  ASSERT_TRUE(q);
  cliquer(q, "supprimer");
  // The history stays open and refreshes itself: with its one payment cancelled, it shows the
  // label for an empty list.
  attendreQue([&] { return h->findChild<QLabel*>("aucunPaiement"); });
  EXPECT_TRUE(h->findChild<QLabel*>("aucunPaiement"));
  // The cancellation made on the screen also marked the expense line written with the payment.
  EXPECT_EQ(nombre("depenses", "status = '1'"), 1);
  h->close();
  epuiserEvenements();

  e->findChild<QToolButton*>("retour")->click();
  attendreQue([&] {
    return _nav->courant() == rev && rev->findChild<QWidget*>("depenses")->findChild<QLabel*>("aucuneDonnee");
  });
  // Going back returns to the very screen that was left, and the count below shows that no second
  // one was created beside it.
  EXPECT_EQ(_nav->courant(), rev);
  EXPECT_EQ(_nav->findChildren<RevenuSalonScreen*>().size(), 1);
  // Reloaded: the cancelled payment's expense line left the totals.
  EXPECT_TRUE(rev->findChild<QWidget*>("depenses")->findChild<QLabel*>("aucuneDonnee"));
}

}  // namespace situationTest
