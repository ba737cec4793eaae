/*
 * Links six page names to factories, so that a parking screen can be opened by name without its
 * class being known to the caller.
 */
#include "secteurs/parking/raccordement_parking.h"

#include "secteurs/parking/dashboard_parking_screen.h"
#include "secteurs/parking/parking_abonnes_screen.h"
#include "secteurs/parking/parking_live_screen.h"
#include "secteurs/parking/parking_places_screen.h"
#include "secteurs/parking/parking_rapport_caisse_screen.h"
#include "secteurs/parking/parking_tarifs_screen.h"
#include "ui/navigateur.h"

void raccorderParking() {
  // The string is the lookup key and must match the name used to open the page. The factories
  // ignore the parameters they receive and return a new screen without a parent, so whoever calls
  // one has to give the screen an owner.
  Pages::enregistrer(QStringLiteral("ParkingTarifsScreen"),
                     [](const QVariantMap&) { return new ParkingTarifsScreen; });
  Pages::enregistrer(QStringLiteral("ParkingRapportCaisseScreen"),
                     [](const QVariantMap&) { return new ParkingRapportCaisseScreen; });
  Pages::enregistrer(QStringLiteral("ParkingLiveScreen"),
                     [](const QVariantMap&) { return new ParkingLiveScreen; });
  Pages::enregistrer(QStringLiteral("DashboardParkingScreen"),
                     [](const QVariantMap&) { return new DashboardParkingScreen; });
  Pages::enregistrer(QStringLiteral("ParkingPlacesScreen"),
                     [](const QVariantMap&) { return new ParkingPlacesScreen; });
  Pages::enregistrer(QStringLiteral("ParkingAbonnesScreen"),
                     [](const QVariantMap&) { return new ParkingAbonnesScreen; });
}
