#pragma once

#include <QDateTime>

#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A screen test with the stand-in server: `demarrer` opens the ready database with the clock at
// `moment` and delays at `facteur` of their length, in the light theme; the test opens `nav` at its
// size. At the end the dialogs close, the window goes and the clock comes back.
class EcranServeurEssai : public TestServeurEssai {
 protected:
  void demarrer(const QDateTime& moment, double facteur) {
    db = ouvrirBaseAu(moment);
    horloge::setFacteurDelais(facteur);
    theme::appliquer(false);
  }
  void TearDown() override {
    fermerEcran(nav);
    TestServeurEssai::TearDown();
  }
  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }

  Executor* db = nullptr;
  Navigateur* nav = nullptr;
};
