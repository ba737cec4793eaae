/*
 * Sends a product's changed fields from one branch to the firm's others through a test server, and
 * checks what becomes of a send that fails. The fixture seeds the server, cuts it off or refuses a
 * chosen request. A failed propager() leaves an item in the queue, which PreferencesStore holds as
 * JSON text under kCleAttente, and vider() sends that queue again. The tests that loop over cases
 * clear or overwrite this key before the next case, since it outlives a single call.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "produits/produit_propagation_service.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"

namespace {

class PropagationTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // Product 111 as the devices of four branches pushed it, S4's deleted.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      lignesPousseesSemees::produit(b, QStringLiteral("F1"), QStringLiteral("S4"), QStringLiteral("Savon"),
                                    QStringLiteral("111"), 0,
                                    {{QStringLiteral("status"), QStringLiteral("1")}});
      for (const char* suc : {"S1", "S2", "S3"})
        lignesPousseesSemees::produit(b, QStringLiteral("F1"), QString::fromLatin1(suc),
                                      QStringLiteral("Savon"), QStringLiteral("111"), 0,
                                      {{QStringLiteral("pv"), 100}});
    });
  }
  // The delay factor belongs to horloge, not to the fixture, so it goes back to 1.0 before the
  // next test can inherit another value.
  void TearDown() override {
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  static QJsonObject nom(const QString& n) { return {{QStringLiteral("produit"), n}}; }
  // Blocks until the send has ended. True means sent or nothing to send; false means the fields
  // went into the queue instead.
  static bool propager(const QJsonObject& champs, const QString& barcode = QStringLiteral("111")) {
    return attendre(
        ProduitPropagationService::propager(barcode, champs, QStringLiteral("F1"), QStringLiteral("S1")));
  }
  // Reads through the service's own _lire(), so the names come in queue order and an unreadable
  // stored text shows up the way the service sees it.
  static QStringList nomsEnAttente() {
    QStringList n;
    for (const QJsonObject& o : ProduitPropagationService::_lire())
      n << o.value(QStringLiteral("champs")).toObject().value(QStringLiteral("produit")).toString();
    return n;
  }
  // Sorted by branch, so a position stands for a branch: index 0 is S1, the origin, and index 3 is
  // S4, although S4 was seeded first.
  QStringList nomsServeur() {
    QStringList n;
    for (const Row& r : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(QStringLiteral("SELECT produit FROM ") + lignes_poussees_essai::sqlProduits() +
                             QStringLiteral(" AS p ORDER BY id_suc"));
         }))
      n << r.value(QStringLiteral("produit")).toString();
    return n;
  }
  void refuserEnvoi(int rang) {
    // Refuses the rang-th request from now (1 for the first), accepts the others.
    auto compte = std::make_shared<int>(0);
    // The counter sits behind a shared_ptr because the lambda is not mutable and may be copied;
    // copies then go on counting together. Returning nullopt leaves the request to the server's
    // normal handling.
    serveurEssai().setIntercepteur([compte, rang](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur(QStringLiteral("action")) != QLatin1String("propager_champs")) return std::nullopt;
      // With rang = 2 the count goes 1 (let through), 2 (refused), 3 (let through), so a run that
      // went on after a refusal would get its next item accepted.
      if (++*compte != rang) return std::nullopt;
      return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}});
    });
  }
  // Makes sends fail with an HTTP error until effacerComportements() is called, unlike
  // refuserEnvoi(), which answers with well-formed JSON whose status is "error".
  void couperServeur() {
    serveurEssai().setComportement(cheminsEssai::kMajProduit, {.statut = 500, .corps = "<html>"});
  }
};

TEST_F(PropagationTest, EnvoieLesChampsAuxAutresSuccursales) {
  QJsonObject champs{{QStringLiteral("produit"), QStringLiteral("Savon Or")}, {QStringLiteral("pv"), 150.5}};
  EXPECT_TRUE(propager(champs));
  EXPECT_EQ(nomsServeur(), (QStringList{"Savon", "Savon Or", "Savon Or", "Savon"}))
      << "the origin branch and the deleted copy are left alone";
  const QList<RequeteHttp> recues = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  // One request serves both S2 and S3: the server spreads the change, not the device.
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues[0].valeur(QStringLiteral("champs")),
            QStringLiteral("{\"produit\":\"Savon Or\",\"pv\":150.5}"));
  EXPECT_EQ(recues[0].valeur(QStringLiteral("suc_origine")), QStringLiteral("S1"));
  // A send that succeeds at once leaves the key unwritten, so it reads as empty text; a queue that
  // was filled and then drained reads "[]".
  EXPECT_EQ(PreferencesStore::instance().texte(ProduitPropagationService::kCleAttente), QString());
}

// No fields, or no barcode, counts as success: nothing is sent.
TEST_F(PropagationTest, RienAEnvoyer) {
  EXPECT_TRUE(propager({}));
  EXPECT_TRUE(propager(nom(QStringLiteral("X")), QString()));
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty());
}

TEST_F(PropagationTest, EnAttenteHorsLigneEtRenvoyeeDansLOrdre) {
  const auto sansReponse = std::make_shared<std::atomic<bool>>(true);
  struct {
    const char* panne;
    ComportementEssai comportement;
  } pannes[] = {{"HTTP 500", {.statut = 500, .corps = "<html>"}},
                {"non JSON", {.statut = 200, .corps = "Fatal error"}},
                {"délai", {.retenue = sansReponse}}};
  horloge::simulerDelais(true);  // the 30 s limit runs out when the test moves the clock
  for (const auto& p : pannes) {
    SCOPED_TRACE(p.panne);
    PreferencesStore::instance().remove(ProduitPropagationService::kCleAttente);
    serveurEssai().setComportement(cheminsEssai::kMajProduit, p.comportement);
    sansReponse->store(true);
    for (int i = 0; i < 3; ++i) {
      // A QCoro task starts running at the call, so the test can keep it unawaited and act while
      // the request is in flight.
      auto envoi = ProduitPropagationService::propager(QStringLiteral("111"), nom(QString(QChar(u'A' + i))),
                                                       QStringLiteral("F1"), QStringLiteral("S1"));
      // Only the "délai" case sets retenue. Requests held in earlier rounds stay held after their
      // limit ran out, hence i + 1: the third send waits for a count of 3.
      if (p.comportement.retenue) {
        // Once the stand-in holds it, the limit runs out.
        ASSERT_TRUE(attendreQue([&] { return serveurEssai().retenuesEnCours() == i + 1; }));
        horloge::avancer(ProduitPropagationService::kDelaiMs);
      }
      EXPECT_FALSE(attendre(std::move(envoi)));
    }
    EXPECT_EQ(nomsEnAttente(), (QStringList{"A", "B", "C"}));
    // Lets the held requests go and waits for them to end before the record is wiped, so that the
    // list read below holds the replay alone.
    sansReponse->store(false);
    ASSERT_TRUE(attendreQue([&] { return serveurEssai().retenuesEnCours() == 0; }));
    serveurEssai().effacerComportements();
    serveurEssai().oublierRequetes();
    // Order matters because the three items rename the same product: sent out of order, an older
    // name would end up over the newer one.
    EXPECT_EQ(attendre(ProduitPropagationService::vider()), 3);
    QStringList envoyes;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(cheminsEssai::kMajProduit))
      envoyes << QJsonDocument::fromJson(r.valeur(QStringLiteral("champs")).toUtf8())
                     .object()
                     .value(QStringLiteral("produit"))
                     .toString();
    EXPECT_EQ(envoyes, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(PreferencesStore::instance().texte(ProduitPropagationService::kCleAttente),
              QStringLiteral("[]"));
  }
}

TEST_F(PropagationTest, UnRefusArreteLaFile) {
  struct {
    int rangRefuse;
    int envoyes;
    // For rank 2, A is sent, B refused and C left untried: one sent, B and C remaining. Had C been
    // tried it would have been accepted and gone from the list.
    QStringList restants;
  } cas[] = {{1, 0, {"A", "B", "C"}}, {2, 1, {"B", "C"}}, {3, 2, {"C"}}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.rangRefuse);
    couperServeur();
    for (const char* n : {"A", "B", "C"}) propager(nom(QString::fromLatin1(n)));
    serveurEssai().effacerComportements();
    // Installed after the three failed sends, so the count starts with the first item of the run.
    refuserEnvoi(c.rangRefuse);
    EXPECT_EQ(attendre(ProduitPropagationService::vider()), c.envoyes);
    EXPECT_EQ(nomsEnAttente(), c.restants);
    PreferencesStore::instance().remove(ProduitPropagationService::kCleAttente);
  }
}

TEST_F(PropagationTest, LaFileGardeLes500Derniers) {
  QJsonArray a;
  // Fills the queue to its limit with names "0" to "499". The next failure makes 501 items, and
  // the oldest, "0", is dropped, leaving "1" first and "501e" last.
  for (int i = 0; i < 500; ++i)
    a.append(QJsonObject{{QStringLiteral("idm"), QStringLiteral("F1")},
                         {QStringLiteral("barcode"), QStringLiteral("111")},
                         {QStringLiteral("champs"), nom(QString::number(i))}});
  PreferencesStore::instance().setString(ProduitPropagationService::kCleAttente,
                                         QString::fromUtf8(QJsonDocument(a).toJson()));
  couperServeur();
  propager(nom(QStringLiteral("501e")));
  const QStringList n = nomsEnAttente();
  ASSERT_EQ(n.size(), 500);
  EXPECT_EQ(n.first(), QStringLiteral("1"));
  EXPECT_EQ(n.last(), QStringLiteral("501e"));
}

TEST_F(PropagationTest, UneFileIlliblePasseePourVide) {
  // Text that is not JSON, an object where an array is expected, an empty text and an empty array:
  // a run finds nothing to send, and the next failure starts a fresh queue.
  for (const char* valeur : {"pas du json", "{\"a\":1}", "", "[]"}) {
    SCOPED_TRACE(valeur);
    PreferencesStore::instance().setString(ProduitPropagationService::kCleAttente,
                                           QString::fromLatin1(valeur));
    EXPECT_EQ(attendre(ProduitPropagationService::vider()), 0);
    couperServeur();
    propager(nom(QStringLiteral("X")));
    serveurEssai().effacerComportements();
    EXPECT_EQ(nomsEnAttente(), QStringList{"X"});
  }
}

TEST_F(PropagationTest, UnEnvoiPendantLeViderResteEnFile) {
  couperServeur();
  propager(nom(QStringLiteral("A")));
  propager(nom(QStringLiteral("B")));
  serveurEssai().effacerComportements();
  // The first item of the run hangs; meanwhile an edit fails and queues, and a second run is started.
  const auto tenue = std::make_shared<std::atomic<bool>>(true);
  // With fois = 1 just the first request is held; the run's second item gets a normal answer.
  serveurEssai().setComportement(cheminsEssai::kMajProduit, {.fois = 1, .retenue = tenue});
  bool fini = false;
  int envoyes = -1;
  // The variables come in as reference parameters, not captures: the lambda object dies at the end
  // of this statement while the coroutine goes on, and captures would die with it.
  auto run = [](bool& f, int& n) -> QCoro::Task<> {
    n = co_await ProduitPropagationService::vider();
    f = true;
  }(fini, envoyes);
  // Held at the server, not merely received: the failed sends above are received requests already,
  // and the edit below, sent before the run's first item arrived, would be the one held.
  ASSERT_TRUE(attendreQue([&] { return serveurEssai().retenuesEnCours() == 1; }));
  EXPECT_EQ(attendre(ProduitPropagationService::vider()), 0) << "runs never overlap";
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.valeur(QStringLiteral("champs")).contains(QLatin1String("Pendant"))) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}});
  });
  EXPECT_FALSE(propager(nom(QStringLiteral("Pendant"))));
  tenue->store(false);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(envoyes, 2);
  // The edit queued while the run was waiting must outlive it. Writing back a copy of the queue
  // read at the start would lose "Pendant".
  EXPECT_EQ(nomsEnAttente(), QStringList{"Pendant"});
}

}  // namespace
