#include <QJsonArray>
#include <QJsonDocument>

#include "core/database_service.h"
#include "core/serveur_client_suivi.h"
#include "fixture_postes.h"
#include "succursales/position_poste_service.h"

namespace {

class Positions : public TestPostes {
 public:
  PositionPosteService& service() { return PositionPosteService::instance(); }

 protected:
  void SetUp() override {
    TestPostes::SetUp();
    ouvrirBasePrete();
    service().arreter();
    service().setReleve({});
  }
  void TearDown() override {
    service().arreter();
    TestPostes::TearDown();
  }
  void enFile(int n, const QString& firme) {
    for (int i = 0; i < n; ++i)
      DatabaseService::instance().insert(
          QStringLiteral("positions_attente"),
          {{"latitude", i}, {"longitude", 1}, {"idm", firme}, {"id_suc", "S1"}});
  }
  int enAttente(const QString& firme = {}) {
    return DatabaseService::instance()
        .rawQuery(firme.isEmpty()
                      ? QStringLiteral("SELECT COUNT(*) AS n FROM positions_attente")
                      : QStringLiteral("SELECT COUNT(*) AS n FROM positions_attente WHERE idm = ?"),
                  firme.isEmpty() ? QVariantList{} : QVariantList{firme})
        .first()
        .value("n")
        .toInt();
  }
  QList<RequeteHttp> envois() {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(PositionPosteService::kCheminJeton))
      if (r.champ("action") == "envoyer") l << r;
    return l;
  }
};

TEST_F(Positions, UnReleveArrondiPartAvecLaFile) {
  attendre(service()._relever());
  ASSERT_EQ(envois().size(), 1);
  const QJsonArray data = QJsonDocument::fromJson(envois().first().champ("data").toUtf8()).array();
  ASSERT_EQ(data.size(), 1);
  const QJsonObject o = data.first().toObject();
  EXPECT_DOUBLE_EQ(o.value("latitude").toDouble(), -4.3217);
  EXPECT_DOUBLE_EQ(o.value("longitude").toDouble(), 15.3122);
  EXPECT_DOUBLE_EQ(o.value("precision_m").toDouble(), 12.6);
  EXPECT_EQ(o.value("date_operation").toString(), "2026-03-02");
  EXPECT_EQ(o.value("heure").toString(), "09:00");
  EXPECT_EQ(o.value("user").toString(), "Mukendi");
  EXPECT_FALSE(o.contains("id"));
  EXPECT_EQ(envois().first().champ("email"), kEmail);
  EXPECT_EQ(precisionsDemandees, QList<bool>{false});
  EXPECT_EQ(enAttente(), 0);

  // No position (service off): the queue still goes.
  localisation = false;
  enFile(2, idm);
  attendre(service()._relever());
  EXPECT_EQ(envois().size(), 2);
  EXPECT_EQ(enAttente(), 0);

  // No firm signed in: nothing recorded or sent.
  PreferencesStore::instance().remove("idm");
  localisation = true;
  attendre(service()._relever());
  EXPECT_EQ(envois().size(), 2);
  EXPECT_EQ(enAttente(), 0);
}

TEST_F(Positions, LaFileGardeLesDeuxCentsPlusRecentsEtPartParLotsDeCinquante) {
  serveurEssai().setComportement(PositionPosteService::kCheminJeton, {.statut = 503, .corps = "hors ligne"});
  enFile(20, "AUTRE");
  enFile(209, idm);
  attendre(service()._relever());  // one more reading, refused by the server
  EXPECT_EQ(enAttente(), 200);
  EXPECT_EQ(enAttente(idm), 200);  // the other firm's rows were the oldest

  serveurEssai().effacerComportements();
  QList<int> lots;
  for (int i = 0; i < 5; ++i) lots << attendre(service().viderLaFile());
  EXPECT_EQ(lots, (QList<int>{50, 50, 50, 50, 0}));
  // Oldest first.
  const QJsonArray premier = QJsonDocument::fromJson(envois().first().champ("data").toUtf8()).array();
  EXPECT_DOUBLE_EQ(premier.first().toObject().value("latitude").toDouble(), 10);
}

TEST_F(Positions, UnSuccesNeRetireQueLesLignesEnvoyees) {
  enFile(3, idm);
  const auto tenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(PositionPosteService::kCheminJeton, {.fois = 1, .retenue = tenue});
  int envoyees = -1;
  auto t = [](Positions* p, int* n) -> QCoro::Task<> { *n = co_await p->service().viderLaFile(); }(this,
                                                                                                   &envoyees);
  ASSERT_TRUE(attendreQue(
      [&] { return !serveurEssai().requetesRecues(PositionPosteService::kCheminJeton).isEmpty(); }));
  enFile(1, idm);  // recorded while the request runs
  tenue->store(false);
  ASSERT_TRUE(attendreQue([&] { return envoyees >= 0; }));
  EXPECT_EQ(envoyees, 3);
  EXPECT_EQ(enAttente(idm), 1);

  // A refusal or an unreadable answer keeps them.
  for (const QByteArray& corps : {QByteArray(R"({"status":"error"})"), QByteArray("<html>")}) {
    serveurEssai().setComportement(PositionPosteService::kCheminJeton, {.statut = 200, .corps = corps});
    EXPECT_EQ(attendre(service().viderLaFile()), 0);
    EXPECT_EQ(enAttente(idm), 1);
  }
}

TEST_F(Positions, LeReglageDuPosteEtLaFirmeDecident) {
  int releves = 0;
  service().setReleve([&]() -> QCoro::Task<> {
    ++releves;
    co_return;
  });
  auto& p = PreferencesStore::instance();
  EXPECT_FALSE(p.containsKey("geo_postes_active"));
  attendre(service().demarrer());
  EXPECT_TRUE(service().demarre());
  EXPECT_EQ(releves, 1);
  attendre(service().demarrer());
  EXPECT_EQ(releves, 1);
  service().definirActif(false);
  EXPECT_FALSE(service().demarre());
  attendre(service().demarrer());
  EXPECT_EQ(releves, 1);
  // A tick that finds reporting off stops the timer.
  service().setReleve({});
  service().definirActif(true);
  attendre(service().demarrer());
  ASSERT_TRUE(attendreQue([&] { return envois().size() == 1; }));
  ASSERT_TRUE(attendreQue([] {
    return serveurClientSuivi::requetesEnCours() == 0;
  }));  // the immediate reading is over  // the immediate reading is over
  p.remove("idm");
  attendre(service()._relever());
  EXPECT_FALSE(service().demarre());
}

}  // namespace
