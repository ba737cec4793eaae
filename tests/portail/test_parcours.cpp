/*
 * Checks the figures a parent sees about a child's school years, first as pure calculations and
 * then through the screen. The calculation tests build a calendar and attendance rows, hand them
 * to the screen's static functions with an explicit current time, and need neither server nor
 * window. The screen tests share a fixture that fixes the clock and stores a signed-in parent.
 * They seed the child's data on the test server, open the page, and read its labels by object
 * name. Data has to be seeded before the page opens, because opening it starts the load.
 */
#include <QPushButton>

#include "auth/connexion_parent.h"
#include "core/taches.h"
#include "portail_support.h"
#include "secteurs/ecole/portail/parent_parcours_screen.h"

namespace {
// 3 to 28 March 2025: 20 school days, Monday to Friday, the day starting at 08:00.
PresenceConfig calendrierParcours() {
  // Only the school year is filled in. The 08:00 start is not in this row, so it comes from the
  // code under test.
  return PresenceConfig(
      {}, {}, {}, {Row{{"nom", "2024-2025"}, {"date_debut", "2025-03-03"}, {"date_fin", "2025-03-28"}}});
}

// `presents` school days from the 3rd with an arrival, two of them late by `a` and `b` minutes.
Rows presencesParcours(int presents, int a, int b) {
  Rows r;
  QDate d(2025, 3, 3);
  // n counts school days kept, not calendar days, so a weekend moves d on without using up a
  // presence: 18 presences run from Monday 3 March to Wednesday 26 March.
  for (int n = 0; n < presents; d = d.addDays(1)) {
    if (d.dayOfWeek() > 5) continue;
    // A negative value is an early arrival: -10 gives 07:50. Days after the second are early, so a
    // and b alone decide the average delay.
    const int retard = n == 0 ? a : n == 1 ? b : -10;
    // The 07:00:00 in the date is not the arrival. Lateness is expected to follow heure_arrivee,
    // otherwise every row would look an hour early.
    r.append(Row{{"date_presence", d.toString(Qt::ISODate) + " 07:00:00"},
                 {"heure_arrivee", QTime(8, 0).addSecs(60 * retard).toString("HH:mm")}});
    ++n;
  }
  return r;
}

TEST(ParcoursCalculs, MentionsTauxEtRetards) {
  struct Cas {
    int presents, a, b, moyenne;
    const char* mention;
  };
  // With 20 school days, 18 presences are 90 %, 14 are 70 % and 13 are 65 %, so the lowest mention
  // starts somewhere above 65 % and no higher than 70 %. The average covers late arrivals only and
  // rounds a half up: (3 + 8) / 2 = 5.5 gives 6, while (2 + 8) / 2 = 5 still counts as punctual.
  // Arriving at 08:00 exactly or earlier is no delay, hence the averages of 0.
  const Cas cas[] = {
      {18, 3, 8, 6, "Régulier"},     {18, 2, 8, 5, "Régulier et ponctuel"},
      {14, 4, 4, 4, "Ponctuel"},     {14, 6, 6, 6, "Assez régulier"},
      {13, -5, -5, 0, "Irrégulier"}, {20, 0, 0, 0, "Régulier et ponctuel"},
  };
  const QDateTime apres(QDate(2025, 4, 15), QTime(9, 0));
  for (const Cas& c : cas) {
    const _StatsAnnee s = ParentParcoursScreen::calculer(
        calendrierParcours(), presencesParcours(c.presents, c.a, c.b), "2024-2025", "6e", apres);
    EXPECT_EQ(s.joursOuvresEcoules, 20) << c.mention;
    EXPECT_EQ(s.joursOuvresAnnee, 20);
    EXPECT_EQ(s.joursPresents, c.presents);
    EXPECT_EQ(s.joursAbsents, 20 - c.presents);
    EXPECT_EQ(s.retardMoyen, c.moyenne) << c.mention;
    EXPECT_EQ(s.mention, QString::fromUtf8(c.mention));
    EXPECT_TRUE(s.bornesConnues);
    EXPECT_EQ(s.moisRestants + s.joursRestants, 0);  // the year is over
  }
  EXPECT_EQ(ParentParcoursScreen::_mentionColor("Régulier"), QColor(0x4C, 0xAF, 0x50));
  EXPECT_EQ(ParentParcoursScreen::_mentionColor("Irrégulier"), QColor(0xF4, 0x43, 0x36));
  EXPECT_EQ(ParentParcoursScreen::_mentionColor("Assez régulier"), QColor(0xFF, 0x98, 0x00));
  EXPECT_EQ(ParentParcoursScreen::_mentionColor("—"), QColor(0x9E, 0x9E, 0x9E));
}

// Hours become minutes since midnight: "7:5" is 7 × 60 + 5 = 425. Missing leading zeros, outer
// spaces and trailing seconds are accepted, but another separator, empty text or letters give no
// value rather than 0, which would read as midnight.
TEST(ParcoursCalculs, HeuresEtTempsRestant) {
  const std::pair<const char*, std::optional<int>> heures[] = {{"7:5", 425},       {"07h45", std::nullopt},
                                                               {"08:10:00", 490},  {" 07:45 ", 465},
                                                               {"", std::nullopt}, {"ab:10", std::nullopt}};
  for (const auto& [t, m] : heures) EXPECT_EQ(ParentParcoursScreen::_hm(t), m) << t;
  struct Reste {
    QDate maintenant, fin;
    int mois, jours;
  };
  // Whole months are taken off first, then the days left over. From 31 January one month lands on
  // 28 February, the last day of that month, and 1 March is one day further: 1 month 1 day. An end
  // date that is today or already past gives 0 and 0, never a negative count.
  const Reste restes[] = {
      {{2025, 3, 20}, {2025, 4, 10}, 0, 21}, {{2025, 1, 31}, {2025, 3, 1}, 1, 1},
      {{2025, 1, 15}, {2025, 6, 20}, 5, 5},  {{2025, 3, 10}, {2025, 3, 10}, 0, 0},
      {{2025, 5, 1}, {2025, 4, 1}, 0, 0},
  };
  for (const Reste& r : restes)
    EXPECT_EQ(ParentParcoursScreen::_resteCalendaire(QDateTime(r.maintenant, QTime(10, 0)), r.fin),
              std::make_pair(r.mois, r.jours))
        << r.maintenant.toString(Qt::ISODate).toStdString();
}

TEST(ParcoursCalculs, AnneesSansBornesOuPasCommencees) {
  // Not in the school years: the span of the dated attendance, every year together; a day twice is one.
  Rows p = presencesParcours(3, 0, 0);
  // The repeated first row must not raise the count above 3, and the row whose date cannot be
  // parsed must neither count nor stretch the span.
  p.append(p.first());
  p.append(Row{{"date_presence", "pas une date"}, {"heure_arrivee", "07:00"}});
  const QDateTime maintenant(QDate(2025, 4, 15), QTime(9, 0));
  _StatsAnnee s = ParentParcoursScreen::calculer(calendrierParcours(), p, "2023-2024", "6e", maintenant);
  EXPECT_FALSE(s.bornesConnues);
  EXPECT_EQ(s.joursOuvresEcoules, 3);
  EXPECT_EQ(s.joursPresents, 3);
  // With neither bounds nor attendance there is no span to measure, so the mention is a dash
  // instead of a judgement on zero days.
  s = ParentParcoursScreen::calculer(calendrierParcours(), {}, "2023-2024", "6e", maintenant);
  EXPECT_EQ(s.mention, "—");
  EXPECT_EQ(s.joursOuvresEcoules + s.joursPresents + s.joursOuvresAnnee, 0);
  // A year that has not begun: only its first day counts, and without an arrival it is irregular.
  s = ParentParcoursScreen::calculer(calendrierParcours(), {}, "2024-2025", "6e",
                                     QDateTime(QDate(2025, 2, 20), QTime(9, 0)));
  EXPECT_EQ(s.joursOuvresEcoules, 1);
  EXPECT_EQ(s.mention, "Irrégulier");
  // From 20 February, one month leads to 20 March and 8 days more to the year's end on 28 March.
  // The time left runs to the end of the year, not to its start.
  EXPECT_EQ(s.moisRestants, 1);
  EXPECT_EQ(s.joursRestants, 8);
}

class Parcours : public TestPortail {
 protected:
  // The clock is fixed so that elapsed days and time left do not depend on the day the tests run.
  // The telephone and token are stored here because the page's request takes its token from the
  // stored sign-in.
  void SetUp() override {
    TestPortail::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 20), QTime(10, 0)));
    semerFamille();
    ConnexionParent::ecrire(QStringLiteral("0812345678"), jetonValide());
  }
  void donnees(const QByteArray& json) {
    donneesEnfantPortail(serveurEssai(), "M1", "A001", "parcours", json);
  }
  // Returns once the first load has ended and pending events are drained, so labels can be read at
  // once. The result may be null: ASSERT macros cannot be used in a function that returns a value,
  // so callers assert on the pointer themselves.
  ParentParcoursScreen* ouvrir() {
    nav->push(QStringLiteral("ParentParcoursScreen"),
              {{"telephone", "0812345678"},
               {"idm", "M1"},
               {"ecole", "Complexe Scolaire Lumière"},
               {"enfant", QVariantMap{{"matricule", "A001"}, {"nom_complet", "Amani Kabila"}}}});
    auto* e = page<ParentParcoursScreen>();
    // The null test comes first so that the waiting lambda never dereferences a missing page.
    EXPECT_TRUE(e && attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
};

TEST_F(Parcours, AnneesCalendrierEtFrais) {
  // Each odd entry drives one expectation: the second year has no bounds, class or fees, the
  // holiday with status "1" has to be left out of the count, and the second fee has no discount.
  // The dates here carry no time, unlike the rows built for the calculations.
  donnees(R"({"inscriptions":[{"annee_scolaire":"2024-2025","classe":"6e","statut":"Inscrit"},
                              {"annee_scolaire":"2023-2024","classe":"","statut":""}],
              "presences":[{"date_presence":"2025-03-17","heure_arrivee":"07:50"},
                           {"date_presence":"2025-03-18","heure_arrivee":"08:04"}],
              "frais_resume":{"2024-2025":[{"libelle":"Minerval","devise":"USD","du":100,"paye":40,
                                            "remise":"10 %","plein":110},
                                           {"libelle":"Tenue","devise":"USD","du":100,"paye":100}]},
              "feries":[{"date_ferie":"2025-06-30","annuel":"1","libelle":"Indépendance"},
                        {"date_ferie":"2025-01-04","status":"1","libelle":"Supprimé"}],
              "vacances":[{"date_debut":"2025-04-14","date_fin":"2025-04-21","motif":"Pâques"}],
              "annees":[{"nom":"2024-2025","date_debut":"2025-03-17","date_fin":"2025-04-10"}]})");
  ParentParcoursScreen* e = ouvrir();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message(), "");
  EXPECT_EQ(textes(e, "sousTitreCalendrier"), (QStringList{"1 période(s) de congé  •  1 jour(s) férié(s)"}));
  EXPECT_EQ(textes(e, "titreAnnee"), (QStringList{"Année 2024-2025", "Année 2023-2024"}));
  EXPECT_EQ(textes(e, "classeAnnee"), (QStringList{"6e", "—"}));
  // 17 to 20 March: 4 school days of 19; 21 days left until 10 April. Only the first card is open.
  EXPECT_EQ(textes(e, "progression"), (QStringList{"Progression : 4/19 jours  •  il reste 0 mois 21 j"}));
  EXPECT_EQ(textes(e, "presencesAnnee"), (QStringList{"2"}));
  // Four elapsed school days less two presences leave two absences. The 07:50 arrival does not
  // pull the average down, so the delay is the 4 minutes of 08:04 alone.
  EXPECT_EQ(textes(e, "absencesAnnee"), (QStringList{"2"}));
  EXPECT_EQ(textes(e, "retardAnnee"), (QStringList{"4 min"}));
  // The year without bounds counts every year's attendance: 2 days present of 2.
  EXPECT_EQ(textes(e, "mentionAnnee"), (QStringList{"Irrégulier", "Régulier et ponctuel"}));
  // What remains is due less paid: 100 - 40 = 60, then 100 - 100 = 0. A settled fee keeps its
  // line, but its enRetard property must be false.
  EXPECT_EQ(textes(e, "resteFraisAnnee"), (QStringList{"Reste 60.00 USD", "Reste 0.00 USD"}));
  EXPECT_EQ(textes(e, "remiseFraisAnnee"), (QStringList{"Plein 110.00 USD  •  10 %"}));
  EXPECT_EQ(textes(e, "duPayeAnnee").first(), "Dû 100.00  •  Payé 40.00 USD");
  const auto restes = e->findChildren<QLabel*>("resteFraisAnnee");
  EXPECT_TRUE(restes[0]->property("enRetard").toBool());
  EXPECT_FALSE(restes[1]->property("enRetard").toBool());
  capturer("parcours_annees");
  // The calendar opens on demand; the second year shows "—" for its fees.
  e->findChild<QFrame*>("carteCalendrier")->findChild<QPushButton*>("bascule")->click();
  e->findChildren<QFrame*>("carteAnnee").at(1)->findChild<QPushButton*>("bascule")->click();
  epuiserEvenements();
  EXPECT_EQ(textes(e, "ligneVacances"), (QStringList{"Du 2025-04-14 au 2025-04-21  —  Pâques"}));
  EXPECT_EQ(textes(e, "ligneFerie"), (QStringList{"2025-06-30  —  Indépendance"}));
  EXPECT_EQ(textes(e, "chaqueAnnee"), (QStringList{"chaque année"}));
  EXPECT_EQ(textes(e, "aucunFraisAnnee"), (QStringList{"—"}));
  capturer("parcours_calendrier");
}

// An enrolment value that is not a list is shown as no year at all, and a calendar holding just a
// removed holiday gets no card. The pupil's name still appears, since it comes from the arguments
// the page was opened with.
TEST_F(Parcours, SansAnneeNiCalendrierPuisErreurs) {
  donnees(R"({"feries":[{"date_ferie":"2025-01-04","status":"1"}],"inscriptions":"rien"})");
  ParentParcoursScreen* e = ouvrir();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->findChild<QFrame*>("carteCalendrier"), nullptr);
  EXPECT_EQ(textes(e, "aucuneAnnee"), (QStringList{"Aucune année enregistrée pour cet élève."}));
  EXPECT_EQ(textes(e, "nomParcours"), (QStringList{"Amani Kabila"}));

  struct Cas {
    QByteArray corps;
    const char* message;
  };
  // Unreadable JSON and a success whose list holds something other than objects both read as a
  // failed connection. A refusal shows the server's own message, or "Erreur." when it sends none.
  const Cas cas[] = {
      {"pas du json", "Connexion impossible."},
      {R"({"status":"success","presences":[1]})", "Connexion impossible."},
      {R"({"status":"error"})", "Erreur."},
      {R"([1])", "Erreur."},
      {R"({"status":"error","message":"Session expirée."})", "Session expirée."},
  };
  for (const Cas& c : cas) {
    repondre(kApiParent, c.corps);
    lancerTache(e->_load(), "essai");
    ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    // The exact one-item list also proves that the message of the previous turn was replaced,
    // since the same page is reloaded each time.
    EXPECT_EQ(textes(e, "messageParcours"), (QStringList{QString::fromUtf8(c.message)}))
        << c.corps.toStdString();
  }
  capturer("parcours_erreur");
  // The count is taken before the click, and the wait needs both one more request and the end of
  // loading. Waiting on loading alone could succeed before the retry had started.
  const int avant = actions("get_parcours_enfant").size();
  enfant<QPushButton>(e, "reessayer")->click();
  ASSERT_TRUE(
      attendreQue([&] { return actions("get_parcours_enfant").size() == avant + 1 && !e->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(e->message(), "");
  EXPECT_EQ(noms(actions("get_parcours_enfant").last()),
            (QStringList{"action", "telephone", "token", "idm", "matricule"}));
}
}  // namespace
