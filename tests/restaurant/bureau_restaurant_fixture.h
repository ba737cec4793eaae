/*
 * Opens the restaurant desk inside a test that talks to the test server, and hands back the screen
 * once it has finished loading. A test calls demarrer first, then ouvrir, and reaches the widgets
 * by object name through w.
 */
#pragma once

#include <QDateTime>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "support/ecran_essai.h"
#include "support/ecran_serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A restaurant screen test, delays at a twentieth of their length.
class EcranRestaurantEssai : public EcranServeurEssai {
 protected:
  void demarrer(const QDateTime& moment) { EcranServeurEssai::demarrer(moment, 0.05); }
  // The desk, once its tables and products are in.
  RestaurantManagementScreen* ouvrir() {
    auto* e = qobject_cast<RestaurantManagementScreen*>(
        nav->replaceAll(QStringLiteral("RestaurantManagementScreen")));
    // Products can arrive before the reload ends, so both conditions are awaited.
    attendreQue([e] { return !e->rechargement() && e->produits()->recu(); });
    epuiserEvenements();
    return e;
  }
  // Gives null when no child of type T has that name.
  template <typename T>
  T* w(QWidget* e, const char* nom) {
    return e->findChild<T*>(QLatin1String(nom));
  }
};
