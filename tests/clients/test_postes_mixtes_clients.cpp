// One device of the firm 100 % internet, the other normal: the customers and suppliers either writes are on
// the other after one reception, and the way back from all-online keeps what was written online.
#include <gtest/gtest.h>

#include "clients/clients_service.h"
#include "clients/fournisseurs_service.h"
#include "core/en_texte.h"
#include "core/serveur_client.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesClientsTest {

class PostesMixtesClients : public DeuxPostesCles {
 protected:
  // The device's live rows, as it holds them.
  static QStringList lignes(const char* sql) {
    QStringList l;
    for (const Row& r : base().rawQuery(QString::fromLatin1(sql)))
      l << r.value(QStringLiteral("l")).toString();
    return l;
  }
  static QStringList clients() {
    return lignes(
        "SELECT client || '|' || tel || '|' || CAST(ROUND(montant_restant * 100) AS INTEGER) AS l FROM "
        "clients "
        "WHERE status = '0' ORDER BY client");
  }
  static QStringList fournisseurs() {
    return lignes("SELECT nom || '|' || tel AS l FROM fournisseurs WHERE status = '0' ORDER BY nom");
  }
  // What a screen lists, by name, and the id it acts on.
  template <typename Lignes>
  static QHash<QString, Row> parNom(const Lignes& rows, const char* colonne) {
    QHash<QString, Row> h;
    for (const Row& r : rows) h.insert(enTexte::champ(r, colonne), r);
    return h;
  }
  static QStringList noms(const QHash<QString, Row>& h) {
    QStringList l = h.keys();
    l.sort();
    return l;
  }
};

// B, normal, has two customers; A, 100 % internet, lists them, renames one with a new telephone, removes
// the other, adds a third and puts a 25 debt on it: B holds that after one reception. B then renames the
// new one, and A, still online, lists it so; back to normal, A keeps it all.
TEST_F(PostesMixtesClients, LesClientsDUnPosteArriventALAutreDansLesDeuxModes) {
  poste(false, false);
  ClientsService service;
  for (const char* nom : {"Amani", "Bora"})
    ASSERT_EQ(
        attendre(service.ajouter({QLatin1String(nom), QStringLiteral("08") + QLatin1String(nom), {}, {}})),
        ClientsService::Ajout::Ajoute);
  synchroniser();

  poste(true, true);
  QHash<QString, Row> vus = parNom(attendre(service.charger()), "client");
  ASSERT_EQ(noms(vus), (QStringList{"Amani", "Bora"}));
  EXPECT_TRUE(attendre(service.modifier(vus["Amani"]["id"], {"Amani K", "0812", "", ""})).appliquee);
  attendre(service.supprimer(vus["Bora"]["id"]));
  ASSERT_EQ(attendre(service.ajouter({"Chiku", "0813", "", ""})), ClientsService::Ajout::Ajoute);
  vus = parNom(attendre(service.charger()), "client");
  ASSERT_EQ(noms(vus), (QStringList{"Amani K", "Chiku"}));
  attendre(service.ajuster(vus["Chiku"], 25));

  poste(false, false);
  recevoir();
  EXPECT_EQ(clients(), (QStringList{"Amani K|0812|0", "Chiku|0813|2500"}));
  const QVariant chiku =
      base().rawQuery("SELECT id FROM clients WHERE client = 'Chiku'").value(0).value("id");
  EXPECT_TRUE(attendre(service.modifier(chiku, {"Chiku M", "0813", "", ""})).appliquee);
  // The name A gave online is taken on B too.
  EXPECT_EQ(attendre(service.ajouter({"Amani K", "0899", "", ""})), ClientsService::Ajout::NomPris);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(noms(parNom(attendre(service.charger()), "client")), (QStringList{"Amani K", "Chiku M"}));
  // And the name B gave is taken online.
  EXPECT_THROW(attendre(service.ajouter({"Chiku M", "0898", "", ""})), ErreurMeruva);

  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(clients(), (QStringList{"Amani K|0812|0", "Chiku M|0813|2500"}));
}

// The same for the suppliers, B's removal included.
TEST_F(PostesMixtesClients, LesFournisseursDUnPosteArriventALAutreDansLesDeuxModes) {
  const auto service = [](bool enLigne) {
    FournisseursService s;
    s.contexte = {enLigne, QStringLiteral("M1"), QStringLiteral("S1")};
    return s;
  };
  poste(false, false);
  FournisseursService normal = service(false);
  for (const char* nom : {"Tissus Goma", "Sucre Kivu"})
    ASSERT_EQ(attendre(normal.ajouter({QLatin1String(nom), QLatin1String(nom).left(5), {}, {}})),
              FournisseursService::Doublon::Aucun);
  synchroniser();

  poste(true, true);
  FournisseursService enLigne = service(true);
  QHash<QString, Row> vus = parNom(attendre(enLigne.charger()), "nom");
  ASSERT_EQ(noms(vus), (QStringList{"Sucre Kivu", "Tissus Goma"}));
  attendre(enLigne.modifier(vus["Tissus Goma"]["id"], {"Tissus du Lac", "0970", "", ""}));
  attendre(enLigne.supprimer(vus["Sucre Kivu"]["id"]));
  attendre(enLigne.ajouter({"Ciment Est", "0971", "", ""}));
  // The name is a live supplier's, whoever wrote it.
  EXPECT_THROW(attendre(enLigne.ajouter({"Tissus du Lac", "0972", "", ""})), ErreurMeruva);

  poste(false, false);
  recevoir();
  EXPECT_EQ(fournisseurs(), (QStringList{"Ciment Est|0971", "Tissus du Lac|0970"}));
  vus = parNom(attendre(normal.charger()), "nom");
  attendre(normal.supprimer(vus["Ciment Est"]["id"]));
  attendre(normal.ajouter({"Huile Beni", "0973", "", ""}));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(noms(parNom(attendre(enLigne.charger()), "nom")), (QStringList{"Huile Beni", "Tissus du Lac"}));

  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(fournisseurs(), (QStringList{"Huile Beni|0973", "Tissus du Lac|0970"}));
}

// An older device, 100 % internet, adds a customer and a supplier without a key of its own: each is a
// row B holds after one reception, and its name stays taken online.
TEST_F(PostesMixtesClients, CeQuUnPosteAncienAjouteSansCleArriveAuPosteNormal) {
  poste(true, true);
  const auto poster = [](const QString& chemin, const ChampsFormulaire& champs) {
    const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(chemin, champs));
    return r.statutHttp == 200 && r.corps.contains("success");
  };
  const ChampsFormulaire firme{{QStringLiteral("idm"), QStringLiteral("M1")},
                               {QStringLiteral("id_suc"), QStringLiteral("S1")}};
  const ChampsFormulaire client =
      firme + ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("add_client")},
                               {QStringLiteral("client"), QStringLiteral("Amani")},
                               {QStringLiteral("tel"), QStringLiteral("0811")}};
  const ChampsFormulaire fournisseur =
      firme + ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("add")},
                               {QStringLiteral("nom"), QStringLiteral("Sucre Kivu")},
                               {QStringLiteral("tel"), QStringLiteral("0970")}};
  EXPECT_TRUE(poster(ClientsService::kCheminClients, client));
  EXPECT_TRUE(poster(FournisseursService::kChemin, fournisseur));
  EXPECT_FALSE(poster(ClientsService::kCheminClients, client));
  EXPECT_FALSE(poster(FournisseursService::kChemin, fournisseur));

  poste(false, false);
  recevoir();
  EXPECT_EQ(clients(), QStringList{"Amani|0811|0"});
  EXPECT_EQ(fournisseurs(), QStringList{"Sucre Kivu|0970"});
  EXPECT_TRUE(base().rawQuery("SELECT 1 FROM clients WHERE iu IS NULL OR iu = ''").isEmpty());
}

// A, normal but its engine off, adds a customer: the row its register posts at once is on B after one
// reception, and posted again it stays one row on the server.
TEST_F(PostesMixtesClients, LeClientEnvoyeAussitotArriveAuPosteNormal) {
  poste(true, false);
  PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  ClientsService service;
  ASSERT_EQ(attendre(service.ajouter({"Dala", "0815", "", ""})), ClientsService::Ajout::Ajoute);
  ASSERT_TRUE(attendreQue(
      [this] { return serveurEssai().requetesRecues(ClientsService::kCheminEnvoi).size() == 1; }));
  const QString iu =
      base().rawQuery("SELECT iu FROM clients WHERE client = 'Dala'").value(0).value("iu").toString();
  attendre(ClientsService::envoyerLigne(QVariant(), iu));
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), QStringLiteral("clients")), 1);

  poste(false, false);
  recevoir();
  EXPECT_EQ(clients(), QStringList{"Dala|0815|0"});
}

}  // namespace postesMixtesClientsTest
