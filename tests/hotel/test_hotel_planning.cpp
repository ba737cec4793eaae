#include <QScrollArea>
#include <QToolButton>

#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_planning_screen.h"
#include "secteurs/hotel/hotel_service.h"

namespace testHotelPlanning {

namespace {
// Letter i of a room's string is 3 March plus i days, so the last one, index 13, is 16 March.
const QDateTime kDebut(QDate(2025, 3, 3), QTime(18, 30));

// The 14 days of one room as letters: L libre, O occupee, R reservee, M maintenance.
QString joursChambre(const HotelService::PlanningHotel& p, const QString& numero) {
  // The planning is a list of pairs, not a map, because the order of the rooms is part of the
  // result.
  for (const auto& [n, jours] : p)
    if (n == numero) {
      QString t;
      for (int i = 0; i < 14; ++i) {
        // A day missing from the map or an unknown state becomes '?', so the string keeps its 14
        // letters and the comparison shows which day is wrong.
        const QString e = jours.value(HotelService::_jour(kDebut.date().addDays(i)));
        t += e == "occupee"       ? 'O'
             : e == "reservee"    ? 'R'
             : e == "maintenance" ? 'M'
             : e == "libre"       ? 'L'
                                  : '?';
      }
      return t;
    }
  // Cannot equal a 14-letter string, so a missing room fails clearly.
  return "<absente>";
}
Row ligneChambre(const QString& numero, const QString& statut = "libre") {
  return {{"numero", numero}, {"statut", statut}};
}
// The dates are passed as given, with no check, so a test can hand over empty, unreadable or
// reversed ones.
Row sejour(const QString& numero, const QVariant& entree, const QVariant& sortie) {
  return {{"chambre_numero", numero}, {"date_entree", entree}, {"date_sortie_prevue", sortie}};
}
Row reservation(const QString& numero, const QString& debut, const QString& fin) {
  return {{"chambre_numero", numero}, {"date_debut", debut}, {"date_fin", fin}};
}
}  // namespace

TEST(HotelPlanning, EtatsDesJours) {
  // Room 2 comes twice, "libre" then "maintenance": it must keep one entry, at its first place,
  // with the later state.
  const Rows chambres{
      ligneChambre("1"), ligneChambre("2"), ligneChambre("3", "occupee"),    ligneChambre("4", "maintenance"),
      ligneChambre("5"), ligneChambre("6"), ligneChambre("2", "maintenance")};
  // The stays with reversed, empty or unreadable dates must be ignored, leaving rooms 5 and 6 free
  // on all 14 days.
  const Rows sejours{sejour("1", "2025-03-03T14:00:00.000000", "2025-03-05T11:00:00.000000"),
                     sejour("5", "2025-03-09T10:00:00", "2025-03-07T10:00:00"),  // reversed
                     sejour("6", "", "2025-03-08T10:00:00"), sejour("6", "hier", "2025-03-08T10:00:00"),
                     sejour("1", "2025-03-10T10:00:00", "2025-03-11T09:00:00")};
  // The first reservation starts on the day room 1's stay ends; the second runs past the window
  // and must be cut at 16 March.
  const Rows reservations{reservation("1", "2025-03-05T12:00:00", "2025-03-06T10:00:00"),
                          reservation("2", "2025-03-15T12:00:00", "2025-03-20T10:00:00")};
  const HotelService::PlanningHotel p = HotelService::planningDepuis(chambres, sejours, reservations, kDebut);
  QStringList ordre;
  for (const auto& [n, j] : p) ordre << n;
  EXPECT_EQ(ordre, QStringList({"1", "2", "3", "4", "5", "6"}));
  // Days 0 to 2 are the stay of 3 to 5 March, day 3 the reservation on the 6th, days 7 and 8 the
  // stay of 10 to 11 March. The 11th counts although departure is at 09:00, so whole days are
  // compared, not hours.
  EXPECT_EQ(joursChambre(p, "1"), "OOORLLLOOLLLLL");  // the stay wins on the 5th, the departure day counts
  // Days 12 and 13 are 15 and 16 March: a reservation wins over the room's maintenance state.
  EXPECT_EQ(joursChambre(p, "2"), "MMMMMMMMMMMMRR");  // the later room of that number
  // With no stay or reservation, the room's own state fills the whole window.
  EXPECT_EQ(joursChambre(p, "3"), "OOOOOOOOOOOOOO");
  EXPECT_EQ(joursChambre(p, "4"), "MMMMMMMMMMMMMM");
  EXPECT_EQ(joursChambre(p, "5"), "LLLLLLLLLLLLLL");
  EXPECT_EQ(joursChambre(p, "6"), "LLLLLLLLLLLLLL");
}

class HotelPlanningEcran : public HotelEcrans {};

TEST_F(HotelPlanningEcran, GrilleDecalagesEtVide) {
  auto* e = montrer(new HotelPlanningScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // isVisibleTo asks whether the label would show if the screen did, so the answer does not depend
  // on the window being displayed.
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
  EXPECT_EQ(enfant<QLabel>(e, "texteVide")->text(), QString::fromUtf8("Aucune chambre à afficher."));
  EXPECT_FALSE(enfant<QWidget>(e, "legende")->isVisibleTo(e));
  nav->back();
  epuiserEvenements();

  // Rooms 101 to 112, with 104 in maintenance.
  for (int i = 1; i <= 12; ++i) chambre(QString::number(100 + i), i == 4 ? "maintenance" : "libre");
  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"chambre_numero", "101"},
                                   {"statut", "en_cours"},
                                   {"date_entree", "2025-03-06T14:00:00.000000"},
                                   {"date_sortie_prevue", "2025-03-09T11:00:00.000000"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                        {"chambre_numero", "103"},
                                        {"statut", "reservee"},
                                        {"date_debut", "2025-03-10T12:00:00"},
                                        {"date_fin", "2025-03-12T10:00:00"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  e = montrer(new HotelPlanningScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(e->chambres().size(), 12);
  // The first room is 101 and the window opens on 7 March, inside a stay that began on the 6th,
  // before the window.
  EXPECT_EQ(e->planning().first().second.value("2025-03-07"), "occupee");
  EXPECT_TRUE(enfant<QWidget>(e, "legende")->isVisibleTo(e));
  // That is 734 by 520: 14 day columns of 46 after the first 90, and 13 rows of 40, one more than
  // the 12 rooms.
  EXPECT_EQ(enfant<QWidget>(e, "grillePlanning")->size(), QSize(90 + 14 * 46, 13 * 40));
  capturer("planning");
  cliquer(e, "boutonSemaineSuivante");
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // One click moves 7 days, from 7 to 14 March, past the stay's end, so room 101 is free again.
  EXPECT_EQ(e->debut().date(), QDate(2025, 3, 14));
  EXPECT_EQ(e->planning().first().second.value("2025-03-14"), "libre");
  // Two clicks with no wait between them: both must count, 14 March less 14 days being 28
  // February, and the planning read afterwards must be that of the last window. It runs to 13
  // March and so holds the departure day, the 9th.
  cliquer(e, "boutonSemainePrecedente");
  cliquer(e, "boutonSemainePrecedente");
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(e->debut().date(), QDate(2025, 2, 28));
  EXPECT_EQ(e->planning().first().second.value("2025-03-09"), "occupee");
  EXPECT_EQ(enfant<QToolButton>(e, "boutonSemaineSuivante")->toolTip(), "+7 jours");
}

TEST_F(HotelPlanningEcran, EchecPuisReessayer) {
  enLigne(true);
  // Set before the screen is built, since its first load must be the one that fails.
  comportement(500, "{}");
  auto* e = montrer(new HotelPlanningScreen);
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(e, "texteErreurChargement")->text().isEmpty(); }));
  // The server must answer normally before the retry, or the same error would return.
  serveurEssai().effacerComportements();
  cliquer(e, "boutonReessayer");
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // No room was seeded, so a successful retry ends with an empty list.
  EXPECT_TRUE(e->chambres().isEmpty());
}

}  // namespace testHotelPlanning
