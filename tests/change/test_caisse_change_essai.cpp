#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/niveaux_tresorerie_change.h"
#include "serveur_essai/endpoint_depenses.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// The stand-in's exchange till of firm M1: Awa (admin, awa@exemple.cd) and Bea (bea@exemple.cd) at
// branch S1, the bank, a starting capital and an opening balance of 100 USD.
class CaisseChangeEssaiTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    // The posts carry their own branch and cashier, so the firm is the only preference set here.
    PreferencesStore::instance().setString(QStringLiteral("idm"), QStringLiteral("M1"));
    ouvrirBasePrete();
    // The bank is both branch and cashier of this row, which keeps the 5000 out of the total of
    // S1. It is asserted fatally because later figures rest on it.
    ASSERT_EQ(poster({{"action", "ligne_libre"},
                      {"iu", "CAP1"},
                      {"id_suc", "__BANQUE__"},
                      {"caissier_iu", "__BANQUE__"},
                      {"caissier_nom", "Banque"},
                      {"devise", "USD"},
                      {"sens", "entree"},
                      {"montant", "5000"},
                      {"type", "CAPITAL"},
                      {"libelle", "Capital de départ déposé en banque"},
                      {"date_operation", "2024-03-01"},
                      {"heure", "08:00:00"},
                      {"user", "Awa"}})
                  .value(QStringLiteral("status")),
              QStringLiteral("success"));
    // Dated 10 March so that a report starting on the 11th finds these 100 USD as its opening
    // balance.
    poster({{"action", "set_initial"},
            {"iu", "INI1"},
            {"id_suc", "S1"},
            {"caissier_iu", "awa@exemple.cd"},
            {"caissier_nom", "Awa"},
            {"devise", "USD"},
            {"montant", "100"},
            {"date_operation", "2024-03-10"},
            {"heure", "09:00:00"},
            {"user", "Awa"},
            {"libelle", "Solde initial"},
            {"compte_iu", ""},
            {"compte_nom", ""}});
  }
  // Puts the firm first, then the given fields in order. Passing another idm lets a test ask on
  // behalf of a different firm.
  static QJsonObject poster(const QList<QPair<const char*, QString>>& champs,
                            const QString& idm = QStringLiteral("M1")) {
    ChampsFormulaire f{{QStringLiteral("idm"), idm}};
    for (const auto& [cle, valeur] : champs) f.append({QString::fromLatin1(cle), valeur});
    ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(CaisseChangeService::kChemin, f, 20000));
    // ASSERT cannot be used in a function that returns a value, so an unreadable answer marks the
    // test failed and the caller still gets an object. The status inside the answer is left for
    // callers to check.
    EXPECT_TRUE(r.lireJson());
    return r.json;
  }
  // Awa stays the admin and Bea the user whichever way the money goes; the action decides who
  // pays. A dispatch takes from Awa, a restitution from Bea, and controle set to 1 asks for the
  // payer's balance to be checked.
  static QJsonObject transfert(const char* action, const QString& iu, const QString& montant,
                               const QString& controle = QStringLiteral("1")) {
    return poster({{"action", action},
                   {"iu", iu},
                   {"id_suc", "S1"},
                   {"devise", "USD"},
                   {"montant", montant},
                   {"admin_iu", "awa@exemple.cd"},
                   {"admin_nom", "Awa"},
                   {"user_iu", "bea@exemple.cd"},
                   {"user_nom", "Bea"},
                   {"date_operation", "2024-03-12"},
                   {"heure", "10:00:00"},
                   {"user", "Awa"},
                   {"check_funds", controle}});
  }
  // Matches the stored iu exactly, so a transfer posted as D1 is found only under D1O and D1I. It
  // returns a list so that a missing or doubled row shows in its size.
  Rows lignes(const QString& iu) {
    Rows r;
    for (const Row& l : depenses_essai::mouvementsCaisse(serveurEssai()))
      if (l.value(QStringLiteral("iu")).toString() == iu) r << l;
    return r;
  }
  // Keeps the order of the answer, which the history and report checks depend on. Going through
  // QVariant also turns numbers into text, where QJsonValue::toString would give an empty string.
  static QStringList champ(const QJsonArray& a, const char* cle) {
    QStringList r;
    for (const QJsonValue& v : a) r << v.toObject().value(QLatin1String(cle)).toVariant().toString();
    return r;
  }
};

TEST_F(CaisseChangeEssaiTest, HandOutsAndReturnsWriteLinkedPairsAndCheckFundsInCents) {
  // Awa holds 10000 cents and 100.01 asks for 10001, so the answer is a refusal that carries the
  // balance found.
  const QJsonObject refus = transfert("dispatch", QStringLiteral("D0"), QStringLiteral("100.01"));
  EXPECT_EQ(refus.value(QStringLiteral("status")).toString(), QStringLiteral("insufficient"));
  EXPECT_DOUBLE_EQ(refus.value(QStringLiteral("solde")).toDouble(), 100);
  // A refusal leaves no row behind.
  EXPECT_TRUE(lignes(QStringLiteral("D0O")).isEmpty());
  // 100.004 is 10000 cents and passes, but the amount is stored unrounded, which is why Bea holds
  // 100.004 afterwards.
  EXPECT_EQ(
      transfert("dispatch", QStringLiteral("D1"), QStringLiteral("100.004")).value(QStringLiteral("status")),
      QStringLiteral("success"));
  // The same post again, its answer lost: done once, not refused for the money it took itself.
  EXPECT_EQ(
      transfert("dispatch", QStringLiteral("D1"), QStringLiteral("100.004")).value(QStringLiteral("status")),
      QStringLiteral("success"));
  // Bea holds 100.004: a return of 150 is refused unless the check is off.
  EXPECT_EQ(
      transfert("restitution", QStringLiteral("R1"), QStringLiteral("150")).value(QStringLiteral("status")),
      QStringLiteral("insufficient"));
  // The refused attempt did not use up the iu R1, so it can be posted again. With the check off it
  // goes through and takes Bea to 100.004 - 150, below zero.
  EXPECT_EQ(transfert("restitution", QStringLiteral("R1"), QStringLiteral("150"), QStringLiteral("0"))
                .value(QStringLiteral("status")),
            QStringLiteral("success"));
  // Each pair mirrors itself: the cashier of one row is the contrepartie of the other, and the
  // label names that other person. The O row belongs to whoever pays, Awa in D1 and Bea in R1.
  const struct {
    const char* iu;
    const char* caissier;
    const char* sens;
    const char* type;
    const char* libelle;
    const char* contrepartie;
  } attendus[] = {
      {"D1O", "awa@exemple.cd", "sortie", "DISPATCH_OUT", "Dotation a Bea", "bea@exemple.cd"},
      {"D1I", "bea@exemple.cd", "entree", "DISPATCH_IN", "Dotation recue de Awa", "awa@exemple.cd"},
      {"R1O", "bea@exemple.cd", "sortie", "RESTITUTION_OUT", "Restitution a Awa", "awa@exemple.cd"},
      {"R1I", "awa@exemple.cd", "entree", "RESTITUTION_IN", "Restitution recue de Bea", "bea@exemple.cd"},
  };
  for (const auto& a : attendus) {
    SCOPED_TRACE(a.iu);
    const Rows r = lignes(QString::fromLatin1(a.iu));
    // D1 was posted twice, so a size of one also proves that the repeat added no second pair.
    ASSERT_EQ(r.size(), 1);
    const Row& l = r.first();
    EXPECT_EQ(l.value(QStringLiteral("caissier_iu")).toString(), QString::fromLatin1(a.caissier));
    EXPECT_EQ(l.value(QStringLiteral("sens")).toString(), QString::fromLatin1(a.sens));
    EXPECT_EQ(l.value(QStringLiteral("type")).toString(), QString::fromLatin1(a.type));
    EXPECT_EQ(l.value(QStringLiteral("libelle")).toString(), QString::fromLatin1(a.libelle));
    EXPECT_EQ(l.value(QStringLiteral("contrepartie_iu")).toString(), QString::fromLatin1(a.contrepartie));
    // Both rows share the posted iu as reference, D1O and D1I giving D1, so a cancellation by
    // reference reaches the whole pair.
    EXPECT_EQ(l.value(QStringLiteral("reference")).toString(), QString::fromLatin1(a.iu).chopped(1));
    EXPECT_EQ(l.value(QStringLiteral("id_suc")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(l.value(QStringLiteral("status")).toString(), QStringLiteral("0"));
  }
  // A bank deposit and withdrawal: the bank's side is held at the bank.
  for (const auto& [iu, sens] : {std::pair{"B1", "entree"}, std::pair{"B2", "sortie"}})
    EXPECT_EQ(poster({{"action", "mouvement_banque"},
                      {"iu", QString::fromLatin1(iu)},
                      {"id_suc", "S1"},
                      {"sens_banque", QString::fromLatin1(sens)},
                      {"devise", "USD"},
                      {"montant", "10"},
                      {"agent_iu", "awa@exemple.cd"},
                      {"agent_nom", "Awa"},
                      {"date_operation", "2024-03-13"},
                      {"heure", "11:00:00"},
                      {"user", "Awa"},
                      {"libelle", "Dépôt en banque"}})
                  .value(QStringLiteral("status")),
              QStringLiteral("success"));
  // sens_banque is seen from the bank: entree is a deposit, so the bank receives and owns B1I. If
  // the row were absent, value(0) would give an empty row and the comparison would fail without an
  // invalid access.
  EXPECT_EQ(lignes(QStringLiteral("B1I")).value(0).value(QStringLiteral("id_suc")).toString(),
            QStringLiteral("__BANQUE__"));
  EXPECT_EQ(lignes(QStringLiteral("B1I")).value(0).value(QStringLiteral("type")).toString(),
            QStringLiteral("DEPOT_BANQUE_IN"));
  // For the withdrawal the bank pays, so it owns B2O and the cashier receives B2I.
  EXPECT_EQ(lignes(QStringLiteral("B2O")).value(0).value(QStringLiteral("caissier_iu")).toString(),
            QStringLiteral("__BANQUE__"));
  EXPECT_EQ(lignes(QStringLiteral("B2I")).value(0).value(QStringLiteral("type")).toString(),
            QStringLiteral("RETRAIT_BANQUE_IN"));
  // A direction other than entree or sortie is answered with an error.
  EXPECT_EQ(poster({{"action", "mouvement_banque"}, {"iu", "B3"}, {"sens_banque", "x"}})
                .value(QStringLiteral("status")),
            QStringLiteral("error"));
}

TEST_F(CaisseChangeEssaiTest, LevelsAndBalancesReadOnlineEqualTheDevicesOverTheImportedRows) {
  // Awa goes from 100 to 40 and back to 60, Bea from 60 to 40. D2 would move 40 more, but it is
  // cancelled below.
  transfert("dispatch", QStringLiteral("D1"), QStringLiteral("60"));
  transfert("restitution", QStringLiteral("R1"), QStringLiteral("20"));
  transfert("dispatch", QStringLiteral("D2"), QStringLiteral("40"));
  // A cancelled pair counts nowhere.
  poster({{"action", "delete_operation"}, {"reference", "D2"}});
  // The device imports the firm's rows, as the transfer page does.
  const QJsonArray data = poster({{"action", "sync_import"},
                                  {"id_suc", ""},
                                  {"date_debut", "2024-01-01"},
                                  {"date_fin", "2024-12-31"}})
                              .value(QStringLiteral("data"))
                              .toArray();
  // Eight rows are CAP1, INI1 and the three pairs D1, R1 and D2. The cancelled pair is imported
  // too, so the local code must leave it out by its status.
  ASSERT_EQ(data.size(), 8);
  auto& db = DatabaseService::instance();
  for (const QJsonValue& v : data) {
    Row l = v.toObject().toVariantMap();
    // The server's own id is not carried over; the iu is what identifies a row on both sides.
    l.remove(QStringLiteral("id"));
    semis(db).insert(QStringLiteral("caisse_change"), l, Conflit::Replace);
  }
  Executor* ex = attendre(db.database());
  const QJsonObject niveaux = poster({{"action", "get_niveaux"}});
  // Turns a JSON object of amounts by currency into a map, so that one comparison also catches a
  // currency present on one side only. The amounts are compared exactly.
  const auto carte = [](const QJsonObject& o) {
    QMap<QString, double> m;
    for (auto it = o.begin(); it != o.end(); ++it) m.insert(it.key(), it.value().toDouble());
    return m;
  };
  EXPECT_EQ(carte(niveaux.value(QStringLiteral("banque")).toObject()),
            attendre(NiveauxTresorerieChange::enBanque(ex, QStringLiteral("M1"))));
  const QJsonObject s1 =
      niveaux.value(QStringLiteral("agences")).toObject().value(QStringLiteral("S1")).toObject();
  const QMap<QString, double> agence =
      attendre(NiveauxTresorerieChange::dansAgence(ex, QStringLiteral("S1"), QStringLiteral("M1")));
  EXPECT_EQ(carte(s1.value(QStringLiteral("total")).toObject()), agence);
  // Hand-outs and returns only move cash between the cashiers of S1, so the branch still holds its
  // opening 100.
  EXPECT_DOUBLE_EQ(agence.value(QStringLiteral("USD")), 100);
  const QList<DetenteurAgence> detenteurs =
      attendre(NiveauxTresorerieChange::parCaissier(ex, QStringLiteral("S1"), QStringLiteral("M1")));
  const QJsonObject enLigne = s1.value(QStringLiteral("detenteurs")).toObject();
  // The loop below walks the local holders only, so this size check is what catches a holder known
  // to the server alone.
  ASSERT_EQ(detenteurs.size(), enLigne.size());
  for (const DetenteurAgence& d : detenteurs) {
    const QJsonObject o = enLigne.value(d.iu).toObject();
    EXPECT_EQ(o.value(QStringLiteral("nom")).toString(), d.nom);
    EXPECT_EQ(carte(o.value(QStringLiteral("soldes")).toObject()), d.soldes) << d.iu.toStdString();
  }
  // And a holder's balance, online and locally.
  PreferencesStore::instance().setString(QStringLiteral("email"), QStringLiteral("bea@exemple.cd"));
  // Read while the device still works locally, so this figure comes from the imported rows; the
  // same call is repeated once internet_only is on.
  const double local =
      attendre(CaisseChangeService::soldeDisponible(QStringLiteral("USD"), QStringLiteral("S1")));
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  EXPECT_DOUBLE_EQ(
      attendre(CaisseChangeService::soldeDisponible(QStringLiteral("USD"), QStringLiteral("S1"))), local);
  // Equal results could both be wrong, so the figure is pinned too: Bea received 60 and returned
  // 20. The email preference selects the holder, since the whole branch has 100, and counting the
  // cancelled D2 would give 80.
  EXPECT_DOUBLE_EQ(local, 40);
}

TEST_F(CaisseChangeEssaiTest, HistoryReportUsersAndExportFollowTheDevicesRules) {
  transfert("dispatch", QStringLiteral("D1"), QStringLiteral("60"));
  transfert("restitution", QStringLiteral("R1"), QStringLiteral("20"));
  // The forms' history: their own side of each movement, newest first.
  const QJsonArray histoire =
      poster({{"action", "get_history"}, {"id_suc", ""}, {"caissier_iu", ""}, {"search", ""}})
          .value(QStringLiteral("data"))
          .toArray();
  // Each transfer appears once, by its O row, and the bank's capital is absent. D1 and R1 carry
  // the same date and hour, so the one written last has to come first.
  EXPECT_EQ(champ(histoire, "iu"), (QStringList{"R1O", "D1O", "INI1"}));
  // The search text is trimmed and ignores case. D1I, labelled "Dotation recue de Awa", matches as
  // well but stays out as the receiving side.
  EXPECT_EQ(champ(poster({{"action", "get_history"}, {"search", " dotation "}})
                      .value(QStringLiteral("data"))
                      .toArray(),
                  "iu"),
            QStringList{"D1O"});
  // The end date is included, since INI1 is dated 10 March. CAP1 falls on the first day of the
  // range and is still not listed.
  EXPECT_EQ(
      champ(poster({{"action", "get_history"}, {"date_debut", "2024-03-01"}, {"date_fin", "2024-03-10"}})
                .value(QStringLiteral("data"))
                .toArray(),
            "iu"),
      QStringList{"INI1"});
  // One holder's every movement.
  EXPECT_EQ(
      champ(
          poster(
              {{"action", "get_history"}, {"tous", "1"}, {"id_suc", "S1"}, {"caissier_iu", "awa@exemple.cd"}})
              .value(QStringLiteral("data"))
              .toArray(),
          "iu"),
      (QStringList{"R1I", "D1O", "INI1"}));

  // The period starts the day after INI1, whose 100 USD therefore counts as the opening balance
  // and not as a movement.
  const QJsonObject rapport = poster({{"action", "get_report"},
                                      {"id_suc", "S1"},
                                      {"caissier_iu", "awa@exemple.cd"},
                                      {"date_debut", "2024-03-11"},
                                      {"date_fin", "2024-03-31"}});
  const QJsonArray ouverture = rapport.value(QStringLiteral("ouverture")).toArray();
  ASSERT_EQ(ouverture.size(), 1);
  EXPECT_DOUBLE_EQ(ouverture.first().toObject().value(QStringLiteral("solde")).toDouble(), 100);
  // A report runs oldest first, the reverse of the history: the hand-out of 60, then the 20
  // returned.
  EXPECT_EQ(champ(rapport.value(QStringLiteral("mouvements")).toArray(), "iu"), (QStringList{"D1O", "R1I"}));

  // The cashier list comes from user accounts, not from names found in the ledger, so an account
  // has to be created. Its firm's idm is read back from the database because the test does not
  // choose it.
  const QString idmCaissiers = serveurEssai().avecBase([](ConnexionSqlite& b) {
    UtilisateurEssai u;
    u.email = QStringLiteral("caisse@exemple.cd");
    u.motDePasse = QStringLiteral("secret-123");
    u.entreprise = QStringLiteral("Change Goma");
    u.secteur = QStringLiteral("CHANGE ET MOBILE MONEY");
    u.nom = QStringLiteral("Awa");
    utilisateurs_essai::creerUtilisateur(b, u);
    return utilisateurs_essai::parEmail(b, u.email)->value(QStringLiteral("idm")).toString();
  });
  const QJsonArray caissiers =
      poster({{"action", "get_caissiers"}}, idmCaissiers).value(QStringLiteral("data")).toArray();
  ASSERT_EQ(caissiers.size(), 1);
  EXPECT_EQ(caissiers.first().toObject().value(QStringLiteral("email")).toString(),
            QStringLiteral("caisse@exemple.cd"));
  // The test gives neither role nor branch, so Admin and the id_suc checked next are set when the
  // account is created.
  EXPECT_EQ(caissiers.first().toObject().value(QStringLiteral("role")).toString(), QStringLiteral("Admin"));
  EXPECT_FALSE(caissiers.first().toObject().value(QStringLiteral("id_suc")).toString().isEmpty());
  // M1 has ledger rows naming Awa and Bea but no user account, so its list is empty.
  EXPECT_TRUE(poster({{"action", "get_caissiers"}}).value(QStringLiteral("data")).toArray().isEmpty());

  // Export: rows merged by iu.
  QJsonArray lot;
  // INI1 already exists with 100, so this entry must update it to 120.
  lot.append(QJsonObject{{QStringLiteral("iu"), QStringLiteral("INI1")},
                         {QStringLiteral("montant"), 120},
                         {QStringLiteral("sens"), QStringLiteral("entree")},
                         {QStringLiteral("status"), QStringLiteral("0")}});
  // NEUF is unknown to the server and must be inserted, even though it brings nothing but an
  // amount.
  lot.append(QJsonObject{{QStringLiteral("iu"), QStringLiteral("NEUF")}, {QStringLiteral("montant"), 5}});
  // The batch travels as JSON text inside one form field. The trailing underscore is needed
  // because export is a C++ keyword.
  const QJsonObject export_ =
      poster({{"action", "sync_export"},
              {"operations", QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))}});
  EXPECT_EQ(export_.value(QStringLiteral("inserted")).toInt(), 1);
  EXPECT_EQ(export_.value(QStringLiteral("updated")).toInt(), 1);
  // One row left under INI1 shows that the update replaced the amount and did not add a second
  // entry.
  ASSERT_EQ(lignes(QStringLiteral("INI1")).size(), 1);
  EXPECT_DOUBLE_EQ(lignes(QStringLiteral("INI1")).first().value(QStringLiteral("montant")).toDouble(), 120);
  // The exported row named no firm, so it takes the idm of the form that carried it.
  EXPECT_EQ(lignes(QStringLiteral("NEUF")).value(0).value(QStringLiteral("idm")).toString(),
            QStringLiteral("M1"));
}

}  // namespace
