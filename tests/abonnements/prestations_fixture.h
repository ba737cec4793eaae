#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"

// Awa at the desk of firm M1, branch S1, on 18 December 2026 at 10:20, with the stand-in server; at
// the end every request has come back.
class PrestationsTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 20)));
    c.idm = "M1";
    c.idSuc = "S1";
    c.nom = "Awa";
  }
  void TearDown() override {
    attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  paiementsAbonnes::Contexte c;
};
