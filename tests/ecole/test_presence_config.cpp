/*
 * Checks the attendance settings worked out from plain rows: which timetable profile a class
 * follows, its active days and start time, holidays, vacations, counts of school days and the
 * bounds of a school year. PresenceConfig is built from four lists in a fixed order (profiles,
 * holidays, vacations, years), and a list a test does not need is left empty. No database or
 * screen takes part. Most cases sit in tables whose rows include malformed values, since the
 * expected answer to bad data is a default and not an error.
 */
#include <gtest/gtest.h>

#include "secteurs/ecole/presence_config.h"

namespace {
Row profil(const QString& nom, const QString& portee, const QString& classes, const QString& grille = {},
           const QVariant& status = 0) {
  return {{"nom", nom}, {"portee", portee}, {"classes", classes}, {"grille", grille}, {"status", status}};
}

// The active flag goes in without quotes, so "true" becomes a JSON boolean, while the start time
// is quoted and may hold any text.
QString grilleDe(const QString& jour, const QString& actif, const QString& debut) {
  return QStringLiteral(R"({"%1":{"actif":%2,"debut":"%3","fin":"16:00"}})").arg(jour, actif, debut);
}

// No profile reads as "-", which keeps it apart from a profile whose name is empty.
QString nomProfil(const std::optional<Row>& r) {
  return r ? r->value("nom").toString() : QStringLiteral("-");
}
}  // namespace

TEST(PresenceConfig, ProfilPourClasse) {
  const Row matin = profil("Matin", "toutes", "");
  // An empty scope acts as "toutes": this profile wins for 6A when it stands before "Matin".
  const Row apresMidi = profil("Après-midi", "", "");
  // The blanks and the trailing comma are deliberate: the parts must be trimmed, and the empty
  // last part must not match a pupil without a class.
  const Row sixA = profil("6A seul", "selection", " 5B , 6A,");
  const Row vide = profil("Vide", "selection", "");
  const Row supprime = profil("Supprimé", "selection", "6A", {}, "1");
  struct Cas {
    Rows horaires;
    QString classe;
    QString attendu;
  } cas[] = {
      {{}, "6A", "-"},
      {{apresMidi, matin}, "6A", "Après-midi"},  // first in list order among "toutes"
      {{matin, sixA}, "6A", "6A seul"},          // a selection beats "toutes" in any order
      {{sixA, matin}, "6A", "6A seul"},
      {{sixA, matin}, "6a", "Matin"},    // class codes are compared with their case
      {{sixA, matin}, "5B", "6A seul"},  // parts are trimmed
      {{sixA, matin}, "", "Matin"},      // no class: only a profile for every class
      {{vide}, "6A", "-"},               // an empty selection applies to none
      {{vide}, "", "-"},
      {{supprime, matin}, "6A", "Matin"},  // deleted rows are skipped, status "1" or 1
      {{profil("X", "selection", "6A", {}, 1)}, "6A", "-"},
  };
  for (const Cas& c : cas) {
    const PresenceConfig config(c.horaires, {}, {}, {});
    EXPECT_EQ(nomProfil(config.profilPourClasse(c.classe)), c.attendu) << c.classe.toStdString();
  }
}

TEST(PresenceConfig, JoursActifsEtDebutDuJour) {
  // Days are numbered as in Qt, 1 for Monday to 7 for Sunday; this set is also the fallback when a
  // grid gives no active day.
  const QSet<int> semaine{1, 2, 3, 4, 5};
  struct Cas {
    QString grille;
    QSet<int> jours;
  } jours[] = {
      {{}, semaine},
      {"pas du json", semaine},
      {"[1,2]", semaine},
      {R"({"lundi":{"actif":false},"samedi":{"actif":false}})", semaine},  // an empty week: Monday to Friday
      {R"({"samedi":{"actif":"true"},"dimanche":{"actif":1}})", semaine},  // only the JSON true counts
      {R"({"samedi":{"actif":true},"lundi":{"actif":true},"jourx":{"actif":true},"mardi":3})", {1, 6}},
  };
  // In the last row only Saturday and Monday remain, {1, 6}: "jourx" is no day name and the 3
  // under "mardi" is not an object, and neither spoils the valid entries.
  for (const Cas& c : jours)
    EXPECT_EQ(PresenceConfig::joursActifs(profil("P", "toutes", "", c.grille)), c.jours)
        << c.grille.toStdString();
  EXPECT_EQ(PresenceConfig::joursActifs(std::nullopt), semaine);

  // Starts are minutes after midnight: "7:45" gives 7 × 60 + 45 = 465 and "25:90" gives 1500 + 90
  // = 1590. A start that cannot be read gives 480, that is 08:00, and so does "07", which lacks
  // its minutes.
  struct Debut {
    QString grille;
    std::optional<int> jour;
    int minutes;
  } debuts[] = {
      {grilleDe("mardi", "true", "7:45"), 2, 465},
      {grilleDe("mardi", "true", "07"), 2, 480},
      {grilleDe("mardi", "true", "25:90"), 2, 1590},  // not bounded
      {grilleDe("mardi", "false", "09:15"), 2, 555},  // an inactive day's start is still read
      {grilleDe("mardi", "true", "huit:00"), 2, 480},
      {grilleDe("mardi", "true", "09:15"), 3, 480},  // day missing
      {grilleDe("mardi", "true", "09:15"), std::nullopt, 480},
      {"{", 2, 480},
  };
  for (const Debut& d : debuts)
    EXPECT_EQ(PresenceConfig::startMinJour(profil("P", "toutes", "", d.grille), d.jour), d.minutes)
        << d.grille.toStdString();
  EXPECT_EQ(PresenceConfig::startMinJour(std::nullopt, 1), 480);
}

TEST(PresenceConfig, FeriesVacancesEtJoursOuvres) {
  // A yearly holiday matches on month and day in any year, even before the one stored: 2024-01-01
  // also covers 2023. The one on 29 February returns in 2028 and does not slide to 1 March in
  // 2025.
  const Rows feries{
      {{"date_ferie", "2024-01-01"}, {"annuel", "1"}},
      {{"date_ferie", "2024-06-30"}, {"annuel", 0}},
      {{"date_ferie", "2024-02-29"}, {"annuel", 1}},
      {{"date_ferie", "2024-05-17 00:00"}, {"annuel", "0"}},  // anything after the day never matches
      {{"date_ferie", "2024-08-01"}, {"annuel", "0"}, {"status", "1"}}};
  const Rows vacances{
      {{"annee_scolaire", "2024-2025"}, {"date_debut", "2024-12-20"}, {"date_fin", "2025-01-05"}},
      {{"annee_scolaire", "2024-2025"}, {"date_debut", "2025-03-01"}, {"date_fin", ""}}};
  const PresenceConfig c({}, feries, vacances, {});
  struct Ferie {
    QDate date;
    bool ferie;
  } cas[] = {{{2023, 1, 1}, true},   {{2024, 1, 1}, true},  {{2030, 1, 1}, true},  {{2024, 6, 30}, true},
             {{2025, 6, 30}, false}, {{2028, 2, 29}, true}, {{2025, 3, 1}, false}, {{2024, 5, 17}, false},
             {{2024, 8, 1}, false},  {{2024, 1, 2}, false}};
  for (const Ferie& f : cas) EXPECT_EQ(c.estFerie(f.date), f.ferie) << f.date.toString().toStdString();

  // Both end days belong to the vacation.
  EXPECT_TRUE(c.estVacances({2024, 12, 20}, "2024-2025"));
  EXPECT_TRUE(c.estVacances({2025, 1, 5}, "2024-2025"));
  EXPECT_TRUE(c.estVacances({2025, 1, 5}, ""));  // any year
  EXPECT_FALSE(c.estVacances({2025, 1, 5}, "2023-2024"));
  EXPECT_FALSE(c.estVacances({2025, 1, 6}, ""));
  EXPECT_FALSE(c.estVacances({2025, 3, 10}, ""));  // an empty end never counts

  // Tuesday 2 January 2024 alone; the Monday is a holiday; inclusive ends; reversed gives 0.
  EXPECT_EQ(c.joursOuvres({2024, 1, 2}, {2024, 1, 2}, "6A", ""), 1);
  // Monday to Sunday: five weekdays less the holiday of 1 January leave 4.
  EXPECT_EQ(c.joursOuvres({2024, 1, 1}, {2024, 1, 7}, "6A", ""), 4);
  EXPECT_EQ(c.joursOuvres({2024, 1, 3}, {2024, 1, 2}, "6A", ""), 0);
  // The vacation takes 20 December to 5 January off that year's count only.
  EXPECT_EQ(c.joursOuvres({2024, 12, 16}, {2025, 1, 10}, "6A", "2024-2025"), 9);
  // Four full weeks make 20 weekdays, and the yearly 1 January takes one, leaving 19. With the
  // vacation above, only 16 to 19 December and 6 to 10 January remain, 4 + 5 = 9.
  EXPECT_EQ(c.joursOuvres({2024, 12, 16}, {2025, 1, 10}, "6A", "2023-2024"), 19);
  // A Saturday school week for the class.
  const PresenceConfig samedi({profil("Sam", "toutes", "", R"({"samedi":{"actif":true}})")}, {}, {}, {});
  // Only the Saturdays 6 and 13 January count; the weekdays are off because the grid replaces the
  // default week instead of adding to it.
  EXPECT_EQ(samedi.joursOuvres({2024, 1, 1}, {2024, 1, 14}, "6A", ""), 2);
}

TEST(PresenceConfig, BornesAnnee) {
  const PresenceConfig c(
      {}, {}, {},
      {{{"nom", "2025-2026"}, {"date_debut", "2025-09-01"}, {"date_fin", ""}, {"status", "1"}},
       {{"nom", "2024-2025"}, {"date_debut", "2024-09-02"}, {"date_fin", "2025-07-02"}},
       {{"nom", "2024-2025"}, {"date_debut", "2000-01-01"}, {"date_fin", "2000-01-02"}},
       {{"nom", "2023-2024"}, {"date_debut", "pas une date"}, {"date_fin", "2024-07-01"}}});
  // Each bound is read on its own: an empty or unreadable date leaves that one unset and keeps the
  // other.
  const auto [d1, f1] = c.bornesAnnee("2025-2026");  // status not consulted
  EXPECT_EQ(d1, QDate(2025, 9, 1));
  EXPECT_FALSE(f1.has_value());
  const auto [d2, f2] = c.bornesAnnee("2024-2025");  // the first row of that name
  EXPECT_EQ(d2, QDate(2024, 9, 2));
  EXPECT_EQ(f2, QDate(2025, 7, 2));
  const auto [d3, f3] = c.bornesAnnee("2023-2024");
  EXPECT_FALSE(d3.has_value());
  EXPECT_EQ(f3, QDate(2024, 7, 1));
  const auto [d4, f4] = c.bornesAnnee("2099");
  // An unknown year gives two unset bounds, not an error.
  EXPECT_FALSE(d4 || f4);
}
