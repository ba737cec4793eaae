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
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A restaurant screen test with the stand-in server: `demarrer` opens the ready database, fixes the
// clock at `moment` with delays at a twentieth of their length, in the light theme; the test opens
// `nav` at its size. At the end the dialogs close, the window goes and the clock comes back.
class EcranRestaurantEssai : public TestServeurEssai {
 protected:
  void demarrer(const QDateTime& moment) {
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
    horloge::fixer(moment);
    horloge::setFacteurDelais(0.05);
    theme::appliquer(false);
  }
  void TearDown() override {
    fermerEcran(nav);
    TestServeurEssai::TearDown();
  }
  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  // The desk, once its tables and products are in.
  RestaurantManagementScreen* ouvrir() {
    auto* e = qobject_cast<RestaurantManagementScreen*>(
        nav->replaceAll(QStringLiteral("RestaurantManagementScreen")));
    attendreQue([e] { return !e->rechargement() && e->produits()->recu(); });
    pomper(80);
    return e;
  }
  template <typename T>
  T* w(QWidget* e, const char* nom) {
    return e->findChild<T*>(QLatin1String(nom));
  }

  Executor* db = nullptr;
  Navigateur* nav = nullptr;
};
