/*
 * Checks the figures the hotel service works out for a client's stay, then the history of clients
 * over a period. The first two tests hand plain rows and a fixed present to activiteDepuis,
 * without the database fixture. The last one seeds a stay and a consumption, lets activiteSejour
 * read them back, then filters historiqueClients by dates, status and text. Totals per currency
 * are compared as text in whole centimes, so a currency too many or too few shows as well.
 */
#include "core/montants.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"

namespace testHotelClients {

namespace {
// Passed as the present to activiteDepuis, so the results do not depend on the day the tests run.
const QDateTime kMaintenant(QDate(2025, 3, 7), QTime(11, 0));
const Row kConfig24h{{"nuitee_type", "24h"}, {"heure_cutoff", "10:00"}};

// Keeps the order of the list: 125 francs then 5 dollars give "FC=12500 USD=500", and the same
// pairs the other way round would not compare equal.
QString parDevise(const QList<QPair<QString, double>>& m) {
  QStringList t;
  for (const auto& [d, v] : m) t << d + "=" + QString::number(montants::centimes(v));
  return t.join(" ");
}
Row conso(double montant, const QString& devise) { return {{"montant", montant}, {"devise", devise}}; }
QString ilYa(int heures) { return kMaintenant.addSecs(-3600LL * heures).toString(Qt::ISODateWithMs); }
}  // namespace

TEST(HotelActivite, ChiffresDuSejour) {
  // The planned exit is 1 day and 20 hours after the entry, the real one 3 days and 2 hours, so
  // the day count tells which date was used.
  const Row clos{{"statut", "cloture"},
                 {"nb_unites", 3.0},
                 {"prix_unitaire", 40.0},
                 {"remise", 20.0},
                 {"montant_paye", 50.0},
                 {"devise", "FC"},
                 {"date_entree", "2025-03-01T14:00:00.000000"},
                 {"date_sortie_prevue", "2025-03-03T10:00:00"},
                 {"date_sortie_reelle", "2025-03-04T16:00:00"}};
  ActiviteSejourHotel a =
      HotelService::activiteDepuis(clos, kConfig24h, {conso(15, "FC"), conso(10, "")}, kMaintenant);
  // 3 units at 40 less the discount of 20 make 100 francs.
  EXPECT_EQ(montants::centimes(a.montantChambre), 10000);
  // The consumption with an empty currency counts in the currency of the stay: 15 + 10 = 25
  // francs.
  EXPECT_EQ(montants::centimes(a.totalConso), 2500);
  EXPECT_EQ(parDevise(a.consoParDevise), "FC=2500");
  EXPECT_EQ(parDevise(a.totalParDevise), "FC=12500");
  EXPECT_EQ(a.dejaPaye, 50);
  EXPECT_EQ(montants::centimes(a.reste), 7500);
  EXPECT_EQ(parDevise(a.resteParDevise), "FC=7500");
  EXPECT_EQ(a.unitesFacturees, 3);
  EXPECT_EQ(a.nbJours, 3);  // the real exit, 3 days and 2 hours after the entry
  EXPECT_EQ(a.mode, "nuitee");

  // Dollars in a franc stay stay due whatever was paid; while the stay runs the larger deposit counts
  // as paid, once closed what its check-out kept: the rest of the deposit went back.
  Row autre = clos;
  autre.insert("montant_paye", 60.0);
  autre.insert("acompte", 100.0);
  a = HotelService::activiteDepuis(autre, kConfig24h, {conso(5, "USD"), conso(25, "FC")}, kMaintenant);
  EXPECT_EQ(a.dejaPaye, 60);
  // 100 deposited less the 60 kept at check-out.
  EXPECT_EQ(a.du.rembourse, 40);
  EXPECT_EQ(parDevise(a.totalParDevise), "FC=12500 USD=500");
  // The payment comes off the francs alone: 100 + 25 - 60 = 65, and the 5 dollars remain whole.
  EXPECT_EQ(parDevise(a.resteParDevise), "FC=6500 USD=500");
  Row enCours = autre;
  enCours.insert("statut", "en_cours");
  EXPECT_EQ(HotelService::activiteDepuis(enCours, kConfig24h, {}, kMaintenant).dejaPaye, 100);
  // The single figures stay in francs: 5 dollars are never 5 francs more.
  EXPECT_EQ(montants::centimes(a.totalConso), 2500);
  EXPECT_EQ(montants::centimes(a.totalGeneral), 12500);
  // 500 paid against a room of 100 francs: the franc entry leaves the list, the surplus does not
  // reduce the dollars, and the single figure stops at 0 instead of -400.
  autre.insert("montant_paye", 500.0);
  a = HotelService::activiteDepuis(autre, kConfig24h, {conso(5, "USD")}, kMaintenant);
  EXPECT_EQ(parDevise(a.resteParDevise), "USD=500");
  EXPECT_EQ(a.reste, 0);
}

TEST(HotelActivite, UnitesEtJoursDUnSejourEnCours) {
  const struct {
    int heures;
    double unites;
  } cas[] = {{30, 3}, {80, 4}};
  // The planned exit is 72 hours after the entry. At 30 hours the 3 planned nights are billed
  // although only two periods have begun; at 80 hours a fourth period of 24 hours has begun, so 4
  // are billed.
  for (const auto& c : cas) {
    const QDateTime entree = kMaintenant.addSecs(-3600LL * c.heures);
    const Row s{{"statut", "en_cours"},
                {"prix_unitaire", 10.0},
                {"date_entree", ilYa(c.heures)},
                {"date_sortie_prevue", entree.addDays(3).toString(Qt::ISODateWithMs)}};
    const ActiviteSejourHotel a = HotelService::activiteDepuis(s, kConfig24h, {}, kMaintenant);
    EXPECT_EQ(a.unitesFacturees, c.unites) << c.heures;
    EXPECT_EQ(montants::centimes(a.montantChambre), qint64(c.unites * 1000)) << c.heures;
    // The row names no currency, so this is the default.
    EXPECT_EQ(a.devise, "FC");
  }
  // Entered and leaving the same day; no dates at all.
  EXPECT_EQ(HotelService::activiteDepuis(
                {{"date_entree", "2025-03-07T08:00:00"}, {"date_sortie_prevue", "2025-03-07T20:00:00"}},
                kConfig24h, {}, kMaintenant)
                .nbJours,
            1);
  EXPECT_EQ(HotelService::activiteDepuis({}, kConfig24h, {}, kMaintenant).nbJours, 1);
}

TEST_F(HotelTest, ActiviteLueDeLaBaseEtHistorique) {
  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"client_nom", "Kabila"},
                                   {"chambre_numero", "12"},
                                   {"societe", "Bralima"},
                                   {"client_tel", "0990001"},
                                   {"statut", "cloture"},
                                   {"nb_unites", 2.0},
                                   {"prix_unitaire", 30.0},
                                   {"devise", "USD"},
                                   {"date_entree", "2025-03-06T23:59:30.000000"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  // The consumption refers to its stay by this local row id and not by iu, so the stay has to be
  // inserted first.
  const qint64 id = valeur("SELECT id FROM hotel_sejours").toLongLong();
  semis().insert("hotel_consommations", {{"iu", "HCO1"},
                                         {"id_sejour", id},
                                         {"montant", 4.5},
                                         {"devise", "USD"},
                                         {"idm", "M1"},
                                         {"id_suc", "S1"}});
  HotelService s;
  const ActiviteSejourHotel a =
      attendre(s.activiteSejour(base().rawQuery("SELECT * FROM hotel_sejours").first()));
  EXPECT_EQ(a.consommations.size(), 1);
  // 2 units at 30 plus 4.50 consumed.
  EXPECT_EQ(parDevise(a.totalParDevise), "USD=6450");

  const auto sejour = [](const QString& iu, const QString& nom, const QVariant& entree,
                         const QString& statut) {
    semis().insert("hotel_sejours", {{"iu", iu},
                                     {"client_nom", nom},
                                     {"chambre_numero", "7"},
                                     {"statut", statut},
                                     {"date_entree", entree},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
  };
  sejour("HSE2", "Kabila", "2025-03-07T00:00:00.000000", "cloture");  // the day after the period
  sejour("HSE3", "Mbuyi", "2025-02-01T09:00:00.000000", "en_cours");
  sejour("HSE4", "Awa", "", "cloture");                           // kept whatever the period
  sejour("HSE5", "Eve", "2025-02-28T23:00:00.000000", "annule");  // neither in progress nor closed
  // The hours of the bounds do not count: HSE3 arrived at 09:00 on the first day, before 15:00,
  // and HSE1 at 23:59:30 on the last, after 08:00, yet both are expected.
  const QDateTime debut(QDate(2025, 2, 1), QTime(15, 0));
  const QDateTime fin(QDate(2025, 3, 6), QTime(8, 0));
  const auto ius = [&](const QString& recherche) {
    QStringList r;
    for (const Row& x : attendre(s.historiqueClients(debut, fin, recherche))) r << x.value("iu").toString();
    return r;
  };
  EXPECT_EQ(ius(""), QStringList({"HSE1", "HSE3", "HSE4"}));
  // The search text is trimmed and its case ignored; here it matches the company, below the room
  // number and then the end of a phone number.
  EXPECT_EQ(ius("  BRAL "), QStringList{"HSE1"});
  EXPECT_EQ(ius("7"), QStringList({"HSE3", "HSE4"}));
  EXPECT_EQ(ius("0001"), QStringList{"HSE1"});
  EXPECT_EQ(attendre(s.historiqueClients(fin, debut, "")).size(),
            1);  // reversed: only the unreadable arrival

  // Online, a server error has to reach the caller as an exception, since an empty list would read
  // as a period without clients.
  enLigne(true);
  comportement(500, "{}");
  EXPECT_THROW(attendre(s.historiqueClients(debut, fin, "")), std::exception);
}

}  // namespace testHotelClients
