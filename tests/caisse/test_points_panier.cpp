/*
 * Checks how many loyalty points a basket earns and how a finished sale records them, both from
 * the local database and through a test server. A test seeds lines and products, sets preferences,
 * builds an EntreePoints and passes it to calculer, which waits for pointsPanier::calculer. The
 * two copies of the calculation, Appercu for the checkout and Caisse for the till, are run side by
 * side because they differ in rate, discount and fallback. The last tests hand a sale to
 * fideliteVente::apresVente and look at the row it sends or stores. Preferences, database, server
 * and clock are shared state, so each test sets what it relies on before it calculates.
 */
#include <QJsonDocument>
#include <QJsonObject>

#include "caisse/fidelite_vente.h"
#include "caisse/points_panier.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "lignes_caisse.h"
#include "serveur_essai/endpoint_caisse.h"
#include "serveur_essai/endpoint_fidelite_caisse.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace testPointsPanier {

namespace {

// The points requests checked here arrive at this one path and are told apart by their `action`
// field, so counting or replacing replies goes by this path.
const QString kChemin = QStringLiteral("/meruva/mob/api_appercu_ventes.php");

// Firm M1, branch S1, user U1; products and open lines written straight into the database.
class PointsPanier : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // database would be opened on a half-built fixture.
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    for (const auto& [k, v] : QList<QPair<QString, QString>>{{"idm", "M1"},
                                                             {"idsuc", "S1"},
                                                             {"id", "U1"},
                                                             {"devise", "USD"},
                                                             {"points_fidelite", "1"},
                                                             {"montant_points", "10"}})
      pref(k, v);
  }
  void TearDown() override {
    // The delay factor is global: a value left by one test would change the timeouts of the next.
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  static void pref(const QString& k, const QString& v) { PreferencesStore::instance().setString(k, v); }
  // Jo's named sale, a client of 4 points, written with `cle`, on 15 January with 30 days of validity.
  static std::pair<EtatFidelite, VenteFidelite> venteDeJo(const QString& cle, bool enLigne) {
    // The same flag drives the preference and v.enLigne below, so the setting and the sale agree
    // on the mode.
    reglerPreferences({enLigne ? "internet_only=oui" : "internet_only=non", "fidelite_reseau_active=non",
                       "nombre_jour_point=30"});
    // The clock stands one day after the sale, which lets a test tell a validity counted from the
    // sale's day from one counted from today. It stays fixed until horloge::reinitialiser, which
    // the tests using this sale call at their end.
    horloge::fixer(QDateTime(QDate(2024, 1, 16), QTime(9, 0)));
    EtatFidelite e;
    e.fideliteClient = true;
    e.soldePoints = 4;
    VenteFidelite v;
    v.client = "Jo";
    v.telephone = "0999";
    v.jour = "2024-01-15";
    v.facture = "F1";
    v.cleVente = cle;
    v.nomUtilisateur = "Awa";
    v.enLigne = enLigne;
    return {e, v};
  }
  // `point` is a QVariant so that a test can store a null, which a double could not express.
  static void produit(const QString& bc, const QString& suc, QVariant point, double acheteur = 0,
                      double p1 = 0, double p2 = 0) {
    DatabaseService::instance().insert("produits", {{"produit", "P" + bc},
                                                    {"barcode", bc},
                                                    {"idm", "M1"},
                                                    {"id_suc", suc},
                                                    {"point", point},
                                                    {"point_acheteur", acheteur},
                                                    {"point_parrain1", p1},
                                                    {"point_parrain2", p2}});
  }
  // Writes an open line (status 3). The invoice defaults to the user id U1, the same value entree
  // puts in the basket, so a line is counted only if its branch and invoice match those asked for.
  static void ligne(const QString& bc, double qte, double totPv, const QString& devise = "USD",
                    const QString& suc = "S1", const QString& facture = "U1", const QString& table = {}) {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance())
        .insert("ventes", {{"produit", "P" + bc},
                           {"barcode", bc},
                           {"qte", qte},
                           {"tot_pv", totPv},
                           {"tva", 0},
                           {"remise", 0},
                           {"devise", devise},
                           {"status", 3},
                           {"idm", "M1"},
                           {"id_suc", suc},
                           {"facture", facture},
                           {"tableid", table}});
  }
  // A basket of U1 that is not split by table; tests change the fields they need afterwards.
  static EntreePoints entree(CopiePoints c, const QString& suc = "S1") {
    EntreePoints e;
    e.copie = c;
    e.panier = {"M1", suc, "U1", false, {}};
    return e;
  }
  // Waits for the asynchronous result. A null `api` selects apiAppercu::appeler; tests of the
  // till's own error handling pass pointsPanier::appelerApiFidelite instead.
  static ResultatPoints calculer(const EntreePoints& e, AppelApiAppercu api = nullptr) {
    if (!api) api = [](QString a, ChampsAppercu c) { return apiAppercu::appeler(true, a, c); };
    return attendre(pointsPanier::calculer(e, api));
  }
};

// Under the amount rule, points are the basket total in the firm's currency, less the discount,
// divided by montant_points: 100 USD with a step of 10 gives 10 points.
TEST_F(PointsPanier, RegleDuMontantParCopie) {
  pref("ne_pas_considerer_point_par_produit", "oui");
  struct Cas {
    const char* nom;
    CopiePoints copie;
    QList<QPair<double, QString>> lignes;
    QString devise, taux, montantPoints, remise, deviseRemise;
    double convertedTotal, totalTTC, attendu;
  };
  const auto A = CopiePoints::Appercu, C = CopiePoints::Caisse;
  // Worked values: 100 USD at 2500 is 250000 FC, so 25000 points, while the till reaches 23000
  // with 2300. A discount of 23000 FC at 2300 is 10 USD, leaving 90 and 9 points; the till takes
  // 30 FC off as a plain 30, leaving 70 and 7 points. A step of 0, or a discount above the base,
  // gives 0 and not a division by zero or a negative count.
  const QList<Cas> cas = {
      {"100 USD a 1 pour 10", A, {{100, "USD"}}, "USD", "", "10", "", "", 0, 0, 10},
      {"idem a la caisse", C, {{100, "USD"}}, "USD", "", "10", "", "", 0, 0, 10},
      {"entreprise en francs a 2500", A, {{100, "USD"}}, "FC", "2500", "10", "", "", 0, 0, 25000},
      {"la caisse en francs convertit a 2300", C, {{100, "USD"}}, "FC", "2500", "10", "", "", 0, 0, 23000},
      {"pas du montant a 0", A, {{100, "USD"}}, "USD", "", "0", "", "", 0, 0, 0},
      {"remise plus grande que la base", A, {{100, "USD"}}, "USD", "", "10", "150", "USD", 0, 0, 0},
      {"remise en francs convertie", A, {{100, "USD"}}, "USD", "2300", "10", "23000", "FC", 0, 0, 9},
      {"la caisse soustrait la remise telle quelle", C, {{100, "USD"}}, "USD", "", "10", "30", "FC", 0, 0, 7},
      {"EUR ajoute sans conversion", C, {{100, "USD"}, {50, "EUR"}}, "USD", "", "10", "", "", 0, 0, 15},
      {"total converti repris", A, {{100, "USD"}}, "USD", "", "10", "", "", 300, 0, 30},
      {"caisse sans ligne: total TTC", C, {}, "USD", "", "10", "", "", 0, 80, 8},
      {"checkout sans ligne: rien", A, {}, "USD", "", "10", "", "", 0, 80, 0},
  };
  int n = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // All cases share one database, so each gets its own invoice; otherwise the lines of earlier
    // cases would add to its total.
    const QString facture = QStringLiteral("U%1").arg(++n);
    for (const auto& [montant, devise] : c.lignes) ligne("111", 1, montant, devise, "S1", facture);
    reglerPreferences({QStringLiteral("devise=") + c.devise, QStringLiteral("taux=") + c.taux,
                       QStringLiteral("montant_points=") + c.montantPoints});
    EntreePoints e = entree(c.copie);
    e.panier.facture = facture;
    // The till is given no rate, so its 23000 shows that it does not take up the 2500 set in the
    // preferences.
    e.taux = c.copie == A ? c.taux.toDouble() : 0;
    e.remise = c.remise;
    e.deviseRemise = c.deviseRemise;
    e.convertedTotal = c.convertedTotal;
    e.totalTTC = c.totalTTC;
    // Roles from an earlier calculation, with distinct values so that the check below can
    // recognise the third one.
    e.rolesPrecedents = {1, 2, 3};
    const ResultatPoints r = calculer(e);
    EXPECT_NEAR(r.totalPoint, c.attendu, 1e-9);
    // Under the amount rule the till keeps its roles.
    if (c.copie == C) {
      EXPECT_DOUBLE_EQ(r.roles.parrain2, 3);
    }
  }
}

// Under the product rule each line earns its quantity times the product's points, and each role is
// summed the same way from its own column.
TEST_F(PointsPanier, RegleParProduitBrancheRolesEtTable) {
  produit("A", "S1", 2, 2, 1, 0.5);
  produit("A", "S2", 5, 7, 0, 0);  // the branch's own values win in S2
  // Inserted before the S8 row to get the lower id; if S8 were chosen, its 100 points per unit
  // would swamp the total.
  produit("B", "S9", 3, 1, 1, 1);  // absent from S1 and S2: the lowest id
  produit("B", "S8", 100, 100, 0, 0);
  produit("N", "S1", QVariant(), 0, 0, 0);  // no points
  ligne("A", 3, 30);
  ligne("B", 2, 10);
  ligne("N", 4, 10);
  ligne("Z", 9, 9);  // no product: left out
  const ResultatPoints r = calculer(entree(CopiePoints::Appercu));
  // A gives 3 x 2 and B gives 2 x 3, so 12; the null points of N and the unknown Z add nothing.
  EXPECT_DOUBLE_EQ(r.totalPoint, 3 * 2 + 2 * 3);
  EXPECT_DOUBLE_EQ(r.roles.acheteur, 3 * 2 + 2 * 1);  // per unit
  EXPECT_DOUBLE_EQ(r.roles.parrain1, 3 + 2);
  EXPECT_DOUBLE_EQ(r.roles.parrain2, 1.5 + 2);

  ligne("A", 1, 10, "USD", "S2");
  // Only the S2 line counts, one unit at that branch's 5 points, although the S1 lines carry the
  // same invoice.
  const ResultatPoints s2 = calculer(entree(CopiePoints::Caisse, "S2"));
  EXPECT_DOUBLE_EQ(s2.totalPoint, 5);
  EXPECT_DOUBLE_EQ(s2.roles.acheteur, 7);

  // A restaurant table counts its own lines only.
  ligne("A", 10, 10, "USD", "S1", "U1", "T1");
  // One unit of A at 2 points. Counting T1 as well would add 20, and the earlier lines without a
  // table would add more.
  ligne("A", 1, 10, "USD", "S1", "U1", "T2");
  EntreePoints t = entree(CopiePoints::Appercu);
  t.panier.parTable = true;
  t.panier.tableIu = "T2";
  EXPECT_DOUBLE_EQ(calculer(t).totalPoint, 2);
}

TEST_F(PointsPanier, ConversionDesDevises) {
  using pointsPanier::convertirPourPoints;
  EXPECT_DOUBLE_EQ(convertirPourPoints(5000, "FC", "USD", 2500), 2);
  EXPECT_DOUBLE_EQ(convertirPourPoints(5000, "FC", "", 2500), 2);  // empty target: USD
  EXPECT_DOUBLE_EQ(convertirPourPoints(2, "USD", "FC", 2500), 5000);
  EXPECT_DOUBLE_EQ(convertirPourPoints(7, "EUR", "USD", 2500), 7);
  // A rate of 0 leaves the amount as it is, which avoids dividing by zero.
  EXPECT_DOUBLE_EQ(convertirPourPoints(7, "FC", "USD", 0), 7);
  // A rate of 1 is replaced by the default of 2300.
  EXPECT_DOUBLE_EQ(tauxChange::effectif(1.0), 2300);
}

// The same basket held by the test server: 3 units of A and 1 of B, each line worth 20. Only A is
// given points here, so the product rule yields 3 x 2 = 6 and the amount rule 40 / 10 = 4.
class PointsEnLigne : public PointsPanier {
 protected:
  void SetUp() override {
    PointsPanier::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [bc, qte] : QList<QPair<QString, double>>{{"A", 3}, {"B", 1}})
      ajouterLigneCaisseEssai(
          serveurEssai(),
          essaiCaisse::enAttente(
              {{"iu", "L" + bc}, {"barcode", bc}, {"qte", qte}, {"tot_pv", 20}, {"tva", 0}, {"remise", 0}}));
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      lignesPousseesSemees::produit(
          b, "M1", "S1", "Eau", "A", 10,
          {{"point", 2}, {"point_acheteur", 1}, {"point_parrain1", 0.5}, {"point_parrain2", 0.25}});
    });
  }
  EntreePoints enLigne(CopiePoints c) {
    EntreePoints e = entree(c);
    e.enLigne = true;
    return e;
  }
  // Replaces the reply to get_points_panier alone; returning nullopt lets other actions reach the
  // normal endpoint.
  void repondre(const QByteArray& corps) {
    serveurEssai().setIntercepteur([corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action") != "get_points_panier") return std::nullopt;
      return ReponseHttp::json(QJsonDocument::fromJson(corps).object());
    });
  }
};

TEST_F(PointsEnLigne, QuatreActionsAvecEtSansAcheteur) {
  for (const CopiePoints c : {CopiePoints::Appercu, CopiePoints::Caisse}) {
    // The reply carries the roles together with the total, so no second request is needed.
    pointsAvecRolesEssai(serveurEssai(), true);
    // Forgets the requests recorded so far, so that the count and the first or last request below
    // belong to this calculation.
    serveurEssai().oublierRequetes();
    ResultatPoints r = calculer(enLigne(c));
    EXPECT_DOUBLE_EQ(r.totalPoint, 6);
    EXPECT_DOUBLE_EQ(r.roles.parrain1, 1.5);
    EXPECT_EQ(serveurEssai().requetesRecues(kChemin).size(), 1);  // roles came with the total
    const RequeteHttp q = serveurEssai().requetesRecues(kChemin).first();
    EXPECT_EQ(q.valeur("facture"), "U1");
    EXPECT_EQ(q.valeur("points_fidelite"), "1");

    // Now the total comes without roles, and the calculation has to ask for them with a second
    // action.
    pointsAvecRolesEssai(serveurEssai(), false);
    serveurEssai().oublierRequetes();
    r = calculer(enLigne(c));
    EXPECT_DOUBLE_EQ(r.totalPoint, 6);
    EXPECT_DOUBLE_EQ(r.roles.acheteur, 3);
    EXPECT_EQ(serveurEssai().requetesRecues(kChemin).last().valeur("action"), "get_points_roles_panier");
  }
  // Amount rule online: totals per currency; the checkout's roles asked after.
  pref("ne_pas_considerer_point_par_produit", "oui");
  serveurEssai().oublierRequetes();
  const ResultatPoints m = calculer(enLigne(CopiePoints::Appercu));
  // The amount rule gives 4 where the product rule gave 6, while the buyer's role stays at 3 x 1
  // because roles still come from the products.
  EXPECT_DOUBLE_EQ(m.totalPoint, 4);
  EXPECT_DOUBLE_EQ(m.roles.acheteur, 3);
  QStringList actions;
  for (const RequeteHttp& q : serveurEssai().requetesRecues(kChemin)) actions << q.valeur("action");
  // The order matters as well as the content: totals first, then roles.
  EXPECT_EQ(actions, QStringList({"get_totals_by_devise", "get_points_roles_panier"}));

  // A table sector's checkout names no invoice.
  serveurEssai().oublierRequetes();
  EntreePoints t = enLigne(CopiePoints::Appercu);
  t.panier.parTable = true;
  calculer(t);
  EXPECT_FALSE(serveurEssai().requetesRecues(kChemin).first().aChamp("facture"));
}

TEST_F(PointsEnLigne, TotalpointEnTexteEtPannes) {
  repondre(R"({"totalpoint": "12.5"})");
  EXPECT_DOUBLE_EQ(calculer(enLigne(CopiePoints::Appercu)).totalPoint, 12.5);
  // The same body, which has no status, earns nothing when the till reads it through its own
  // caller.
  const ResultatPoints refuse = calculer(enLigne(CopiePoints::Caisse), pointsPanier::appelerApiFidelite);
  EXPECT_DOUBLE_EQ(refuse.totalPoint, 0);
  EXPECT_DOUBLE_EQ(refuse.roles.acheteur, 0);
  serveurEssai().effacerComportements();

  // One way for the server to fail. Whatever the failure, a calculation must end with 0 points and
  // 0 roles and let no exception through.
  struct Panne {
    const char* nom;
    ComportementEssai c;
    bool pendu = false;  // the server never answers
  };
  const QList<Panne> pannes = {{"HTTP 500", {.statut = 500, .corps = "erreur"}},
                               {"non JSON", {.statut = 200, .corps = "<html>"}},
                               {"attente", {}, true}};
  for (const Panne& p : pannes) {
    SCOPED_TRACE(p.nom);
    // Built only for the case that hangs, and kept in an optional outside the `if` so that it
    // lives until the end of this iteration, while the calls below use its behaviour.
    std::optional<DelaiDepasse> pendu;
    if (p.pendu) pendu.emplace(serveurEssai(), QString(), 0.02);
    serveurEssai().setComportement(kChemin, pendu ? pendu->comportement() : p.c);
    for (const CopiePoints c : {CopiePoints::Appercu, CopiePoints::Caisse}) {
      const ResultatPoints r = calculer(
          enLigne(c), c == CopiePoints::Caisse ? AppelApiAppercu(pointsPanier::appelerApiFidelite) : nullptr);
      EXPECT_DOUBLE_EQ(r.totalPoint, 0);
      EXPECT_DOUBLE_EQ(r.roles.acheteur, 0);
    }
    // The till's amount rule falls back on its total.
    pref("ne_pas_considerer_point_par_produit", "oui");
    EntreePoints e = enLigne(CopiePoints::Caisse);
    e.totalTTC = 50;
    // With no totals from the server, the till uses totalTTC: 50 / 10 = 5 points.
    EXPECT_DOUBLE_EQ(calculer(e, pointsPanier::appelerApiFidelite).totalPoint, 5);
    // Puts the product rule back, since the next failure starts with the checks made under it.
    pref("ne_pas_considerer_point_par_produit", "non");
    serveurEssai().effacerComportements();
  }
}

// Unlike the calculation, which turns failures into 0, the till's caller throws, and the text of
// the exception is what is checked here.
TEST_F(PointsEnLigne, AppelDeLaCaisse) {
  struct Cas {
    ComportementEssai c;
    QString erreur;
  };
  // An HTTP error is reported by its code, a blank body as an invalid reply naming the action, and
  // an error status by the server's message or, without one, by "Erreur API".
  const QList<Cas> cas = {
      {{.statut = 500, .corps = "x"}, "HTTP 500"},
      {{.statut = 200, .corps = "  "}, "Réponse serveur invalide pour 'get_points_panier'"},
      {{.statut = 200, .corps = R"({"status":"error"})"}, "Erreur API"},
      {{.statut = 200, .corps = R"({"status":"error","message":"Refus"})"}, "Refus"},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kChemin, c.c);
    // Starts empty: if the call did not throw, the comparison below would fail, as each expected
    // text is non-empty.
    QString erreur;
    try {
      attendre(pointsPanier::appelerApiFidelite("get_points_panier", {}));
    } catch (const std::exception& e) {
      erreur = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(erreur, c.erreur);
  }
  serveurEssai().effacerComportements();
  // With the normal endpoint back, the same caller returns the parsed object, and the total is
  // again 3 x 2 = 6.
  const QJsonValue ok =
      attendre(pointsPanier::appelerApiFidelite("get_points_panier", {{"idm", "M1"}, {"id_suc", "S1"}}));
  EXPECT_DOUBLE_EQ(ok.toObject().value("totalpoint").toDouble(), 6);
}

}  // namespace

namespace {

TEST_F(PointsEnLigne, LigneSimpleEnvoyeeAuServeur) {
  auto [e, v] = venteDeJo("CU1x", true);
  // Set by hand, as no calculation runs in this test; these are the points the sale adds to the
  // client's 4.
  e.totalPoint = 6;
  serveurEssai().oublierRequetes();
  const IssueFidelite caisse =
      attendre(fideliteVente::apresVente(CopiePoints::Caisse, e, v, pointsPanier::appelerApiFidelite));
  ASSERT_EQ(serveurEssai().requetesRecues(kChemin).size(), 1);
  // One request carrying one step: the points row is the only thing sent for this sale.
  const QList<RequeteHttp> q = etapesRecues(serveurEssai().requetesRecues(kChemin));
  ASSERT_EQ(q.size(), 1);
  EXPECT_EQ(q.first().valeur("action"), "insert_gestion_fidelite");
  // The row's identifier is built from the sale's key, so a given sale keeps the same identifier.
  EXPECT_EQ(q.first().valeur("iu"), "FID_CU1x_ENT");
  EXPECT_EQ(q.first().valeur("point"), "6.0");
  EXPECT_FALSE(q.first().aChamp("status") || q.first().aChamp("etat"));
  EXPECT_EQ(caisse.pointFacture, "6");
  // 30 days from the sale on 15 January; counting from the clock's 16 January would give the 15th
  // of February.
  EXPECT_EQ(caisse.validitePoints, "2024-02-14");
  // The known balance of 4 plus the 6 points of this sale.
  EXPECT_EQ(caisse.soldePointsRestant, "10");  // computed at the till

  // The checkout reloads the balance from the server, which now holds the row.
  v.cleVente = "CU1y";
  const IssueFidelite appercu =
      attendre(fideliteVente::apresVente(CopiePoints::Appercu, e, v, apiAppercu::appel(true)));
  // Two rows of 6 points on the server make 12; adding to the local balance of 4 would have given
  // 10.
  EXPECT_EQ(appercu.soldePointsRestant, "12.00");
  horloge::reinitialiser();
}

}  // namespace

namespace {

// The points row of a sale has no unique key in its table: writing the sale again updates it.
TEST_F(PointsPanier, LigneDePointsReecriteSansDoublon) {
  auto [e, v] = venteDeJo("CL1", false);
  // The same key is written twice with different points, so a second insert would show up as a
  // second row and a missed update as 6 instead of 9.
  for (const double points : {6.0, 9.0}) {
    e.totalPoint = points;
    attendre(fideliteVente::apresVente(CopiePoints::Caisse, e, v, pointsPanier::appelerApiFidelite));
  }
  const Rows r = DatabaseService::instance().rawQuery(
      "SELECT point, etat FROM gestion_fidelite WHERE iu = 'FID_CL1_ENT' AND idm = 'M1'");
  ASSERT_EQ(r.size(), 1);
  EXPECT_DOUBLE_EQ(r.first().value("point").toDouble(), 9);
  EXPECT_EQ(r.first().value("etat").toString(), "no");
  horloge::reinitialiser();
}

}  // namespace

}  // namespace testPointsPanier
