/*
 * Ties each gym screen to the page name it is opened by, along with the function that builds it.
 * Three go through their own depuisArguments, the other three through lambdas that ignore the
 * arguments.
 */
#include "secteurs/salle_sport/raccordement_salle_sport.h"

#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/coachs_salle_screen.h"
#include "secteurs/salle_sport/dashboard_salle_sport_screen.h"
#include "secteurs/salle_sport/imprimer_abonnement_salle.h"
#include "secteurs/salle_sport/presences_gym_screen.h"
#include "secteurs/salle_sport/tests_niveau_salle_screen.h"
#include "ui/navigateur.h"

void raccorderSalleSport() {
  Pages::enregistrer(QStringLiteral("AbonnesSalleScreen"), &AbonnesSalleScreen::depuisArguments);
  Pages::enregistrer(QStringLiteral("ImprimerAbonnementSalle"), &ImprimerAbonnementSalle::depuisArguments);
  // The argument map goes unread: the screen starts on today's date and takes its model from the
  // preferences.
  Pages::enregistrer(QStringLiteral("PresencesGymScreen"),
                     [](const QVariantMap&) { return new PresencesGymScreen; });
  Pages::enregistrer(QStringLiteral("CoachsSalleScreen"),
                     [](const QVariantMap&) { return new CoachsSalleScreen; });
  Pages::enregistrer(QStringLiteral("TestsNiveauSalleScreen"), &TestsNiveauSalleScreen::depuisArguments);
  Pages::enregistrer(QStringLiteral("DashboardSalleSportScreen"),
                     [](const QVariantMap&) { return new DashboardSalleSportScreen; });
}
