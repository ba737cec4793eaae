#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/transport/transfert_manuel.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace transfertManuelTest {

namespace {
using G = IssueTransfert::Genre;

struct MembreCas {
  const MembreTransfert* m;
  const char* etat;     // send-mark column
  const char* colonne;  // one listed column set by a match
};
const MembreCas kMembres[] = {
    {&transfertManuel::kChauffeurs, "etat", "nom"},
    {&transfertManuel::kDestinations, "etat", "libelle"},
    {&transfertManuel::kSiegesEngins, "etat_sync", "occupant"},
    {&transfertManuel::kLocItems, "etat_sync", "designation"},
    {&transfertManuel::kLocContrats, "etat_sync", "nom_client"},
    {&transfertManuel::kPassagers, "etat", "telephone"},
};

const PeriodeTransfert kPeriode{QDate(2026, 12, 1), QDate(2026, 12, 18)};

std::optional<PeriodeTransfert> periodeDe(const MembreTransfert& m) {
  return m.periode ? std::optional<PeriodeTransfert>(kPeriode) : std::nullopt;
}

QString cheminTransfert(const char* debut, const MembreTransfert& m) {
  return QStringLiteral("/meruva/mob/") + debut + m.table + ".php";
}
}  // namespace

class TransfertManuelTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static void semer(const MembreCas& c, const QString& iu, const QString& etat, const QString& status = "0",
                    const QString& idSuc = "S1", const QString& date = "2026-12-18") {
    const QString table = c.m->table;
    Row r{{"iu", iu},         {"idm", "M1"},  {"id_suc", idSuc},
          {"status", status}, {c.etat, etat}, {c.colonne, "local"}};
    if (c.m->periode) r.insert("date_operation", date);
    semis(DatabaseService::instance()).insert(table, r);
  }
  static Row ligne(const MembreCas& c, const QString& iu) {
    const Rows r =
        DatabaseService::instance().rawQuery(QString("SELECT * FROM ") + c.m->table + " WHERE iu = ?", {iu});
    return r.isEmpty() ? Row{} : r.first();
  }
  void repondre(const QString& chemin, int statut, const QByteArray& corps) {
    ComportementEssai comp;
    comp.statut = statut;
    comp.corps = corps;
    comp.typeContenu = "application/json";
    serveurEssai().setComportement(chemin, comp);
  }
};

// Every member: an empty branch gets its toast and no request; deleted rows and rows of the period go,
// the other branch's and those outside the period stay; nothing is marked.
TEST_F(TransfertManuelTest, EnvoiDeChaqueMembre) {
  for (const MembreCas& c : kMembres) {
    SCOPED_TRACE(c.m->table);
    const IssueTransfert vide = attendre(transfertManuel::envoyer(*c.m, periodeDe(*c.m)));
    EXPECT_EQ(vide.genre, G::Toast);
    EXPECT_EQ(vide.texte, QString::fromUtf8(c.m->toastVide));
    EXPECT_TRUE(serveurEssai().requetesRecues(cheminTransfert("sync_", *c.m)).isEmpty());

    semer(c, "A", "no");
    semer(c, "B", "ok", "1");
    semer(c, "C", "no", "0", "S2");
    if (c.m->periode) semer(c, "D", "no", "0", "S1", "2026-11-30");
    const IssueTransfert r = attendre(transfertManuel::envoyer(*c.m, periodeDe(*c.m)));
    EXPECT_EQ(r.genre, G::Succes);
    EXPECT_EQ(r.texte, QString::fromUtf8(c.m->succesEnvoi));
    const RequeteHttp q = serveurEssai().requetesRecues(cheminTransfert("sync_", *c.m)).constLast();
    EXPECT_EQ(q.valeur("idm"), "M1");
    EXPECT_EQ(q.valeur("idsuc"), "S1");
    const QJsonArray envoyes = QJsonDocument::fromJson(q.valeur(c.m->champ).toUtf8()).array();
    QStringList ius;
    for (const QJsonValue& v : envoyes) ius << v.toObject().value("iu").toString();
    EXPECT_EQ(ius, (QStringList{"A", "B"}));
    EXPECT_EQ(ligne(c, "A").value(c.etat).toString(), "no");
    EXPECT_EQ(ligne(c, "B").value(c.etat).toString(), "ok");
  }
}

TEST_F(TransfertManuelTest, EnvoiRefuseOuEnErreur) {
  const MembreCas& c = kMembres[0];
  semer(c, "A", "no");
  const QString chemin = cheminTransfert("sync_", *c.m);
  struct Cas {
    int statut;
    QByteArray corps;
    QString texte;
  };
  const QList<Cas> cas = {
      {500, R"({"status":"success"})", "Erreur : Exception: Erreur serveur : 500"},
      {200, R"({"status":"error","message":"Refusé"})", "Erreur : Exception: Refusé"},
      {200, R"({"status":"error"})", "Erreur : Exception: Exception"},
  };
  for (const Cas& k : cas) {
    repondre(chemin, k.statut, k.corps);
    const IssueTransfert r = attendre(transfertManuel::envoyer(*c.m));
    EXPECT_EQ(r.genre, G::Echec);
    EXPECT_EQ(r.texte, k.texte);
  }
  repondre(chemin, 200, "<html>");
  EXPECT_TRUE(attendre(transfertManuel::envoyer(*c.m)).texte.startsWith("Erreur : "));
}

// A match changes only the member's columns; a local row still to send keeps its values; a new object is
// inserted without its id and without unknown keys; one transaction.
TEST_F(TransfertManuelTest, RecuFusionneChaqueMembre) {
  for (const MembreCas& c : kMembres) {
    SCOPED_TRACE(c.m->table);
    semer(c, "A", "ok");
    semer(c, "B", "no");
    const qint64 idA = ligne(c, "A").value("id").toLongLong();
    QJsonObject a{{"iu", "A"},      {"idm", "M1"},
                  {"id_suc", "S1"}, {c.colonne, "serveur"},
                  {"status", "0"},  {"date_operation", "2026-12-10"}};
    QJsonObject b = a;
    b["iu"] = "B";
    QJsonObject n = a;
    n["iu"] = "N";
    n["id"] = double(idA);  // an id taken locally by another row
    n["inconnue"] = "x";
    transport_essai::deposer(serveurEssai(), c.m->table, {a, b, n}, "M1", "S1");
    const IssueTransfert r = attendre(transfertManuel::recevoir(*c.m, periodeDe(*c.m)));
    EXPECT_EQ(r.genre, G::Succes) << r.texte.toStdString();
    EXPECT_EQ(r.texte, QString::fromUtf8(c.m->succesRecu));
    // A sent row takes the server's copy, one not yet sent keeps its own; none is marked to go back.
    const Row la = ligne(c, "A");
    EXPECT_EQ(la.value(c.colonne).toString(), "serveur");
    EXPECT_EQ(la.value(c.etat).toString(), "ok");
    EXPECT_EQ(la.value("idm").toString(), "M1");
    EXPECT_EQ(ligne(c, "B").value(c.colonne).toString(), "local");
    EXPECT_EQ(ligne(c, "B").value(c.etat).toString(), "no");
    const Row ln = ligne(c, "N");
    EXPECT_EQ(ln.value(c.colonne).toString(), "serveur");
    EXPECT_EQ(ln.value(c.etat).toString(), "ok");
    EXPECT_NE(ln.value("id").toLongLong(), idA);
    EXPECT_EQ(ligne(c, "A").value("id").toLongLong(), idA);
    if (c.m->periode) {
      const RequeteHttp q = serveurEssai().requetesRecues(cheminTransfert("recuperer_", *c.m)).constLast();
      EXPECT_EQ(q.valeur("date_debut"), "2026-12-01");
      EXPECT_EQ(q.valeur("date_fin"), "2026-12-18");
    }
  }
}

TEST_F(TransfertManuelTest, RecuContratSansDateOperationPrendAujourdhui) {
  const MembreCas& c = kMembres[4];
  semer(c, "A", "ok");
  transport_essai::deposer(
      serveurEssai(), "loc_contrats",
      {QJsonObject{{"iu", "A"}, {"idm", "M1"}, {"id_suc", "S1"}, {"date_operation", QJsonValue()}},
       QJsonObject{{"iu", "Z"}, {"idm", "M1"}, {"id_suc", "S1"}}},
      "M1", "S1");
  EXPECT_EQ(attendre(transfertManuel::recevoir(*c.m, std::nullopt)).genre, G::Succes);
  EXPECT_EQ(ligne(c, "A").value("date_operation").toString(), "2026-12-18");
  EXPECT_EQ(ligne(c, "Z").value("date_operation").toString(), "2026-12-18");
}

TEST_F(TransfertManuelTest, RecuEchecsEtReponsesSansDonnees) {
  const MembreCas& c = kMembres[1];
  const QString chemin = cheminTransfert("recuperer_", *c.m);
  semer(c, "A", "ok");
  struct Cas {
    int statut;
    QByteArray corps;
    QString texte;
    G genre;
  };
  const QList<Cas> cas = {
      {500, R"({"status":"success","data":[]})", "Erreur serveur : 500", G::Echec},
      {200, R"({"status":"success"})", "Aucune donnée", G::Echec},
      {200, R"({"status":"error","message":"Refusé"})", "Refusé", G::Echec},
      {200, R"({"status":"success","data":[]})", "Destinations importées avec succès !", G::Succes},
      {200, R"({"status":"success","data":"abc"})", "Erreur : type de 'data' invalide : liste attendue",
       G::Echec},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE((QString::fromUtf8(k.corps)).toStdString());
    repondre(chemin, k.statut, k.corps);
    const IssueTransfert r = attendre(transfertManuel::recevoir(*c.m));
    EXPECT_EQ(r.genre, k.genre);
    EXPECT_EQ(r.texte, k.texte);
  }
  // A body that is no JSON object is a failure, not an empty answer.
  for (const QByteArray& corps : {QByteArray("<html>"), QByteArray("[]")}) {
    repondre(chemin, 200, corps);
    const IssueTransfert r = attendre(transfertManuel::recevoir(*c.m));
    EXPECT_EQ(r.genre, G::Echec);
    EXPECT_TRUE(r.texte.startsWith("Erreur : ")) << r.texte.toStdString();
  }
  // A key that is no text stops the whole fetch: the row merged before it is rolled back.
  repondre(chemin, 200,
           R"({"status":"success","data":[{"iu":"A","idm":"M1","id_suc":"S1","libelle":"neuf"},)"
           R"({"iu":5,"idm":"M1","id_suc":"S1"}]})");
  const IssueTransfert r = attendre(transfertManuel::recevoir(*c.m));
  EXPECT_EQ(r.genre, G::Echec);
  EXPECT_TRUE(r.texte.startsWith("Erreur : ")) << r.texte.toStdString();
  EXPECT_EQ(ligne(c, "A").value("libelle").toString(), "local");
  EXPECT_EQ(ligne(c, "A").value("etat").toString(), "ok");

  PreferencesStore::instance().setString("idsuc", "");
  serveurEssai().oublierRequetes();
  const IssueTransfert manque = attendre(transfertManuel::recevoir(*c.m));
  EXPECT_EQ(manque.genre, G::Toast);
  EXPECT_EQ(manque.texte, "ID utilisateur ou succursale manquant !");
  EXPECT_TRUE(serveurEssai().requetesRecues(chemin).isEmpty());
}

TEST_F(TransfertManuelTest, EnvoiBiensCompteSesEnvoisEnCours) {
  semis(DatabaseService::instance()).insert("biens", {{"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}});
  ComportementEssai lent;
  lent.delaiMs = 300;
  serveurEssai().setComportement("/meruva/mob/sync_biens.php", lent);
  auto t1 = transfertManuel::envoiBiens();
  auto t2 = transfertManuel::envoiBiens();
  EXPECT_EQ(transfertManuel::enCours(), 2);
  EXPECT_TRUE(attendre(std::move(t1)));
  EXPECT_TRUE(attendre(std::move(t2)));
  EXPECT_EQ(transfertManuel::enCours(), 0);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/sync_biens.php").size(), 2);
}

}  // namespace transfertManuelTest
