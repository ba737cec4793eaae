#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/hopital/chambres_lits.h"
#include "secteurs/hopital/patients_registre.h"
#include "secteurs/hopital/registre_hopital.h"
#include "secteurs/hopital/rendez_vous.h"
#include "secteurs/hopital/sejour_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "sync/second_poste_entier.h"

namespace secondPosteHopitalTest {

QString ajouterPatient(const QString& nom, const QString& telephone) {
  const Row p = patientsRegistre::nouveau({{"nom", nom}, {"prenom", "Marie"}, {"telephone", telephone}});
  patientsRegistre::ajouter(p);
  return p.value("iu").toString();
}

// The bed as the patient's file shows it, its stay read from the patient row.
LitSejour litDe(const QString& iuPatient, const QString& nom) {
  const Row p =
      DatabaseService::instance()
          .rawQuery("SELECT code_lit, code_chambre, iu_hospital FROM patients WHERE iu = ?", {iuPatient})
          .value(0);
  return {p.value("code_lit").toString(),   p.value("code_chambre").toString(), 50, iuPatient, nom,
          p.value("iu_hospital").toString()};
}

// What the second device must show as the first did: the registers, the beds, what a consultation
// was paid, the running stay's figures and the open balances.
struct VueHopital {
  int medecins = 0, personnels = 0, lits = 0;
  qint64 payeConsultation = 0;
  qint64 soldeSejour = 0, payeSejour = 0;
  qint64 litiges = 0;
  int soinsLitLibere = 0, soinsDuJour = 0;
};

VueHopital vue(const QString& consultation, const LitSejour& lit) {
  VueHopital v;
  v.medecins = attendre(registreHopital::charger(registreHopital::kMedecins, {})).size();
  v.personnels = attendre(registreHopital::charger(registreHopital::kPersonnels, {})).size();
  v.lits = chambresLits::chargerLits({}).size();
  v.payeConsultation = montants::centimes(soinsPatient::dejaPaye(consultation));
  const ChiffresSejour c = sejourHopital::infoPatient(lit, horloge::maintenant());
  v.soldeSejour = montants::centimes(c.solde);
  v.payeSejour = montants::centimes(c.totalPaye);
  v.litiges = montants::centimes(sortieHopital::totalLitiges());
  v.soinsLitLibere = sejourHopital::soinsDuLit("C1", "L2").size();
  v.soinsDuJour = sortieHopital::soinsAAdministrer(horloge::maintenant().date()).size();
  return v;
}

// Doctor, staff, a room and its beds, patients, a consultation paid in two goes, an appointment, a
// stay with its care plan, a day's care and a payment, and a discharge leaving a balance partly paid
// and its care plan archived, all on the first device: the second, after one reception, shows the same
// figures.
TEST_F(SecondPosteEntier, HopitalRegistresPatientsConsultationsEtSejoursArriventSurLeSecondPoste) {
  VueHopital surA;
  QString consultation;
  QString iuMarie;
  ecrireSurA(QStringLiteral("HOPITAL"), [&] {
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("USD"));
    FicheHopital m{"Mbala", "Jean", "M", "0811000001", "", "Généraliste", "", 800};
    attendre(registreHopital::ajouter(registreHopital::kMedecins, m));
    FicheHopital inf{"Kasongo", "Aline", "F", "0811000002", "", "Infirmière", "", 400};
    attendre(registreHopital::ajouter(registreHopital::kPersonnels, inf));
    attendre(chambresLits::ajouterChambre({"Chambre 1", "C1", "Commune", 4, 50}));
    for (const char* l : {"L1", "L2"})
      ASSERT_EQ(attendre(chambresLits::ajouterLit(chambresLits::chargerLits({}), "Lit", l, "C1")),
                AjoutLit::Ajoute);

    const QString iuAmani = ajouterPatient("Amani", "0990000001");
    SaisieConsultation s;
    s.iuPatient = iuAmani;
    s.nom = "Amani";
    s.prenom = "Marie";
    s.motif = s.diagnostic = s.traitement = "Fièvre";
    s.cout = "100";
    s.paye = "40";
    s.medecin = "Mbala Jean";
    consultation = attendre(soinsPatient::enregistrerConsultation(s)).iu;
    attendre(soinsPatient::payer({"Amani", "Marie", consultation, iuAmani, 100, "25,5"}));
    rendezVous::prendre({"0990000001", "Amani", "Marie", iuAmani, "Contrôle",
                         horloge::maintenant().date().addDays(7).toString(Qt::ISODate), "09:00", "Mbala Jean",
                         ""});

    const QString hier = horloge::maintenant().date().addDays(-1).toString(Qt::ISODate);
    iuMarie = ajouterPatient("Kabila", "0990000002");
    attendre(soinsPatient::admettre({iuMarie, "Kabila", "Marie", "C1", "L1", "5", hier}));
    const LitSejour lit = litDe(iuMarie, "Kabila Marie");
    SaisieSoin soin;
    soin.description = "Perfusion";
    soin.prix = "10";
    soin.quantite = "3";
    soin.jours = "2";
    soin.forme = "Injection";
    const qint64 idSoin = sejourHopital::ajouterSoin(lit, soin);
    sejourHopital::administrer({idSoin, "Perfusion", iuMarie, "Kabila Marie", "Mbala Jean", 10.0, 3, 2},
                               lit.iuHospital, sejourHopital::kAjouterFacture, "15");
    sejourHopital::payer(lit, 30);

    const QString iuBahati = ajouterPatient("Bahati", "0990000003");
    attendre(soinsPatient::admettre({iuBahati, "Bahati", "Marie", "C1", "L2", "5", hier}));
    const LitSejour litBahati = litDe(iuBahati, "Bahati Marie");
    sejourHopital::ajouterSoin(litBahati, soin);
    // The care line went out before the discharge, as the automatic push sends it.
    synchroniser();
    sortieHopital::sortir(litBahati, horloge::maintenant());
    const Rows litiges = sortieHopital::litigesOuverts();
    ASSERT_EQ(litiges.size(), 1);
    sortieHopital::payer(litiges[0], "10");
    surA = vue(consultation, lit);
  });
  for (const char* t : {"medecins", "personnelsHopital", "chambresHopital", "admissionHopital", "patients",
                        "consultations", "facturepatient", "soins", "litigeHopital", "ventes"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  ASSERT_EQ(surA.payeConsultation, montants::centimes(65.5));
  ASSERT_GT(surA.litiges, 0);
  ASSERT_EQ(surA.soinsLitLibere, 0);
  ASSERT_EQ(surA.soinsDuJour, 1);
  verifierSurB();
  const VueHopital surB = vue(consultation, litDe(iuMarie, "Kabila Marie"));
  EXPECT_EQ(surB.medecins, 1);
  EXPECT_EQ(surB.personnels, 1);
  EXPECT_EQ(surB.lits, 2);
  EXPECT_EQ(surB.payeConsultation, surA.payeConsultation);
  EXPECT_EQ(surB.soldeSejour, surA.soldeSejour);
  EXPECT_EQ(surB.payeSejour, surA.payeSejour);
  EXPECT_EQ(surB.litiges, surA.litiges);
  // The discharged patient's care is no work left on the bed or for the nurses.
  EXPECT_EQ(surB.soinsLitLibere, 0);
  EXPECT_EQ(surB.soinsDuJour, 1);
}

}  // namespace secondPosteHopitalTest
