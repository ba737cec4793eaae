#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "produits/modification_produit.h"
#include "produits/produit_propagation_service.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/auto_sync_service.h"

namespace {

// Product 111 "Savon" in branches S1 (edited) and S2, and a deleted one in S3, here and as pushed;
// product 999 elsewhere; the journal and sales of 111 in two branches.
class ModificationProduitTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    AutoSyncService::instance().reinitialiser();
    auto& db = DatabaseService::instance();
    _id = produit(QStringLiteral("S1"), QStringLiteral("111"), 0);
    produit(QStringLiteral("S2"), QStringLiteral("111"), 0);
    produit(QStringLiteral("S3"), QStringLiteral("111"), 1);
    produit(QStringLiteral("S1"), QStringLiteral("999"), 1);
    for (const char* suc : {"S1", "S2"}) {
      semis(db).insert(QStringLiteral("entre_sorties"), {{"barcode", "111"},
                                                         {"idm", "F1"},
                                                         {"id_suc", suc},
                                                         {"operation", "Entree"},
                                                         {"qte", 5},
                                                         {"num", QStringLiteral("REPINIT_111_") + suc},
                                                         {"iu", QStringLiteral("REPINIT_111_") + suc},
                                                         {"status", "0"},
                                                         {"etat", "ok"}});
      semis(db).insert(
          QStringLiteral("ventes"),
          {{"barcode", "111"}, {"idm", "F1"}, {"id_suc", suc}, {"qte", 1}, {"status", "0"}, {"etat", "ok"}});
    }
    db.execute(QStringLiteral("UPDATE produits SET etat = 'ok'"));
    serveurEssai().avecBase([](ConnexionSqlite& b) { pousserCopies(b); });
  }
  // The copies of 111 as the branches' devices pushed them, S3's deleted.
  static void pousserCopies(ConnexionSqlite& b) {
    for (const char* suc : {"S1", "S2", "S3"})
      lignesPousseesSemees::produit(
          b, QStringLiteral("F1"), QString::fromLatin1(suc), QStringLiteral("Savon"), QStringLiteral("111"),
          0,
          {{QStringLiteral("status"), qstrcmp(suc, "S3") == 0 ? QStringLiteral("1") : QStringLiteral("0")}});
  }
  void TearDown() override {
    AutoSyncService::instance().reinitialiser();
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }

  static qint64 produit(const QString& suc, const QString& bc, int status) {
    return DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", "Savon"},
                                                                           {"barcode", bc},
                                                                           {"pv", 100},
                                                                           {"idm", "F1"},
                                                                           {"id_suc", suc},
                                                                           {"status", status},
                                                                           {"qte", 0}});
  }

  DemandeModification demande(const QString& nouveau, ValeursOrdonnees toutes = {}) const {
    DemandeModification d;
    d.idm = QStringLiteral("F1");
    d.idsuc = QStringLiteral("S1");
    d.id = _id;
    d.ancienBarcode = QStringLiteral("111");
    d.nouveauBarcode = nouveau;
    d.data = {{"produit", "Savon Or"}, {"pv", 150.0}, {"barcode", nouveau}};
    d.champsToutes = std::move(toutes);
    return d;
  }

  static QString echec(const DemandeModification& d, const std::function<void()>& tour = {}) {
    try {
      // With a result, for attendre to run `tour` at each look.
      attendre(
          [](DemandeModification dm) -> QCoro::Task<bool> {
            co_await ModificationProduit::enregistrerLocal(std::move(dm));
            co_return true;
          }(d),
          tour);
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }

  static int compte(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ") + sql, args)[0]
        .value(QStringLiteral("n"))
        .toInt();
  }

  // Nothing of the device moved: the journal, the sales and every row stay on 111.
  static void rienNaChange() {
    EXPECT_EQ(compte(QStringLiteral("entre_sorties WHERE barcode = '111' AND iu LIKE 'REPINIT_111_%'")), 2);
    EXPECT_EQ(compte(QStringLiteral("ventes WHERE barcode = '111'")), 2);
    EXPECT_EQ(compte(QStringLiteral("produits WHERE barcode = '111'")), 3);
    EXPECT_EQ(compte(QStringLiteral("produits WHERE produit = 'Savon Or'")), 0);
  }

  // The pushed copies' names, by branch.
  QStringList nomsServeur() {
    QStringList n;
    for (const Row& r : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(QStringLiteral("SELECT produit FROM ") + lignes_poussees_essai::sqlProduits() +
                             QStringLiteral(" AS p ORDER BY id_suc"));
         }))
      n << r.value(QStringLiteral("produit")).toString();
    return n;
  }
  QStringList codesServeur() {
    QStringList c;
    for (const Row& r : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(QStringLiteral("SELECT barcode FROM ") + lignes_poussees_essai::sqlProduits() +
                             QStringLiteral(" AS p ORDER BY id_suc"));
         }))
      c << r.value(QStringLiteral("barcode")).toString();
    return c;
  }

  qint64 _id = 0;
};

TEST_F(ModificationProduitTest, ChangementDeCodeBarresEnCascade) {
  CaptureJournal journal;
  attendre(ModificationProduit::enregistrerLocal(demande(QStringLiteral("222"))));
  EXPECT_EQ(codesServeur(), (QStringList{"222", "222", "222"}));
  EXPECT_EQ(
      compte(QStringLiteral("entre_sorties WHERE barcode = '222' AND iu LIKE 'REPINIT_222_%' AND num LIKE "
                            "'REPINIT_222_%' AND etat = 'ok'")),
      2);
  EXPECT_EQ(compte(QStringLiteral("ventes WHERE barcode = '222' AND etat = 'ok'")), 2);
  EXPECT_EQ(compte(QStringLiteral("produits WHERE barcode = '222'")), 3) << "every branch, deleted copy too";
  EXPECT_EQ(
      compte(QStringLiteral("produits WHERE id = ? AND produit = 'Savon Or' AND pv = 150 AND etat = 'no'"),
             {_id}),
      1);
  EXPECT_EQ(compte(QStringLiteral("produits WHERE etat = 'no'")), 1) << "the cascade is not sent again";
  EXPECT_TRUE(journal.contient(QStringLiteral("✅ Modification locale réussie")));
  EXPECT_TRUE(AutoSyncService::instance().estDemarre()) << "sending resumed";
}

TEST_F(ModificationProduitTest, EnvoiSuspenduPendantLeChangement) {
  const auto tenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(cheminsEssai::kMajProduit, {.fois = 1, .retenue = tenue});
  bool fini = false;
  auto t = [](DemandeModification d, bool& f) -> QCoro::Task<> {
    co_await ModificationProduit::enregistrerLocal(d);
    f = true;
  }(demande(QStringLiteral("222")), fini);
  // The barcode change is with the server, its answer held: the push pass is paused meanwhile.
  ASSERT_TRUE(
      attendreQue([&] { return !serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty(); }));
  const int avant = int(serveurEssai().requetesRecues().size());
  attendre(AutoSyncService::instance().syncNow({.force = true, .ignoreMode = true}));
  EXPECT_EQ(serveurEssai().requetesRecues().size(), avant) << "no pass while the barcode changes";
  tenue->store(false);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
}

TEST_F(ModificationProduitTest, LeServeurRefuseOuNeRepondPas) {
  horloge::simulerDelais(true);  // the 30 s limit runs out when the test moves the clock
  const auto sansReponse = std::make_shared<std::atomic<bool>>(true);
  struct {
    const char* cas;
    ComportementEssai comportement;
    QString message;
  } cas[] = {
      {"injoignable",
       {.fois = 1, .retenue = sansReponse},
       QStringLiteral(
           "Le changement de code-barres nécessite une connexion internet (il s'applique à toutes vos "
           "succursales). Réessayez en ligne.")},
      {"refus",
       {.statut = 200, .corps = "{\"status\":\"error\",\"message\":\"Non autorisé\"}"},
       QStringLiteral("Non autorisé")},
      {"refus muet", {.statut = 500, .corps = "  {\"status\":\"error\"}"}, QStringLiteral("Refus serveur")},
      {"tableau", {.statut = 200, .corps = "{]"}, QStringLiteral("Refus serveur")},
      {"page d'erreur",
       {.statut = 502, .corps = "<html>Bad gateway</html>"},
       QStringLiteral("Serveur indisponible pour le changement de code-barres")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    AutoSyncService::instance().reinitialiser();
    serveurEssai().setComportement(cheminsEssai::kMajProduit, c.comportement);
    bool expire = false;
    const auto tour = [&] {
      // Once the stand-in holds the request, its limit runs out.
      if (expire || serveurEssai().retenuesEnCours() == 0) return;
      expire = true;
      horloge::avancer(ModificationProduit::kDelaiBarcodeMs);
    };
    EXPECT_EQ(echec(demande(QStringLiteral("222")), tour), c.message);
    EXPECT_EQ(expire, c.comportement.retenue != nullptr);
    sansReponse->store(false);
    ASSERT_TRUE(attendreQue([&] { return serveurEssai().retenuesEnCours() == 0; }));
    rienNaChange();
    EXPECT_TRUE(AutoSyncService::instance().estDemarre()) << "sending resumed";
  }
}

TEST_F(ModificationProduitTest, UnProduitSansCodeEnRecoitUn) {
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET barcode = '' WHERE id = ?"), {_id});
  DemandeModification d = demande(QStringLiteral("555"));
  d.ancienBarcode.clear();
  attendre(ModificationProduit::enregistrerLocal(d));
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty()) << "no server change";
  EXPECT_EQ(compte(QStringLiteral("produits WHERE id = ? AND barcode = '555'"), {_id}), 1);
  EXPECT_EQ(compte(QStringLiteral("entre_sorties WHERE barcode = '111'")), 2) << "no cascade";
  EXPECT_FALSE(AutoSyncService::instance().estDemarre()) << "no pause";
}

TEST_F(ModificationProduitTest, CodeDejaTenuParUnAutreProduit) {
  EXPECT_EQ(echec(demande(QStringLiteral("999"))), QStringLiteral("Code-barres déjà utilisé"));
  EXPECT_TRUE(serveurEssai().requetesRecues(cheminsEssai::kMajProduit).isEmpty())
      << "refused before any server call";
  rienNaChange();
  EXPECT_FALSE(AutoSyncService::instance().estDemarre()) << "no pause was taken";
}

TEST_F(ModificationProduitTest, UnePanneLocaleDefaitToutLeChangement) {
  struct {
    const char* cas;
    const char* declencheur;
  } cas[] = {{"cascade", "BEFORE UPDATE ON ventes BEGIN SELECT RAISE(ABORT, 'panne ventes'); END"},
             {"ligne", "BEFORE UPDATE OF produit ON produits BEGIN SELECT RAISE(ABORT, 'panne ligne'); END"}};
  QString code = QStringLiteral("222");
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    AutoSyncService::instance().reinitialiser();
    auto& db = DatabaseService::instance();
    semis(db).execute(QStringLiteral("CREATE TEMP TRIGGER panne_essai ") +
                      QString::fromLatin1(c.declencheur));
    EXPECT_TRUE(echec(demande(code)).startsWith(QStringLiteral("panne")));
    semis(db).execute(QStringLiteral("DROP TRIGGER panne_essai"));
    rienNaChange();
    EXPECT_EQ(compte(QStringLiteral("produits WHERE etat = 'no'")), 0);
    EXPECT_TRUE(AutoSyncService::instance().estDemarre()) << "sending resumed";
    // The server's change stays: the next try names a fresh code.
    EXPECT_TRUE(codesServeur().contains(code));
    serveurEssai().avecBase([](ConnexionSqlite& b) { pousserCopies(b); });
  }
}

TEST_F(ModificationProduitTest, UnNomChangeVaAuxCopiesEtAuServeur) {
  DemandeModification d = demande(QStringLiteral("111"), {{"produit", "Savon Or"}});
  attendre(ModificationProduit::enregistrerLocal(d));
  EXPECT_EQ(compte(QStringLiteral("produits WHERE id_suc = 'S2' AND produit = 'Savon Or' AND etat = 'no'")),
            1);
  EXPECT_EQ(compte(QStringLiteral("produits WHERE id_suc = 'S3' AND produit = 'Savon'")), 1)
      << "deleted copy";
  EXPECT_EQ(compte(QStringLiteral("produits WHERE id_suc = 'S1' AND barcode = '999' AND produit = 'Savon'")),
            1);
  const auto recues = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  ASSERT_EQ(recues.size(), 1);
  EXPECT_EQ(recues[0].valeur(QStringLiteral("action")), QStringLiteral("propager_champs"));
  EXPECT_EQ(recues[0].valeur(QStringLiteral("champs")), QStringLiteral("{\"produit\":\"Savon Or\"}"));
  EXPECT_FALSE(AutoSyncService::instance().estDemarre()) << "no barcode change, no pause";

  serveurEssai().setComportement(cheminsEssai::kMajProduit, {.statut = 500, .corps = "x"});
  d.data = {{"produit", "Savon Roi"}};
  d.champsToutes = {{"produit", "Savon Roi"}};
  attendre(ModificationProduit::enregistrerLocal(d));
  EXPECT_EQ(compte(QStringLiteral("produits WHERE produit = 'Savon Roi'")), 2) << "the save stands";
  EXPECT_EQ(ProduitPropagationService::_lire().size(), 1) << "queued";
}

TEST_F(ModificationProduitTest, EnregistrementEnLigne) {
  CaptureJournal journal;
  DemandeModification d = demande(QStringLiteral("333"), {{"produit", "Savon Or"}});
  EXPECT_EQ(attendre(ModificationProduit::enregistrerEnLigne(d)), QStringLiteral("update+barcode"));
  const auto r = serveurEssai().requetesRecues(cheminsEssai::kMajProduit);
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].valeur(QStringLiteral("data")),
            QStringLiteral("{\"produit\":\"Savon Or\",\"pv\":150.0,\"barcode\":\"333\"}"));
  EXPECT_EQ(r[0].valeur(QStringLiteral("champs_toutes")), QStringLiteral("{\"produit\":\"Savon Or\"}"));
  EXPECT_EQ(codesServeur(), (QStringList{"333", "333", "333"}));
  EXPECT_EQ(nomsServeur(), (QStringList{"Savon Or", "Savon Or", "Savon"})) << "deleted copy";
  EXPECT_TRUE(journal.contient(QStringLiteral("✅ Modification en ligne réussie (update+barcode)")));
  EXPECT_EQ(compte(QStringLiteral("produits WHERE barcode = '333'")), 0) << "nothing local";

  struct {
    ComportementEssai c;
    QString message;
  } echecs[] = {
      {{.statut = 200, .corps = "{\"status\":\"error\"}"}, QStringLiteral("Erreur API")},
      {{.statut = 200, .corps = "{\"status\":\"error\",\"message\":\"Refusé\"}"}, QStringLiteral("Refusé")},
      {{.statut = 500, .corps = "{}"}, QStringLiteral("HTTP 500")}};
  for (const auto& e : echecs) {
    serveurEssai().setComportement(cheminsEssai::kMajProduit, e.c);
    QString message;
    try {
      attendre(ModificationProduit::enregistrerEnLigne(d));
    } catch (const ErreurMeruva& x) {
      message = x.message();
    }
    EXPECT_EQ(message, e.message);
  }
}

TEST_F(ModificationProduitTest, NombreDeSuccursales) {
  auto& db = DatabaseService::instance();
  const auto succursales = [&](int local, int serveur) {
    db.execute(QStringLiteral("DELETE FROM succursal"));
    for (int i = 0; i < local; ++i)
      db.insert(QStringLiteral("succursal"), {{"idm", "12"}, {"nom_succursal", "B"}});
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.execute(QStringLiteral("DELETE FROM succursales"));
      for (int i = 0; i < serveur; ++i)
        b.execute(QStringLiteral("INSERT INTO succursales (idm, nomsuccursale) VALUES (12, 'B')"));
    });
  };
  const auto nombre = [](bool enLigne) {
    return attendre(ModificationProduit::nombreSuccursales(enLigne, QStringLiteral("12")));
  };
  succursales(3, 5);
  EXPECT_EQ(nombre(false), 3);
  EXPECT_EQ(nombre(true), 5);
  succursales(1, 4);
  EXPECT_EQ(nombre(false), 4) << "one local branch: the server is asked";
  succursales(0, 0);
  EXPECT_EQ(nombre(false), 1);
  {
    DelaiDepasse pendu(serveurEssai(), QStringLiteral("/meruva/mob/api_produits.php"));
    EXPECT_EQ(nombre(false), 1) << "server unreachable: the local count";
    EXPECT_EQ(nombre(true), 2) << "online failure: the price question is asked";
  }
  serveurEssai().effacerComportements();
  semis(db).execute(QStringLiteral("ALTER TABLE succursal RENAME TO succursal_essai"));
  EXPECT_EQ(nombre(false), 2) << "local count failed";
  semis(db).execute(QStringLiteral("ALTER TABLE succursal_essai RENAME TO succursal"));
}

TEST_F(ModificationProduitTest, StockReelDepuisLeJournal) {
  const auto qte = attendre(
      ModificationProduit::stockReel(false, QStringLiteral("F1"), QStringLiteral("S1"), QVariant(111.0)));
  ASSERT_TRUE(qte.has_value());
  EXPECT_DOUBLE_EQ(*qte, 5.0);
  EXPECT_EQ(compte(QStringLiteral("produits WHERE id = ? AND qte = 5"), {_id}), 1) << "stored in the row";
  EXPECT_FALSE(
      attendre(ModificationProduit::stockReel(false, QStringLiteral("F1"), QStringLiteral("S1"), QString())));
}

}  // namespace
