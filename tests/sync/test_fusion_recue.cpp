// A row a screen fetched by hand follows the reception's rule: the local row still to send, or sent since
// the request left, keeps its values; any other takes the server's copy; a new one is as on the server.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace testFusionRecue {
namespace {

class FusionRecueEssai : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
  }
  static qint64 client(const QString& iu, const QString& nom, const QString& etat) {
    const proprietaires::PorteeEssai essai;
    return DatabaseService::instance().insert(
        "clients", {{"iu", iu}, {"client", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", etat}});
  }
  static QStringList clients() {
    QStringList l;
    for (const Row& r :
         DatabaseService::instance().rawQuery("SELECT iu, client, etat FROM clients ORDER BY id"))
      l << r.value("iu").toString() + "/" + r.value("client").toString() + "/" + r.value("etat").toString();
    return l;
  }
};

TEST_F(FusionRecueEssai, GardeCeQuiAttendSonEnvoiEtEcritLeReste) {
  for (const bool enMemoire : {false, true}) {
    SCOPED_TRACE(enMemoire ? "lues d'avance" : "cherchées une à une");
    {
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().execute("DELETE FROM clients");
    }
    client("C1", "Envoyé", "ok");
    client("C2", "Changé ici", "no");
    const qint64 acquitte = client("C3", "Acquitté pendant la demande", "ok");
    client("C4", "Mis de côté", "rejete");
    const quint64 depuis = pull::sequenceAcquittements();  // the request leaves here
    pull::noterAcquittees("clients", {acquitte});
    QList<FusionRecue::Issue> issues;
    FusionRecue::Issue doublon{};
    int ecrites = 0, inserees = 0, gardees = 0;
    DatabaseService::instance().transaction([&](Executor& ex) {
      const proprietaires::PorteeEssai essai;
      FusionRecue f(ex, "clients", {"iu", "idm"}, depuis);
      if (enMemoire) f.lireDAvance("idm = ?", {"M1"});
      for (const char* iu : {"C1", "C2", "C3", "C4", "C5"})
        // The sender's state is never taken: a row it wrote is as on the server here.
        issues << f.ecrire({iu, "M1"}, {{"client", "Serveur"}, {"etat", "no"}}, {{"id_suc", "S1"}});
      doublon = f.ecrire({"C5", "M1"}, {{"client", "Serveur bis"}});
      ecrites = f.ecrites();
      inserees = f.inserees();
      gardees = f.gardees();
    });
    using I = FusionRecue::Issue;
    EXPECT_EQ(issues, (QList<I>{I::Ecrite, I::Gardee, I::Gardee, I::Ecrite, I::Inseree}));
    EXPECT_EQ(doublon, I::Ecrite);  // the row just added is found, not added twice
    EXPECT_EQ(ecrites, 3);
    EXPECT_EQ(inserees, 1);
    EXPECT_EQ(gardees, 2);
    // The row acknowledged since the request goes again, newer than the answer.
    EXPECT_EQ(clients(),
              (QStringList{"C1/Serveur/ok", "C2/Changé ici/no", "C3/Acquitté pendant la demande/no",
                           "C4/Serveur/ok", "C5/Serveur bis/ok"}));
  }
}

}  // namespace
}  // namespace testFusionRecue
