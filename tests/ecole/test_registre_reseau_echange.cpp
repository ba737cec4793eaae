// The local-network register's manual exchange of the branch's pupils with the firm's server (the
// stand-in on loopback): the export of every row and the import merged by code.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ecole_support.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"

class EchangeRegistreReseau : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    Pages::enregistrer("ApprenantsServeurScreen",
                       [](const QVariantMap&) { return new ApprenantsServeurScreen; });
  }
  void TearDown() override {
    Pages::retirer("ApprenantsServeurScreen");
    TestEcole::TearDown();
  }
  RegistreReseauScreen* ouvrir(Navigateur& nav) {
    nav.resize(900, 700);
    nav.show();
    return qobject_cast<RegistreReseauScreen*>(nav.push("ApprenantsServeurScreen"));
  }
};

TEST_F(EchangeRegistreReseau, LExportEnvoieChaqueLigneDeLaSuccursaleMemeSupprimee) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  attendre(e->envoiApprenants());
  // With no pupils to send, the export makes no request at all.
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_apprenants.php").isEmpty());
  semerLocal("apprenants", {{"nom", "Amani"}, {"code", "E1"}, {"tot_frais", 100.0}});
  semerLocal("apprenants", {{"nom", "Zola"}, {"code", "E2"}, {"status", "1"}});
  semerLocal("apprenants", {{"nom", "Ailleurs"}, {"code", "E3"}, {"id_suc", "S2"}});
  attendre(e->envoiApprenants());
  const auto r = serveurEssai().requetesRecues("/meruva/mob/sync_apprenants.php");
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r.first().valeur("idsuc"), "S1");
  const QJsonArray a = QJsonDocument::fromJson(r.first().valeur("apprenants").toUtf8()).array();
  // Of the three pupils seeded, E1 and E2 belong to S1 and are sent. E2 goes although its status
  // is "1", so that the server learns of the deletion, and E3 is left out because it belongs to
  // S2.
  ASSERT_EQ(a.size(), 2);
  EXPECT_EQ(a[1]["status"].toVariant().toString(), "1");
  // The amount must travel as a JSON number and not as quoted text.
  EXPECT_TRUE(a[0]["tot_frais"].isDouble());
  EXPECT_EQ(BarreMessage::dernier(), "Apprenants synchronisés en ligne avec succès !");
  EXPECT_FALSE(e->echangeEnCours());
}

TEST_F(EchangeRegistreReseau, LImportFusionneParCodeEtDitQuandIlNYARien) {
  Navigateur nav;
  auto* e = ouvrir(nav);
  attendre(e->recevoirApprenants());
  EXPECT_EQ(BarreMessage::dernier(), "Aucun apprenant trouvé");
  const qint64 id = DatabaseService::instance().insert("apprenants", {{"nom", "Ancien"},
                                                                      {"code", "E1"},
                                                                      {"idm", "M1"},
                                                                      {"id_suc", "S1"},
                                                                      {"etat", "oui"},
                                                                      {"ecole_provenance", "Lycée"}});
  // Renamed here and not yet sent: the server's older copy leaves it as it is.
  DatabaseService::instance().insert(
      "apprenants", {{"nom", "Baraka"}, {"code", "E2"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}});
  semerServeur("apprenants", {{"nom", "Amani"}, {"code", "E1"}, {"iu", "APP-1"}, {"tot_frais", 120.0}});
  semerServeur("apprenants", {{"nom", "Ancien nom"}, {"code", "E2"}, {"iu", "APP-2"}});
  semerServeur("apprenants", {{"nom", "Neema"}, {"code", "E9"}, {"iu", "APP-9"}, {"status", "1"}});
  attendre(e->recevoirApprenants());
  EXPECT_EQ(BarreMessage::dernier(), "Apprenants importés avec succès !");
  const Row maj = lignesLocales("SELECT * FROM apprenants WHERE code = 'E1'").value(0);
  // The same id shows that the row was updated in place and not deleted and inserted again. It
  // takes the server's name and total, while ecole_provenance, for which the server's row was
  // given no value, keeps "Lycée".
  EXPECT_EQ(maj.value("id").toLongLong(), id);
  EXPECT_EQ(maj.value("nom").toString(), "Amani");
  EXPECT_EQ(maj.value("etat").toString(), "ok");
  EXPECT_EQ(maj.value("ecole_provenance").toString(), "Lycée");
  EXPECT_DOUBLE_EQ(maj.value("tot_frais").toDouble(), 120);
  const Row neuf = lignesLocales("SELECT * FROM apprenants WHERE code = 'E9'").value(0);
  EXPECT_EQ(neuf.value("iu").toString(), "APP-9");
  EXPECT_EQ(neuf.value("status").toString(), "1");
  EXPECT_EQ(neuf.value("etat").toString(), "ok");
  const Row garde = lignesLocales("SELECT * FROM apprenants WHERE code = 'E2'").value(0);
  EXPECT_EQ(garde.value("nom").toString(), "Baraka");
  EXPECT_EQ(garde.value("etat").toString(), "no");
  // E1 was merged, E2 kept and E9 added, deleted status included, which makes three rows with no
  // duplicate code.
  EXPECT_EQ(lignesLocales("SELECT id FROM apprenants").size(), 3);

  PreferencesStore::instance().remove("idsuc");
  // The earlier imports already called this path, so the record is cleared first; the check below
  // then speaks only of the import tried without a branch.
  serveurEssai().oublierRequetes();
  attendre(e->recevoirApprenants());
  EXPECT_EQ(BarreMessage::dernier(), "Erreur : ID utilisateur ou succursale manquant !");
  EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/recuperer_apprenants.php").isEmpty());
}
