#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <memory>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace abonnesServiceTest {

namespace {
const QString kSync = QStringLiteral("/meruva/mob/sync_abonnes_service.php");
const QString kApi = QStringLiteral("/meruva/mob/api_abonnes.php");

// Raises `fini` only once the push has ended, so a test can change the row in between. The flag
// belongs to the caller and must outlive the task.
QCoro::Task<> pousser(bool* fini) {
  co_await AbonnesService::instance().syncAbonneBackground("S1", "M1", "A1");
  *fini = true;
}

// Sets the flag only when the deletion fails by the time limit. Any other server error leaves it
// false, and the test that waits on it then fails.
QCoro::Task<> supprimer(bool* parDelai) {
  try {
    abonnes::Contexte c;
    c.idm = QStringLiteral("M1");
    c.idSuc = QStringLiteral("S1");
    co_await AbonnesService::instance().deleteAbonne(c, QStringLiteral("1"));
  } catch (const ErreurServeur& e) {
    *parDelai = e.echec() == EchecServeur::DelaiDepasse;
  }
}

class AbonnesServiceTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
  }
  // The clock and the delays are shared by the whole program, so a test that faked them must hand
  // them back before the next one runs.
  void TearDown() override {
    horloge::simulerDelais(false);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // A row still to be sent: `etat` and `status_sync` are "no". The branch is a parameter because
  // the same key may stand in two branches.
  static void abonne(const QString& iu, const QString& idSuc = "S1", const QString& nom = "Kabila Awa") {
    semis(DatabaseService::instance())
        .insert("abonnes_service", {{"nom", nom},
                                    {"telephone", "0812345678"},
                                    {"idm", "M1"},
                                    {"id_suc", idSuc},
                                    {"status", "0"},
                                    {"iu", iu},
                                    {"etat", "no"},
                                    {"status_sync", "no"},
                                    {"password", AbonnesService::hacherMotDePasse("1234")},
                                    {"date_creation", "2026-12-18 09:00:00"}});
  }
  // Asks for the key and the branch together, since the key alone could return the row of the
  // other branch. Without a match the result is an empty string.
  static QString etat(const QString& iu, const QString& idSuc = "S1") {
    return DatabaseService::instance()
        .rawQuery("SELECT etat FROM abonnes_service WHERE iu = ? AND id_suc = ?", {iu, idSuc})
        .value(0)
        .value("etat")
        .toString();
  }
  // Looks the zone up by key alone, whatever its firm; an absent zone gives an empty row.
  static Row zone(const QString& iu) {
    return DatabaseService::instance().rawQuery("SELECT * FROM zones_abonnes WHERE iu = ?", {iu}).value(0);
  }
  // A zone still to be sent, made in branch S1. Status "1" makes a deleted one, and `idm` places
  // it in another firm.
  static void zoneLocale(const QString& iu, const QString& nom, const QString& status = "0",
                         const QString& idm = "M1") {
    semis(DatabaseService::instance())
        .insert("zones_abonnes", {{"nom", nom},
                                  {"idm", idm},
                                  {"id_suc", "S1"},
                                  {"status", status},
                                  {"iu", iu},
                                  {"status_sync", "no"},
                                  {"etat", "no"},
                                  {"date_creation", "2026-12-18T09:00:00.000000"}});
  }
};

TEST_F(AbonnesServiceTest, EnvoiDUnAbonneSelonLaReponse) {
  abonne("A1");
  abonne("A1", "S2");  // the same key in another branch is not this row
  auto& s = AbonnesService::instance();
  // Nothing to send: no request at all.
  attendre(s.syncAbonneBackground("S1", "M1", ""));
  // A key that no row carries is treated like an empty key: the call ends quietly and sends
  // nothing.
  attendre(s.syncAbonneBackground("S1", "M1", "ABSENT"));
  EXPECT_TRUE(serveurEssai().requetesRecues(kSync).isEmpty());

  struct Cas {
    const char* nom;
    ComportementEssai c;
  };
  const QList<Cas> echecs{
      {"500", {.statut = 500, .corps = "panne", .fois = 1}},
      {"pas du JSON", {.statut = 200, .corps = "<html>", .fois = 1}},
      {"refus", {.statut = 200, .corps = R"({"status":"error","message":"non"})", .fois = 1}}};
  // Each failure is served once: a server error, an answer that is not JSON, then a refusal inside
  // a 200. After each the row must still be "no", or the next push would leave it out.
  for (const Cas& c : echecs) {
    SCOPED_TRACE(c.nom);
    serveurEssai().setComportement(kSync, c.c);
    attendre(s.syncAbonneBackground("S1", "M1", "A1"));
    EXPECT_EQ(etat("A1"), "no");
  }
  attendre(s.syncAbonneBackground("S1", "M1", "A1"));
  EXPECT_EQ(etat("A1"), "ok");
  EXPECT_EQ(etat("A1", "S2"), "no");

  // One row with every column, the hash as stored, then the firm and the branch.
  const RequeteHttp r = serveurEssai().requetesRecues(kSync).last();
  QStringList champs;
  for (const auto& c : r.champs) champs << c.first;
  EXPECT_EQ(champs, (QStringList{"abonnes_service", "idm", "id_suc"}));
  const QJsonArray lignes = QJsonDocument::fromJson(r.valeur("abonnes_service").toUtf8()).array();
  ASSERT_EQ(lignes.size(), 1);
  const QJsonObject l = lignes.first().toObject();
  EXPECT_TRUE(l.contains("id"));
  // The row travels as it was read, before the acknowledgement, hence "no" although the database
  // now says "ok".
  EXPECT_EQ(l.value("etat").toString(), "no");
  // The stored Argon2id hash is what leaves, not the password it was made from.
  EXPECT_TRUE(l.value("password").toString().startsWith("$argon2id$"));
  EXPECT_EQ(r.valeur("id_suc"), "S1");
}

// An acknowledgement covers only what was sent. If it marked the row "ok" after an edit made
// meanwhile, the new name would stay on this device.
TEST_F(AbonnesServiceTest, UnAbonneModifiePendantLEnvoiResteAEnvoyer) {
  abonne("A1");
  serveurEssai().setComportement(kSync, {.delaiMs = 400, .fois = 1});
  bool fini = false;
  auto t = pousser(&fini);
  // Waiting for the request to arrive proves that the row has been read. An edit made sooner would
  // simply be part of the push and the test would show nothing.
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kSync).isEmpty(); }));
  semis(DatabaseService::instance())
      .update("abonnes_service", {{"nom", "Kabila Awa Marie"}, {"etat", "no"}}, "iu = ?", {"A1"});
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(etat("A1"), "no");
}

TEST_F(AbonnesServiceTest, FusionDesZones) {
  // Z1 is known here, so only its server number changes: 17, read from the string "17", while the
  // name, status and branch sent by the server are ignored. Z3 is new and gets defaults: an empty
  // name, branch S1 from the call, status "0", and number 0 because "abc" is not a number. Z4 is
  // new and complete, and 8.0 becomes 8.
  zoneLocale("Z1", "Nord");
  zoneLocale("Z2", "Sud", "0", "M9");  // another firm's row is matched too
  const QJsonArray serveur = QJsonDocument::fromJson(R"([
      {"iu":"Z1","id_enligne":"17","nom":"Renommée","status":"1","id_suc":"S7"},
      {"iu":"Z2","id_enligne":5},
      {"iu":"Z3","id_enligne":"abc"},
      {"iu":"Z4","id_enligne":8.0,"nom":"Est","id_suc":"S4","status":"1","date_creation":"2026-01-02T03:04:05.000000"},
      {"id_enligne":9,"nom":"Sans clé"}])")
                                 .array();
  // What the push is supposed to have sent: the zones of M1 only. The merge acknowledges rows
  // found in this list, which is why Z2 gets its number 5 and yet stays "no".
  const Rows envoyees = DatabaseService::instance().rawQuery("SELECT * FROM zones_abonnes WHERE idm = 'M1'");
  const int n = DatabaseService::instance().transaction(
      [&](Executor& ex) { return AbonnesService::fusionnerZones(ex, "M1", "S1", serveur, envoyees); });
  // Five entries come in and four count: the one without `iu` cannot be matched and is skipped.
  EXPECT_EQ(n, 4);
  struct Attendu {
    const char* iu;
    const char* nom;
    const char* idm;
    const char* idSuc;
    const char* status;
    qint64 idEnLigne;
    const char* date;
    const char* etat;
  };
  // The other firm's zone was not sent: nothing acknowledges it.
  const QList<Attendu> attendus{{"Z1", "Nord", "M1", "S1", "0", 17, "2026-12-18T09:00:00.000000", "ok"},
                                {"Z2", "Sud", "M9", "S1", "0", 5, "2026-12-18T09:00:00.000000", "no"},
                                {"Z3", "", "M1", "S1", "0", 0, "", "ok"},
                                {"Z4", "Est", "M1", "S4", "1", 8, "2026-01-02T03:04:05.000000", "ok"}};
  for (const Attendu& a : attendus) {
    SCOPED_TRACE(a.iu);
    const Row z = zone(a.iu);
    EXPECT_EQ(z.value("nom").toString(), a.nom);
    EXPECT_EQ(z.value("idm").toString(), a.idm);
    EXPECT_EQ(z.value("id_suc").toString(), a.idSuc);
    EXPECT_EQ(z.value("status").toString(), a.status);
    EXPECT_EQ(z.value("id_enligne").toLongLong(), a.idEnLigne);
    EXPECT_EQ(z.value("date_creation").toString(), a.date);
    EXPECT_EQ(z.value("etat").toString(), a.etat);
    EXPECT_EQ(z.value("status_sync").toString(), a.etat);
  }
  // Two local zones plus the new Z3 and Z4. A fifth row would mean that the entry without a key
  // had been inserted.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT COUNT(*) AS n FROM zones_abonnes")
                .value(0)
                .value("n")
                .toInt(),
            4);
}

TEST_F(AbonnesServiceTest, PousseeDesZonesAvecLeServeurDEssai) {
  zoneLocale("Z1", "Nord");
  zoneLocale("Z2", "Ancienne", "1");  // deleted: it must reach the server too
  // A zone already on the server, from another branch of the same firm. The push also brings back
  // what the server holds, so it must appear here afterwards.
  import_essai::deposer(
      serveurEssai(), "zones_abonnes",
      {QJsonObject{{"iu", "ZA"}, {"nom", "Autre poste"}, {"id_suc", "S2"}, {"status", "0"}}}, "M1", "S2");
  // Failures merge nothing.
  for (const ComportementEssai& c :
       {ComportementEssai{.statut = 500, .corps = "x", .fois = 1},
        ComportementEssai{.statut = 200, .corps = "pas json", .fois = 1},
        ComportementEssai{.statut = 200, .corps = R"({"status":"error"})", .fois = 1}}) {
    // Set again at each turn because a behaviour serves one request. Z1 staying "no" shows that
    // nothing was acknowledged, and ZA staying absent that nothing was merged.
    serveurEssai().setComportement(cheminsEssai::kZones, c);
    attendre(AbonnesService::instance().syncZones("M1", "S1"));
    EXPECT_EQ(zone("Z1").value("etat").toString(), "no");
    EXPECT_TRUE(zone("ZA").isEmpty());
  }
  attendre(AbonnesService::instance().syncZones("M1", "S1"));
  const RequeteHttp r = serveurEssai().requetesRecues(cheminsEssai::kZones).last();
  EXPECT_EQ(r.valeur("action"), "sync_zones");
  // Compared as text, so the order of the keys counts too. The firm, the local state and the
  // server number are not part of a zone's entry.
  EXPECT_EQ(
      r.valeur("zones"),
      R"([{"nom":"Nord","iu":"Z1","id_suc":"S1","status":"0","date_creation":"2026-12-18T09:00:00.000000"},)"
      R"({"nom":"Ancienne","iu":"Z2","id_suc":"S1","status":"1","date_creation":"2026-12-18T09:00:00.000000"}])");
  EXPECT_EQ(zone("Z2").value("etat").toString(), "ok");
  // The acknowledgement must not bring a deleted zone back: it stays "1" once sent.
  EXPECT_EQ(zone("Z2").value("status").toString(), "1");
  EXPECT_GT(zone("Z1").value("id_enligne").toLongLong(), 0);
  EXPECT_EQ(zone("ZA").value("nom").toString(), "Autre poste");
  // A zone that comes from the server keeps its own branch and does not take the S1 of the call.
  EXPECT_EQ(zone("ZA").value("id_suc").toString(), "S2");
}

TEST_F(AbonnesServiceTest, UneZoneModifieePendantSonEnvoiResteAEnvoyer) {
  zoneLocale("Z1", "Nord");
  zoneLocale("Z2", "Sud");
  ComportementEssai retenu;
  // The answer is held back for as long as this flag is true. The test and the behaviour given to
  // the server share it, so clearing it here lets the answer go.
  retenu.retenue = std::make_shared<std::atomic<bool>>(true);
  retenu.fois = 1;
  serveurEssai().setComportement(cheminsEssai::kZones, retenu);
  bool fini = false;
  // The flag comes in as a parameter and not as a capture: a coroutine keeps its parameters in its
  // frame, whereas captures would die with this temporary lambda.
  auto t = [](bool* f) -> QCoro::Task<> {
    co_await AbonnesService::instance().syncZones("M1", "S1");
    *f = true;
  }(&fini);
  ASSERT_TRUE(attendreQue([this] { return !serveurEssai().requetesRecues(cheminsEssai::kZones).isEmpty(); }));
  // Only the name changes. `etat` was "no" before the edit and is "no" after it, so the state
  // alone cannot tell that the row differs from what was sent.
  semis(DatabaseService::instance()).update("zones_abonnes", {{"nom", "Nord-Est"}}, "iu = ?", {"Z1"});
  retenu.retenue->store(false);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(zone("Z1").value("nom").toString(), "Nord-Est");
  EXPECT_EQ(zone("Z1").value("etat").toString(), "no");
  // The number given by the server is kept even though the zone remains to be sent, and the
  // untouched Z2 is acknowledged as usual.
  EXPECT_GT(zone("Z1").value("id_enligne").toLongLong(), 0);
  EXPECT_EQ(zone("Z2").value("etat").toString(), "ok");

  attendre(AbonnesService::instance().syncZones("M1", "S1"));
  EXPECT_TRUE(
      serveurEssai().requetesRecues(cheminsEssai::kZones).last().valeur("zones").contains("Nord-Est"));
  // The second push carried the new name and nothing moved meanwhile, so the zone is settled at
  // last.
  EXPECT_EQ(zone("Z1").value("etat").toString(), "ok");
  EXPECT_EQ(zone("Z1").value("status_sync").toString(), "ok");
}

// The same bad answers are met in four ways: a deletion throws, a subscriber's lines come back
// empty, the register's list throws and the count falls to 0.
TEST_F(AbonnesServiceTest, LesQuatreFaconsDeLire) {
  auto& s = AbonnesService::instance();
  const abonnes::Contexte c{"M1", "S1"};
  struct Cas {
    const char* nom;
    ComportementEssai c;
    QString message;
  };
  const QList<Cas> cas{
      {"refus",
       {.statut = 200, .corps = R"({"status":"error","message":"Abonné inconnu"})", .fois = 1},
       "Exception: Abonné inconnu"},
      {"liste", {.statut = 200, .corps = "[1]", .fois = 1}, "Exception: Erreur API"},
      {"500 en HTML", {.statut = 500, .corps = "<b>panne</b>", .fois = 1}, ""}};
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    serveurEssai().setComportement(kApi, k.c);
    try {
      attendre(s.deleteAbonne(c, "1"));
      ADD_FAILURE() << "pas d'échec";
    } catch (const ErreurMeruva& e) {
      // An empty expected message means that a failure is required but its wording is not checked.
      if (!k.message.isEmpty()) {
        EXPECT_EQ(e.message(), k.message);
      }
    }
    // The deletion used up the behaviour, so it is set again for the reading, which must turn the
    // same failure into an empty list.
    serveurEssai().setComportement(kApi, k.c);
    EXPECT_TRUE(attendre(s.getPrestations(c, "A1", true)).isEmpty());
  }
  // A get_abonnes whose data is no list fails the register's load; the home count takes 0.
  serveurEssai().setComportement(kApi,
                                 {.statut = 200, .corps = R"({"status":"success","data":{}})", .fois = 2});
  // This call and the next take one each of the two bad answers prepared above.
  EXPECT_THROW(attendre(s.getAbonnes(c)), ErreurMeruva);
  EXPECT_EQ(attendre(s.compterAbonnes(c)), 0);

  // A server that never answers gives up at the time limit, on the fake clock.
  horloge::simulerDelais(true);
  // The answer would come after 60000 ms, far beyond the 15000 ms at which the request is made to
  // expire, so only the time limit can end it.
  serveurEssai().setComportement(kApi, {.delaiMs = 60000, .fois = 1});
  bool echec = false;
  auto t = supprimer(&echec);
  ASSERT_TRUE(expirerRequetes(15000));
  ASSERT_TRUE(attendreQue([&] { return echec; }));
}

TEST_F(AbonnesServiceTest, AbonnesEtPaiementsEnLigneSurLeServeurDEssai) {
  auto& s = AbonnesService::instance();
  const abonnes::Contexte c{"M1", "S1"};
  Row a{{"iu", "A1"},
        {"date_creation", "2026-12-18 09:00:00"},
        {"nom", "Zoé"},
        {"nombre_prestation", 3},
        {"cout_unit_prestation", 12.5},
        {"devise", "USD"},
        {"password", AbonnesService::hacherMotDePasse("1234")}};
  attendre(s.addAbonne(c, a));
  const RequeteHttp r = serveurEssai().requetesRecues(kApi).last();
  QStringList ordre;
  for (const auto& ch : r.champs) ordre << ch.first;
  // The row above has no category, phone, address, email or zone, yet those fields are sent as
  // well and keep their place.
  EXPECT_EQ(ordre, (QStringList{"action", "idm", "id_suc", "iu", "date_creation", "nom", "categorie",
                                "telephone", "adresse", "email", "nombre_prestation", "cout_unit_prestation",
                                "devise", "password", "zone"}));
  // The whole number 3 is written as a decimal, 3.0.
  EXPECT_EQ(r.valeur("nombre_prestation"), "3.0");
  EXPECT_EQ(r.valeur("cout_unit_prestation"), "12.5");
  const QJsonArray abonnes = attendre(s.getAbonnes(c));
  ASSERT_EQ(abonnes.size(), 1);
  EXPECT_GT(abonnes.first().toObject().value("id").toInteger(), 0);

  // Three lines of 10 USD, the oldest first: 25 USD settles two and lowers the third to 5.
  for (const char* jour : {"2026-12-01", "2026-12-02", "2026-12-03"})
    attendre(s.addPrestation(c, {{"iu", QString("L") + jour},
                                 {"iu_client", "A1"},
                                 {"nom_client", "Zoé"},
                                 {"date_operation", jour},
                                 {"heure_operation", "10:00"},
                                 {"montant", 10.0},
                                 {"devise", "USD"}}));
  abonnes::PaiementAbonne p{"A1",  "Zoé",    "0812", "2026-12-18",   "10:00",
                            "Awa", "a@x.cd", "Cash", {{"USD", 25.0}}};
  const QJsonObject rep = attendre(s.payAbonne(c, p));
  EXPECT_EQ(etapesRecues(serveurEssai().requetesRecues(kApi)).last().valeur("montants"), R"({"USD":25.0})");
  // The payment's key, taken from the first row of the answer; the deletion further down needs it.
  const QString iuVente = rep.value("data").toArray().first().toObject().value("iu").toString();
  // Reads the subscriber's lines from the server again at each call, paid ones included, and picks
  // one by its day. An unknown day gives an empty object.
  auto montantDe = [&](const QString& jour) {
    for (const QJsonValue& v : attendre(s.getPrestations(c, "A1", false)))
      if (v.toObject().value("date_operation").toString() == jour) return v.toObject();
    return QJsonObject{};
  };
  EXPECT_EQ(montantDe("2026-12-01").value("status_paie").toString(), "paid");
  EXPECT_EQ(montantDe("2026-12-02").value("status_paie").toString(), "paid");
  // 25 less 10 and 10 leaves 5, which comes off the last 10. That line stays pending for the other
  // 5, the only total still due.
  EXPECT_DOUBLE_EQ(montantDe("2026-12-03").value("montant").toDouble(), 5.0);
  const QJsonArray totaux = attendre(s.getPendingTotals(c));
  ASSERT_EQ(totaux.size(), 1);
  EXPECT_DOUBLE_EQ(totaux.first().toObject().value("total").toDouble(), 5.0);
  EXPECT_EQ(attendre(s.getPaiements(c, "A1", "2026-12-01", "2026-12-31")).size(), 1);
  // Deleting the payment puts everything back.
  attendre(s.deletePaiement(c, iuVente));
  EXPECT_DOUBLE_EQ(montantDe("2026-12-03").value("montant").toDouble(), 10.0);
  EXPECT_EQ(montantDe("2026-12-01").value("status_paie").toString(), "pending");
  EXPECT_TRUE(attendre(s.getPaiements(c, "A1", "2026-12-01", "2026-12-31")).isEmpty());
}

TEST_F(AbonnesServiceTest, IdentifiantsEtMotDePasse) {
  QSet<QString> vus;
  const QRegularExpression forme("^\\d{12}[A-Z0-9]{4}$");
  for (int i = 0; i < 2000; ++i) {
    const QString iu = AbonnesService::nouvelIu();
    EXPECT_TRUE(forme.match(iu).hasMatch()) << iu.toStdString();
    // Only the twelve digits are kept, so that the four characters at the end cannot hide a
    // repeated number.
    vus.insert(iu.left(12));
  }
  EXPECT_EQ(vus.size(), 2000);  // the twelve digits alone already differ
  EXPECT_TRUE(QRegularExpression("^\\d{13}\\d{4}$").match(AbonnesService::nouvelIuZone("M1")).hasMatch());

  const QString h = AbonnesService::hacherMotDePasse("1234");
  EXPECT_NE(h, AbonnesService::hacherMotDePasse("1234"));  // salted
  EXPECT_TRUE(AbonnesService::verifierMotDePasse("1234", h));
  EXPECT_FALSE(AbonnesService::verifierMotDePasse("1235", h));
  EXPECT_FALSE(AbonnesService::verifierMotDePasse("1234", "1234"));  // a clear text never confirms
  // Without a stored hash nothing is confirmed, not even an empty password.
  EXPECT_FALSE(AbonnesService::verifierMotDePasse("", ""));
}
}  // namespace

}  // namespace abonnesServiceTest
