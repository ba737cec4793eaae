/*
 * Drives ProduitsRestaurant against a test database, a test server and a clock moved by hand, and
 * checks when it re-reads, when it asks for a refresh and what it emits. The refresh itself is
 * replaced by a recording callback, so a test sees the flags of each request and decides whether
 * it reports a change. Reads are counted through the `emis` signal, refreshes through the recorded
 * list. The tests cover local loads, the background refresh with its timer and stock signal, and
 * online loads that use the local mirror or the server.
 */
#include <QSignalSpy>
#include <QTimer>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/signal_stock.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"

namespace {

// `produits` calls back into the fixture through `delta`, which captures `this`. GoogleTest builds
// a new fixture object for each test, so `deltas` starts empty and `changement` starts false: a
// refresh reports nothing new until a test says so.
class ProduitsBureau : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    db = ouvrirBaseAu(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0)));
    // Delays run at a twentieth of their length. The factor outlives the fixture, so TearDown has
    // to put it back to 1.
    horloge::setFacteurDelais(0.05);
    PreferencesStore::instance().setString("idm", "M1");
    PreferencesStore::instance().setString("idsuc", "S1");
    // Stores both flags in call order, then answers with the value `changement` has at that
    // moment, so a test can switch the outcome between two requests.
    produits.delta = [this](bool enLigne, bool force) -> QCoro::Task<bool> {
      deltas << qMakePair(enLigne, force);
      co_return changement;
    };
  }
  void TearDown() override {
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  void produit(const QString& nom, const QString& nature = "Produit", const QString& suc = "S1") {
    db->insert("produits", Row{{"produit", nom},
                               {"barcode", nom.toLower()},
                               {"nature", nature},
                               {"status", 0},
                               {"idm", "M1"},
                               {"id_suc", suc},
                               {"pv", 100},
                               {"qte", 5}});
  }
  Executor* db = nullptr;
  ProduitsRestaurant produits;
  QList<QPair<bool, bool>> deltas;
  bool changement = false;
};

TEST_F(ProduitsBureau, LecturesEspaceesDeHuitSecondesSaufForcees) {
  produit("Coca");
  produit("Sachet", "Consommable");
  produit("Fanta", "Produit", "S2");
  QSignalSpy emis(&produits, &ProduitsRestaurant::emis);
  attendre(produits.fetchProduits());
  ASSERT_EQ(emis.size(), 1);
  // Of the three rows only Coca passes: Sachet has another nature and Fanta belongs to S2, not to
  // the current branch S1.
  ASSERT_EQ(produits.courants().size(), 1);
  EXPECT_EQ(produits.courants()[0].value("produit").toString(), "Coca");
  horloge::avancer(5000);
  attendre(produits.fetchProduits());
  EXPECT_EQ(emis.size(), 1);
  horloge::avancer(3000);  // 8 s after the first
  attendre(produits.fetchProduits());
  EXPECT_EQ(emis.size(), 2);
  horloge::avancer(1000);
  // Only 1 s after the second read: without `true` this call would be skipped like the one made at
  // 5 s.
  attendre(produits.fetchProduits(true));
  EXPECT_EQ(emis.size(), 3);
  EXPECT_TRUE(deltas.isEmpty());  // local mode never asks for a refresh on a load
}

TEST_F(ProduitsBureau, RafraichissementMinuterieEtSignalDeStock) {
  QSignalSpy emis(&produits, &ProduitsRestaurant::emis);
  produits.demarrer();
  EXPECT_EQ(produits.minuterie()->interval(), horloge::delaiMs(45000));
  EXPECT_TRUE(produits.minuterie()->isActive());
  produits.minuterie()->stop();  // ticks come by hand until the end

  // Nothing new: no re-read, no emission.
  attendre(produits.rafraichirEnFond());
  ASSERT_EQ(deltas.size(), 1);
  EXPECT_EQ(emis.size(), 0);
  // 19 s after the request that went through is still inside the 20 s spacing, so the count stays
  // at one.
  horloge::avancer(19'000);
  attendre(produits.rafraichirEnFond());
  EXPECT_EQ(deltas.size(), 1);

  // The 45 s tick runs (45 >= 20), and this time something changed.
  changement = true;
  // 19 + 26 = 45 s since the last request that went through.
  horloge::avancer(26'000);
  produits.tick();
  attendreQue([&] { return emis.size() == 1; });
  EXPECT_EQ(deltas.last(), qMakePair(false, false));
  // A stock signal 3 s later runs forced.
  horloge::avancer(3000);
  // Being forced is what lets this request through, as 3 s is far below the 20 s spacing.
  SignalStock::instance().lever();
  attendreQue([&] { return emis.size() == 2; });
  EXPECT_EQ(deltas.last(), qMakePair(false, true));
  // The real timer fires on its own.
  horloge::avancer(45'000);
  produits.minuterie()->start();
  // The fourth request: the direct call, the manual tick, the stock signal and now the timer. The
  // call skipped at 19 s left no entry.
  attendreQue([&] { return deltas.size() == 4; });
  EXPECT_EQ(deltas.size(), 4);
}

TEST_F(ProduitsBureau, EnLigneMiroirVideEtServeur) {
  PreferencesStore::instance().setString("internet_only", "oui");
  QStringList erreurs;
  QObject::connect(&produits, &ProduitsRestaurant::erreur, [&](const QString& t) { erreurs << t; });

  restaurant_essai::ajouterProduit(serveurEssai(),
                                   Row{{"produit", "Poulet"}, {"idm", "M1"}, {"id_suc", "S1"}, {"pv", 9}});
  // The local table holds no product yet, so this load is answered by the server.
  attendre(produits.fetchProduits());
  ASSERT_EQ(produits.courants().size(), 1);
  EXPECT_EQ(produits.courants()[0].value("produit").toString(), "Poulet");
  EXPECT_TRUE(erreurs.isEmpty());

  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  for (const Cas& c :
       QList<Cas>{{200, R"({"status":"error","message":"Action inconnue"})",
                   "Produits : Action inconnue (api_caisse_rired.php à mettre à jour ?)"},
                  {200, R"({"status":"error"})",
                   "Produits : réponse serveur invalide (api_caisse_rired.php à mettre à jour ?)"},
                  {500, "x", "Produits : serveur injoignable. Vérifiez la connexion."}}) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    serveurEssai().setComportement("/meruva/mob/api_caisse_rired.php", k);
    erreurs.clear();
    // Forced, because the clock does not move between these loads and the 8 s spacing could
    // otherwise swallow them.
    attendre(produits.fetchProduits(true));
    // A failed load still counts as received and empties the list: Poulet, shown by the load
    // before the loop, must not remain.
    EXPECT_TRUE(produits.recu());
    EXPECT_TRUE(produits.courants().isEmpty());
    EXPECT_EQ(erreurs, QStringList{c.attendu});
  }

  // The mirror first: its rows are shown and a background refresh starts, the server is not asked.
  serveurEssai().oublierRequetes();
  produit("Coca");
  // The 500 answer from the last case is still in place, so a load that reached the server would
  // end with an error and no product.
  attendre(produits.fetchProduits(true));
  EXPECT_EQ(produits.courants().size(), 1);
  attendreQue([&] { return !deltas.isEmpty(); });
  // Forcing the load does not force the refresh it starts: the flags are online and not forced.
  EXPECT_EQ(deltas.first(), qMakePair(true, false));
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/api_caisse_rired.php").isEmpty());
}

}  // namespace
