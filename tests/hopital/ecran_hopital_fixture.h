#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "core/envoi_manuel.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// Each change on a clinic screen starts its upload, which nobody waits for: the test lets it end
// against its own server, which would otherwise be gone under it, leaving it to a later test or to
// the end of the program.
inline void attendreFinEnvoisHopital() {
  EXPECT_TRUE(attendreQue([] { return envoiManuel::envoisEnCours() == 0; })) << "envoi laissé en cours";
}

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
    attendreFinEnvoisHopital();
    fermer();
    TestServeurEssai::TearDown();
  }

  Navigateur* _nav = nullptr;
};
