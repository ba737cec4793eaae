/*
 * Runs the hospital uploads against a test server and compares three sides: the posted request,
 * the rows left in the database, and the notice, log and busy flag that result. Data goes from
 * semer into the local tables, through envoyer to the server, and is read back from the recorded
 * request through recu. Preferences, the last notice and the delay factor outlive a single upload,
 * so the fixture and helpers set them again. Failures are staged by giving a path its behaviour
 * before the upload starts.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "serveur_essai/endpoint_hopital.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"

class EnvoiHopitalTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "auto_sync_active=non"});
  }
  void TearDown() override {
    // The last failure case leaves the factor at 0.1; without this reset later tests would run
    // with shortened delays.
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  // Runs the upload from a screen whose busy flag it records.
  ResultatEnvoiManuel envoyer(const EnvoiHopital& e) {
    // The dash overwrites any earlier notice, so a test that expects no notice finds "—" and not a
    // leftover from the previous upload.
    Avis::info("—");
    return attendre(envoisHopital::envoyer(e, &_ecran, [this](bool oui) { _occupe << oui; }));
  }
  // The table name is concatenated because SQL cannot bind an identifier; the values are bound.
  // The key iu is built from table, firm, branch and status, so two rows of one table, firm and
  // branch need different statuses to get different keys: patientsM1S10 and patientsM1S11.
  static void semer(const QString& table, const QString& idm, const QString& idSuc, const QString& etat,
                    const QString& status = "0") {
    semis(DatabaseService::instance())
        .execute("INSERT INTO " + table + " (idm, id_suc, etat, status, iu) VALUES (?, ?, ?, ?, ?)",
                 {idm, idSuc, etat, status, table + idm + idSuc + status});
  }
  // A missing or malformed field parses to an empty array, so callers see a failed size check and
  // not a crash.
  static QJsonArray recu(const RequeteHttp& r, const QString& champ) {
    return QJsonDocument::fromJson(r.valeur(champ).toUtf8()).array();
  }
  QWidget _ecran;
  // Values in the order the callback received them. envoyer only appends, so a test that uploads
  // in a loop clears the list before each pass.
  QList<bool> _occupe;
};

// Only the length is used: an entry added here without a matching row in attendus stops the first
// test at its size check.
const EnvoiHopital* const kTousEnvoisHopital[] = {
    &envoisHopital::kPatients, &envoisHopital::kConsultations, &envoisHopital::kAdmissions,
    &envoisHopital::kMedecins, &envoisHopital::kPersonnels,    &envoisHopital::kChambres,
    &envoisHopital::kSoins,    &envoisHopital::kFactures,      &envoisHopital::kLitiges,
};

// Every row of the firm and branch, deleted ones included, goes in one post to the member's path and
// field; the local rows keep their etat (a care line's "archive" included).
TEST_F(EnvoiHopitalTest, ChaqueMembreEnvoieTouteLaTableDeLaSuccursaleSansRienMarquer) {
  // Each entry holds the upload, its local table, the server path and the form field. Table and
  // field can differ: admissionHopital is posted as admissions.
  const QList<std::tuple<const EnvoiHopital*, QString, QString, QString>> attendus = {
      {&envoisHopital::kPatients, "patients", "/meruva/mob/sync_patients.php", "patients"},
      {&envoisHopital::kConsultations, "consultations", "/meruva/mob/sync_consultations.php",
       "consultations"},
      {&envoisHopital::kAdmissions, "admissionHopital", "/meruva/mob/sync_admissions_hopital.php",
       "admissions"},
      {&envoisHopital::kMedecins, "medecins", "/meruva/mob/sync_medecins.php", "medecins"},
      {&envoisHopital::kPersonnels, "personnelsHopital", "/meruva/mob/sync_personnels_hopital.php",
       "personnels"},
      {&envoisHopital::kChambres, "chambresHopital", "/meruva/mob/sync_chambres_hopital.php", "chambres"},
      {&envoisHopital::kSoins, "soins", "/meruva/mob/sync_soins.php", "soins"},
      {&envoisHopital::kFactures, "facturepatient", "/meruva/mob/sync_factures_patient.php", "factures"},
      {&envoisHopital::kLitiges, "litigeHopital", "/meruva/mob/sync_litiges_hopital.php", "litiges"},
  };
  ASSERT_EQ(attendus.size(), std::size(kTousEnvoisHopital));
  for (const auto& [e, table, chemin, champ] : attendus) {
    SCOPED_TRACE(table.toStdString());
    semer(table, "M1", "S1", "archive");
    semer(table, "M1", "S1", "ok", "1");
    // These two rows each share just one key with M1/S1. A filter on the firm alone or on the
    // branch alone would post three rows instead of two.
    semer(table, "M1", "S2", "no");
    semer(table, "M2", "S1", "no");
    _occupe.clear();
    serveurEssai().oublierRequetes();
    const ResultatEnvoiManuel r = envoyer(*e);
    EXPECT_TRUE(r.envoye());
    EXPECT_EQ(_occupe, (QList<bool>{true, false}));
    EXPECT_EQ(Avis::dernier(), QString::fromUtf8(e->avis));
    const QList<RequeteHttp> requetes = serveurEssai().requetesRecues(chemin);
    // Asserted, not expected, because first() below needs a non-empty list.
    ASSERT_EQ(requetes.size(), 1);
    EXPECT_EQ(requetes.first().champ("idm"), "M1");
    EXPECT_EQ(requetes.first().champ("idsuc"), "S1");
    const QJsonArray lignes = recu(requetes.first(), champ);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes.at(0).toObject().value("etat").toString(), "archive");
    // Going through a variant accepts the status as the number 1 or as the text "1".
    EXPECT_EQ(lignes.at(1).toObject().value("status").toVariant().toString(), "1");
    EXPECT_TRUE(hopital_essai::dernierEnvoi(serveurEssai(), chemin.section('/', -1), "M1", "S1"));
    // The lowest id is the row seeded first, so "archive" must still be there after a successful
    // upload.
    EXPECT_EQ(DatabaseService::instance()
                  .rawQuery("SELECT etat FROM " + table + " WHERE idm = 'M1' AND id_suc = 'S1' ORDER BY id")
                  .value(0)
                  .value("etat")
                  .toString(),
              "archive");
  }
}

TEST_F(EnvoiHopitalTest, LesReelsPartentEnNombresEtNullEnNull) {
  semis(DatabaseService::instance())
      .execute(
          "INSERT INTO patients (nom, idm, id_suc, total_facture, iu) VALUES ('Kasongo', 'M1', 'S1', 12.5, "
          "NULL)");
  // A row stored before the write layer gave every row its key.
  semis(DatabaseService::instance()).execute("UPDATE patients SET iu = NULL WHERE nom = 'Kasongo'");
  envoyer(envoisHopital::kPatients);
  // value(0) gives an empty request when none arrived, which ends in an empty object and failed
  // expectations.
  const QJsonObject l =
      recu(serveurEssai().requetesRecues("/meruva/mob/sync_patients.php").value(0), "patients")
          .at(0)
          .toObject();
  EXPECT_TRUE(l.value("total_facture").isDouble());
  EXPECT_DOUBLE_EQ(l.value("total_facture").toDouble(), 12.5);
  // True only for an explicit JSON null; a field left out of the row would be undefined and fail
  // here.
  EXPECT_TRUE(l.value("iu").isNull());
  EXPECT_EQ(l.value("nom").toString(), "Kasongo");
  EXPECT_TRUE(l.value("id").isDouble());
}

// Without the preferences the firm and branch are empty texts: rows saved with "no" stay home.
TEST_F(EnvoiHopitalTest, SansPreferencesSeulesLesLignesAFirmeVideSontEnvoyees) {
  PreferencesStore::instance().remove("idm");
  PreferencesStore::instance().remove("idsuc");
  semer("medecins", "no", "no", "no");
  // Created before the upload so that the message logged during it is captured.
  CaptureJournal journal;
  EXPECT_EQ(envoyer(envoisHopital::kMedecins).issue, ResultatEnvoiManuel::Issue::Rien);
  EXPECT_TRUE(journal.contient("Aucune donnée à synchroniser !"));
  semer("medecins", "", "", "no");
  // The row goes; the firm's server keeps nothing that names no firm.
  const ResultatEnvoiManuel sansFirme = envoyer(envoisHopital::kMedecins);
  EXPECT_EQ(sansFirme.issue, ResultatEnvoiManuel::Issue::Refuse);
  EXPECT_EQ(sansFirme.message, "Compte introuvable");
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/sync_medecins.php").value(0);
  // The fallback "absent" tells a field posted empty from one not posted.
  EXPECT_EQ(r.champ("idm", "absent"), "");
  EXPECT_EQ(recu(r, "medecins").size(), 1);
}

// Each failure reaches the console only: no notice, the busy flag back off, nothing written locally.
TEST_F(EnvoiHopitalTest, LesEchecsVontALaConsoleSeulement) {
  const QString chemin = "/meruva/mob/sync_soins.php";
  // One staged failure: the server's behaviour, the delay factor, and the expected text. An empty
  // console leaves the wording open; the text must still be non-empty and logged.
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    double facteur;
    QString console;
  };
  const QList<Cas> cas = {
      {"HTTP 500", {.statut = 500, .corps = "{\"status\":\"success\"}"}, 1, "Erreur serveur : 500"},
      {"refus",
       {.statut = 200,
        .corps = "{\"status\":\"error\",\"message\":\"Compte suspendu\"}",
        .typeContenu = "application/json"},
       1,
       "Compte suspendu"},
      {"pas du JSON", {.statut = 200, .corps = "<html>panne</html>"}, 1, ""},
      // 10 s shrunk to 1 s; the answer, a success, comes after 11 s.
      {"réponse après 11 s", {.delaiMs = 1100}, 0.1, ""},
  };
  semer("soins", "M1", "S1", "archive");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    horloge::setFacteurDelais(c.facteur);
    // Drops the previous case's behaviour, so that each pass meets only its own.
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(chemin, c.comportement);
    _occupe.clear();
    CaptureJournal journal;
    const ResultatEnvoiManuel r = envoyer(envoisHopital::kSoins);
    EXPECT_FALSE(r.envoye());
    EXPECT_EQ(_occupe, (QList<bool>{true, false}));
    EXPECT_EQ(Avis::dernier(), "—");
    const QString texte = envoisHopital::texteEchec(r);
    EXPECT_FALSE(texte.isEmpty());
    EXPECT_TRUE(journal.contient(texte));
    if (!c.console.isEmpty()) {
      EXPECT_EQ(texte, c.console);
    }
  }
  EXPECT_EQ(DatabaseService::instance().rawQuery("SELECT etat FROM soins").value(0).value("etat").toString(),
            "archive");
}

// A screen closed while its upload travels gets neither the notice nor its flag.
TEST_F(EnvoiHopitalTest, UnEcranFermeEnRouteNeRecoitRien) {
  semer("patients", "M1", "S1", "no");
  // On the heap because it is deleted in mid-upload. The test calls the upload directly, since the
  // envoyer helper would wait for the end.
  auto* ecran = new QWidget;
  QList<bool> occupe;
  serveurEssai().setComportement("/meruva/mob/sync_patients.php", {.delaiMs = 300});
  Avis::info("—");
  auto tache = envoisHopital::envoyer(envoisHopital::kPatients, ecran, [&](bool oui) { occupe << oui; });
  // The flag going on proves the upload has started; the 300 ms answer delay leaves time to delete
  // the screen before the reply.
  attendreQue([&] { return !occupe.isEmpty(); });
  delete ecran;
  // The task still runs to its end and reports success; only the screen's callback and the notice
  // are dropped.
  EXPECT_TRUE(attendre(std::move(tache)).envoye());
  EXPECT_EQ(occupe, QList<bool>{true});
  EXPECT_EQ(Avis::dernier(), "—");
}
