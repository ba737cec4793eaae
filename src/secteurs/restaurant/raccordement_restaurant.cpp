/*
 * Registers the restaurant's pages by name and hands the menu's services to the management screen.
 * Each name is tied to a factory, so a screen is built only when its page is asked for, and anew
 * each time. The three sales screens take their table and waiter from the arguments given at
 * opening; the other pages ignore them.
 */
#include "secteurs/restaurant/raccordement_restaurant.h"

#include "core/taches.h"
#include "secteurs/restaurant/rapport_ventes_serveur.h"
#include "secteurs/restaurant/reservations_screen.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "secteurs/restaurant/serveurs_screen.h"
#include "secteurs/restaurant/tables_screen.h"
#include "secteurs/restaurant/ventes_rired_client_screen.h"
#include "secteurs/restaurant/ventes_rired_screen.h"
#include "secteurs/restaurant/ventes_rired_serveur_screen.h"
#include "ui/navigateur.h"

void raccorderRestaurant(ActionsRestaurant actions) {
  // The waiters' report is the restaurant's own: an entry the application leaves empty opens it.
  if (!actions.rapportServeur)
    actions.rapportServeur = [](QWidget* w) {
      // The menu's callback is a plain function and cannot wait, so the report's coroutine is
      // handed to lancerTache.
      lancerTache(RapportVentesServeur::show(w), QStringLiteral("Rapport des ventes par serveur"));
    };
  // The services are passed by position and share one type: two of them swapped would still
  // compile and open the wrong one. The default report has to be set before this line, which
  // empties the local structure.
  RestaurantManagementScreen::setActions({std::move(actions.importerVentes),
                                          std::move(actions.exporterVentes), std::move(actions.rapportVentes),
                                          std::move(actions.rapportServeur)});
  Pages::enregistrer(QStringLiteral("RestaurantManagementScreen"),
                     [](const QVariantMap&) { return new RestaurantManagementScreen; });
  Pages::enregistrer(QStringLiteral("TablesScreen"), [](const QVariantMap&) { return new TablesScreen; });
  Pages::enregistrer(QStringLiteral("ReservationsScreen"),
                     [](const QVariantMap&) { return new ReservationsScreen; });
  Pages::enregistrer(QStringLiteral("ServeursScreen"), [](const QVariantMap&) { return new ServeursScreen; });
  // A key absent from the map gives an invalid variant, read as empty text, so the screen is still
  // built. The keys must match those used by the caller that opens the page.
  Pages::enregistrer(QStringLiteral("VentesRiredScreen"), [](const QVariantMap& a) {
    return new VentesRiredScreen(a.value(QStringLiteral("idTable")).toString(),
                                 a.value(QStringLiteral("nomTable")).toString(),
                                 a.value(QStringLiteral("serveur")).toString());
  });
  Pages::enregistrer(QStringLiteral("VentesRiredServeurScreen"), [](const QVariantMap& a) {
    return new VentesRiredServeurScreen(a.value(QStringLiteral("idTable")).toString(),
                                        a.value(QStringLiteral("nomTable")).toString(),
                                        a.value(QStringLiteral("serveur")).toString());
  });
  Pages::enregistrer(QStringLiteral("VentesRiredClientScreen"), [](const QVariantMap& a) {
    return new VentesRiredClientScreen(a.value(QStringLiteral("idTable")).toString(),
                                       a.value(QStringLiteral("nomTable")).toString(),
                                       a.value(QStringLiteral("serveur")).toString());
  });
}
