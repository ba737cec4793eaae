#pragma once

#include <QDate>
#include <QTime>

#include "support/ecran_serveur_essai.h"

// A till screen test on 14 March 2025 at 09:30:05, the gateway's 5 s polls every 500 ms (request
// limits stay long enough for a loaded machine).
class EcranCaisseEssai : public EcranServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)), 0.1);
  }
};
