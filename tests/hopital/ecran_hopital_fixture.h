#pragma once

#include <initializer_list>

#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A clinic register screen test: firm M1, branch S1, a phone-sized navigator in the light theme.
class EcranHopitalTest : public TestServeurEssai {
 protected:
  void ouvrirEcrans(std::initializer_list<QString> preferences) {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences(preferences);
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  void fermer() {
    fermerDialogues();
    delete _nav;
    _nav = nullptr;
  }
  void TearDown() override {
    fermer();
    TestServeurEssai::TearDown();
  }

  Navigateur* _nav = nullptr;
};
