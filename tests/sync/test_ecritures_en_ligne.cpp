#include <QJsonObject>

#include "clients/clients_service.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"

namespace {

class EcrituresEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("internet_only", "oui");
  }
  int compter(const QString& sql) {
    return serveurEssai().avecBase(
        [&](ConnexionSqlite& b) { return b.rawQuery(sql).first().first().toInt(); });
  }
};

// Every write route takes its write as an operation under a key: its answer lost (asked again by the
// device at once) and the whole call sent again later, it is one row on the server.
TEST_F(EcrituresEnLigne, UneEcritureDeChaqueRouteFaiteUneFoisParCle) {
  struct Route {
    const char* chemin;
    ChampsFormulaire etape;
    const char* compte;
  };
  const QList<Route> routes{
      {"/meruva/mob/api_clients.php",
       {{"action", "add_client"}, {"idm", "M1"}, {"id_suc", "S1"}, {"client", "Kanku"}, {"iu", "C1"}},
       "SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'clients' AND json_extract(donnees, '$.client') = "
       "'Kanku'"},
      {"/meruva/mob/api_approvision_caisse.php",
       {{"action", "add_approvision"},
        {"idm", "M1"},
        {"data", R"({"iu":"B1","montant":20,"devise":"USD","idm":"M1","id_suc":"S1","status":"0"})"}},
       "SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'approvisionner_caisse' AND iu = 'B1'"},
      {"/meruva/mob/api_appercu_ventes.php",
       {{"action", "insert_journalier"}, {"idm", "M1"}, {"idsuc", "S1"}, {"iu", "J1"}, {"montant", "5"}},
       "SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'journaliers' AND iu = 'J1'"},
      {"/meruva/mob/api_salle_sport_mobile.php",
       {{"action", "add_abonnement"},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"iu_abonne", "A1"},
        {"montant", "30"},
        {"devise", "USD"},
        {"iu", "AB1"}},
       "SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'abonnements_salle' AND json_extract(donnees, "
       "'$.iu_abonne') = 'A1' AND json_extract(donnees, '$.status') = '0'"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.chemin);
    perdreReponses({"operation"}, 1, true);
    const QJsonObject premiere =
        attendre(operationUnique::ecrire(r.chemin, {r.etape}, QStringLiteral("cle:") + r.chemin));
    serveurEssai().effacerComportements();
    EXPECT_TRUE(operationUnique::dejaFaite(premiere));
    EXPECT_TRUE(operationUnique::dejaFaite(
        attendre(operationUnique::ecrire(r.chemin, {r.etape}, QStringLiteral("cle:") + r.chemin))));
    EXPECT_EQ(compter(r.compte), 1);
  }
}

// A write with no key of its own (a new client: its key is minted at each try) cut with no answer at all:
// typed again, it finds the first one done and says so, where the route alone would refuse the name.
TEST_F(EcrituresEnLigne, UnClientAjouteSansReponsePuisRetapeUneFois) {
  const QString kMbuyi = QStringLiteral(
      "SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'clients' AND json_extract(donnees, '$.client') = "
      "'Mbuyi'");
  ClientsService service;
  ClientsService::Saisie s;
  s.nom = QStringLiteral("Mbuyi");
  s.tel = QStringLiteral("0810000000");
  perdreReponses({"operation"}, 2, true);
  try {
    attendre(service.ajouter(s));
    ADD_FAILURE() << "a lost answer taken for a success";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
  }
  serveurEssai().effacerComportements();
  EXPECT_EQ(attendre(service.ajouter(s)), ClientsService::Ajout::Ajoute);
  EXPECT_EQ(compter(kMbuyi), 1);
  // Done and shown: the same name typed again is a new client, which the route refuses.
  EXPECT_THROW(attendre(service.ajouter(s)), ErreurMeruva);
  EXPECT_EQ(compter(kMbuyi), 1);
}

// A route's save of a row a device pushed keeps the device's columns the route knows nothing of: what
// every device receives next is the whole row with the route's change.
TEST_F(EcrituresEnLigne, UneSauvegardeEnLigneGardeLesColonnesDuPoste) {
  const garde_entreprise_essai::Expediteur expediteur("M1");
  const QJsonObject poussee = serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::pousser(b, "clients", "M1", "S1",
                                  {{"iu", "C7"},
                                   {"client", "Kanku"},
                                   {"tel", "0990"},
                                   {"date_debut", "2025-01-15"},
                                   {"date_fin", "2025-04-01"},
                                   {"status", "0"}});
    lignes_poussees_essai::enregistrer(b, "clients_essai", "M1", "S1", {{"iu", "C7"}, {"tel", "0811"}});
    return QJsonDocument::fromJson(
               b.rawQuery("SELECT donnees FROM auto_sync_lignes WHERE tbl = 'clients' AND iu = 'C7'")
                   .value(0)
                   .value("donnees")
                   .toString()
                   .toUtf8())
        .object();
  });
  EXPECT_EQ(poussee.value("tel").toString(), "0811");
  EXPECT_EQ(poussee.value("client").toString(), "Kanku");
  EXPECT_EQ(poussee.value("date_debut").toString(), "2025-01-15");
  EXPECT_EQ(poussee.value("date_fin").toString(), "2025-04-01");
}

}  // namespace
