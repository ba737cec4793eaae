/*
 * Checks how a worker's arrival or departure is classed against the branch's hours, and what ends
 * up in presences_travailleur. The tests sow hours with heures, build a scan with pointage and
 * send it through ReglePresence::enregistrer, then compare the returned result, the message made
 * from it and the stored row read back by lignes. The fixture freezes the clock at 2025-03-10
 * 08:00, which makes identifiers and creation dates predictable. Hours must be sown before the
 * scan, because the stored row carries the hours found when it is recorded.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/database_service.h"
#include "core/horloge.h"
#include "secteurs/personnel/regle_presence.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace reglePresenceTest {

namespace {
// 2025-03-10 is a Monday.
const QString kLundi = QStringLiteral("2025-03-10");

// The tolerance is in minutes. By default the row is a worked Monday, matching the date that
// pointage gives its scans; "non" for actif turns the same row into a day off.
void heures(const QString& suc, const QString& debut, const QString& fin, int tolerance,
            const QString& actif = QStringLiteral("oui"), const QString& jour = QStringLiteral("Lundi")) {
  DatabaseService::instance().insert("horaires_service", Row{{"jour", jour},
                                                             {"heure_debut", debut},
                                                             {"heure_fin", fin},
                                                             {"actif", actif},
                                                             {"minutes_tolere", tolerance},
                                                             {"idm", "M1"},
                                                             {"id_suc", suc},
                                                             {"status", "0"}});
}

// The members are filled by position, so reordering the fields of Pointage would shift values
// without a compile error where the types agree. With the default iu, repeated calls describe the
// same worker on the same day, which is what the duplicate checks rely on.
Pointage pointage(const QString& type, const QString& heure,
                  const QString& iu = QStringLiteral("250310000012")) {
  return {Row{{"iu", iu}, {"nom", "Kalala"}, {"telephone", QVariant()}},
          type,
          kLundi,
          heure,
          QStringLiteral("qr_app"),
          QStringLiteral("M1"),
          QStringLiteral("S1")};
}

// Sorting by id keeps the older row first, so tests can address rows by position and compare two
// whole snapshots.
Rows lignes() {
  return DatabaseService::instance().rawQuery("SELECT * FROM presences_travailleur ORDER BY id");
}
}  // namespace

class ReglePresenceTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // The clock is shared by the whole process. Fixing it here gives the exact date_creation and
    // epochMs values that the tests compare with.
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(8, 0)));
  }
  void TearDown() override {
    // Undone before the base teardown, so that the frozen time does not reach the next test.
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
};

TEST(ReglePresenceTextes, HeuresEnMinutesEtRetour) {
  EXPECT_EQ(ReglePresence::hm2min("08:15"), 495);
  // Spaces around the text are dropped and the parts are not limited to a real clock time: 25 * 60
  // + 90 = 1590.
  EXPECT_EQ(ReglePresence::hm2min(" 25:90 "), 1590);
  // With a colon present, parts that are not numbers count as zero; without a colon, as in the
  // next check, there is no value at all.
  EXPECT_EQ(ReglePresence::hm2min("ab:cd"), 0);
  EXPECT_EQ(ReglePresence::hm2min("8"), std::nullopt);
  EXPECT_EQ(ReglePresence::hm2min("  "), std::nullopt);
  // Hours do not wrap at 24, so 1500 minutes gives 25:00, while a negative count stops at 00:00.
  EXPECT_EQ(ReglePresence::min2hm(1500), "25:00");
  EXPECT_EQ(ReglePresence::min2hm(-5), "00:00");
  EXPECT_EQ(ReglePresence::min2hm(65), "01:05");
  EXPECT_EQ(ReglePresence::jourSemaine(QDate(2025, 3, 16)), "Dimanche");
}

// Hours 08:00 to 17:00 of the branch (a day off or none where said), one pointing on a new day.
TEST_F(ReglePresenceTest, TableDesCas) {
  struct Cas {
    const char* nom;
    int tolerance;  // -1: no hours row, -2: the day is off
    const char* type;
    const char* heure;
    // Time that counts once the tolerance is taken off an arrival; for a departure it is the
    // scanned time itself.
    const char* compte;
    const char* statut;
    // Signed minutes, counted time minus planned start or end: negative is early, positive is late
    // or overtime, and 0 also stands for a day without hours.
    int ecart;
    const char* message;
  };
  // The tolerance is subtracted before an arrival is compared: 08:16 less 15 gives 08:01, late by
  // 1, whereas 08:10 less 15 gives 07:55, early by 5. 00:05 less 10 would fall below zero, so it
  // stops at 00:00, which is 480 minutes before 08:00. Departures ignore the tolerance: 17:01
  // against 17:00 gives +1 even with 3 minutes allowed. The message shows the scan only when it
  // differs from the counted time, hence "-0 min" for the unreadable "midi".
  const Cas cas[] = {
      {"tolérance d'une minute", 1, "arrivee", "08:01", "08:00", "a_lheure", 0,
       "Arrivée de Kalala à 08:00 (scan 08:01, tolérance -1 min)."},
      {"retard", 0, "arrivee", "08:15", "08:15", "retard", 15,
       "Arrivée de Kalala à 08:15 — en retard de 15 min."},
      {"avance", 5, "arrivee", "07:50", "07:45", "avance", -15,
       "Arrivée de Kalala à 07:45 (scan 07:50, tolérance -5 min) — en avance de 15 min."},
      {"jamais avant minuit", 10, "arrivee", "00:05", "00:00", "avance", -480,
       "Arrivée de Kalala à 00:00 (scan 00:05, tolérance -10 min) — en avance de 480 min."},
      {"registre 08:10", 15, "arrivee", "08:10", "07:55", "avance", -5,
       "Arrivée de Kalala à 07:55 (scan 08:10, tolérance -15 min) — en avance de 5 min."},
      {"registre 08:16", 15, "arrivee", "08:16", "08:01", "retard", 1,
       "Arrivée de Kalala à 08:01 (scan 08:16, tolérance -15 min) — en retard de 1 min."},
      {"jour sans horaires", -1, "arrivee", "08:30", "08:30", "non_defini", 0, "Arrivée de Kalala à 08:30."},
      {"jour non travaillé", -2, "arrivee", "08:30", "08:30", "non_defini", 0, "Arrivée de Kalala à 08:30."},
      {"heure illisible", 0, "arrivee", "midi", "00:00", "non_defini", 0,
       "Arrivée de Kalala à 00:00 (scan midi, tolérance -0 min)."},
      {"départ anticipé", 3, "depart", "16:30", "16:30", "anticipe", -30,
       "Départ de Kalala enregistré à 16:30."},
      {"départ à l'heure", 3, "depart", "17:00", "17:00", "a_lheure", 0,
       "Départ de Kalala enregistré à 17:00."},
      {"heures supplémentaires", 3, "depart", "17:01", "17:01", "supplementaire", 1,
       "Départ de Kalala enregistré à 17:01."},
      {"départ sans horaires", -2, "depart", "17:01", "17:01", "non_defini", 0,
       "Départ de Kalala enregistré à 17:01."},
  };
  // A public holiday is classed like any other day of its weekday.
  DatabaseService::instance().execute(
      "INSERT INTO jours_feries (idm, date_ferie, status) VALUES ('M1', ?, '0')", {kLundi});
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    DatabaseService& db = DatabaseService::instance();
    // Every case uses the same worker and day, so both tables are emptied first; a presence left
    // by the previous case would get the next arrival refused.
    db.execute("DELETE FROM horaires_service");
    semis(db).execute("DELETE FROM presences_travailleur");
    if (c.tolerance >= 0) heures("S1", "08:00", "17:00", c.tolerance);
    // The tolerance of 7 on a day off must not leak into the result: the stored row is expected to
    // hold 0 minutes and no planned start.
    if (c.tolerance == -2) heures("S1", "08:00", "17:00", 7, "non");
    const ResultatPointage r = attendre(ReglePresence::enregistrer(pointage(c.type, c.heure)));
    EXPECT_FALSE(r.refuse);
    EXPECT_EQ(r.heure, c.compte);
    EXPECT_EQ(r.statut, c.statut);
    EXPECT_EQ(r.ecart, c.ecart);
    EXPECT_EQ(ReglePresence::messageScan(r, "Kalala"), QString::fromUtf8(c.message));
    const Rows l = lignes();
    // ASSERT leaves the whole test, not just this case, because the row read next would not exist
    // if the list were empty.
    ASSERT_EQ(l.size(), 1);
    const Row& x = l.first();
    const bool arrivee = QByteArray(c.type) == "arrivee";
    EXPECT_EQ(x.value(arrivee ? "heure_arrivee" : "heure_retour").toString(), c.compte);
    EXPECT_EQ(x.value(arrivee ? "statut_arrivee" : "statut_depart").toString(), c.statut);
    EXPECT_EQ(x.value(arrivee ? "minutes_ecart_arrivee" : "minutes_ecart_depart").toInt(), c.ecart);
    // A scan fills one side of the row only; the status of the other side stays empty until its
    // own scan comes.
    EXPECT_EQ(x.value(arrivee ? "statut_depart" : "statut_arrivee").toString(), "");
    // The raw scan is kept beside the counted time, even when it is unreadable, so "midi" is
    // stored as received.
    EXPECT_EQ(x.value("heure_arrivee_reelle").toString(), arrivee ? c.heure : "");
    EXPECT_EQ(x.value("heure_debut_prevue").toString(), c.tolerance >= 0 ? "08:00" : "");
    EXPECT_EQ(x.value("minutes_tolere").toInt(), std::max(0, c.tolerance));
    EXPECT_EQ(x.value("jour_semaine").toString(), "Lundi");
    EXPECT_EQ(x.value("telephone").toString(), "");
    EXPECT_EQ(x.value("source").toString(), "qr_app");
    EXPECT_EQ(x.value("etat").toString(), "no");
    EXPECT_EQ(x.value("id_suc").toString(), "S1");
    // Only the start is compared, since what follows the frozen milliseconds must vary to keep
    // identifiers distinct.
    EXPECT_TRUE(x.value("iu").toString().startsWith("PTZM1" + QString::number(horloge::epochMs())));
    EXPECT_EQ(x.value("date_creation").toString(), "2025-03-10T08:00:00.000000");
  }
}

// The refusal quotes the counted time already stored, 08:00 for a scan at 08:01 with one minute of
// tolerance, not the time of the new attempt.
TEST_F(ReglePresenceTest, DeuxiemePointageRefuseSansRienChanger) {
  heures("S1", "08:00", "17:00", 1);
  attendre(ReglePresence::enregistrer(pointage("arrivee", "08:01")));
  attendre(ReglePresence::enregistrer(pointage("depart", "17:30")));
  const Rows avant = lignes();
  const ResultatPointage a = attendre(ReglePresence::enregistrer(pointage("arrivee", "09:00")));
  EXPECT_TRUE(a.refuse);
  EXPECT_EQ(ReglePresence::messageScan(a, "Kalala"), "Arrivée déjà enregistrée à 08:00.");
  const ResultatPointage d = attendre(ReglePresence::enregistrer(pointage("depart", "18:00")));
  EXPECT_EQ(ReglePresence::messageScan(d, "Kalala"), "Départ déjà enregistré à 17:30.");
  // Comparing all columns shows that neither refusal touched the row, not even its etat.
  EXPECT_EQ(lignes(), avant);
}

TEST_F(ReglePresenceTest, DepartDAbordPuisArriveeSurLaMemeLigne) {
  heures("S1", "08:00", "17:00", 0);
  attendre(ReglePresence::enregistrer(pointage("depart", "12:00")));
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes().first().value("statut_arrivee").toString(), "");
  EXPECT_EQ(lignes().first().value("heure_arrivee").toString(), "");
  // Sets etat to another value, so that finding "no" again at the end proves the arrival put it
  // back while completing the existing row.
  semis(DatabaseService::instance()).execute("UPDATE presences_travailleur SET etat='ok'");
  const ResultatPointage r = attendre(ReglePresence::enregistrer(pointage("arrivee", "08:05")));
  EXPECT_FALSE(r.refuse);
  const Rows l = lignes();
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l.first().value("heure_arrivee").toString(), "08:05");
  EXPECT_EQ(l.first().value("statut_arrivee").toString(), "retard");
  EXPECT_EQ(l.first().value("minutes_ecart_arrivee").toInt(), 5);
  EXPECT_EQ(l.first().value("heure_retour").toString(), "12:00");
  EXPECT_EQ(l.first().value("etat").toString(), "no");
}

// A row received from the server may hold NULL where the device writes "".
TEST_F(ReglePresenceTest, RetourNulAccepteLeDepartEtLigneSupprimeeIgnoree) {
  heures("S1", "08:00", "17:00", 0);
  DatabaseService& db = DatabaseService::instance();
  semis(db).execute(
      "INSERT INTO presences_travailleur (iu_travailleur, date_presence, heure_arrivee, heure_retour, idm, "
      "status) VALUES ('250310000012', ?, '08:00', NULL, 'M1', '0')",
      {kLundi});
  EXPECT_FALSE(attendre(ReglePresence::enregistrer(pointage("depart", "17:00"))).refuse);
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes().first().value("statut_depart").toString(), "a_lheure");

  // A row with status '1' no longer counts as the day's presence: the arrival is accepted although
  // that row holds 08:00, and it goes into a second row instead of reviving the first.
  semis(db).execute("UPDATE presences_travailleur SET status='1'");
  EXPECT_FALSE(attendre(ReglePresence::enregistrer(pointage("arrivee", "08:00"))).refuse);
  const Rows l = lignes();
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l.at(0).value("heure_arrivee").toString(), "08:00");
  EXPECT_EQ(l.at(1).value("status").toString(), "0");
}

TEST_F(ReglePresenceTest, HorairesDUneAutreSuccursaleParPlusGrandId) {
  heures("S2", "07:00", "15:00", 0);
  heures("S3", "09:00", "18:00", 0);
  // This row has the highest id so far but is for Tuesday, so it must not be picked for Monday. S1
  // then has no Monday hours and borrows those of S3, inserted after S2.
  heures("S1", "10:00", "19:00", 0, "oui", "Mardi");
  const HoraireJour h = ReglePresence::horaireDuJour("M1", "S1", "Lundi");
  EXPECT_EQ(h.heureDebut, "09:00");
  EXPECT_EQ(h.heureFin, "18:00");
  heures("S1", "08:00", "17:00", 4);
  EXPECT_EQ(ReglePresence::horaireDuJour("M1", "S1", "Lundi").heureDebut, "08:00");
  EXPECT_EQ(ReglePresence::horaireDuJour("M1", "S1", "Lundi").minutesTolere, 4);
  // Borrowing stays within one idm: M2 has no rows, so the result is empty rather than taken from
  // M1.
  EXPECT_EQ(ReglePresence::horaireDuJour("M2", "S1", "Lundi").heureDebut, "");
}

TEST_F(ReglePresenceTest, QuaranteePointagesSousUneHorlogeFigeeQuaranteIdentifiants) {
  QSet<QString> ius;
  // Each scan needs its own worker, as a second arrival on the same day would be refused. The
  // milliseconds are identical for all forty, so uniqueness has to come from the rest of the
  // identifier; the set would shrink on a duplicate.
  for (int i = 0; i < 40; ++i)
    attendre(ReglePresence::enregistrer(pointage("arrivee", "08:00", QString::number(1000 + i))));
  for (const Row& l : lignes()) ius.insert(l.value("iu").toString());
  EXPECT_EQ(ius.size(), 40);
}

}  // namespace reglePresenceTest
