/*
 * Seeds a single patient under a fixed clock, so that figures reckoned from the stay are the same
 * on each run, and gives the tests the same stay as a value. At 10 March the stay begun on 7 March
 * is three days old.
 */
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "core/horloge.h"
#include "lignes_hopital.h"
#include "secteurs/hopital/sejour_hopital.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"

// One clinic on 10 March 2025 at 10:00: Marie lies in bed L1 of room C1 (50 a day) since 7 March,
// stay UH1.
class SejourMarieTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "email=agent@x.cd", "devise=USD",
                       "entreprise=Clinique Espoir", "adresse=Av. du Fleuve 12", "telephone=0810000000",
                       "auto_sync_active=non"});
    // The clock is shared by the whole program, so TearDown hands it back.
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0)));
    essaiHopital::marie({{"genre", "Mme"},
                         {"date_naissance", "1990-05-04"},
                         {"date_debut", "2025-03-07"},
                         {"code_chambre", "C1"},
                         {"code_lit", "L1"},
                         {"iu_hospital", "UH1"},
                         {"historique", ""}});
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // Repeats the identifiers of the patient's row; SetUp itself inserts no room or bed.
  static LitSejour lit() { return {"L1", "C1", 50, "P1", "Kabila Marie", "UH1"}; }
};
