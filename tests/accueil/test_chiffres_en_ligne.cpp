#include "accueil/dashboard_stats_service.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

class ChiffresEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPreferences({"internet_only=oui", "idm=M1", "idsuc=S1", "secteur=BOUTIQUE"});
    serveurEssai().avecBase([](ConnexionSqlite& base) {
      base.execute(QStringLiteral(
          "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, idm TEXT, status TEXT)"));
      base.execute(
          QStringLiteral("INSERT INTO clients (idm, status) VALUES ('M1', '0'), ('M1', '0'), ('M1', '1'), "
                         "('M2', '0')"));
    });
  }
};

TEST_F(ChiffresEnLigne, LaRequeteEtSesChiffres) {
  CaptureJournal journal;
  const DashboardStats s = attendre(DashboardStatsService().loadAll(QString()));
  EXPECT_EQ(s.total_clients, QStringLiteral("2"));
  EXPECT_EQ(s.total_ventes, QStringLiteral("-"));
  const auto requetes = serveurEssai().requetesRecues(DashboardStatsService::kChemin);
  ASSERT_EQ(requetes.size(), 1);
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("action")), QStringLiteral("get_all_stats"));
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("id_suc")), QString());  // all branches
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("devise")), QString());
  EXPECT_TRUE(journal.contient(QStringLiteral("=== DEBUG ENTREES STOCK ===")));
}

TEST_F(ChiffresEnLigne, EchecDonneLesChiffresParDefaut) {
  const struct {
    int statut;
    const char* corps;
    const char* erreur;
  } cas[] = {
      {500, "oups", "_loadOnline erreur: HTTP 500"},
      {200, "<html>panne</html>", "_loadOnline erreur: Reponse non-JSON: <html>panne</html>"},
      {200, R"({"status":"error","message":"Compte suspendu"})", "_loadOnline erreur: Compte suspendu"},
      {200, R"({"status":"success","data":{"total_clients":7}})", "_loadOnline erreur: "},
      {200, R"({"status":"success"})", nullptr},
  };
  for (const auto& c : cas) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = QByteArray(c.corps);
    serveurEssai().setComportement(DashboardStatsService::kChemin, k);
    CaptureJournal journal;
    const DashboardStats s = attendre(DashboardStatsService().loadAll());
    EXPECT_EQ(s.total_clients, QStringLiteral("0")) << c.corps;
    EXPECT_EQ(s.total_produits, QStringLiteral("-")) << c.corps;
    if (c.erreur) {
      EXPECT_TRUE(journal.contient(QString::fromUtf8(c.erreur))) << c.corps;
    }
  }
}

}  // namespace
