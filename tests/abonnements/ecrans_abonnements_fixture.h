#pragma once

#include <initializer_list>
#include <memory>

#include "core/horloge.h"
#include "secteurs/abonnements/raccordement_abonnements.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A subscriptions screen test with the stand-in server: `demarrer` opens the ready database with
// those preferences, wires the module's pages and shows a navigator of 900 by `hauteur` over a blank
// page. At the end the window goes, delays run in real time again and the light theme is back.
class EcranAbonnementsTest : public TestServeurEssai {
 protected:
  void demarrer(std::initializer_list<QString> preferences, int hauteur = 640) {
    ouvrirBasePrete();
    reglerPreferences(preferences);
    raccorderAbonnements();
    nav = std::make_unique<Navigateur>();
    nav->resize(900, hauteur);
    nav->push(new QWidget);
    nav->show();
  }
  void TearDown() override {
    nav.reset();
    horloge::simulerDelais(false);
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }

  std::unique_ptr<Navigateur> nav;
};
