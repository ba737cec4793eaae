/*
 * Checks what DonneesFacture::chargerDonneesFacture gathers around an invoice before it is
 * printed. The tests seed sales and sector rows in a test database, run the loader through the
 * fixture's charger and compare the returned fields. Two further paths are covered: a terminal on
 * the local network that supplies the amount already paid, and an online mode where the test
 * server supplies the whole answer. Preferences, the clock and the loader's time-outs are shared
 * settings, so a test sets them before the call and puts shortened time-outs back afterwards.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <atomic>

#include "clients/credit_service.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "recus/donnees_facture.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
// Inserts one sale line that is valid for invoice data of M1 / S1, dated 10 December 2026, and
// returns what the insert gives back. A test names only the columns that matter to it.
qint64 vente(const QString& facture, const QVariantMap& champs = {}) {
  Row r{{"facture", facture},
        {"idm", "M1"},
        {"id_suc", "S1"},
        {"status", "0"},
        {"produit", "Savon"},
        {"qte", 1},
        {"pv", 10},
        {"tot_pv", 10},
        {"devise", "USD"},
        {"client", "Kabila"},
        {"date_operation", "2026-12-10"}};
  // A key already in the defaults is replaced and a new one, such as "remise", is added, so a
  // caller can also break a default on purpose, for example with status "1".
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    return semis(DatabaseService::instance()).insert("ventes", r);
  }
}

}  // namespace

// Fixture with an opened database, the school sector connected and the preferences set to the same
// M1 / S1 that vente writes; without that match the seeded lines would not be found.
class ContexteFacture : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    raccorderEcole();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    // The monthly total depends on this date: with the clock at 17 December 2026, a sale of 10
    // December counts and one of 30 November does not.
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Runs the asynchronous load to its end and returns the result; a failure comes out as the
  // ErreurMeruva that the tests catch. The order of arguments differs from the loader's, and "M1"
  // and "S1" are fixed here.
  static DonneesFacture charger(const QString& facture, const QString& secteur,
                                const QString& client = "Kabila", const QString& totCa = "non",
                                const QString& iup = {}) {
    return attendre(DonneesFacture::chargerDonneesFacture(client, facture, "M1", iup, "S1", secteur, totCa));
  }
};

TEST_F(ContexteFacture, LignesSansLesSupprimeesEtQuantiteDeVente) {
  // The sold quantity wins over "qte": 2 x 2.5 = 5, not 12 x 2.5 = 30.
  vente("F1", {{"qte", 12}, {"qte_vente", 2}, {"pv", 2.5}});
  // This line and the next must drop out: one by its status, the other by its branch.
  vente("F1", {{"status", "1"}});
  vente("F1", {{"id_suc", "S2"}});
  // Without "qte_vente" the plain quantity counts. The line total stays gross, 3 x 1000 = 3000,
  // with the discount of 100 not taken off.
  vente("F1", {{"qte", 3}, {"devise", "FC"}, {"pv", 1000}, {"remise", 100}});
  const auto c = charger("F1", "BOUTIQUE");
  // Fatal on purpose, since the checks below index into the list.
  ASSERT_EQ(c.produits.size(), 2);
  EXPECT_DOUBLE_EQ(c.produits[0]["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(c.produits[0]["total"].toDouble(), 5);
  EXPECT_DOUBLE_EQ(c.produits[1]["total"].toDouble(), 3000);
  EXPECT_EQ(c.produits[1]["devise"].toString(), "FC");
}

TEST_F(ContexteFacture, Ecole) {
  auto& db = DatabaseService::instance();
  db.insert("classes", {{"code", "C1"}, {"nom", "6e A"}});
  db.insert("sections", {{"code", "SE"}, {"nom", "Scientifique"}});
  db.insert("optionsEcole", {{"code", "O1"}, {"nom", "Biochimie"}});
  // "optiona" leads to the option's name, and "tot_frais" is the fallback amount for a fee that
  // the enrolment's scale does not list.
  db.insert("apprenants",
            {{"code", "MAT1"}, {"optiona", "O1"}, {"tot_frais", 300}, {"idm", "M1"}, {"id_suc", "S1"}});
  semis(db).insert(
      "inscriptions_ecole",
      {{"matricule", "MAT1"},
       {"annee_scolaire", "2026-2027"},
       {"idm", "M1"},
       {"id_suc", "S1"},
       {"status", "0"},
       {"frais_detail", R"([{"code":"MIN","libelle":"Minerval","montant":"120","devise":" usd "}])"}});
  db.insert("fraisAutres",
            {{"code", "TEN"}, {"montant", 40}, {"devise", "USD"}, {"idm", "M1"}, {"id_suc", "S9"}});
  // School sales reuse general columns: "barcode" holds the pupil's number, "operation" the school
  // year, "print_rired" the class code and "tableid" the section code. They must match the rows
  // seeded above.
  const QVariantMap ecole{
      {"barcode", "MAT1"}, {"operation", "2026-2027"}, {"print_rired", "C1"}, {"tableid", "SE"}};
  // Records one fee payment; "id_categorie" carries the fee code by which payments are grouped and
  // the scale is searched.
  auto frais = [&](const QString& facture, const QString& code, double montant, const QString& devise) {
    QVariantMap m = ecole;
    m["id_categorie"] = code;
    m["tot_pv"] = montant;
    m["devise"] = devise;
    vente(facture, m);
  };
  frais("E1", "MIN", 50, "USD");
  frais("E0", "MIN", 20, "");     // no currency: counted
  frais("E9", "MIN", 999, "FC");  // another currency: not counted
  frais("E2", "FRSC", 100, "FC");
  frais("E3", "TEN", 15, "USD");
  // The firm's currency differs from the scale's, so the "USD" expected for E1 can only come from
  // the scale.
  PreferencesStore::instance().setString("devise", "FC");

  auto c = charger("E1", "ECOLE");
  EXPECT_EQ(c.classeApprenant, "6e A");
  EXPECT_EQ(c.sectionApprenant, "Scientifique");
  EXPECT_EQ(c.optionApprenant, "Biochimie");
  EXPECT_DOUBLE_EQ(c.totalAPayer, 120);
  EXPECT_EQ(c.deviseFrais, "USD");
  // Payments are summed over the pupil's invoices for the same fee: 50 from E1 plus 20 from E0
  // makes 70, which leaves 120 - 70 = 50.
  EXPECT_DOUBLE_EQ(c.totalPaye, 70);
  EXPECT_DOUBLE_EQ(c.soldeFrais, 50);

  c = charger("E2", "ECOLE");  // not in the scale: the pupil's school fee, in the firm's currency
  EXPECT_DOUBLE_EQ(c.totalAPayer, 300);
  EXPECT_EQ(c.deviseFrais, "FC");
  EXPECT_DOUBLE_EQ(c.totalPaye, 100);

  c = charger("E3", "ECOLE");  // the fee is only defined in another branch
  EXPECT_DOUBLE_EQ(c.totalAPayer, 40);
  EXPECT_EQ(c.deviseFrais, "USD");
  EXPECT_DOUBLE_EQ(c.soldeFrais, 25);

  // A local-network client asks the serving terminal; a silent or failing one ends the build.
  ServeurHttp terminal;
  // The handler below captures these by reference. They are declared after the terminal and so
  // destroyed before it, which is why the handler must have finished by the end of the test.
  QByteArray recu;
  std::atomic<int> statut = 200;
  std::atomic<bool> retenir = true, lentFini = false;
  terminal.post("/totalPaye", [&](const RequeteHttp& r) {
    // -1 stands for a terminal that hangs. Once released, the handler still falls through to the
    // normal answer, though the client has stopped waiting.
    if (statut == -1) {
      // Silent until the client gave up.
      while (retenir && terminal.patienter(5)) {
      }
      lentFini = true;
    }
    recu = r.corps;
    return statut != 500 ? ReponseHttp::json(QJsonObject{{"totalPaye", 88}})
                         : ReponseHttp::texte("panne", statut);
  });
  terminal.demarrer();
  PreferencesStore::instance().setString("reseau_local", "oui");
  // The added slash checks that an address ending in one still reaches the "/totalPaye" route.
  PreferencesStore::instance().setString("server_url", terminal.adresse() + "/");
  c = charger("E1", "ECOLE");
  // The terminal's 88 replaces the 70 found locally, while the amount due still comes from the
  // scale: 120 - 88 = 32.
  EXPECT_DOUBLE_EQ(c.totalPaye, 88);
  EXPECT_DOUBLE_EQ(c.soldeFrais, 32);
  const QJsonObject envoye = QJsonDocument::fromJson(recu).object();
  EXPECT_EQ(envoye["categorie"].toString(), "MIN");
  EXPECT_EQ(envoye["operation"].toString(), "2026-2027");
  EXPECT_EQ(envoye["barcode"].toString(), "MAT1");
  EXPECT_EQ(envoye["idsuc"].toString(), "S1");
  // Shortened so that the hanging case ends quickly. The value is static and outlives the test,
  // hence the reset to 10000 below.
  DonneesFacture::delaiTotalPayeMs = 300;
  statut = 500;
  // A try block rather than EXPECT_THROW, because the message must be checked too: it joins the
  // HTTP status and the body.
  try {
    charger("E1", "ECOLE");
    ADD_FAILURE() << "attendu: erreur";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Erreur 500: panne");
  }
  statut = -1;
  EXPECT_THROW(charger("E1", "ECOLE"), ErreurMeruva);
  DonneesFacture::delaiTotalPayeMs = 10000;
  // Must come after the expected time-out: released earlier, the handler would answer 88 and no
  // error would be thrown.
  retenir = false;  // the slow answer ends before the terminal stops
  ASSERT_TRUE(
      attendreQue([&] { return lentFini.load(); }));  // lets the slow answer end before the terminal stops
}

TEST_F(ContexteFacture, PatientLocationCommandeEtTotalDuMois) {
  auto& db = DatabaseService::instance();
  semis(db).insert("patients", {{"iu", "P1"},
                                {"nom", "Mbuyi"},
                                {"date_naissance", "1990-01-02"},
                                {"adresse", "Limete"},
                                {"historique", "Allergie"},
                                {"total_facture", 100},
                                {"total_paye", 30},
                                {"idm", "M1"},
                                {"id_suc", "S1"}});
  // The patient is found by the identifier "P1" alone, the client name being empty. What remains
  // to pay is 100 - 30 = 70.
  auto c = charger("H1", "HOPITAL", "", "non", "P1");
  EXPECT_EQ(c.nomPatient, "Mbuyi");
  EXPECT_EQ(c.adressePatient, "Limete");
  EXPECT_EQ(c.detailsuPatient, "Allergie");
  EXPECT_DOUBLE_EQ(c.restepayerpatient, 70);

  // The order is tied to the invoice by "numero_ticket", and the rent payment below by "facture";
  // both use L1 so that a single load has to fill both groups of fields.
  semis(db).insert("clients", {{"numero_ticket", "L1"},
                               {"date_debut", "2026-12-01"},
                               {"montant", 500},
                               {"montant_paye", 200},
                               {"montant_restant", 300},
                               {"date_retrait", "2026-12-31"},
                               {"description", "Suite 4"},
                               {"idm", "M1"},
                               {"id_suc", "S1"}});
  semis(db).insert(
      "paiementloyer",
      {{"facture", "L1"}, {"mois", "Décembre"}, {"annee", "2026"}, {"idm", "M1"}, {"id_suc", "S1"}});
  c = charger("L1", "HOTEL");  // rental and customer order at once
  EXPECT_EQ(c.datedebut1, "2026-12-01");
  EXPECT_EQ(c.mois, "Décembre");
  EXPECT_EQ(c.annee, "2026");
  EXPECT_DOUBLE_EQ(c.montantRestant, 300);
  EXPECT_EQ(c.detailsup, "Suite 4");
  // Same ticket in another sector: the order amounts are still read, but the rental start date
  // stays empty.
  c = charger("L1", "PRESSING");
  EXPECT_EQ(c.datedebut1, "");
  EXPECT_DOUBLE_EQ(c.montant, 500);

  // Counts for 12 - 2 = 10 USD: the monthly total, unlike the line totals, is net of the discount.
  vente("T1", {{"tot_pv", 12}, {"remise", 2}});
  vente("T0", {{"date_operation", "2026-11-30"}, {"tot_pv", 1000}});
  {
    const proprietaires::PorteeEssai essai;
    // A daily entry with no currency is counted in the firm's currency, set to FC just below.
    db.insert("journaliers", {{"client", "Kabila"},
                              {"montant", 23000},
                              {"devise", ""},
                              {"status", "0"},
                              {"idm", "M1"},
                              {"id_suc", "S1"},
                              {"date_operation", "2026-12-17 09:30"}});
  }
  PreferencesStore::instance().setString("devise", "FC");
  c = charger("T1", "BOUTIQUE", "Kabila", "oui");
  EXPECT_EQ(c.totalCaParDevise, (QMap<QString, double>{{"USD", 10}, {"FC", 23000}}));
  // The single figure adds the amounts as they stand, 10 + 23000, without applying a rate.
  EXPECT_DOUBLE_EQ(c.totalCaClient, 23010);
  // With no client name there is nobody to total for, so the result is empty even though the total
  // was asked for.
  c = charger("T1", "BOUTIQUE", "", "oui");
  EXPECT_TRUE(c.totalCaParDevise.isEmpty());
  EXPECT_DOUBLE_EQ(c.totalCaClient, 0);
}

// With "internet_only" on, the data comes from the server's JSON. The answer mixes clean and
// untidy values to fix how each field is read.
TEST_F(ContexteFacture, EnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = DonneesFacture::kCheminImprimer;
  const QJsonObject reponse{
      {"status", "success"},
      {"produits", QJsonArray{QJsonObject{{"produit", "Pain"}, {"total", "1 500"}, {"devise", "FC"}}}},
      {"classeApprenant", "6e"},
      {"totalAPayer", 120},
      {"totalPaye", "30"},  // not a JSON number: 0
      {"deviseFrais", " usd "},
      {"totalCaParDevise", QJsonObject{{" usd ", "10,5"}, {"USD", 2}, {"", 9}}}};
  // The behaviour's fields are the delay in ms, the status, the body and the content type.
  serveurEssai().setComportement(chemin, {0, 200, QJsonDocument(reponse).toJson(), "application/json"});
  auto c = charger("F1", "ECOLE");
  ASSERT_EQ(c.produits.size(), 1);
  EXPECT_EQ(c.produits[0]["produit"].toString(), "Pain");
  EXPECT_EQ(c.classeApprenant, "6e");
  EXPECT_DOUBLE_EQ(c.totalAPayer, 120);
  EXPECT_DOUBLE_EQ(c.totalPaye, 0);
  EXPECT_EQ(c.deviseFrais, "USD");
  // Currency keys are trimmed and put in capitals before they are merged: 10.5 + 2 = 12.5 under
  // USD. The entry with an empty key is dropped. Decimal commas in text are accepted here, unlike
  // for "totalPaye".
  EXPECT_EQ(c.totalCaParDevise, (QMap<QString, double>{{"USD", 12.5}}));
  const auto requetes = serveurEssai().requetesRecues(chemin);
  ASSERT_FALSE(requetes.isEmpty());
  EXPECT_TRUE(requetes.last().champs.contains({"action", "get_facture_data"}));

  struct Cas {
    ComportementEssai comportement;
    QString erreur;
  };
  // In order: the server's own message, the default text when it sends none, an HTTP failure, and
  // a body that is not JSON.
  std::vector<Cas> echecs{
      {{0, 200, R"({"status":"error","message":"Facture inconnue"})", "application/json"},
       "Facture inconnue"},
      {{0, 200, R"({"status":"error"})", "application/json"}, "Erreur API imprimer"},
      {{0, 500, "oops"}, "HTTP 500"},
      {{0, 200, "<html>"}, "Reponse serveur invalide"},
  };
  // A hang ends at the time-out with its error too.
  DonneesFacture::delaiEnLigneMs = 300;
  // The server waits 2000 ms against a limit of 300 ms, so the client gives up first.
  echecs.push_back({{2000, 200, "{}"}, texteEchecServeur(EchecServeur::DelaiDepasse)});
  for (const auto& cas : echecs) {
    serveurEssai().setComportement(chemin, cas.comportement);
    // Created before the call, so that it is already listening when the error is logged.
    CaptureJournal journal;
    try {
      charger("F1", "BOUTIQUE");
      ADD_FAILURE() << cas.erreur.toStdString();
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), cas.erreur);
    }
    // The failure must be both thrown to the caller and logged, with the same text.
    EXPECT_TRUE(journal.contient("Erreur chargerDonneesFactureEnLigne: " + cas.erreur));
  }
  // The limit is static, so it is put back for the tests that follow.
  DonneesFacture::delaiEnLigneMs = 15000;
}
