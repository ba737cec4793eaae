/*
 * Runs the member and savings-balance pulls against a test server and checks what they insert,
 * update, keep back or refuse. The fixture opens the members screen over an empty membres table;
 * tests then seed server rows, start a pull and read the outcome from the last Avis message, the
 * local tables and the requests the server recorded. A member pull that succeeds goes on to
 * request the balances, and one that fails must stop before that request. Rows are matched on the
 * server's id, and a local row whose etat is 'no' is held back from the server's copy.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "banque_coop_support.h"
#include "core/serveur_client.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "secteurs/banque_coop/recevoir_membres_coopec.h"
#include "serveur_essai/endpoint_banque_coop.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/avis.h"

namespace receptionMembresTest {

namespace {
// kMembres serves to script a failure or a delay and to count member requests; kSoldes tells
// whether a member pull went on to the balances.
const QString kMembres = "/meruva/mob/recuperer_membresCoopec.php";
const QString kSoldes = "/meruva/mob/recuperer_soldes_epargneCoopec.php";
}  // namespace

class ReceptionCoopec : public TestBanqueCoop {
 protected:
  // The table is emptied before the screen is pushed, so its first load finds no member and the
  // counts in the messages start from zero. Waiting for that load keeps it from overlapping the
  // pull under test.
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    DatabaseService::instance().execute("DELETE FROM membres");
    _ecran = new MembresCoopecScreen;
    nav()->push(_ecran);
    attendreQue([this] { return !_ecran->enChargement(); });
  }
  // Takes raw JSON so that a test chooses each field's type, such as an id sent as text or as a
  // number, or leaves a field out.
  void membreServeur(const QString& json) {
    banque_coop_essai::servir(serveurEssai(), "membres", "M1", json);
  }
  void soldeServeur(const QString& json) { banque_coop_essai::servir(serveurEssai(), "soldes", "M1", json); }
  // Blocks until the member pull has ended and gives its result, false when it failed or was
  // refused.
  bool pull() { return attendre(recevoirCoopec::recevoirMembresEpargne(_ecran)); }
  MembresCoopecScreen* _ecran = nullptr;
};

// Six server rows meet two local ones. Ids 8 and 9 are inserted, 7 is updated, 12 is held back,
// and 10 and 11 are dropped because they do not name branch S1. That leaves 7, 8, 9 and 12.
TEST_F(ReceptionCoopec, NouveauxModifiesInchangesEtLignesIgnorees) {
  // A member edited on the device, then deleted, and sent: the pull brings the server's live copy back,
  // its account kept. One changed here and not yet sent keeps its values until its push.
  DatabaseService::instance().insert("membres", Row{{"tmp", "7"},
                                                    {"idm", "M1"},
                                                    {"idsuc", "S1"},
                                                    {"nom", "Ancien"},
                                                    {"compte", "LOCAL-7"},
                                                    {"delete_status", 1},
                                                    {"etat", "ok"}});
  DatabaseService::instance().insert("membres", Row{{"tmp", "12"},
                                                    {"idm", "M1"},
                                                    {"idsuc", "S1"},
                                                    {"nom", "Changé ici"},
                                                    {"delete_status", 0},
                                                    {"etat", "no"}});
  // Server id 12 matches the local tmp 12, whose etat is 'no', so "Copie ancienne" must not
  // replace "Changé ici".
  membreServeur(R"({"id":"12","idm":"M1","idsuc":"S1","nom":"Copie ancienne","delete_status":"0"})");
  // The numbers arrive here as text, and two fields must not be taken over: compte, since LOCAL-7
  // stays, and mdp, which is not to be stored.
  membreServeur(R"({"id":"7","idm":"M1","idsuc":"S1","nom":"Ilunga","compte":"SRV-7","paye":"12.5",)"
                R"("nbre_parts":"3","delete_status":"0","mdp":"motdepasse"})");
  membreServeur(R"({"id":8,"idm":"M1","idsuc":"S1","nom":"Kabongo","telephone":990000001,"paye":10})");
  // A delete_status that is not a number does not reject the member: the row is inserted with NULL
  // there.
  membreServeur(R"({"id":"9","idm":"M1","idsuc":"S1","nom":"Tshala","delete_status":"x"})");
  membreServeur(R"({"id":"10","idm":"M1","nom":"SansSuccursale"})");
  membreServeur(R"({"id":"11","idm":"M1","idsuc":"S2","nom":"AutreSuccursale"})");
  ASSERT_TRUE(pull());
  // Row 12 stays unsent through both pulls, so both messages end with this same suffix.
  const QString garde = ", 1 ligne(s) modifiée(s) sur ce poste gardée(s) jusqu'à leur envoi";
  EXPECT_EQ(Avis::dernier(), "Membres synchronisés : 2 nouveaux, 1 modifiés, 0 inchangés" + garde);
  // Compared as text, "12" would sort before "7". The cast gives 7, 8, 9, 12, which puts the
  // held-back row at index 3.
  const Rows rows = lignes("SELECT * FROM membres ORDER BY CAST(tmp AS INTEGER)");
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[3].value("nom").toString(), "Changé ici");
  EXPECT_EQ(rows[3].value("etat").toString(), "no");
  // Pulled rows must end as 'ok'; left at 'no', they would pass for local changes and be held back
  // at the next pull.
  for (int i : {0, 1, 2}) EXPECT_EQ(rows[i].value("etat").toString(), "ok") << i;
  EXPECT_EQ(rows[0].value("nom").toString(), "Ilunga");
  EXPECT_EQ(rows[0].value("compte").toString(), "LOCAL-7");
  EXPECT_EQ(rows[0].value("delete_status").toInt(), 0);
  EXPECT_EQ(rows[0].value("paye").toDouble(), 12.5);
  EXPECT_EQ(rows[0].value("nbre_parts").toInt(), 3);
  EXPECT_EQ(rows[1].value("montant").toDouble(), 0.0);
  EXPECT_TRUE(rows[2].value("delete_status").isNull());
  for (const Row& r : rows) EXPECT_TRUE(r.value("mdp").isNull());
  // A telephone sent as a number never equals the stored text.
  ASSERT_TRUE(pull());
  // Rows 7 and 9 now match the server and give the 2 unchanged, 8 counts as modified once more
  // because of its telephone, and 12 appears only in the suffix.
  EXPECT_EQ(Avis::dernier(), "Membres synchronisés : 0 nouveaux, 1 modifiés, 2 inchangés" + garde);
  EXPECT_EQ(lignes("SELECT id FROM membres").size(), 4);
  // The undeletable-status one stays hidden.
  _ecran->loadMembres();
  ASSERT_TRUE(attendreQue([this] { return !_ecran->enChargement(); }));
  // Rows 7, 8 and 12 are listed. Member 8 came with no delete_status at all and is shown, while 9,
  // whose status was unreadable, is not.
  EXPECT_EQ(_ecran->membres().size(), 3);
}

// An empty paye is fatal to the whole pull, unlike an unreadable delete_status. Member 1 is valid
// and comes first, yet it must not be left in the table.
TEST_F(ReceptionCoopec, UnPayeVideArreteToutAvantEcriture) {
  membreServeur(R"({"id":"1","idm":"M1","idsuc":"S1","nom":"A","paye":"5"})");
  membreServeur(R"({"id":"2","idm":"M1","idsuc":"S1","nom":"B","paye":""})");
  EXPECT_FALSE(pull());
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur lors de la synchronisation : "))
      << Avis::dernier().toStdString();
  EXPECT_TRUE(lignes("SELECT id FROM membres").isEmpty());
  EXPECT_TRUE(serveurEssai().requetesRecues(kSoldes).isEmpty());
}

// Account 1001 exists already and is modified, and 2001 is new. 2002 is skipped for its fractional
// id_produit and 2003 for its missing devise, without failing the pull. The table ends with 3
// rows: the two it had plus 2001.
TEST_F(ReceptionCoopec, SoldesCleIuFirmeSuccursale) {
  soldeServeur(R"({"id":"1001","idmemb":"345","id_produit":"4","idm":"M1","idsuc":"S1","devise":"USD",)"
               R"("solde":"650","depot":"500","compta":"7001","compta_principal":"37001",)"
               R"("compta_secondaire":"317001","compta_indiv":"3117001","categorie":"Epargne a vue"})");
  soldeServeur(R"({"id":"2001","idmemb":"999","id_produit":"4","idm":"M1","idsuc":"S1","devise":"FC"})");
  soldeServeur(R"({"id":"2002","idmemb":"999","id_produit":"4.5","idm":"M1","idsuc":"S1","devise":"FC"})");
  soldeServeur(R"({"id":"2003","idmemb":"999","id_produit":"4","idm":"M1","idsuc":"S1"})");
  // If 1001 were still marked 'no', it would be held back and the update to 650 could not be seen.
  DatabaseService::instance().execute("UPDATE solde_epargne SET etat = 'ok'");  // the seeded rows were sent
  ASSERT_TRUE(attendre(recevoirCoopec::recevoirSoldesEpargne(_ecran)));
  EXPECT_EQ(Avis::dernier(), "Soldes synchronisés : 1 nouveaux, 1 modifiés, 0 inchangés");
  EXPECT_EQ(compteDe("1001").value("solde").toDouble(), 650.0);
  EXPECT_EQ(compteDe("1001").value("etat").toString(), "ok");
  EXPECT_EQ(compteDe("2001").value("idmemb").toString(), "999");
  EXPECT_EQ(compteDe("2001").value("etat").toString(), "ok");
  EXPECT_TRUE(compteDe("2002").isEmpty());
  EXPECT_EQ(lignes("SELECT id FROM solde_epargne").size(), 3);
  ASSERT_TRUE(attendre(recevoirCoopec::recevoirSoldesEpargne(_ecran)));
  EXPECT_EQ(Avis::dernier(), "Soldes synchronisés : 0 nouveaux, 0 modifiés, 2 inchangés");
  // A balance changed here and not yet sent keeps its value until its push.
  DatabaseService::instance().execute("UPDATE solde_epargne SET solde = 700, etat = 'no' WHERE iu = '1001'");
  // The server still says 650. Account 2001 is the one unchanged row, and 1001 counts as kept, not
  // as modified.
  ASSERT_TRUE(attendre(recevoirCoopec::recevoirSoldesEpargne(_ecran)));
  EXPECT_EQ(Avis::dernier(),
            "Soldes synchronisés : 0 nouveaux, 0 modifiés, 1 inchangés, 1 ligne(s) modifiée(s) "
            "sur ce poste gardée(s) jusqu'à leur envoi");
  EXPECT_EQ(compteDe("1001").value("solde").toDouble(), 700.0);
}

// An empty list is a success with three zero counts, and the balances are still requested. The
// last message remains the members' one.
TEST_F(ReceptionCoopec, UneListeVideLanceQuandMemeLesSoldes) {
  ASSERT_TRUE(pull());
  EXPECT_EQ(serveurEssai().requetesRecues(kSoldes).size(), 1);
  EXPECT_EQ(Avis::dernier(), "Membres synchronisés : 0 nouveaux, 0 modifiés, 0 inchangés");
}

TEST_F(ReceptionCoopec, EchecsDuServeur) {
  // Each case pairs a server behaviour with the exact message expected. A refusal shows the
  // server's own text. A success without data is a failure here, whereas an empty list is not.
  const QList<EchecCoop> cas = {
      {"HTTP 500", {.statut = 500, .corps = "{}"}, 1, "Erreur serveur : 500."},
      {"refus",
       {.statut = 200,
        .corps = R"({"status":"error","message":"Compte suspendu"})",
        .typeContenu = "application/json"},
       1,
       "Compte suspendu"},
      {"sans données",
       {.statut = 200, .corps = R"({"status":"success"})", .typeContenu = "application/json"},
       1,
       "Aucun membre trouvé"},
      {"pas du JSON",
       {.statut = 200, .corps = "<html>panne</html>"},
       1,
       "Erreur lors de la synchronisation : " + texteEchecServeur(EchecServeur::ReponseIllisible)},
      {"sans réponse",
       {.delaiMs = 1000},
       0.01,
       "Erreur lors de la synchronisation : Délai d'attente de la requête dépassé"},
  };
  // With a valid member on offer, an empty table after a failure shows that the pull wrote
  // nothing, not that there was nothing to write.
  membreServeur(R"({"id":"1","idm":"M1","idsuc":"S1","nom":"A"})");
  for (const EchecCoop& c : cas) {
    SCOPED_TRACE(c.nom);
    preparer(c, kMembres);
    // Forgetting earlier requests makes the check on kSoldes speak for the current case alone.
    serveurEssai().oublierRequetes();
    EXPECT_FALSE(pull());
    EXPECT_EQ(Avis::dernier(), c.texte);
    EXPECT_TRUE(lignes("SELECT id FROM membres").isEmpty());
    EXPECT_TRUE(serveurEssai().requetesRecues(kSoldes).isEmpty());
    // The wait dialog has to be closed on the failure paths too.
    EXPECT_EQ(dialogue("attenteSynchronisation"), nullptr);
  }
}

TEST_F(ReceptionCoopec, SansSuccursaleRienNEstDemande) {
  // The branch is cleared after SetUp, and the pull must refuse before it sends any request.
  PreferencesStore::instance().setString("idsuc", "");
  EXPECT_FALSE(pull());
  EXPECT_EQ(Avis::dernier(), "Erreur : ID utilisateur ou succursale manquant !");
  EXPECT_TRUE(serveurEssai().requetesRecues(kMembres).isEmpty());
}

// The menu's entry runs the pull behind a wait; the list shows the new members only at its next reload.
TEST_F(ReceptionCoopec, ActualiserDepuisLeRegistre) {
  membreServeur(R"({"id":"1","idm":"M1","idsuc":"S1","nom":"Mbuyi","prenom":"Anne","civilite":"Mme"})");
  // The 300 ms delay, applied once, keeps the wait dialog up long enough to be found and captured.
  serveurEssai().setComportement(kMembres, {.delaiMs = 300, .fois = 1});
  _ecran->findChild<QAction*>("actualiser")->trigger();
  ASSERT_TRUE(attendreQue([] { return dialogue("attenteSynchronisation") != nullptr; }));
  capturerDeuxThemes(dialogue("attenteSynchronisation"), "synchronisation_membres");
  // The exact count: an earlier test may have left another count as the last message.
  ASSERT_TRUE(attendreQue(
      [] { return Avis::dernier() == "Membres synchronisés : 1 nouveaux, 0 modifiés, 0 inchangés"; }));
  // By the time the final message is out, the wait must already be closed.
  EXPECT_EQ(dialogue("attenteSynchronisation"), nullptr);
  EXPECT_TRUE(_ecran->membres().isEmpty());
  _ecran->loadMembres();
  ASSERT_TRUE(attendreQue([this] { return !_ecran->enChargement(); }));
  EXPECT_EQ(_ecran->membres().size(), 1);
}

}  // namespace receptionMembresTest
