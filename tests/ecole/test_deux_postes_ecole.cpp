/*
 * Plays two devices of one school in a single process and checks what the second holds once the
 * first has synchronised. The fixture adds the school sector, a current year and a navigator to
 * its two-device base, whose posteA() and posteB() choose the device in use. Later calls such as
 * base() or the preferences take no device argument, so the switch has to come before any read or
 * write meant for that device. Each test then follows the same path: act on the first device,
 * synchronise, switch, receive, compare.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>

#include "core/annee_scolaire.h"
#include "core/montants.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/apprenants_formulaire.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "support/semis_essai.h"
#include "sync/deux_postes_cles.h"
#include "ui/navigateur.h"

namespace deuxPostesEcoleTest {

// Two devices of one school: what one types in its forms, the other holds after its next reception.
class DeuxPostesEcole : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    // A fatal failure in the base's SetUp ends only that function, so it has to be tested here or
    // the rest would run on a half-built base.
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("ECOLE"));
    PreferencesStore::instance().setString(QStringLiteral("annee"), QStringLiteral("2026-2027"));
    _nav = new Navigateur;
    Navigateur::setRacine(_nav);
    _nav->resize(430, 820);
    _nav->show();
  }
  // Undoes SetUp in reverse: the root is cleared before the navigator is deleted, so that no
  // pointer to a dead widget stays registered. It also runs after a SetUp that stopped early,
  // where _nav is still null and the delete does nothing.
  void TearDown() override {
    fermerDialogues();
    Navigateur::setRacine(nullptr);
    delete _nav;
    DeuxPostesCles::TearDown();
  }
  static void fermerDialogues() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->close();
    epuiserEvenements();
  }

  // A pupil typed in "Ajouter un apprenant", every required field filled.
  void ajouterParLeFormulaire(const QString& nom, const QString& prenom) {
    auto* e = new ApprenantsScreen;
    _nav->push(e);
    FormulaireApprenant* f = e->showApprenantDialog();
    // Each key is the name that champ() looks up in the form, and only the name and first name
    // vary between calls.
    const QList<QPair<QString, QString>> valeurs{{"nom", nom},
                                                 {"postnom", "Mwamba"},
                                                 {"prenom", prenom},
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
    // The save is awaited to its end before the dialogs close and the screen is left, so the row
    // is stored when this method returns and the next call starts from the same screen stack.
    attendre(f->enregistrer());
    fermerDialogues();
    _nav->back();
    epuiserEvenements();
  }
  static QStringList apprenants() {
    QStringList l;
    // Sorting by name makes the result independent of the order in which rows were typed or
    // received.
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT nom FROM apprenants WHERE status = '0' ORDER BY nom")))
      l << r.value(QStringLiteral("nom")).toString();
    return l;
  }

  Navigateur* _nav = nullptr;
};

// Two pupils added on the first device through the form: the second device's next reception, inside
// the pull period, holds both, each under its own key.
TEST_F(DeuxPostesEcole, LesApprenantsAjoutesParLeFormulaireArriventTousSurLAutrePoste) {
  ajouterParLeFormulaire(QStringLiteral("Kabila"), QStringLiteral("Esther"));
  // Moves the clock on between the two entries, so they are not made at the same instant.
  horloge::avancer(1000);
  ajouterParLeFormulaire(QStringLiteral("Tshala"), QStringLiteral("Grace"));
  // Checked before synchronising, so a pupil lost by the form is not mistaken for one lost on the
  // way.
  EXPECT_EQ(apprenants(), (QStringList{"Kabila", "Tshala"}));
  synchroniser();

  posteB();
  secteur(QStringLiteral("ECOLE"));
  recevoir();
  EXPECT_EQ(apprenants(), (QStringList{"Kabila", "Tshala"}));
}

// The first device makes "2026-2027" the current year and takes a 45,50 USD fee in it; the second one,
// whose sign-in said "2027", holds the firm's year after its next reception, and so counts the fee
// its history lists as paid.
TEST_F(DeuxPostesEcole, LAnneeEnCoursEstCelleDeLEntreprise) {
  // The second device gets its differing year before anything is received. Set after recevoir(),
  // "2027" would overwrite the very value under test.
  posteB();
  secteur(QStringLiteral("ECOLE"));
  PreferencesStore::instance().setString(QStringLiteral("annee"), QStringLiteral("2027"));
  posteA();
  ASSERT_TRUE(attendre(AnneesScreen::demanderAnneeCourante(QStringLiteral("2026-2027"))));
  // Applies the year on this device too, since the sale below takes its "operation" from
  // courante().
  anneeScolaire::definir(QStringLiteral("2026-2027"));
  semis(ex()).insert(QStringLiteral("ventes"), {{"produit", "Minerval"},
                                                {"id_categorie", "MIN2"},
                                                {"barcode", "MAT1"},
                                                {"client", "Kabila Esther"},
                                                {"operation", anneeScolaire::courante()},
                                                {"nature", "PAIEMENT FRAIS"},
                                                {"qte", 1.0},
                                                {"pv", 45.5},
                                                {"tot_pv", 45.5},
                                                {"devise", "USD"},
                                                {"date_operation", "2026-10-05"},
                                                {"idm", "M1"},
                                                {"id_suc", "S1"},
                                                {"status", "0"}});
  synchroniser();

  posteB();
  recevoir();
  EXPECT_EQ(anneeScolaire::courante(), QStringLiteral("2026-2027"));
  EcoleDataService ecole;
  ecole.refresh();
  const QMap<QString, double> payes = attendre(
      ecole.getPayesParCategorie(QStringLiteral("MAT1"), anneeScolaire::courante(), QStringLiteral("USD")));
  // Compared as whole cents, 45.5 giving 4550, to keep rounding out of it. Had the second device
  // kept "2027", the payment would belong to another year and the missing key would read as 0.
  EXPECT_EQ(montants::centimes(payes.value(QStringLiteral("MIN2"))), 4550);
}

}  // namespace deuxPostesEcoleTest
