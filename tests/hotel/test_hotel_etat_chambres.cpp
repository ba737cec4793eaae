/*
 * Checks how rooms are ordered and how their displayed state is worked out from stays and
 * reservations rather than from the stored statut. The first two tests call static functions of
 * HotelService with handmade rows and a fixed time, so they need no database. The last one seeds
 * the tables and goes through etatChambres, which applies the same rules to stored rows.
 */
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"

namespace testHotelEtatChambres {

namespace {
const QDateTime kMaintenant(QDate(2025, 3, 7), QTime(11, 0));
// Negative minutes lie in the past: quand(-1) is 10:59 the same day, quand(-1440) is 11:00 the day
// before.
QString quand(qint64 minutes) { return kMaintenant.addSecs(minutes * 60).toString(Qt::ISODateWithMs); }
}  // namespace

TEST(HotelEtatChambres, OrdreNaturelDesNumeros) {
  // Runs of digits compare as numbers (A2 before A10, 02 equal to 2). Case and outer blanks do not
  // count: B1 follows a9, though a plain character comparison would put the capital first. The
  // last pair starts with more digits than a 64-bit integer holds, and that number ranks before 1.
  const struct {
    const char* a;
    const char* b;
    int signe;
  } cas[] = {{"2", "10", -1},     {"A2", "A10", -1},
             {"A10", "B1", -1},   {"101", "101b", -1},
             {"10", "Suite", -1}, {"02", "2", 0},
             {" 3", "3", 0},      {"suite", "Suite", 0},
             {"B1", "a9", 1},     {"99999999999999999999", "1", -1}};
  for (const auto& c : cas) {
    const int r = HotelService::comparerNumeros(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.signe) << c.a << " / " << c.b;
  }
}

TEST(HotelEtatChambres, EtatsDerives) {
  const auto chambre = [](const QString& n, const QString& statut) {
    return Row{{"iu", "HCH" + n}, {"numero", n}, {"statut", statut}, {"type", "Double"}};
  };
  const Rows chambres{chambre("Suite", "libre"), chambre("10", "occupee"), chambre("2", "maintenance"),
                      chambre("A2", "libre"),    chambre("A10", "libre"),  chambre("1", "reservee"),
                      chambre("B1", "libre")};
  // Latest entry first, as the stays are read.
  const Rows sejours{{{"chambre_numero", "2"},
                      {"client_nom", "Awa"},
                      {"iu", "HSE2"},
                      {"date_entree", quand(-600)},
                      {"date_sortie_prevue", quand(-1)},
                      {"prix_unitaire", 40.0}},
                     {{"chambre_numero", "2"},
                      {"client_nom", "Bob"},
                      {"iu", "HSE1"},
                      {"date_entree", quand(-6000)},
                      {"date_sortie_prevue", quand(600)}}};
  const Rows reservations{
      {{"chambre_numero", "A2"},
       {"client_nom", "Eve"},
       {"date_debut", quand(-1440)},
       {"date_fin", quand(1440)}},
      {{"chambre_numero", "A10"},
       {"client_nom", "Ian"},
       {"date_debut", quand(1440)},
       {"date_fin", quand(2880)}},
      {{"chambre_numero", "B1"},
       {"client_nom", "Old"},
       {"date_debut", quand(-2880)},
       {"date_fin", quand(-1440)}},
      {{"chambre_numero", "1"},
       {"client_nom", "Sans fin"},
       {"date_debut", quand(-60)},
       {"date_fin", "bientôt"}},
      {{"chambre_numero", "Suite"}, {"client_nom", "Tard"}, {"date_debut", quand(4000)}, {"date_fin", ""}},
      {{"chambre_numero", "Suite"}, {"client_nom", "Tot"}, {"date_debut", quand(3000)}, {"date_fin", ""}}};
  // Awa's stay comes first, so it wins over Bob's and over the stored maintenance; one minute past
  // due makes it late. Room 10 is stored as occupied but has no stay, so it is free. Eve's booking
  // spans now and reserves A2, while Ian's starts tomorrow and is only announced. Suite announces
  // Tot, 3000 minutes away, although Tard at 4000 is listed first. Old's booking has ended and
  // room 1's has an unreadable end, so neither shows.
  const Rows e = HotelService::etatsDepuis(chambres, sejours, reservations, kMaintenant);
  QStringList t;
  for (const Row& r : e)
    t << r.value("numero").toString() + ":" + r.value("statut").toString() + ":" +
             r.value("client_nom").toString() + ":" + r.value("resa_client").toString() +
             (r.value("retard").toBool() ? ":retard" : "");
  EXPECT_EQ(t, QStringList({"1:libre::", "2:occupee:Awa::retard", "10:libre::", "A2:reservee::Eve",
                            "A10:libre::Ian", "B1:libre::", "Suite:libre::Tot"}));
  EXPECT_EQ(e[1].value("statut_cache"), "maintenance");
  EXPECT_EQ(e[1].value("sejour_iu"), "HSE2");
  // No room row here carries a capacity, so 1 is assumed.
  EXPECT_EQ(e[0].value("capacite").toInt(), 1);
}

TEST_F(HotelTest, EtatChambresLuDeLaBase) {
  chambre("12", "occupee");
  chambre("3");
  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"chambre_numero", "3"},
                                   {"client_nom", "Kabila"},
                                   {"statut", "en_cours"},
                                   {"date_entree", "2025-03-06T10:00:00"},
                                   {"date_sortie_prevue", "2025-03-07T10:59:00"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  HotelService s;
  const Rows e = attendre(s.etatChambres());
  // Room 3 comes before 12 by number, and its guest was due out at 10:59, a minute ago. Room 12 is
  // stored as occupied but has no stay.
  ASSERT_EQ(e.size(), 2);
  EXPECT_EQ(e[0].value("numero"), "3");
  EXPECT_TRUE(e[0].value("retard").toBool());
  EXPECT_EQ(e[1].value("statut"), "libre");
}

}  // namespace testHotelEtatChambres
