#include <QStringList>

#include "base_stock.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "serveur_essai/serveur_essai.h"
#include "stock/inventaire_service.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

class Inventaire : public BaseStock {
 protected:
  // The base fixture must be up before the notifier is installed, so nothing written by the base
  // set-up lands in `notices`. The name Agent given here is the one expected later in the `user`
  // column of the adjustment movements.
  void SetUp() override {
    BaseStock::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent"});
    // The push learns of the writes from the write layer.
    DatabaseService::instance().setNotifieurEcriture([this](const QString& t) { notices << t; });
  }
  // Some tests pin the clock. It is released here, or the next test would start with a frozen
  // time.
  void TearDown() override {
    horloge::reinitialiser();
    BaseStock::TearDown();
  }
  // A product whose journal gives `stock`, counted at `compte` against `theorique`.
  void compter(const QString& code, const QString& bc, double compte, double theorique, double pa = 2) {
    // `attendre` returns the finished result and lets the service's exception through, which is
    // what the try/catch tests below rely on.
    attendre(svc.sauverLigne(code, bc, "S1", "Produit " + bc, compte, pa, theorique));
  }
  Rows inventaires(const QString& bc) {
    return db->rawQuery("SELECT * FROM entre_sorties WHERE barcode = ? AND operation = 'Inventaire'", {bc});
  }
  // An unknown code gives an empty row rather than an error, since `value(0)` on an empty list
  // returns a default one.
  Row session(const QString& code) {
    return db->rawQuery("SELECT * FROM inventaires WHERE code = ?", {code}).value(0);
  }
  InventaireService svc;
  QStringList notices;
};

// Each product starts at 0 in its row with an entry of 10 in its journal, and each line shows one
// case: no gap (EGAL), a gap of 0.00005, too small to adjust (TROU), a real loss (MINUS) and a gap
// right on the 0.0001 limit (SEUIL). The empty and "null" barcodes are 3 over, yet they get no
// movement and do not count as gaps. They still count as lines, hence 6 products and 2 gaps.
TEST_F(Inventaire, ValidationEcritLesEcartsEtCompteChaqueLigne) {
  for (const QString bc : {"EGAL", "MINUS", "SEUIL", "TROU"}) {
    produit(bc, 0);
    mouvement({.barcode = bc, .qte = 10});
  }
  const QString code = attendre(svc.creer("2024-06-10", "S1", "mensuel"));
  notices.clear();
  compter(code, "EGAL", 10, 10);
  compter(code, "TROU", 10.00005, 10);
  compter(code, "MINUS", 7, 10, 500);
  compter(code, "SEUIL", 10.0001, 10);
  compter(code, "", 4, 1);
  compter(code, "null", 4, 1);
  // A sale between the count and the validation stays: the product ends at 9 - 3.
  vente({.barcode = "MINUS", .qte = 1});

  // Validation takes place two days after the session's own date, so the `date_operation` checked
  // below can only come from the clock, not from the session.
  horloge::fixer(QDateTime(QDate(2024, 6, 12), QTime(9, 0)));
  notices.clear();
  const QVariantMap r = attendre(svc.valider(code, "S1"));
  EXPECT_EQ(r.value("nb_produits").toInt(), 6);
  EXPECT_EQ(r.value("nb_ecarts").toInt(), 2);
  // The value is the gap times the cost price, summed over the adjusted lines only: MINUS gives (7
  // - 10) * 500 = -1500 and SEUIL 0.0001 * 2 = 0.0002. The 3 units over on the two lines without a
  // usable barcode add nothing.
  EXPECT_NEAR(r.value("valeur_ecart").toDouble(), -3 * 500 + 0.0001 * 2, 1e-9);

  EXPECT_TRUE(inventaires("EGAL").isEmpty());
  EXPECT_TRUE(inventaires("TROU").isEmpty());
  EXPECT_EQ(
      compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire' AND barcode IN ('', 'null')"),
      0);
  const Rows m = inventaires("MINUS");
  ASSERT_EQ(m.size(), 1);
  EXPECT_DOUBLE_EQ(m[0].value("qte").toDouble(), -3);
  EXPECT_DOUBLE_EQ(m[0].value("new_qte").toDouble(), 7);
  // The movement's number and its unique key are both built from the session code and the barcode,
  // so a session can be linked to one adjustment per product.
  EXPECT_EQ(m[0].value("num").toString(), code + "_MINUS");
  EXPECT_EQ(m[0].value("iu").toString(), code + "_MINUS");
  EXPECT_EQ(m[0].value("motif").toString(), "Inventaire " + code);
  EXPECT_EQ(m[0].value("date_operation").toString(), "2024-06-12");
  EXPECT_EQ(m[0].value("user").toString(), "Agent");
  EXPECT_EQ(m[0].value("etat").toString(), "no");
  // The adjustment is the gap at the time of the count (-3), not the distance to the counted
  // figure at validation: 10 - 3 - 1 = 6. Setting the stock to 7 would wipe out the sale.
  EXPECT_DOUBLE_EQ(qteProduit("MINUS"), 6);
  ASSERT_EQ(inventaires("SEUIL").size(), 1);  // exactly 0.0001 is adjusted

  const Row s = session(code);
  EXPECT_EQ(s.value("statut").toString(), "valide");
  EXPECT_EQ(s.value("nb_produits").toInt(), 6);
  EXPECT_EQ(s.value("nb_ecarts").toInt(), 2);
  EXPECT_TRUE(notices.contains("entre_sorties") && notices.contains("inventaires"))
      << notices.join(',').toStdString();

  // Again: nothing written, the stored counters answered.
  notices.clear();
  // Validating twice must not adjust twice. The second call answers from the counters stored in
  // the session, and the empty `notices` shows that no table was touched.
  const QVariantMap encore = attendre(svc.valider(code, "S1"));
  EXPECT_EQ(encore.value("nb_ecarts").toInt(), 2);
  EXPECT_EQ(encore.value("nb_produits").toInt(), 6);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM entre_sorties WHERE operation = 'Inventaire'"), 2);
  EXPECT_EQ(session(code).value("nb_ecarts").toInt(), 2);
  EXPECT_TRUE(notices.isEmpty());
}

// Covers the two ways a validation can stop: refused before any write because nothing was counted,
// and broken off by the database in the middle. In both the session must stay `en_cours`, so that
// it can be validated later.
TEST_F(Inventaire, SansLigneOuEnEchecRienNEstEcrit) {
  produit("P", 0);
  mouvement({.barcode = "P", .qte = 10});
  const QString code = attendre(svc.creer("2024-06-10", "S1", {}));
  notices.clear();
  try {
    attendre(svc.valider(code, "S1"));
    FAIL() << "une session sans ligne est validée";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Aucune ligne comptée");
  }
  EXPECT_EQ(session(code).value("statut").toString(), "en_cours");

  compter(code, "P", 4, 10);
  notices.clear();
  // The last write of the transaction fails: the balance, the movement and the recompute go too.
  semis(db).execute(
      "CREATE TRIGGER refus_inv BEFORE UPDATE ON inventaires BEGIN SELECT RAISE(ABORT, 'refus'); END");
  // The stored quantity is 0 while the journal gives 10, so a recompute that outlived the rollback
  // would show up as a changed quantity. The empty `notices` adds a rule: tables are announced
  // only for writes that are kept.
  EXPECT_THROW(attendre(svc.valider(code, "S1")), std::exception);
  EXPECT_TRUE(inventaires("P").isEmpty());
  EXPECT_TRUE(reports("P").isEmpty());
  EXPECT_DOUBLE_EQ(qteProduit("P"), 0);
  EXPECT_EQ(session(code).value("statut").toString(), "en_cours");
  EXPECT_TRUE(notices.isEmpty());
}

// Each product besides VISIBLE breaks one condition for being counted: service nature, NULL
// nature, NULL barcode, empty barcode, status 1, or another branch. A list of exactly one row
// therefore checks all the filters at once.
TEST_F(Inventaire, ProduitsPageNeListeQueLesProduitsComptables) {
  produit("VISIBLE", 1);
  mouvement({.barcode = "VISIBLE", .qte = 5});
  produit("SERVICE", 1, "Service");
  Produit sansNature;
  sansNature.barcode = "SANSNATURE";
  sansNature.nature = QVariant();
  produit(sansNature);
  Produit sansCode;
  sansCode.barcode = QVariant();
  produit(sansCode);
  produit("", 1);
  const qint64 supprime = produit("SUPPRIME", 1);
  db->rawUpdate("UPDATE produits SET status = 1 WHERE id = ?", {supprime});
  produit({.barcode = "AUTRE", .idSuc = "S2"});

  const Rows r = attendre(svc.produitsPage(0, "", "S1"));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("barcode").toString(), "VISIBLE");
  EXPECT_DOUBLE_EQ(r[0].value("qte").toDouble(), 5);  // recomputed from the journal
  // Reading the page also corrects the product row: it was seeded with 1, the journal gives 5, and
  // 5 is now stored.
  EXPECT_DOUBLE_EQ(qteProduit("VISIBLE"), 5);

  // With VISIBLE this makes 56 products, so pages of 50 hold 50 and then 6. Products with a zero
  // stock are listed too, as they can be counted.
  for (int i = 0; i < 55; ++i) produit(QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')), 0);
  EXPECT_EQ(attendre(svc.produitsPage(0, "", "S1")).size(), 50);
  EXPECT_EQ(attendre(svc.produitsPage(1, "", "S1")).size(), 6);
  // The search text is trimmed and its case ignored. "x5" matches X50 to X54, hence 5; X05 or X15
  // do not contain it.
  EXPECT_EQ(attendre(svc.produitsPage(0, "  x5 ", "S1")).size(), 5);
}

// A line is identified by session and barcode, so counting P again replaces 4 with 6 instead of
// adding a row. The state is forced to "ok" in between to show that a new count puts it back to
// "no".
TEST_F(Inventaire, UnSecondComptageReecritSaLigne) {
  const QString code = attendre(svc.creer("2024-06-10", "S1", {}));
  compter(code, "P", 4, 10);
  db->rawUpdate("UPDATE inventaire_lignes SET etat = 'ok'");
  compter(code, "P", 6, 10);
  EXPECT_EQ(compte("SELECT COUNT(*) FROM inventaire_lignes"), 1);
  const QMap<QString, Row> l = attendre(svc.lignes(code, "S1"));
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l.value("P").value("stock_compte").toDouble(), 6);
  EXPECT_EQ(l.value("P").value("etat").toString(), "no");
  EXPECT_EQ(l.value("P").value("iu").toString(), code + "_P");
}

// The clock is pinned, so the time alone cannot tell the two sessions apart; their codes must
// still differ. The `iu` key is the code followed by four more characters.
TEST_F(Inventaire, CodesUniquesDansLaMemeMilliseconde) {
  horloge::fixer(QDateTime(QDate(2024, 6, 10), QTime(8, 0)));
  const QString a = attendre(svc.creer("2024-06-10", "S1", {}));
  const QString b = attendre(svc.creer("2024-06-10", "S2", {}));
  EXPECT_TRUE(a.startsWith("INV"));
  EXPECT_NE(a, b);
  const Row s = session(a);
  EXPECT_TRUE(s.value("iu").toString().startsWith(a));
  EXPECT_EQ(s.value("iu").toString().size(), a.size() + 4);
  EXPECT_EQ(s.value("statut").toString(), "en_cours");
  EXPECT_EQ(notices, (QStringList{"inventaires", "inventaires"}));
  EXPECT_EQ(attendre(svc.sessions()).size(), 2);
  // Both sessions carry the same date, so the date cannot be what puts the second one first.
  EXPECT_EQ(attendre(svc.sessions()).first().value("code").toString(), b);  // newest first
}

// Upper case sorts before lower case because plain character codes are compared: A is 65, C is 67
// and b is 98. The lines are saved in another order, so neither insertion order nor barcode order
// would pass.
TEST_F(Inventaire, DetailTrieParNomEnCodeDeCaractere) {
  const QString code = attendre(svc.creer("2024-06-10", "S1", {}));
  attendre(svc.sauverLigne(code, "1", "S1", "banane", 1, 0, 0));
  attendre(svc.sauverLigne(code, "2", "S1", "Citron", 1, 0, 0));
  attendre(svc.sauverLigne(code, "3", "S1", "Ananas", 1, 0, 0));
  QStringList noms;
  for (const Row& r : attendre(svc.detail(code, "S1"))) noms << r.value("produit").toString();
  EXPECT_EQ(noms, (QStringList{"Ananas", "Citron", "banane"}));
}

// Online-only: every call goes to the stand-in.
class InventaireEnLigne : public Inventaire {
 protected:
  void SetUp() override {
    Inventaire::SetUp();
    serveur = std::make_unique<ServeurEssaiLocal>();
    PreferencesStore::instance().setString("internet_only", "oui");
    ServeurClient::instance().reinitialiser();
  }
  void TearDown() override {
    serveur.reset();
    Inventaire::TearDown();
  }
  // Filters on the `action` form field, because the inventory calls share one address. Requests
  // come back in the order they were recorded, and `value(0)` on the result gives an empty request
  // when none matched.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> r;
    for (const RequeteHttp& q : serveur->serveur().requetesRecues())
      if (q.valeur("action") == action) r << q;
    return r;
  }
  void sql(const QString& s, const QVariantList& a = {}) {
    serveur->serveur().avecBase([&](ConnexionSqlite& b) { b.execute(s, a); });
  }
  std::unique_ptr<ServeurEssaiLocal> serveur;
};

TEST_F(InventaireEnLigne, SessionComptageEtCloture) {
  serveur->serveur().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::produit(b, "M1", "S1", "Riz", "R", 10, {{"pa", 500}});
  });
  const QString code = attendre(svc.creer("2024-06-10", "S1", "note"));
  const Rows p = attendre(svc.produitsPage(0, "ri", "S1"));
  ASSERT_EQ(p.size(), 1);
  attendre(svc.sauverLigne(code, "R", "S1", "Riz", 7, 500, 10));
  // The whole JSON text is compared, so key order and number form matter: whole quantities go out
  // as 10.0 and not 10.
  const QString data = requetes("save_counts").value(0).valeur("data");
  EXPECT_EQ(data,
            R"([{"barcode":"R","produit":"Riz","stock_theorique":10.0,"stock_compte":7.0,"pa":500.0}])");
  EXPECT_EQ(attendre(svc.lignes(code, "S1")).value("R").value("stock_compte").toDouble(), 7);

  attendre(svc.creer("2024-06-10", "S2", {}));
  const Rows s = attendre(svc.sessions());
  EXPECT_EQ(s.size(), 2);  // every branch
  // The branch field is sent but empty, which asks for all branches. The "absent" default makes a
  // missing field fail, since it would otherwise look the same as an empty one.
  EXPECT_EQ(requetes("list").value(0).valeur("id_suc", "absent"), "");

  const QVariantMap r = attendre(svc.valider(code, "S1"));
  EXPECT_EQ(r.value("status").toString(), "success");
  EXPECT_EQ(r.value("nb_ecarts").toInt(), 1);
  // Nothing went through the local write layer, although the session was opened, counted and
  // validated.
  EXPECT_TRUE(notices.isEmpty());
}

// Follows the choice of error text. A message given by the server is shown as it is; an error
// without one falls back on the operation's own text ("Erreur création"); a body that is not JSON
// gives "Réponse serveur invalide". Each `setComportement` replaces the previous answer for that
// address.
TEST_F(InventaireEnLigne, RefusEtReponsesIllisibles) {
  try {
    attendre(svc.valider("INCONNU", "S1"));
    FAIL();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Aucune ligne comptée");  // the server's message
  }
  serveur->serveur().setComportement("/meruva/mob/api_inventaire.php",
                                     {.statut = 200, .corps = R"({"status":"error"})"});
  try {
    attendre(svc.creer("2024-06-10", "S1", {}));
    FAIL();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Erreur création");
  }
  serveur->serveur().setComportement("/meruva/mob/api_inventaire.php", {.statut = 500, .corps = "<html>"});
  try {
    attendre(svc.sessions());
    FAIL();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Réponse serveur invalide");
  }
  // A refusal that comes with a 500 status is still read.
  serveur->serveur().setComportement("/meruva/mob/api_inventaire.php",
                                     {.statut = 500,
                                      .corps = R"({"status":"error","message":"Session close"})",
                                      .typeContenu = "application/json"});
  try {
    attendre(svc.valider("X", "S1"));
    FAIL();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Session close");
  }
}

// An opening sent again under its key (an answer lost on the way) opens nothing more; the code under
// another key is refused.
TEST_F(InventaireEnLigne, OuvertureRenvoyeeSousSaCle) {
  // Posts the form directly, because the service makes up its own code and key and could not
  // repeat them. `lireJson` must run before `r.json` is read. The status and the message are
  // joined by a space, so a success without a message reads "success " with the space left at the
  // end.
  const auto ouvrir = [](const QString& iu) {
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire("/meruva/mob/api_inventaire.php",
                                                                         {{"action", "create"},
                                                                          {"idm", "M1"},
                                                                          {"id_suc", "S1"},
                                                                          {"code", "INV7"},
                                                                          {"iu", iu},
                                                                          {"user", "Agent"}},
                                                                         10000));
    r.lireJson();
    return r.json.value("status").toString() + ' ' + r.json.value("message").toString();
  };
  EXPECT_EQ(ouvrir("INV7_a"), "success ");
  EXPECT_EQ(ouvrir("INV7_a"), "success ");
  EXPECT_EQ(ouvrir("INV7_b"), "error Code déjà utilisé");
  EXPECT_EQ(attendre(svc.sessions()).size(), 1);
}

// The row has no `id_suc`, so its `idsuc` of 7 is answered in that place, as text. The name
// likewise comes back under `nom_succursal` though it is stored as `nomsuccursale`.
TEST_F(InventaireEnLigne, SuccursalesSansIdSucPrennentLeurId) {
  sql("INSERT INTO succursales (idsuc, idm, nomsuccursale) VALUES (7, 'M1', 'Gombe')");
  const Rows s = attendre(svc.succursales());
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s[0].value("id_suc").toString(), "7");
  EXPECT_EQ(s[0].value("nom_succursal").toString(), "Gombe");
}

}  // namespace
