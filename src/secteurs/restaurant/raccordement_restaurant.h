#pragma once

#include <functional>

class QWidget;

// What the desk's menu opens of the shop's services, given by the application at start-up.
struct ActionsRestaurant {
  std::function<void(QWidget*)> importerVentes;
  std::function<void(QWidget*)> exporterVentes;
  std::function<void(QWidget*)> rapportVentes;
  std::function<void(QWidget*)> rapportServeur;
};

// Plugs the restaurant into the shop at start-up: the desk's page and its menu's services. Calling it
// again only replaces the services.
void raccorderRestaurant(ActionsRestaurant actions);
