/*
 * Builds a small school on a first device through its screens, pupil form and services, then
 * checks that a second device reads the same data after one reception. The fixture adds a
 * Navigateur to the two-device base, so list screens open on a stack as they do in use. The writes
 * run inside ecrireSurA, which ends by taking a first VueEcole; verifierSurB must come before the
 * second one is taken. Both readings go through the same vue(), so a difference comes from the
 * data and not from the way it is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/apprenants_formulaire.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/config_presence_ecole_screen.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/paiement_scolaire.h"
#include "secteurs/ecole/presence_ecole_service.h"
#include "secteurs/ecole/sections_screen.h"
#include "sync/second_poste_entier.h"
#include "ui/navigateur.h"

namespace secondPosteEcoleTest {

const QString kAnnee = QStringLiteral("2026-2027");

class SecondPosteEcole : public SecondPosteEntier {
 protected:
  void SetUp() override {
    // A fatal failure in the base only returns from the base's SetUp, so it is tested here before
    // any window is built. TearDown still runs in that case, with _nav null.
    SecondPosteEntier::SetUp();
    if (HasFatalFailure()) return;
    _nav = new Navigateur;
    Navigateur::setRacine(_nav);
    _nav->resize(430, 820);
    _nav->show();
  }
  void TearDown() override {
    // Dialogs are closed while the navigator still exists, and the global root is cleared before
    // the delete so that it never points to a destroyed widget.
    fermerDialogues();
    Navigateur::setRacine(nullptr);
    delete _nav;
    SecondPosteEntier::TearDown();
  }
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->close();
    epuiserEvenements();
  }
  // The list screen pushed and its first list drawn, as a user opens it.
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    // Both conditions are needed: the screen must be idle and must also have left its "attente"
    // page. EXPECT is used because ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(attendreQue([e] { return !e->occupe() && e->page() != QLatin1String("attente"); }));
    return e;
  }
  void fermer() {
    fermerDialogues();
    _nav->back();
    epuiserEvenements();
  }
  // A pupil typed in "Ajouter un apprenant", every required field filled.
  void ajouterApprenant(const QString& nom) {
    // The dialog is opened straight away, without waiting for the list as ouvrir() does.
    auto* e = new ApprenantsScreen;
    _nav->push(e);
    FormulaireApprenant* f = e->showApprenantDialog();
    // SEC, BIO and 6A must be the codes of the structure created earlier in the test, since vue()
    // asks the roster for exactly that class.
    const QList<QPair<QString, QString>> valeurs{{"nom", nom},
                                                 {"postnom", "Mwamba"},
                                                 {"prenom", "Esther"},
                                                 {"sexe", "F"},
                                                 {"date_naissance", "2012-03-04"},
                                                 {"section", "SEC"},
                                                 {"optiona", "BIO"},
                                                 {"classe", "6A"},
                                                 {"tutaire", "Papa"},
                                                 {"tel_tutaire", "0810000000"},
                                                 {"adresse", "Gombe"},
                                                 {"date_entree", "2026-09-01"}};
    for (const auto& [c, v] : valeurs) f->champ(c)->setText(v);
    // The outcome is not checked here; the test does it later by requiring two pupils in the list.
    attendre(f->enregistrer());
    fermer();
  }

  Navigateur* _nav = nullptr;
};

// What the second device must show as the first did: the structure, the pupils, what each paid this
// year, the day's attendance and the calendar.
struct VueEcole {
  int annees = 0, sections = 0, options = 0, classes = 0, frais = 0;
  int horaires = 0, feries = 0, vacances = 0;
  QStringList apprenants;
  qint64 paye = 0;
  int presents = 0;
};

VueEcole vue() {
  // Reads whichever device is current at the time of the call, so the same function serves for
  // both sides.
  EcoleDataService d;
  VueEcole v;
  v.annees = attendre(d.getAnnees()).size();
  v.sections = attendre(d.getSections()).size();
  v.options = attendre(d.getOptions()).size();
  v.classes = attendre(d.getClasses()).size();
  v.frais = attendre(d.getFrais()).size();
  v.horaires = attendre(d.getHorairesClasse()).size();
  v.feries = attendre(d.getJoursFeries()).size();
  v.vacances = attendre(d.getVacancesEcole()).size();
  for (const Row& a : attendre(d.getApprenants())) {
    const QString m = a.value("code").toString();
    v.apprenants << a.value("nom").toString();
    // Amounts are added up in whole centimes, which lets the totals be compared exactly instead of
    // as floating-point values.
    v.paye += montants::centimes(attendre(d.getPayeEleve(m, kAnnee, "USD")));
  }
  // List comparison depends on order, and the order in which pupils are read is not what this test
  // is about.
  v.apprenants.sort();
  PresenceEcoleService p;
  p.charger();
  // A pupil on the roster without an arrival time is not counted: with two pupils and one arrival,
  // presents is 1.
  for (const Row& r : attendre(p.roster("6A", "SEC", "BIO", horloge::maintenant().date())))
    if (!r.value("heure_arrivee").toString().isEmpty()) ++v.presents;
  return v;
}

// A year, a section, an option, a class, a fee, the calendar (a timetable, a holiday, a vacation), two
// pupils typed in their form, a fee paid at the desk and a pupil's arrival, all on the first device:
// the second, after one reception, shows the same.
TEST_F(SecondPosteEcole, EcoleStructureApprenantsPaiementsEtPresencesArriventSurLeSecondPoste) {
  VueEcole surA;
  // An ASSERT that fails inside this lambda leaves the lambda alone. surA then keeps its zeros,
  // and the checks on surA after the call stop the test.
  ecrireSurA(QStringLiteral("ECOLE"), [&] {
    PreferencesStore::instance().setString(QStringLiteral("annee"), kAnnee);
    PreferencesStore::instance().setString(QStringLiteral("email"), QStringLiteral("caisse@ecole.cd"));
    // Parents come before children: the option names section SEC and the class names option BIO.
    ASSERT_TRUE(attendre(ouvrir<AnneesScreen>()->addClass(kAnnee, kAnnee)));
    fermer();
    ASSERT_TRUE(attendre(ouvrir<SectionsScreen>()->addClass("Scientifique", "SEC")));
    fermer();
    ASSERT_TRUE(attendre(ouvrir<OptionsScreen>()->addFrais("Biochimie", "BIO", "SEC")));
    fermer();
    ASSERT_TRUE(attendre(ouvrir<ClassesScreen>()->addClass("6e A", "6A", "BIO")));
    fermer();
    ASSERT_TRUE(attendre(ouvrir<FraisScreen>()->addFrais("Frais scolaire", "FRSC", "USD", "", "", 100)));
    fermer();
    {
      // This screen is never pushed on the navigator; its write method is called directly, once
      // per calendar table.
      ConfigPresenceEcoleScreen c;
      attendre(c._upsert("horaires_classe", {},
                         {{"nom", "Matin"}, {"portee", "toutes"}, {"vacation", "matin"}}, "HOR"));
      attendre(c._upsert("jours_feries", {},
                         {{"date_ferie", "2026-12-25"}, {"libelle", "Noël"}, {"annuel", "1"}}, "FER"));
      attendre(c._upsert("vacances_ecole", {},
                         {{"annee_scolaire", kAnnee},
                          {"libelle", "Noël"},
                          {"date_debut", "2026-12-20"},
                          {"date_fin", "2027-01-03"}},
                         "VAC"));
    }
    ajouterApprenant("Kabila");
    ajouterApprenant("Mbuyi");
    EcoleDataService ecole;
    const Rows eleves = attendre(ecole.getApprenants());
    ASSERT_EQ(eleves.size(), 2);
    // Whichever pupil comes first will do: one of the two pays and arrives, so the totals are the
    // same for either.
    const Row eleve = eleves[0];
    PaiementScolaire::Saisie s;
    s.apprenant = eleve;
    s.codeFrais = "FRSC";
    s.libelleFrais = "Frais scolaire";
    // A part payment, 40 against the 100 given to the fee above, so the total read back cannot be
    // confused with the fee's own amount.
    s.montant = 40;
    s.devise = "USD";
    s.date = horloge::maintenant().date().toString(Qt::ISODate);
    s.payePar = "Papa";
    s.telephone = "0810000000";
    s.modePaiement = "Cash";
    s.anneeScolaire = kAnnee;
    s.idm = "M1";
    s.idSuc = "S1";
    s.user = "Caissier 1";
    s.email = "caisse@ecole.cd";
    InscriptionEcoleService ins;
    attendre(PaiementScolaire::enregistrerCaisse(ecole, ins, s,
                                                 PaiementScolaire::horodater(horloge::maintenant())));
    PresenceEcoleService p;
    p.charger();
    const QString m = eleve.value("code").toString();
    EXPECT_EQ(attendre(p._pointer("6A", m, PresenceEcoleService::nomAffiche(eleve), "BIO", "SEC", "arrivee",
                                  "enseignant", horloge::maintenant().date())),
              "arrivee");
    // Taken inside the lambda, while the first device is still the current one.
    surA = vue();
  });
  // Each table must have been written on the first device; EXPECT lets one run name all those that
  // were not.
  for (const char* t :
       {"anneescolaire", "sections", "optionsEcole", "classes", "fraisAutres", "horaires_classe",
        "jours_feries", "vacances_ecole", "apprenants", "inscriptions_ecole", "ventes", "presences_ecole"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  // Two empty readings would also be equal, so the first must be shown to hold the payment and the
  // arrival before it serves as a reference.
  ASSERT_EQ(surA.paye, montants::centimes(40.0));
  ASSERT_EQ(surA.presents, 1);
  verifierSurB();
  // The year preference is set again before this reading, as it was for the first device.
  PreferencesStore::instance().setString(QStringLiteral("annee"), kAnnee);
  const VueEcole surB = vue();
  // Years are compared with the first device's count, while the lists below must hold exactly the
  // one row created above.
  EXPECT_EQ(surB.annees, surA.annees);
  EXPECT_EQ(surB.sections, 1);
  EXPECT_EQ(surB.options, 1);
  EXPECT_EQ(surB.classes, 1);
  EXPECT_EQ(surB.frais, 1);
  EXPECT_EQ(surB.horaires, 1);
  EXPECT_EQ(surB.feries, 1);
  EXPECT_EQ(surB.vacances, 1);
  EXPECT_EQ(surB.apprenants, QStringList({"Kabila", "Mbuyi"}));
  EXPECT_EQ(surB.paye, surA.paye);
  EXPECT_EQ(surB.presents, 1);
}

}  // namespace secondPosteEcoleTest
