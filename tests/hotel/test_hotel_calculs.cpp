/*
 * Checks the hotel calculations against tables of inputs and expected results: date reading and
 * display, quantity texts, units per rate mode, room price, period ends and room conflicts. Most
 * tests loop over a local table and stream the row's inputs into the failure message, so a broken
 * row can be told from its neighbours. The billing tests build on one another: elapsed time gives
 * units, units give billed units, and those give the price. The departure or current moment is
 * passed in as an argument, which keeps results independent of the system clock.
 */
#include <gtest/gtest.h>

#include "core/montants.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
// The texts carry no offset, so Qt reads them as local time. A malformed literal gives an invalid
// QDateTime, not an error.
QDateTime t(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }
}  // namespace

TEST(HotelCalculs, LectureEtAffichageDesDates) {
  // Null, empty and "null" values display as nothing. Text that is no valid date is cut at a
  // capital T and shown as it stands: "2025-13-40T10:00" leaves "2025-13-40", while "bientôt",
  // with its small t, stays whole.
  const struct {
    QVariant valeur;
    const char* affiche;
  } cas[] = {
      {QVariant(), ""},
      {QVariant(QStringLiteral("")), ""},
      {QVariant(QStringLiteral("null")), ""},
      {QVariant(QStringLiteral("2025-03-07")), "07/03/2025 00:00"},
      {QVariant(QStringLiteral("2025-03-07T14:05:00.123")), "07/03/2025 14:05"},
      {QVariant(QStringLiteral("2025-03-07T14:05:00.123456")), "07/03/2025 14:05"},
      {QVariant(QStringLiteral("2025-03-07 14:05:09")), "07/03/2025 14:05"},
      {QVariant(QStringLiteral("2025-03-07T14:05")), "07/03/2025 14:05"},
      {QVariant(QStringLiteral("bientôt")), "bientôt"},
      {QVariant(QStringLiteral("2025-13-40T10:00")), "2025-13-40"},
      {QVariant(QStringLiteral("abcTdef")), "abc"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(HotelService::fmtDateConso(c.valeur), QString::fromUtf8(c.affiche))
        << c.valeur.toString().toStdString();

  // Six fraction digits keep their milliseconds; the writer gives microseconds and reads back.
  const auto lu = hotelCalculs::lireDate(QStringLiteral("2025-03-07T14:05:09.123456"));
  // Must be an ASSERT: the next line dereferences the result, which is empty when reading fails.
  ASSERT_TRUE(lu);
  // QTime stops at milliseconds, so .123456 reads as 123 and the last three digits are lost.
  EXPECT_EQ(lu->time(), QTime(14, 5, 9, 123));
  // 45 ms needs padding on both sides, .045000; without the leading zero it would read back as 450
  // ms.
  const QString ecrit = hotelCalculs::ecrireDate(QDateTime(QDate(2025, 3, 7), QTime(8, 1, 2, 45)));
  EXPECT_EQ(ecrit, "2025-03-07T08:01:02.045000");
  EXPECT_EQ(hotelCalculs::lireDate(ecrit), QDateTime(QDate(2025, 3, 7), QTime(8, 1, 2, 45)));
}

TEST(HotelCalculs, Quantites) {
  // Decimals are neither padded nor cut to two places: 2 stays "2" and 2.125 keeps three digits.
  // Thousands are separated by U+202F, the narrow no-break space, so an ordinary space would fail
  // the comparison.
  const struct {
    double x;
    const char* texte;
  } cas[] = {{2, "2"},   {1.5, "1,5"},           {0.33, "0,33"}, {2.125, "2,125"},
             {-3, "-3"}, {12000, "12\u202f000"}, {0, "0"}};
  // Read by the user: the French writing, as every quantity of the screens.
  for (const auto& c : cas) EXPECT_EQ(montants::formatQuantiteFr(c.x), QString::fromUtf8(c.texte)) << c.x;
}

TEST(HotelCalculs, UnitesParMode) {
  // Started units count in full, with a minimum of one even when the exit is not after the entry.
  // Seconds are dropped first: 11:00:59 is still 60 minutes, one hour, while 11:01 makes two. A
  // month is 30 days, so 1 to 31 March is exactly one. In "cutoff" mode the results match the
  // number of cut-offs after entry, up to and including the exit: 08:00 on the 7th to 10:30 on the
  // 8th passes two, 14:00 to 10:01 next day passes one.
  const struct {
    const char* mode;
    const char* nuitee;
    const char* cutoff;
    const char* entree;
    const char* sortie;
    double unites;
  } cas[] = {
      {"heure", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-07T11:01:00", 2},
      {"heure", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-07T11:00:59", 1},
      {"heure", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-07T10:00:00", 1},
      {"heure", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-07T09:00:00", 1},
      {"demi_journee", "24h", "10:00", "2025-03-07T00:00:00", "2025-03-07T12:00:00", 1},
      {"demi_journee", "24h", "10:00", "2025-03-07T00:00:00", "2025-03-07T12:01:00", 2},
      {"mois", "24h", "10:00", "2025-03-01T00:00:00", "2025-03-31T00:00:00", 1},
      {"mois", "24h", "10:00", "2025-03-01T00:00:00", "2025-03-31T00:01:00", 2},
      // Modes are compared exactly: anything else is a night.
      {"Heure", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-07T11:01:00", 1},
      {"nuitee", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-08T09:00:00", 1},
      {"nuitee", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-08T10:00:00", 1},
      {"nuitee", "24h", "10:00", "2025-03-07T10:00:00", "2025-03-08T10:01:00", 2},
      {"nuitee", "cutoff", "10:00", "2025-03-07T14:00:00", "2025-03-08T09:59:00", 1},
      {"nuitee", "cutoff", "10:00", "2025-03-07T14:00:00", "2025-03-08T10:00:00", 1},
      {"nuitee", "cutoff", "10:00", "2025-03-07T14:00:00", "2025-03-08T10:01:00", 1},
      {"nuitee", "cutoff", "10:00", "2025-03-07T14:00:00", "2025-03-09T10:00:00", 2},
      {"nuitee", "cutoff", "10:00", "2025-03-07T08:00:00", "2025-03-08T10:30:00", 2},
      {"nuitee", "cutoff", "10:00", "2025-03-07T10:00:00", "2025-03-08T10:00:00", 1},
      // Cut-off texts: 9:30 is 09:30; no number, empty and "10" are 10:00.
      {"nuitee", "cutoff", "9:30", "2025-03-07T08:00:00", "2025-03-07T09:45:00", 1},
      {"nuitee", "cutoff", "9:30", "2025-03-07T08:00:00", "2025-03-08T09:45:00", 2},
      {"nuitee", "cutoff", "midi", "2025-03-07T08:00:00", "2025-03-08T09:59:00", 1},
      {"nuitee", "cutoff", "midi", "2025-03-07T08:00:00", "2025-03-08T10:00:00", 2},
      {"nuitee", "cutoff", "", "2025-03-07T08:00:00", "2025-03-08T10:00:00", 2},
      {"nuitee", "cutoff", "10", "2025-03-07T08:00:00", "2025-03-08T10:00:00", 2},
      {"nuitee", "cutoff", "10:xx", "2025-03-07T08:00:00", "2025-03-07T10:00:00", 1},
  };
  // Cut-off, mode and night type are three adjacent strings, in another order than the table's
  // columns. Swapping them still compiles, and an unknown mode silently counts as nights.
  for (const auto& c : cas)
    EXPECT_EQ(
        HotelService::calculerUnites(t(c.entree), QString::fromLatin1(c.cutoff), QString::fromLatin1(c.mode),
                                     QString::fromLatin1(c.nuitee), t(c.sortie)),
        c.unites)
        << c.mode << " " << c.nuitee << " " << c.cutoff << " " << c.entree << " -> " << c.sortie;
}

TEST(HotelCalculs, UnitesFactureesEtPrixDeLaChambre) {
  const Row config{{"nuitee_type", "24h"}, {"heure_cutoff", "10:00"}};
  const QDateTime depart = t("2025-03-08T11:00:00");
  // The later of planned and actual exit is billed. Leaving on the 8th at 11:00 is 25 hours, two
  // nights; a plan up to the 10th still bills three, a plan ending at 09:00 on the 8th does not
  // lower the two, and an unreadable plan is ignored.
  const struct {
    const char* prevue;
    double unites;
  } cas[] = {{"2025-03-10T10:00:00", 3}, {"2025-03-08T09:00:00", 2}, {"plus tard", 2}};
  for (const auto& c : cas) {
    // With no mode_tarif the stay is counted in nights.
    const Row sejour{{"date_entree", "2025-03-07T10:00:00.000000"}, {"date_sortie_prevue", c.prevue}};
    EXPECT_EQ(hotelCalculs::unitesFacturees(sejour, config, depart), c.unites) << c.prevue;
  }
  // Planned one night, left after three: the nights used.
  EXPECT_EQ(hotelCalculs::unitesFacturees(
                {{"date_entree", "2025-03-07T10:00:00"}, {"date_sortie_prevue", "2025-03-08T10:00:00"}},
                config, t("2025-03-10T09:00:00")),
            3);
  // Hourly stay with no settings: the defaults apply.
  EXPECT_EQ(hotelCalculs::unitesFacturees({{"mode_tarif", "heure"}, {"date_entree", "2025-03-07T10:00:00"}},
                                          {}, t("2025-03-07T13:30:00")),
            4);

  // Closed rows hold no dates, so their units can come only from nb_unites: 50 x 3 - 200 would be
  // -50 and is held at 0, and "50,5" is read with its decimal comma, 50.5 x 2 - 1 = 100. The open
  // stay is priced at 09:00 on the 8th, after 23 hours, yet bills the two planned nights: 2 x 50 =
  // 100.
  const struct {
    Row sejour;
    double montant;
  } prix[] = {
      // Closed: frozen units less the discount, never below zero.
      {{{"statut", "cloture"}, {"prix_unitaire", 50}, {"nb_unites", 3}, {"remise", 200}}, 0},
      {{{"statut", "cloture"}, {"prix_unitaire", "50,5"}, {"nb_unites", 2.0}, {"remise", 1}}, 100},
      // Open: billed units, the discount ignored.
      {{{"statut", "en_cours"},
        {"prix_unitaire", 50},
        {"remise", 30},
        {"date_entree", "2025-03-07T10:00:00"},
        {"date_sortie_prevue", "2025-03-09T10:00:00"}},
       100},
      {{{"statut", "en_cours"}}, 0},
  };
  for (const auto& c : prix)
    EXPECT_DOUBLE_EQ(hotelCalculs::montantChambre(c.sejour, config, t("2025-03-08T09:00:00")), c.montant);
}

TEST(HotelCalculs, FinDepuisQuantiteEtLignesDePeriode) {
  const QDateTime debut = t("2025-03-07T14:30:00");
  // The month is again 30 days, so two months from 7 March end on 6 May, not 7 May. Quantities
  // below one count as one: 0 hours adds one hour and -4 nights adds one night. An unknown mode
  // adds 24 hours per unit.
  const struct {
    const char* mode;
    int quantite;
    const char* fin;
  } cas[] = {{"heure", 3, "2025-03-07T17:30:00"},  {"demi_journee", 1, "2025-03-08T02:30:00"},
             {"mois", 2, "2025-05-06T14:30:00"},   {"nuitee", 2, "2025-03-09T14:30:00"},
             {"autre", 1, "2025-03-08T14:30:00"},  {"heure", 0, "2025-03-07T15:30:00"},
             {"nuitee", -4, "2025-03-08T14:30:00"}};
  for (const auto& c : cas)
    EXPECT_EQ(HotelService::finDepuisQuantite(debut, QString::fromLatin1(c.mode), c.quantite), t(c.fin))
        << c.mode << " " << c.quantite;

  // A missing date drops its whole line, label included, so two missing dates give an empty text.
  EXPECT_EQ(HotelService::lignesPeriode(QString(), QVariant()), "");
  EXPECT_EQ(HotelService::lignesPeriode("null", "2025-03-09T10:00:00.000000"),
            "Sortie prevue: 09/03/2025 10:00\n");
  // The last two arguments replace the default labels. A date without a time is shown at midnight.
  EXPECT_EQ(HotelService::lignesPeriode("2025-03-07T14:30:00", "2025-03-09", "Du", "Au"),
            "Du: 07/03/2025 14:30\nAu: 09/03/2025 00:00\n");
}

TEST(HotelCalculs, ConflitsDeChambre) {
  // HRE4 has an unreadable start and must not block: taken as open-ended, it would clash with the
  // 7 to 9 March request for room 102.
  const Rows reservations{
      {{"chambre_numero", "101"},
       {"iu", "HRE1"},
       {"client_nom", "Mbala"},
       {"statut", "reservee"},
       {"date_debut", "2025-03-10T12:00:00.000000"},
       {"date_fin", "2025-03-12T12:00:00.000000"}},
      {{"chambre_numero", "101"},
       {"iu", "HRE2"},
       {"client_nom", "Honorée"},
       {"statut", "honoree"},
       {"date_debut", "2025-03-20T12:00:00"},
       {"date_fin", "2025-03-22T12:00:00"}},
      {{"chambre_numero", "101"},
       {"iu", "HRE3"},
       {"client_nom", "Annulée"},
       {"statut", "annulee"},
       {"date_debut", "2025-03-25T12:00:00"},
       {"date_fin", "2025-03-26T12:00:00"}},
      {{"chambre_numero", "102"},
       {"iu", "HRE4"},
       {"client_nom", "Illisible"},
       {"date_debut", "demain"},
       {"date_fin", "2025-03-26T12:00:00"}},
  };
  // The planned exit, 5 March, is already past at the moment of the check, 8 March 09:00. The stay
  // therefore runs to that moment, and a request from the 7th clashes where one starting on the
  // 8th at 09:00 does not.
  const Rows sejours{{{"chambre_numero", "102"},
                      {"iu", "HSE1"},
                      {"client_nom", "Kabila"},
                      {"statut", "en_cours"},
                      {"date_entree", "2025-03-01T12:00:00"},
                      {"date_sortie_prevue", "2025-03-05T12:00:00"}}};
  const QDateTime maintenant = t("2025-03-08T09:00:00");
  const struct {
    const char* numero;
    const char* debut;
    const char* fin;
    const char* exclureReservation;
    const char* exclureSejour;
    const char* conflit;  // nullptr: free
  } cas[] = {
      {"101", "2025-03-11T00:00:00", "2025-03-13T00:00:00", "", "",
       "Réservation Mbala du 2025-03-10 au 2025-03-12"},
      // Strict bounds: touching periods are free.
      {"101", "2025-03-12T12:00:00", "2025-03-14T00:00:00", "", "", nullptr},
      {"101", "2025-03-09T00:00:00", "2025-03-10T12:00:00", "", "", nullptr},
      {"101", "2025-03-11T00:00:00", "2025-03-13T00:00:00", "HRE1", "", nullptr},
      // Honoured and cancelled reservations never block.
      {"101", "2025-03-20T00:00:00", "2025-03-27T00:00:00", "", "", nullptr},
      // Room numbers are compared exactly.
      {"10", "2025-03-11T00:00:00", "2025-03-13T00:00:00", "", "", nullptr},
      // The overstaying guest still holds the room until now...
      {"102", "2025-03-07T00:00:00", "2025-03-09T00:00:00", "", "", "Séjour en cours (Kabila)"},
      {"102", "2025-03-07T00:00:00", "2025-03-09T00:00:00", "", "HSE1", nullptr},
      // ...but not after the moment of the check.
      {"102", "2025-03-08T09:00:00", "2025-03-09T00:00:00", "", "", nullptr},
  };
  for (const auto& c : cas) {
    const auto r = hotelCalculs::conflitChambre(
        reservations, sejours, QString::fromLatin1(c.numero), t(c.debut), t(c.fin), maintenant,
        QString::fromLatin1(c.exclureReservation), QString::fromLatin1(c.exclureSejour));
    // value_or turns a missing conflict into a readable mismatch instead of reading an empty
    // optional.
    if (c.conflit)
      EXPECT_EQ(r.value_or("<libre>"), QString::fromUtf8(c.conflit)) << c.numero << " " << c.debut;
    else
      EXPECT_FALSE(r) << c.numero << " " << c.debut << " " << r.value_or("").toStdString();
  }
}
