/*
 * Runs consultation saves, further payments and bed admissions against a test database, then reads
 * the stored rows back to check what was written or left untouched. The fixture seeds the same
 * patient, rooms and beds before a test and freezes the clock, so dates and identifier prefixes
 * can be compared with literals. Writing calls go through attendre and return the new identifier,
 * invoice and status, which the tests use to find the rows. Some tests read chosen columns as Row
 * values, while others compare rows as SQL literals with a snapshot taken earlier. Refusals are
 * checked twice: by their message, and by counts or rows that have not moved.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "lignes_hopital.h"
#include "secteurs/hopital/historique_consultations.h"
#include "secteurs/hopital/sejour_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

// One clinic: a patient, two rooms, a free bed and an occupied one in the first, a free bed in the
// second, and a bed of another branch.
class SoinsPatientTest : public TestDonnees {
 protected:
  // The base must be open before anything is seeded. A test starts from these rows alone, so
  // counts of consultations and sales start at 0.
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // These values come back in the written rows: idm and idsuc as idm and id_suc, nom as user,
    // email as iduser or id_user. Changing one here breaks the literals expected further down.
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "email=agent@x.cd", "auto_sync_active=non"});
    // Identifiers begin with this instant, 20250130100000, and it is the day stored for the
    // consultation. A three-day stay from 30 January ends on 2 February, so the exit date also
    // crosses a month end.
    horloge::fixer(QDateTime(QDate(2025, 1, 30), QTime(10, 0, 0)));
    // The history starts empty so that the first entry can be compared alone, with no separator in
    // front of it.
    essaiHopital::marie({{"historique", ""}});
    for (const auto& [code, desc] : {std::pair{"C1", "Salle A"}, std::pair{"C2", "Salle B"}})
      essaiHopital::chambre(code, desc, 25);
    // The occupant "no" marks a free bed. L2 is held by P9 to provoke a refusal, and L4 is free
    // but belongs to branch S2, so it must not be offered with the beds of C1.
    for (const auto& [code, chambre, occupant, suc] :
         {std::tuple{"L1", "C1", "no", "S1"}, std::tuple{"L2", "C1", "P9", "S1"},
          std::tuple{"L3", "C2", "no", "S1"}, std::tuple{"L4", "C1", "no", "S2"}})
      essaiHopital::lit(code, chambre, occupant, {{"description", QString("Lit ") + code}, {"id_suc", suc}});
  }
  // The frozen clock is process-wide as far as the tests are concerned, so it is released here
  // rather than left to the next test.
  void TearDown() override {
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // Fills the medical fields and leaves type, room, bed, days and payment mode at their defaults,
  // for a test to set when it needs them. Cost and payment stay text because reading and refusing
  // them is part of what is tested.
  static SaisieConsultation saisie(const QString& cout, const QString& paye) {
    SaisieConsultation s;
    s.iuPatient = "P1";
    s.nom = "Kabila";
    s.prenom = "Marie";
    s.telephone = "0990";
    s.motif = "Fièvre";
    s.diagnostic = "Paludisme";
    s.traitement = "Coartem";
    s.examensCliniques = "GE+";
    s.observations = "RAS";
    s.cout = cout;
    s.paye = paye;
    return s;
  }
  // Queries the table again at each call. A Row kept from an earlier call still shows the old
  // state, so it must be fetched again after a save.
  static Row patient() { return essaiHopital::ligne("patients", "iu = ?", {"P1"}); }
  // The branch is part of the lookup, as bed codes are searched within S1 only.
  static Row lit(const QString& code) {
    return essaiHopital::ligne("admissionHopital", "code = ? AND id_suc = 'S1'", {code});
  }
};

// The payment status, the totals of the last consultation, and a sale line only when something is paid;
// a decimal comma is read.
TEST_F(SoinsPatientTest, StatutTotauxEtLigneDeVenteSelonLeMontantPaye) {
  // A payment above the cost is accepted here: 150 on 100 gives "Payé", whereas a further payment
  // through payer is bounded. With 0.29 on 0.3 one cent is missing, which is enough for
  // "Incomplet".
  const struct {
    const char* cout;
    const char* paye;
    const char* statut;
    double c, p;
    bool vente;
  } cas[] = {{"100", "0", "Non Payé", 100, 0, false},      {"100", "", "Non Payé", 100, 0, false},
             {"100", "40", "Incomplet", 100, 40, true},    {"100", "100", "Payé", 100, 100, true},
             {"100", "150", "Payé", 100, 150, true},       {"100,5", "100.50", "Payé", 100.5, 100.5, true},
             {"0.3", "0.29", "Incomplet", 0.3, 0.29, true}};
  // The database is not reset between cases, so sale lines pile up. The expected count goes 0, 0,
  // 1, 2, 3, 4, 5 over the seven cases.
  int ventes = 0;
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string(k.cout) + " / " + k.paye);
    const ConsultationEnregistree r = attendre(soinsPatient::enregistrerConsultation(saisie(k.cout, k.paye)));
    EXPECT_EQ(r.statut, k.statut);
    EXPECT_EQ(r.venteEcrite, k.vente);
    // Looked up by the returned identifier because the consultations of the earlier cases are
    // still in the table.
    const Row c = essaiHopital::ligne("consultations", "iu = ?", {r.iu});
    EXPECT_EQ(c.value("statut_paiement").toString(), k.statut);
    EXPECT_DOUBLE_EQ(c.value("cout_consultation").toDouble(), k.c);
    EXPECT_DOUBLE_EQ(c.value("montant_paye").toDouble(), k.p);
    EXPECT_EQ(c.value("catego").toString(), "no");
    EXPECT_EQ(c.value("status").toString(), "0");
    EXPECT_EQ(c.value("user").toString(), "Agent");
    EXPECT_EQ(c.value("iduser").toString(), "agent@x.cd");
    const Row p = patient();
    // The patient's totals are replaced at each consultation, not added up: after the third case
    // total_facture is 100, not 300.
    EXPECT_DOUBLE_EQ(p.value("total_facture").toDouble(), k.c);
    EXPECT_DOUBLE_EQ(p.value("total_paye").toDouble(), k.p);
    EXPECT_EQ(p.value("derniere_consultation").toString(), r.iu);
    if (k.vente) ++ventes;
    EXPECT_EQ(essaiHopital::nombre("ventes"), ventes);
  }
}

// The sale line shares its key with the consultation: iu, id_produit and barcode are all r.iu, and
// the invoice is "FS" followed by it.
TEST_F(SoinsPatientTest, LaLigneDeVentePorteLaConsultationEtLaFacture) {
  // Set before the save, since the sale line carries the currency in force at that moment. Without
  // this preference the line is stored with "FC", as the column-by-column test expects.
  PreferencesStore::instance().setString("devise", "USD");
  SaisieConsultation s = saisie("100", "40");
  s.mode = "Orange Money";
  const ConsultationEnregistree r = attendre(soinsPatient::enregistrerConsultation(s));
  // Only the prefix is compared, because what follows the second is what tells two saves of the
  // same second apart.
  EXPECT_TRUE(r.iu.startsWith("20250130100000"));
  EXPECT_EQ(r.facture, "FS" + r.iu);
  const Row v = essaiHopital::ligne("ventes", "iu = ?", {r.iu});
  const QList<std::pair<const char*, QVariant>> attendus = {
      {"produit", "Consultation"},
      {"id_produit", r.iu},
      {"barcode", r.iu},
      {"facture", r.facture},
      {"qte", 1},
      {"pv", 40},
      {"tot_pv", 40},
      {"pa", 0},
      {"tot_pa", 0},
      {"mois", "01"},
      {"annee", "2025"},
      {"id_categorie", "CONSULTATION"},
      {"nature", "CONSULTATION"},
      {"operation", "Sortie"},
      {"client", "Kabila Marie"},
      {"tel_client", "0990"},
      {"mode_paiement", "Orange Money"},
      {"date_operation", "2025-01-30"},
      {"user", "Agent"},
      {"id_user", "agent@x.cd"},
      {"idm", "M1"},
      {"id_suc", "S1"},
      {"status", "0"},
      {"remise", 0},
      {"devise", "USD"},  // the clinic's currency, never read as francs
  };
  // Both sides are turned into text, so an expected integer 40 matches a stored real 40.0. The
  // column name is printed on failure, as one loop covers the whole list.
  for (const auto& [col, val] : attendus) EXPECT_EQ(v.value(col).toString(), val.toString()) << col;
  EXPECT_EQ(essaiHopital::ligne("consultations", "iu = ?", {r.iu}).value("mode_paiement").toString(),
            "Orange Money");
  // Two saves within the same second still get their own identifiers.
  EXPECT_NE(attendre(soinsPatient::enregistrerConsultation(s)).iu, r.iu);
}

// What a consultation paid in part and a further payment on it leave, as stored: the consultation,
// the patient's row, the bed he is given and one sale line each; the further payment's line names no
// phone.
TEST_F(SoinsPatientTest, LaConsultationEtSonPaiementColonneParColonne) {
  using lignesStockees::rangees;
  essaiHopital::heureDesLignes(horloge::maintenant());
  SaisieConsultation s = saisie("100", "40");
  // An inpatient with room, bed and days makes a single save touch all four tables: consultation,
  // patient, bed and sale line.
  s.type = soinsPatient::kHospitalise;
  s.chambre = "C1";
  s.lit = "L1";
  s.jours = "3";
  s.mode = "Orange Money";
  s.medecin = "Dr Mbuyi";
  s.idMedecin = "D7";
  s.dateProchaine = "2025-02-06";
  s.heureProchaine = "09:00";
  // These snapshots must be read before the save, because the later comparisons use them as the
  // reference for the patient and the beds.
  const lignesStockees::Rangee patient = rangees("patients", "iu = 'P1'").value(0);
  const auto lits = rangees("admissionHopital");
  const ConsultationEnregistree r = attendre(soinsPatient::enregistrerConsultation(s));
  // Rows from rangees hold SQL literals: text in single quotes, 3 for an integer, 40.0 for a real,
  // NULL for no value. The quotes are added here so that the identifier compares equal, and a
  // number stored as text would show up as a difference.
  const QString iu = "'" + r.iu + "'";

  const lignesStockees::Rangee apres = rangees("patients", "iu = 'P1'").value(0);
  // Read from a stored row, so it already carries its quotes and is used below without adding any.
  // This stay identifier is also the event key expected in the consultation, the patient, the bed
  // and the sale line.
  const QString sejour = apres.value("iu_hospital");
  EXPECT_TRUE(sejour.startsWith("'UH20250130100000")) << sejour.toStdString();
  const auto consultation = rangees("consultations");
  // An assertion that stops the test, since the next statement indexes the first row.
  ASSERT_EQ(consultation.size(), 1);
  lignesStockees::attendre(consultation[0], "consultations",
                           {{"id_patient", "'P1'"},
                            {"nom", "'Kabila'"},
                            {"prenom", "'Marie'"},
                            {"idm", "'M1'"},
                            {"id_suc", "'S1'"},
                            {"iu", iu},
                            {"id_medecin", "'D7'"},
                            {"medecin", "'Dr Mbuyi'"},
                            {"heure_prochain", "'09:00'"},
                            {"date_consultation", "'2025-01-30'"},
                            {"motif_consultation", "'Fièvre'"},
                            {"antecedents", "''"},
                            {"symptomes", "''"},
                            {"examens_cliniques", "'GE+'"},
                            {"examens_physique", "''"},
                            {"diagnostic", "'Paludisme'"},
                            {"traitement", "'Coartem'"},
                            {"examens_complementaires", "''"},
                            {"type_consultation", "'Hospitalisé'"},
                            {"cout_consultation", "100.0"},
                            {"montant_paye", "40.0"},
                            {"statut_paiement", "'Incomplet'"},
                            {"mode_paiement", "'Orange Money'"},
                            {"observations", "'RAS'"},
                            {"telephone", "'0990'"},
                            {"user", "'Agent'"},
                            {"iduser", "'agent@x.cd'"},
                            {"prochaine_consultation", "'2025-02-06'"},
                            {"etat", "'no'"},
                            {"cle_evenement", sejour}});
  // The exit date is derived from the start and the days: 30 January plus 3 gives 2 February. The
  // history text is built with the same function as the save, since its exact wording is checked
  // in another test.
  lignesStockees::attendre(
      apres, "patients",
      {{"derniere_consultation", iu},
       {"type", "'Hospitalisé'"},
       {"total_paye", "40.0"},
       {"total_facture", "100.0"},
       {"historique", "'" + soinsPatient::entreeHistorique(QDate(2025, 1, 30), s, 100) + "'"},
       {"etat", "'no'"},
       {"date_sortie", "'2025-02-02'"},
       {"date_debut", "'2025-01-30'"},
       {"nbre_jours", "3"},
       {"code_lit", "'L1'"},
       {"code_chambre", "'C1'"},
       {"iu_hospital", sejour},
       {"cle_evenement", sejour}},
      patient);
  // Beds are paired by position with the earlier snapshot, so the sizes must match before the
  // loop. L1 alone may change; the other beds must be identical, including the free one in branch
  // S2.
  const auto litsApres = rangees("admissionHopital");
  ASSERT_EQ(litsApres.size(), lits.size());
  for (int i = 0; i < lits.size(); ++i)
    if (lits[i].value("code") == "'L1'")
      lignesStockees::attendre(litsApres[i], "admissionHopital",
                               {{"codepatient", "'P1'"},
                                {"nompatient", "'Kabila Marie'"},
                                {"date_debut", "'2025-01-30'"},
                                {"nombrejour", "3"},
                                {"date_sortie", "'2025-02-02'"},
                                {"iu_hospital", sejour},
                                {"cle_evenement", sejour},
                                {"etat", "'no'"}},
                               lits[i]);
    else
      EXPECT_EQ(litsApres[i], lits[i]);

  // The sale line of a consultation and of a payment on it, apart from their key, amount, mode and phone.
  const auto ligne = [&](const QString& cle, const QString& facture, const char* pv, const char* mode,
                         const char* telephone, const QString& evenement) {
    // ASSERT_EQ leaves only this lambda, so the test goes on after a wrong count, but l[0] is not
    // reached on an empty result.
    const auto l = rangees("ventes", "iu = '" + cle + "'");
    ASSERT_EQ(l.size(), 1);
    lignesStockees::attendre(l[0], "ventes",
                             {{"produit", "'Consultation'"},
                              {"id_produit", iu},
                              {"qte", "1.0"},
                              {"pa", "0.0"},
                              {"pv", pv},
                              {"mois", "'01'"},
                              {"annee", "'2025'"},
                              {"id_categorie", "'CONSULTATION'"},
                              {"facture", "'" + facture + "'"},
                              {"client", "'Kabila Marie'"},
                              {"date_operation", "'2025-01-30'"},
                              {"journee", "'2025-01-30'"},
                              {"heure", "'10:00'"},
                              {"remise", "0.0"},
                              {"tva", "0.0"},
                              {"user", "'Agent'"},
                              {"status", "'0'"},
                              {"idm", "'M1'"},
                              {"id_suc", "'S1'"},
                              {"tot_pa", "0.0"},
                              {"tot_pv", pv},
                              {"mode_paiement", mode},
                              {"tel_client", telephone},
                              {"operation", "'Sortie'"},
                              {"id_user", "'agent@x.cd'"},
                              {"iu", "'" + cle + "'"},
                              {"barcode", "'" + cle + "'"},
                              {"etat", "'no'"},
                              {"nature", "'CONSULTATION'"},
                              {"devise", "'FC'"},
                              {"cle_evenement", evenement}});
  };
  // The line written with the consultation carries the stay identifier as its event key, not its
  // own iu.
  ligne(r.iu, r.facture, "40.0", "'Orange Money'", "'0990'", sejour);
  EXPECT_EQ(essaiHopital::nombre("ventes"), 1);

  // Fresh snapshots, taken after the consultation and before the payment, so that the comparisons
  // below isolate what the payment alone changes.
  const lignesStockees::Rangee consultee = rangees("consultations").value(0);
  const lignesStockees::Rangee patientAvant = rangees("patients", "iu = 'P1'").value(0);
  // The fields are name, first name, consultation, patient, cost, amount and mode. The amount
  // "20,5" is added to the 40 already paid, giving 60.5, still under 100 and so still "Incomplet".
  const PaiementEnregistre p =
      attendre(soinsPatient::payer({"Kabila", "Marie", r.iu, "P1", 100, "20,5", "Airtel Money"}));
  // A further payment is an event of its own, set aside whole should the firm refuse it.
  ligne(p.iu, p.facture, "20.5", "'Airtel Money'", "NULL", "'" + p.iu + "'");
  EXPECT_EQ(essaiHopital::nombre("ventes"), 2);
  lignesStockees::attendre(rangees("patients", "iu = 'P1'").value(0), "patients",
                           {{"total_paye", "60.5"}, {"etat", "'no'"}}, patientAvant);
  lignesStockees::attendre(rangees("consultations").value(0), "consultations",
                           {{"montant_paye", "60.5"}, {"statut_paiement", "'Incomplet'"}, {"etat", "'no'"}},
                           consultee);
  // A payment concerns money only, so the beds must be exactly as the consultation left them.
  EXPECT_EQ(rangees("admissionHopital"), litsApres);
}

// Each event cut at its last row leaves every table as it was: the consultation at its sale line, the
// further payment at the consultation's totals.
TEST_F(SoinsPatientTest, CoupesALeurDerniereLigneNeLaissentRien) {
  auto& db = DatabaseService::instance();
  // Saved before any trigger exists, so the payment case has a real consultation to act on and the
  // tables compared are not empty.
  const ConsultationEnregistree payee = attendre(soinsPatient::enregistrerConsultation(saisie("100", "40")));
  // Reads the four tables whole at each call. Comparing everything also catches a changed column,
  // which a row count would miss.
  const auto tables = [] {
    QList<QList<lignesStockees::Rangee>> t;
    for (const char* n : {"consultations", "patients", "admissionHopital", "ventes"})
      t << lignesStockees::rangees(n);
    return t;
  };
  SaisieConsultation s = saisie("100", "40");
  s.type = soinsPatient::kHospitalise;
  s.chambre = "C1";
  s.lit = "L1";
  s.jours = "3";
  // The trigger decides how far an event gets before it fails. std::function is needed because the
  // two lambdas have different types and share one array; both capture by reference and run within
  // the loop.
  const struct {
    const char* cas;
    const char* panne;
    std::function<void()> evenement;
  } cas[] = {{"consultation", "BEFORE INSERT ON ventes",
              [&] { attendre(soinsPatient::enregistrerConsultation(s)); }},
             {"paiement", "BEFORE UPDATE ON consultations", [&] {
                attendre(soinsPatient::payer({"Kabila", "Marie", payee.iu, "P1", 100, "20", "Cash"}));
              }}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.cas);
    const auto avant = tables();
    // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger; earlier statements
    // of the same transaction stay until it is rolled back. The equality below therefore depends
    // on the whole event being rolled back.
    semis(db).execute(
        QString("CREATE TRIGGER panne %1 BEGIN SELECT RAISE(ABORT, 'disque plein'); END").arg(k.panne));
    EXPECT_THROW(k.evenement(), std::exception);
    // Dropped before the next case. Left in place, the trigger on ventes would stop the payment at
    // its sale line instead of at the consultation, and creating a second trigger of the same name
    // would fail.
    semis(db).execute("DROP TRIGGER panne");
    EXPECT_EQ(tables(), avant);
  }
}

// Two identical saves are enough here: the second must keep the first entry and put exactly one
// blank line between them.
TEST_F(SoinsPatientTest, LHistoriqueAjouteUneEntreeApresUneLigneVide) {
  // An empty field keeps its label, which leaves two spaces after "Examens complémentaires :". The
  // cost is written with a decimal, so "15000" becomes 15000.0.
  const QString entree =
      "✦ Date : 2025-01-30 ● Motif : Fièvre ● Examens : GE+ ● Diagnostic : Paludisme ● Traitement : Coartem "
      "● Examens complémentaires :  ● Observation: RAS ● Coût : 15000.0";
  attendre(soinsPatient::enregistrerConsultation(saisie("15000", "0")));
  EXPECT_EQ(patient().value("historique").toString(), entree);
  attendre(soinsPatient::enregistrerConsultation(saisie("15000", "0")));
  EXPECT_EQ(patient().value("historique").toString(), entree + "\n\n" + entree);
}

// A failing write in the middle leaves nothing behind, not even the consultation written first.
TEST_F(SoinsPatientTest, UneErreurForceeNeLaisseAucuneLigne) {
  semis(DatabaseService::instance())
      .execute("CREATE TRIGGER panne BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'panne'); END");
  // The payment must be above zero: with "0" no sale line is written, the trigger would never fire
  // and the save would succeed.
  EXPECT_THROW(attendre(soinsPatient::enregistrerConsultation(saisie("100", "40"))), std::exception);
  EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
  // "no" and the empty history are the values from before the save, so the patient's row was
  // restored along with the consultation.
  EXPECT_EQ(patient().value("derniere_consultation").toString(), "no");
  EXPECT_EQ(patient().value("historique").toString(), "");
}

// The form is filled again between attempts so that a single fault is present at a time. The
// missing-field message is general, while an unreadable amount is reported with its label and the
// text typed.
TEST_F(SoinsPatientTest, ChampsObligatoiresEtMontantIllisibleRefusesSansEcrire) {
  SaisieConsultation s = saisie("100", "0");
  s.diagnostic.clear();
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::enregistrerConsultation(s)); }),
            "Veuillez remplir les champs obligatoires.");
  s = saisie("100", "0");
  s.traitement.clear();
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::enregistrerConsultation(s)); }),
            "Veuillez remplir les champs obligatoires.");
  EXPECT_EQ(essaiHopital::refus<RefusHopital>(
                [&] { attendre(soinsPatient::enregistrerConsultation(saisie("cent", "0"))); }),
            "Coût de la consultation : « cent » n'est pas un nombre.");
  // One count after three refusals is enough, since a row left by any of them would make it differ
  // from 0.
  EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
  // Blanks count as text.
  s = saisie("100", "0");
  s.motif = " ";
  EXPECT_NO_THROW(attendre(soinsPatient::enregistrerConsultation(s)));
}

// A cost or payment that is no sum of money is refused before anything is written.
TEST_F(SoinsPatientTest, MontantsNegatifsOuAberrantsRefuses) {
  // The two oversized amounts fail differently. "9e22" is refused as not being a number because of
  // its exponent form, while "99 999 999 999 999" is read, spaces included, and then found too
  // high.
  const struct {
    const char *cout, *paye, *refus;
  } cas[] = {{"-100", "0", "Coût de la consultation : un montant ne peut pas être négatif."},
             {"100", "-40", "Montant payé : un montant ne peut pas être négatif."},
             {"9e22", "0", "Coût de la consultation : « 9e22 » n'est pas un nombre."},
             {"100", "99 999 999 999 999", "Montant payé : le montant est trop élevé."}};
  for (const auto& c : cas)
    EXPECT_EQ(essaiHopital::refus<RefusHopital>(
                  [&] { attendre(soinsPatient::enregistrerConsultation(saisie(c.cout, c.paye))); }),
              c.refus)
        << c.cout << " / " << c.paye;
  EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
  EXPECT_EQ(essaiHopital::nombre("ventes"), 0);
  // The readers refuse a negative value when called directly too, so the rule does not depend on
  // going through a consultation save.
  EXPECT_THROW(historiqueConsultations::lireMontant("-5", QStringLiteral("Montant payé")), RefusHopital);
  EXPECT_THROW(sejourHopital::lirePrix("-5"), RefusHopital);
}

// Room, bed and days count only for an inpatient; a bed taken meanwhile undoes the whole save.
TEST_F(SoinsPatientTest, LesReglesDuSejour) {
  // The steps share one database and one form, so their order matters: L1 is taken first, then an
  // outpatient save, a refused bed, refused days, and finally a stay without days.
  SaisieConsultation s = saisie("100", "0");
  s.type = "Hospitalisé";
  s.chambre = "C1";
  s.lit = "L1";
  s.jours = "3";
  attendre(soinsPatient::enregistrerConsultation(s));
  Row p = patient();
  EXPECT_EQ(p.value("code_chambre").toString(), "C1");
  EXPECT_EQ(p.value("code_lit").toString(), "L1");
  EXPECT_EQ(p.value("nbre_jours").toInt(), 3);
  EXPECT_EQ(p.value("date_debut").toString(), "2025-01-30");
  EXPECT_EQ(p.value("date_sortie").toString(), "2025-02-02");
  const QString sejour = p.value("iu_hospital").toString();
  EXPECT_TRUE(sejour.startsWith("UH20250130100000")) << sejour.toStdString();
  const Row l = lit("L1");
  EXPECT_EQ(l.value("codepatient").toString(), "P1");
  EXPECT_EQ(l.value("nompatient").toString(), "Kabila Marie");
  EXPECT_EQ(l.value("nombrejour").toInt(), 3);
  EXPECT_EQ(l.value("date_debut").toString(), "2025-01-30");
  EXPECT_EQ(l.value("date_sortie").toString(), "2025-02-02");
  EXPECT_EQ(l.value("iu_hospital").toString(), sejour);

  // Set back to outpatient with the hidden fields still filled: the stay and the beds stay as they are.
  s.type = "Ambulatoire";
  // L3 is free and 9 differs from the 3 already stored, so if an outpatient save read these fields
  // the change would be visible in the patient's row or in the bed.
  s.lit = "L3";
  s.jours = "9";
  attendre(soinsPatient::enregistrerConsultation(s));
  p = patient();
  // The patient's type does follow the last consultation, even though his room, bed and dates are
  // left alone.
  EXPECT_EQ(p.value("type").toString(), "Ambulatoire");
  EXPECT_EQ(p.value("code_lit").toString(), "L1");
  EXPECT_EQ(p.value("nbre_jours").toInt(), 3);
  EXPECT_EQ(p.value("date_sortie").toString(), "2025-02-02");
  EXPECT_EQ(lit("L3").value("codepatient").toString(), "no");

  // L2 is held by P9. The refusal must take back the consultation of the same save, so the last
  // consultation is noted first and compared afterwards.
  s.type = "Hospitalisé";
  s.lit = "L2";
  const QString derniere = p.value("derniere_consultation").toString();
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::enregistrerConsultation(s)); }),
            "Lit déjà occupé.");
  EXPECT_EQ(patient().value("derniere_consultation").toString(), derniere);
  EXPECT_EQ(lit("L2").value("codepatient").toString(), "P9");
  // The two are the inpatient and the outpatient saves; the one refused for its bed has left no
  // row.
  EXPECT_EQ(essaiHopital::nombre("consultations"), 2);

  // Days that are no whole number from 0 are refused, nothing written; no days at all is 0 and today.
  s.lit = "L3";
  // "2,5" would be a valid amount of money, but days must be whole, so the decimal comma is
  // refused here. The bed is free at this point, which leaves the days as the reason for the
  // refusal.
  for (const char* jours : {"deux", "-3", "2,5"}) {
    s.jours = jours;
    EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::enregistrerConsultation(s)); }),
              QString::fromUtf8("Nombre de jours : un nombre entier de 0 à 99 999 est attendu."))
        << jours;
  }
  EXPECT_EQ(essaiHopital::nombre("consultations"), 2);
  s.jours.clear();
  attendre(soinsPatient::enregistrerConsultation(s));
  EXPECT_EQ(patient().value("nbre_jours").toInt(), 0);
  EXPECT_EQ(lit("L3").value("date_sortie").toString(), "2025-01-30");
}

// Suggestions are not limited to the current company: rows of M2 and M3 are found while M1 is
// connected. Case is ignored in the match, and repeated texts are kept, so "Palpitations" comes
// back twice.
TEST_F(SoinsPatientTest, SuggestionsDeToutesLesEntreprisesEtColonnesPermises) {
  auto& db = DatabaseService::instance();
  for (const auto& [motif, idm] : {std::pair{"Palpitations", "M1"}, std::pair{"palpitations", "M2"},
                                   std::pair{"Palpitations", "M3"}, std::pair{"Toux", "M1"}})
    semis(db).insert("consultations", {{"motif_consultation", motif}, {"idm", idm}, {"status", "1"}});
  EXPECT_EQ(soinsPatient::searchInDatabase("motif_consultation", "pal"),
            (QStringList{"Palpitations", "palpitations", "Palpitations"}));
  // An empty text gives no suggestion instead of matching every row.
  EXPECT_TRUE(soinsPatient::searchInDatabase("motif_consultation", "").isEmpty());
  EXPECT_EQ(soinsPatient::colonnesRecherche().size(), 9);
  // A column name cannot be a bound SQL parameter, so it is accepted only from a fixed list. Being
  // a real column is not enough: nom exists in consultations and is still refused.
  EXPECT_THROW(soinsPatient::searchInDatabase("nom", "a"), ErreurMeruva);
  EXPECT_THROW(soinsPatient::searchInDatabase("motif_consultation) OR 1=1 --", "a"), ErreurMeruva);
}

TEST_F(SoinsPatientTest, LesPickersOffrentLesLitsLibresDeLaChambre) {
  // Keeps the order of the rows returned, so the comparisons below check the sorting as well as
  // the content.
  const auto codes = [](const Rows& r) {
    QStringList c;
    for (const Row& l : r) c << l.value("code").toString();
    return c;
  };
  // C1 has three beds, but L2 is occupied and L4 is in another branch, which leaves L1. An empty
  // room code lifts the room filter and adds L3 from C2.
  EXPECT_EQ(codes(soinsPatient::litsLibres("C1")), QStringList{"L1"});
  EXPECT_EQ(codes(soinsPatient::litsLibres("")), (QStringList{"L1", "L3"}));
  EXPECT_EQ(codes(soinsPatient::chambres()), (QStringList{"C1", "C2"}));
}

// Earlier payments count against the cost; the bound and the status are compared in cents.
TEST_F(SoinsPatientTest, PaiementsSuccessifsBorneEtStatutEnCentimes) {
  // The small amounts show why cents are needed. As doubles, 0.1 + 0.2 is slightly above 0.3 and
  // would be refused as too much, while 0.7 + 0.1 is slightly below 0.8 and would stay
  // "Incomplet". In cents they are 10 + 20 = 30 and 70 + 10 = 80.
  const struct {
    const char* cout;
    const char* avant;
    const char* montant;
    const char* refus;  // empty when accepted
    const char* statut;
    double total;
  } cas[] = {
      {"100", "40", "60", "", "Payé", 100},
      {"100", "40", "20", "", "Incomplet", 60},
      {"100", "40", "100", "Le montant payé ne peut pas dépasser le coût de la consultation (reste : 60).",
       "", 0},
      {"100", "0", "150", "Le montant payé ne peut pas dépasser le coût de la consultation (reste : 100).",
       "", 0},
      {"0.3", "0.1", "0.2", "", "Payé", 0.3},
      {"0.8", "0.7", "0.1", "", "Payé", 0.8},
      {"100", "40", "0", "Veuillez saisir le montant — Montant : le montant doit dépasser zéro.", "", 0},
      {"100", "40", "-5", "Veuillez saisir le montant — Montant : un montant ne peut pas être négatif.", "",
       0},
      {"100", "40", "", "Veuillez saisir le montant — Montant : montant requis.", "", 0},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string(k.cout) + " " + k.avant + " " + k.montant);
    const ConsultationEnregistree c =
        attendre(soinsPatient::enregistrerConsultation(saisie(k.cout, k.avant)));
    // Before any further payment, the amount already paid is the one given with the consultation
    // itself.
    EXPECT_DOUBLE_EQ(soinsPatient::dejaPaye(c.iu), c.paye);
    // Counted again for each case, because earlier cases leave their sale lines and a first
    // payment of 0 adds none.
    const int ventes = essaiHopital::nombre("ventes");
    SaisiePaiement s{"Kabila", "Marie", c.iu, "P1", c.cout, k.montant, "Orange Money"};
    // Tests the first character: an empty message means the payment is accepted. On a refusal the
    // status and total of the case are placeholders and are not looked at.
    if (*k.refus) {
      EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::payer(s)); }), k.refus);
      EXPECT_EQ(essaiHopital::nombre("ventes"), ventes);
      continue;
    }
    const PaiementEnregistre r = attendre(soinsPatient::payer(s));
    EXPECT_EQ(r.statut, k.statut);
    EXPECT_DOUBLE_EQ(r.totalPaye, k.total);
    EXPECT_EQ(r.facture, "FS" + r.iu);
    EXPECT_NE(r.iu, c.iu);
    const Row v = essaiHopital::ligne("ventes", "iu = ?", {r.iu});
    // The sale line has its own identifier, so id_produit is what links the payment to its
    // consultation.
    EXPECT_EQ(v.value("id_produit").toString(), c.iu);
    EXPECT_EQ(v.value("mode_paiement").toString(), "Orange Money");
    EXPECT_TRUE(v.value("tel_client").isNull());
    // The line carries this payment alone, 20 and not the running total of 60. Both sides pass
    // through the same reader, so the way the number is written does not matter.
    EXPECT_EQ(lecteurNombre::lire(v.value("pv").toString()), lecteurNombre::lire(k.montant));
    // The patient's total matches the consultation's because each case has just saved a new
    // consultation, which reset the patient's totals.
    EXPECT_DOUBLE_EQ(patient().value("total_paye").toDouble(), k.total);
    const Row cons = essaiHopital::ligne("consultations", "iu = ?", {c.iu});
    EXPECT_DOUBLE_EQ(cons.value("montant_paye").toDouble(), k.total);
    EXPECT_EQ(cons.value("statut_paiement").toString(), k.statut);
  }
}

// The patient exists but the consultation does not, so the payment has no consultation to update.
// It must fail as a whole: no sale line, and nothing added to the patient's total.
TEST_F(SoinsPatientTest, UnPaiementSansConsultationNeLaisseRien) {
  SaisiePaiement s{"Kabila", "Marie", "inconnue", "P1", 100, "10", "Cash"};
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([&] { attendre(soinsPatient::payer(s)); }),
            "Échec de la mise à jour du paiement");
  EXPECT_EQ(essaiHopital::nombre("ventes"), 0);
  EXPECT_DOUBLE_EQ(patient().value("total_paye").toDouble(), 0);
}

// The fields are patient, name, first name, room, bed, days and start date. The refusals come
// first, while L1 is still free, and the accepted admission comes last because it takes that bed.
TEST_F(SoinsPatientTest, AdmissionDesDeuxLignesOuRien) {
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([] {
              attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "C1", "L1", "3", ""}));
            }),
            "Tous les champs sont requis!");
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([] {
              attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "", "L1", "3", "2025-01-30"}));
            }),
            "Tous les champs sont requis!");
  // A bed taken since it was offered, or a patient gone: neither row changes.
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([] {
              attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "C1", "L2", "3", "2025-01-30"}));
            }),
            "Lit déjà occupé.");
  // The patient is valid here and only the bed is refused, so his row is the one that could have
  // been half written.
  EXPECT_EQ(patient().value("code_lit").toString(), "no");
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([] {
              attendre(soinsPatient::admettre({"P404", "X", "Y", "C1", "L1", "3", "2025-01-30"}));
            }),
            "Dossier du patient introuvable.");
  // The opposite case: the bed is free and the patient unknown, so it is the bed that must not
  // stay assigned.
  EXPECT_EQ(lit("L1").value("codepatient").toString(), "no");

  // "-3" days is no stay: refused, not saved as 0.
  EXPECT_EQ(essaiHopital::refus<RefusHopital>([] {
              attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "C1", "L1", "-3", "2025-01-30"}));
            }),
            QString::fromUtf8("Nombre de jours : un nombre entier de 0 à 99 999 est attendu."));
  EXPECT_EQ(lit("L1").value("codepatient").toString(), "no");

  // The exit counts from the chosen start, in both rows.
  attendre(soinsPatient::admettre({"P1", "Kabila", "Marie", "C1", "L1", "3", "2025-01-30"}));
  // Both rows are read after the admission and must agree on bed, days, exit date and stay
  // identifier, since the stay is stored on each side.
  const Row p = patient(), l = lit("L1");
  EXPECT_EQ(p.value("code_chambre").toString(), "C1");
  EXPECT_EQ(p.value("code_lit").toString(), "L1");
  EXPECT_EQ(p.value("nbre_jours").toInt(), 3);
  EXPECT_EQ(p.value("date_debut").toString(), "2025-01-30");
  EXPECT_EQ(p.value("date_sortie").toString(), "2025-02-02");
  EXPECT_EQ(p.value("etat").toString(), "no");
  EXPECT_TRUE(p.value("iu_hospital").toString().startsWith("UH"));
  EXPECT_EQ(l.value("iu_hospital").toString(), p.value("iu_hospital").toString());
  EXPECT_EQ(l.value("codepatient").toString(), "P1");
  EXPECT_EQ(l.value("nompatient").toString(), "Kabila Marie");
  EXPECT_EQ(l.value("date_sortie").toString(), "2025-02-02");
  EXPECT_EQ(l.value("nombrejour").toInt(), 3);
  // L1 was the only bed offered in C1, so the list is now empty: L2 is still held by P9 and L4
  // belongs to the other branch.
  EXPECT_EQ(soinsPatient::litsLibres("C1").size(), 0);
}
