#include <gtest/gtest.h>

#include <optional>

#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/fin_processus.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace finProcessusTest {

class FinProcessusTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    semis(DatabaseService::instance())
        .execute("INSERT INTO patients (idm, id_suc, etat, iu) VALUES (?, ?, ?, ?)",
                 {"M1", "S1", "en_attente", "patientM1"});
    // Slower than any wait below: the send only ends if the end of the process stops it.
    ComportementEssai lent;
    lent.delaiMs = 600000;
    serveurEssai().setComportement(QStringLiteral("/meruva/mob/sync_patients.php"), lent);
  }

  static EnvoiManuel envoi() {
    EnvoiManuel e;
    e.table = QStringLiteral("patients");
    e.selection = QStringLiteral("idm = ?");
    e.arguments = {QStringLiteral("M1")};
    e.chemin = QStringLiteral("/meruva/mob/sync_patients.php");
    e.champ = QStringLiteral("patients");
    e.marquer = false;
    return e;
  }
};

// A screen's send that nobody waits for runs on to the end of the program: the end stops it and runs
// it to its end, whether it waits on its request or has none yet (on the database being opened).
TEST_F(FinProcessusTest, UnEnvoiManuelLaisseEnCoursEstMeneASaFin) {
  for (const bool baseFermee : {false, true}) {
    SCOPED_TRACE(baseFermee ? "base en cours d'ouverture" : "requête en cours");
    if (baseFermee) DatabaseService::instance().close();
    std::optional<ResultatEnvoiManuel> r;
    auto lancer = [](std::optional<ResultatEnvoiManuel>& r) -> QCoro::Task<> {
      r = co_await envoiManuel::envoyer(envoi());
    };
    auto tache = lancer(r);
    EXPECT_EQ(envoiManuel::envoisEnCours(), 1);
    if (!baseFermee) {
      EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
    }

    finProcessus::terminer();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->issue, ResultatEnvoiManuel::Issue::Echec);
    EXPECT_EQ(r->lignes, 1);
    EXPECT_EQ(envoiManuel::envoisEnCours(), 0);
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  }
}
}  // namespace finProcessusTest
