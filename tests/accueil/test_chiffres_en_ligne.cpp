/*
 * Checks the home's figures when the device works online only and asks the server for them. The
 * fixture deposits rows for two firms, then the tests load the figures and look at the request
 * received, the values returned or, with a forced reply, the defaults and the journal. A failed
 * load still ends with a full set of figures, so the reason is found in the journal and not in an
 * exception.
 */
#include <QJsonObject>

#include "accueil/dashboard_stats_service.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_pulls.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// The figures come from what the firm's devices pushed, another firm's rows beside them.
class ChiffresEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPreferences({"internet_only=oui", "idm=M1", "idsuc=S1", "secteur=BOUTIQUE"});
    const auto client = [](const char* iu, const char* status) {
      return QJsonObject{{"iu", iu}, {"nom", iu}, {"status", status}};
    };
    // C3 is deleted and C4 belongs to another firm, which leaves the 2 clients expected below.
    pulls_essai::deposer(serveurEssai(), QStringLiteral("clients"),
                         {client("C1", "0"), client("C2", "0"), client("C3", "1")});
    pulls_essai::deposer(serveurEssai(), QStringLiteral("clients"), {client("C4", "0")},
                         QStringLiteral("M2"));
  }
};

TEST_F(ChiffresEnLigne, LaRequeteEtSesChiffres) {
  CaptureJournal journal;
  // The branch is passed explicitly as empty, and the request carries it so, although the
  // preferences name S1: the argument wins over the stored branch.
  const DashboardStats s = attendre(DashboardStatsService().loadAll(QString()));
  EXPECT_EQ(s.total_clients, QStringLiteral("2"));
  EXPECT_EQ(s.total_ventes, QStringLiteral("-"));
  const auto requetes = serveurEssai().requetesRecues(DashboardStatsService::kChemin);
  // One request brings the whole set of figures; a second one would fail here.
  ASSERT_EQ(requetes.size(), 1);
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("action")), QStringLiteral("get_all_stats"));
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("id_suc")), QString());  // all branches
  EXPECT_EQ(requetes.first().valeur(QStringLiteral("devise")), QString());
  EXPECT_TRUE(journal.contient(QStringLiteral("=== DEBUG ENTREES STOCK ===")));
}

TEST_F(ChiffresEnLigne, EchecDonneLesChiffresParDefaut) {
  // From top to bottom: an HTTP error, a body that is not JSON, an error announced by the server,
  // a figure of the wrong type, and a success without data. The last has a null erreur, which
  // means that no journal line is looked for.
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
    // The forced reply takes the place of the real answer on this path, and each turn of the loop
    // overrides the former one.
    serveurEssai().setComportement(DashboardStatsService::kChemin, k);
    CaptureJournal journal;
    const DashboardStats s = attendre(DashboardStatsService().loadAll());
    // Zero and not the 2 seeded clients, nor the 7 of the mistyped reply: one unusable figure
    // discards the whole answer.
    EXPECT_EQ(s.total_clients, QStringLiteral("0")) << c.corps;
    EXPECT_EQ(s.total_produits, QStringLiteral("-")) << c.corps;
    if (c.erreur) {
      EXPECT_TRUE(journal.contient(QString::fromUtf8(c.erreur))) << c.corps;
    }
  }
}

// The stock's value is the products' figured stock: the opening balance the device sent, moved by
// the sale lines pushed since, in each product's currency.
TEST_F(ChiffresEnLigne, LaValeurDuStockSuitLesLignesPoussees) {
  // Added to the fixture's preferences because the stock's value is expected in this test, and
  // that figure depends on the report right.
  reglerPreferences({"voir_rapport_vente=oui"});
  // The opening balance _base equals the quantity sent. The identifier is derived from the
  // barcode, 111 giving P111, unless the caller supplies one.
  const auto produit = [](const char* bc, double qte, double pv, const char* devise, QString iu = {}) {
    return QJsonObject{{"iu", iu.isEmpty() ? QStringLiteral("P") + bc : iu},
                       {"barcode", bc},
                       {"produit", bc},
                       {"qte", qte},
                       {"_base", qte},
                       {"pv", pv},
                       {"devise", devise},
                       {"status", "0"}};
  };
  pulls_essai::deposer(serveurEssai(), QStringLiteral("produits"),
                       {produit("111", 10, 1000, "FC"), produit("222", 4, 2.5, "USD")});
  // The same barcode in another firm, under its own identifier: mixing the firms would add 50 to
  // the stock.
  pulls_essai::deposer(serveurEssai(), QStringLiteral("produits"), {produit("111", 50, 1000, "FC", "AUTRE")},
                       QStringLiteral("M2"));
  // The sale lowers product 111 to 10 - 3 = 7, worth 7 000 FC. Product 222 has no sale and keeps 4
  // x 2.5 = 10 USD.
  pulls_essai::deposer(
      serveurEssai(), QStringLiteral("ventes"),
      {QJsonObject{{"iu", "V1"}, {"barcode", "111"}, {"qte", 3}, {"nature", "Produit"}, {"status", "0"}}});
  const DashboardStats s = attendre(DashboardStatsService().loadAll(QString()));
  EXPECT_EQ(s.total_produits.split(QLatin1Char('\n')),
            (QStringList{montants::formatMontant(7000, "FC"), montants::formatMontant(10, "USD")}))
      << s.total_produits.toStdString();
}

}  // namespace
