/*
 * Checks the client of the transport API against a local test server, both for the form fields a
 * call sends and for what it makes of the answer. Calls are coroutines run to their end by
 * attendre; afterwards derniere reads the request back from the server's record. Some tests work
 * on the simulated tables, while others first install a canned answer with repondre, which
 * replaces the server's behaviour on that one path. Failures arrive as ErreurMeruva, and echecDe
 * turns them into text that can be compared. The number conversion is tested last, without a
 * server.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "core/horloge.h"
#include "secteurs/transport/transport_api.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/serveur_essai_fixture.h"

namespace transportApiTest {

namespace {
const QString kChemin = QString::fromLatin1(TransportApi::kChemin);

// Runs a list call that is expected to fail and gives its error message. The task is taken over by
// move, so it can be awaited only once.
QString echecDe(QCoro::Task<Rows>&& t) {
  try {
    attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  // A call that succeeds returns this marker rather than an empty string, so comparing it with an
  // expected message fails and shows why.
  return QStringLiteral("<aucun échec>");
}
}  // namespace

class TransportApiTest : public TestServeurEssai {
 protected:
  // The delay factor is global to the process, so it goes back to 1 here lest a shortened delay
  // carry over into the next test.
  void TearDown() override {
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  // Needs at least one request already received on kChemin: constLast must not be called on an
  // empty list.
  RequeteHttp derniere() { return serveurEssai().requetesRecues(kChemin).constLast(); }
  // Must be called before the request it is meant to answer. The body is sent as given, so it may
  // be malformed on purpose.
  void repondre(int statut, const QByteArray& corps) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(kChemin, c);
  }
};

// The form fields of lister: order only with an order column (an empty direction still sent), limit
// only above 0.
TEST_F(TransportApiTest, ListerNEnvoieOrdreEtLimiteQueSiDonnes) {
  struct Cas {
    QString ordre, sens;
    int limite;
    bool avecOrdre;
    QString dir;
    QString limiteAttendue;  // "" : no field
  };
  // Second case: a column with an empty direction expects order_dir to be present but empty, and
  // limit 0 expects no limit field. Third case: -3 is treated like 0, so again no limit.
  const QList<Cas> cas = {
      {"", "desc", 5, false, "", "5"},
      {"sys", "", 0, true, "", ""},
      {"libelle", "asc", -3, true, "asc", ""},
      {"sys", "desc", 1, true, "desc", "1"},
  };
  for (const Cas& c : cas) {
    // The cases share the same checks, so the trace tells which one failed, for example
    // "sys/desc/1".
    SCOPED_TRACE((c.ordre + "/" + c.sens + "/" + QString::number(c.limite)).toStdString());
    attendre(TransportApi::lister("M1", c.ordre, c.sens, "destination_libelle", {{"status", "0"}}, c.limite));
    const RequeteHttp r = derniere();
    EXPECT_EQ(r.valeur("action"), "lister");
    EXPECT_EQ(r.valeur("table"), "destination_libelle");
    EXPECT_EQ(r.valeur("idm"), "M1");
    // Compared as a parsed object, so spacing and key order in the sent text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(r.valeur("where").toUtf8()).object(), (QJsonObject{{"status", "0"}}));
    // Presence is tested apart from the value, because valeur gives an empty string for an absent
    // field as well as for an empty one.
    EXPECT_EQ(r.aChamp("order_by"), c.avecOrdre);
    EXPECT_EQ(r.aChamp("order_dir"), c.avecOrdre);
    if (c.avecOrdre) {
      EXPECT_EQ(r.valeur("order_dir"), c.dir);
    }
    EXPECT_EQ(r.aChamp("limit"), !c.limiteAttendue.isEmpty());
    EXPECT_EQ(r.valeur("limit"), c.limiteAttendue);
  }
}

// An upsert by iu replaces the firm's row, another firm's upsert of that key is refused; update_champs
// changes only its columns, by id or iu, and sends neither key when both are empty.
TEST_F(TransportApiTest, UpsertPuisListerPuisUpdateChamps) {
  attendre(TransportApi::upsert("M1",
                                {{"iu", "S1"},
                                 {"libelle", "Bagage"},
                                 {"montant", 5},
                                 {"devise", "USD"},
                                 {"id_suc", "B1"},
                                 {"status", "0"}},
                                "services_transport"));
  // Same firm and same iu as before, with a new label and amount: the list below must hold one row
  // with these values, not two.
  attendre(TransportApi::upsert("M1",
                                {{"iu", "S1"},
                                 {"libelle", "Bagage lourd"},
                                 {"montant", 7.5},
                                 {"devise", "USD"},
                                 {"id_suc", "B1"},
                                 {"status", "0"}},
                                "services_transport"));
  // The same key from another firm is refused: a line never changes firm.
  QString refusAutreFirme;
  // If no exception comes, refusAutreFirme stays empty and the comparison below fails.
  try {
    attendre(TransportApi::upsert(
        "M2", {{"iu", "S1"}, {"libelle", "Autre firme"}, {"id_suc", "B1"}, {"status", "0"}},
        "services_transport"));
  } catch (const ErreurMeruva& e) {
    refusAutreFirme = e.message();
  }
  EXPECT_EQ(refusAutreFirme, "Exception: Ligne d'une autre entreprise");
  Rows r = attendre(TransportApi::lister("M1", "libelle", "asc", "services_transport", {{"status", "0"}}));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("libelle").toString(), "Bagage lourd");
  EXPECT_EQ(TransportApi::nombre(r[0].value("montant")), 7.5);

  // The id is left empty and only iu is given, so the request must carry iu and no id field at
  // all.
  attendre(TransportApi::updateChamps({{"status", "1"}}, "M1", "services_transport", {}, "S1"));
  const RequeteHttp u = derniere();
  EXPECT_EQ(u.valeur("iu"), "S1");
  EXPECT_FALSE(u.aChamp("id"));
  EXPECT_TRUE(
      attendre(TransportApi::lister("M1", "", "", "services_transport", {{"status", "0"}})).isEmpty());
  // The filter on status 0 no longer finds the row, so it is read straight from the server's table
  // to show that it still exists and kept its label.
  const QJsonArray copie = transport_essai::lignes(serveurEssai(), "services_transport", "M1");
  ASSERT_EQ(copie.size(), 1);
  EXPECT_EQ(copie[0].toObject().value("libelle").toString(), "Bagage lourd");

  // A canned success lets the keyless update finish, since only the shape of its request matters
  // here.
  repondre(200, R"({"status":"success"})");
  attendre(TransportApi::updateChamps({{"status", "1"}}, "M1", "destination_libelle"));
  const RequeteHttp v = derniere();
  EXPECT_FALSE(v.aChamp("id"));
  EXPECT_FALSE(v.aChamp("iu"));
  EXPECT_EQ(v.valeur("champs"), R"({"status":"1"})");
}

// What the answer's body makes of a call; the HTTP status is never looked at.
TEST_F(TransportApiTest, ReponsesDuServeur) {
  struct Cas {
    int statut;
    QByteArray corps;
    QString echec;  // "": succeeds with `lignes` rows
    int lignes;
  };
  // The status is crossed with the body on purpose: 500 with a success body passes, 200 with an
  // error body fails. Missing, null and empty data all count as zero rows. An amount that is an
  // object is quoted as "?" in the message, since it has no text form to show.
  const QList<Cas> cas = {
      {200, R"({"status":"success"})", "", 0},
      {200, R"({"status":"success","data":null})", "", 0},
      {500, R"({"status":"success","data":[]})", "", 0},
      {200, R"({"status":"success","data":[{"a":1},{"b":"x"}]})", "", 2},
      {200, R"({"status":"error"})", "Exception: Erreur serveur", 0},
      {200, R"({"status":"error","message":null})", "Exception: Erreur serveur", 0},
      {500, R"({"status":"error","message":"Table inconnue"})", "Exception: Table inconnue", 0},
      {200, "[]", "Exception: Réponse invalide", 0},
      {200, "\"ok\"", "Exception: Réponse invalide", 0},
      {200, "12", "Exception: Réponse invalide", 0},
      {200, R"({"status":"success","data":"abc"})", "Exception: type de 'data' invalide : liste attendue", 0},
      {200, R"({"status":"success","data":["abc"]})", "Exception: type d'élément invalide : objet attendu",
       0},
      // An amount that is no number refuses the list; a null one is kept.
      {200, R"({"status":"success","data":[{"montant":1},{"montant":"abc"}]})",
       "« montant » n'est pas un nombre : « abc »", 0},
      {200, R"({"status":"success","data":[{"prix_unitaire":{"v":1}}]})",
       "« prix_unitaire » n'est pas un nombre : « ? »", 0},
      {200, R"({"status":"success","data":[{"montant_paye":"1,2,3"}]})",
       "« montant_paye » n'est pas un nombre : « 1,2,3 »", 0},
      {200, R"({"status":"success","data":[{"montant":null,"quantite":""}]})", "", 1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((QString::number(c.statut) + " " + QString::fromUtf8(c.corps)).toStdString());
    repondre(c.statut, c.corps);
    if (c.echec.isEmpty()) {
      EXPECT_EQ(attendre(TransportApi::lister("M1", "", "", "bus", {{"status", "0"}})).size(), c.lignes);
    } else {
      EXPECT_EQ(echecDe(TransportApi::lister("M1", "", "", "bus", {{"status", "0"}})), c.echec);
    }
  }
  // A decimal comma is the amount it writes, never 0.
  repondre(200, R"({"status":"success","data":[{"montant":"12,5","prix_unitaire":" 3 "}]})");
  // lister has to convert the comma itself: nombre alone reads the text "12,5" as 0, as the last
  // test shows, so 12.5 here proves that the row was normalised before it was returned.
  const Rows lus = attendre(TransportApi::lister("M1", "", "", "bus", {}));
  ASSERT_EQ(lus.size(), 1);
  EXPECT_EQ(TransportApi::nombre(lus[0].value("montant")), 12.5);
  EXPECT_EQ(TransportApi::nombre(lus[0].value("prix_unitaire")), 3);
  // A body that is not JSON gives a parse error; only the start of its message is compared.
  repondre(500, "<html>Erreur</html>");
  EXPECT_TRUE(
      echecDe(TransportApi::lister("M1", "", "", "bus", {})).startsWith("Exception: FormatException"));
}

TEST_F(TransportApiTest, UnServeurMuetEstCoupeAuDelai) {
  // Declared outside the block so that the message outlives pendu, which must exist while the call
  // is waiting.
  QString e;
  {
    DelaiDepasse pendu(serveurEssai(), kChemin, 0.005);  // 30 s become 150 ms
    e = echecDe(TransportApi::lister("M1", "", "", "bus", {}));
  }
  EXPECT_TRUE(e.startsWith("Exception: ")) << e.toStdString();
  EXPECT_TRUE(e.contains("Délai")) << e.toStdString();
}

// The server's own tables and columns only, whatever the caller sends.
TEST_F(TransportApiTest, LeServeurEssaiRefuseTablesEtColonnesInconnues) {
  EXPECT_EQ(echecDe(TransportApi::lister("M1", "", "", "produits", {})), "Exception: Table inconnue");
  // A column name can arrive as a key of the filter or as the order column; both ways are checked.
  EXPECT_EQ(echecDe(TransportApi::lister("M1", "", "", "bus", {{"1=1 OR x", "0"}})),
            "Exception: Colonne inconnue");
  EXPECT_EQ(echecDe(TransportApi::lister("M1", "id; DROP TABLE tr_bus", "asc", "bus", {})),
            "Exception: Colonne inconnue");
}

// Text that cannot be read gives 0 instead of an error, and so does a missing value. Surrounding
// spaces are ignored: " 15 " gives 15.
TEST(TransportApiNombre, LitLesValeursDuFil) {
  const QList<std::pair<QVariant, double>> cas = {
      {QVariant(7), 7.0}, {QVariant(12.5), 12.5}, {QVariant("12.5"), 12.5}, {QVariant("12,5"), 0.0},
      {QVariant(), 0.0},  {QVariant("abc"), 0.0}, {QVariant(" 15 "), 15.0}, {QVariant(qlonglong(3)), 3.0},
  };
  for (const auto& [v, attendu] : cas)
    EXPECT_EQ(TransportApi::nombre(v), attendu) << v.toString().toStdString();
}

}  // namespace transportApiTest
