#include "secteurs/restaurant/raccordement_restaurant.h"

#include "secteurs/restaurant/restaurant_management_screen.h"
#include "ui/navigateur.h"

void raccorderRestaurant(ActionsRestaurant actions) {
  RestaurantManagementScreen::setActions({std::move(actions.importerVentes),
                                          std::move(actions.exporterVentes), std::move(actions.rapportVentes),
                                          std::move(actions.rapportServeur)});
  Pages::enregistrer(QStringLiteral("RestaurantManagementScreen"),
                     [](const QVariantMap&) { return new RestaurantManagementScreen; });
}
