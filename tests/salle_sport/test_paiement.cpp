/*
 * Takes payments through the screens a cashier uses. The subscriber register opens the payment
 * sheet; "encaisser" either records the subscription and its sale and moves on to the receipt
 * page, or goes through the mobile payment page first. The tests check the amounts and dates
 * shown, the rows written, the page reached and the notices. SetUp must have registered the pages
 * and replaced the printing service before a payment is made, because the receipt prints without a
 * click.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "core/serveur_client_suivi.h"
#include "impression/imprimantes_choisies.h"
#include "salle_support.h"
#include "secteurs/abonnements/paiement_mobile_abonne.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/imprimer_abonnement_salle.h"
#include "secteurs/salle_sport/paiement_abonne_salle.h"
#include "secteurs/salle_sport/raccordement_salle_sport.h"
#include "serveur_essai/endpoint_session.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"

namespace paiementTest {

namespace {
// Waits until no request is in flight, then runs a few more event rounds so that work queued by
// the last answers is done too. A timeout is not reported here; the checks that follow would show
// it.
void reponses() {
  attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
}  // namespace

// Starts with one local member who pays an access fee of 15000 and has no coaching fee, a
// difference the sheet's tests rely on.
class PaiementSalleTest : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    raccorderSalleSport();
    // The mobile payment page is registered by name, with a builder that creates it from its
    // arguments.
    Pages::enregistrer("PaiementMobileAbonne", &PaiementMobileAbonne::depuisArguments);
    // Receipts go to this spool instead of a real printer, and the tests count its jobs.
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirRecu("Imprimante caisse");
    horloge::fixer(QDateTime(QDate(2025, 3, 1), QTime(10, 42)));
    FicheAbonneSalle f;
    f.nom = "Ali Kasongo";
    f.telephone = "0810001111";
    f.devise = "USD";
    f.montantAcces = 15000;
    ali = attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(f));
    ali = SalleDonnees::normaliserAbonne(ali);
  }
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    // Time is simulated by the mobile payment test only, but it is reset here so that a failed
    // assertion there cannot freeze the delays of the next test.
    horloge::simulerDelais(false);
    TestSalle::TearDown();
  }
  AbonnesSalleScreen* ouvrir() {
    auto* e = new AbonnesSalleScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // Opens a new sheet for the first member listed. The cast is unchecked, so it relies on
  // _showPaiement returning this very type.
  FeuillePaiementSalle* feuille(AbonnesSalleScreen* e) {
    return static_cast<FeuillePaiementSalle*>(e->_showPaiement(e->abonnes().value(0)));
  }
  std::shared_ptr<SpoolImpression> spool;
  Row ali;
};

TEST_F(PaiementSalleTest, FeuilleMontantsMoisEtApercu) {
  auto* e = ouvrir();
  FeuillePaiementSalle* f = feuille(e);
  auto* montant = f->findChild<QLineEdit*>("montant");
  EXPECT_EQ(f->windowTitle(), "Paiement — Ali Kasongo");
  // The thousands are separated by a narrow no-break space, so an ordinary space in the expected
  // text would not match.
  EXPECT_EQ(montant->text(), "15\u202F000,00");
  EXPECT_EQ(f->devise(), "USD");
  EXPECT_EQ(f->mode(), "Cash");
  EXPECT_EQ(f->findChild<QLabel*>("apercuEcheance")->text(), "Nouvelle échéance : 01/04/2025");
  capturerSalle(f, "paiement");
  cliquer(f, "plusMois");
  // The amount follows the months: 2 x 15000.
  EXPECT_EQ(montant->text(), "30\u202F000,00");
  // The count is already at 2 and stops at 36, after which the button is disabled and further
  // clicks have no effect.
  for (int i = 0; i < 40; ++i) f->findChild<QPushButton*>("plusMois")->click();
  EXPECT_EQ(f->mois(), 36);
  EXPECT_FALSE(f->findChild<QPushButton*>("plusMois")->isEnabled());
  // 36 months from 1 March 2025 is three years to the day.
  EXPECT_EQ(f->findChild<QLabel*>("apercuEcheance")->text(), "Nouvelle échéance : 01/03/2028");
  // A day pass has no fee on file, so the amount is emptied for the cashier to fill in, and the
  // months fall back to 1.
  cliquer(f, "categorie_JOUR");
  EXPECT_EQ(montant->text(), "");
  EXPECT_EQ(f->mois(), 1);
  EXPECT_EQ(f->findChild<QLabel*>("apercuEcheance")->text(), "Valable le 01/03/2025 uniquement");
  EXPECT_EQ(f->findChild<QLabel*>("noteEcheance")->text(),
            "Accès du jour : l'abonnement prend fin dès le lendemain.");
  capturerSalle(f, "paiement_jour");
  // Coming back to access restores the fee for one month, not for the 36 chosen earlier, and the
  // count cannot go below 1.
  cliquer(f, "categorie_ACCES");
  EXPECT_EQ(montant->text(), "15\u202F000,00");
  EXPECT_FALSE(f->findChild<QPushButton*>("moinsMois")->isEnabled());
  // Coaching for a member without a coaching fee: 0,00, refused, the sheet kept.
  cliquer(f, "categorie_COACHING");
  EXPECT_EQ(montant->text(), "0,00");
  cliquer(f, "encaisser");
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "Montant invalide. — Montant : le montant doit dépasser zéro.");
  EXPECT_TRUE(f->isVisible());
  // Letters are named, not read as nothing.
  montant->setText("15 OOO");
  cliquer(f, "encaisser");
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "Montant invalide. — Montant : « 15 OOO » n'est pas un nombre.");
  EXPECT_TRUE(f->isVisible());
  // Neither refusal wrote a row.
  EXPECT_EQ(nombre("abonnements_salle"), 0);
  f->reject();

  // A renewal before the due date keeps the days still paid.
  semis(DatabaseService::instance())
      .rawUpdate(
          "INSERT INTO abonnements_salle (iu_abonne, categorie, date_echeance, idm, id_suc, status, iu) "
          "VALUES "
          "(?, 'ACCES', '2025-03-10', 'M1', 'S1', '0', 'X1')",
          {ali.value("iu")});
  attendre(e->_loadEcheances());
  // A new sheet is needed to take in the due date just loaded; the amount field found earlier
  // belongs to the closed one.
  f = feuille(e);
  cliquer(f, "plusMois");
  // Two months from 10 March, the date still running, and not from the clock's 1 March, which
  // would give 1 May.
  EXPECT_EQ(f->findChild<QLabel*>("apercuEcheance")->text(), "Nouvelle échéance : 10/05/2025");
  EXPECT_EQ(f->findChild<QLabel*>("noteEcheance")->text(),
            "Jours restants conservés (prolongé depuis le 10/03/2025).");
  capturerSalle(f, "paiement_prolonge");
}

TEST_F(PaiementSalleTest, EspecesDeuxLignesPuisLeRecu) {
  auto* e = ouvrir();
  FeuillePaiementSalle* f = feuille(e);
  f->setMoment(QDateTime(QDate(2025, 2, 20), QTime(0, 0)));  // a past day picked in the calendar
  cliquer(f, "encaisser");
  // The receipt page appears only after the recording has finished, so the tables can be read from
  // here on.
  ASSERT_TRUE(
      attendreQue([&] { return qobject_cast<ImprimerAbonnementSalle*>(_nav->courant()) != nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Paiement enregistré ✔");
  const Row ab = DatabaseService::instance().rawQuery("SELECT * FROM abonnements_salle").value(0);
  const Row v = DatabaseService::instance().rawQuery("SELECT * FROM ventes").value(0);
  EXPECT_EQ(nombre("abonnements_salle"), 1);
  EXPECT_EQ(nombre("ventes"), 1);
  // The receipt and the register both depend on this link between the subscription and its sale.
  EXPECT_EQ(v.value("iu"), ab.value("iu_vente"));
  EXPECT_EQ(v.value("facture"), "V" + ab.value("iu").toString());
  EXPECT_EQ(ab.value("date_paiement"), "2025-02-20");
  // One month from the picked 20 February, although the clock says 1 March.
  EXPECT_EQ(ab.value("date_echeance"), "2025-03-20");
  // The hour is the clock's: the picked moment was at midnight.
  EXPECT_EQ(ab.value("heure"), "10:42");
  EXPECT_EQ(v.value("mois"), "02");
  EXPECT_DOUBLE_EQ(ab.value("montant").toDouble(), 15000);
  auto* recu = qobject_cast<ImprimerAbonnementSalle*>(_nav->courant());
  // The receipt carries the number of the sale, not that of the subscription row.
  EXPECT_EQ(recu->entrees().paiement.value("iu"), ab.value("iu_vente"));
  EXPECT_EQ(recu->entrees().paiement.value("date_echeance"), "2025-03-20");
  EXPECT_EQ(e->echeance(ali, "ACCES"), "2025-03-20");  // the register reloaded
  // One job, without a click on the receipt page.
  ASSERT_TRUE(attendreQue([&] { return spool->travaux().size() == 1; }));
}

TEST_F(PaiementSalleTest, RefusEnLigneSansRecu) {
  enLigne();
  // Registered after going online, so that it exists on the server; the member from SetUp is only
  // in the local table.
  FicheAbonneSalle fiche;
  fiche.nom = "En ligne";
  fiche.montantAcces = 20;
  attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(fiche));
  auto* e = ouvrir();
  // Only the recording of a payment is refused. Returning no answer of its own lets the other
  // requests reach the server normally, so the register still loads.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (etapesRecues({r}).value(0).valeur("action") != "add_abonnement") return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Caisse fermée"}});
  });
  cliquer(feuille(e), "encaisser");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur d'encaissement : Caisse fermée"; }));
  // After a refusal the cashier stays on the register, with no receipt shown.
  EXPECT_EQ(_nav->courant(), e);
  serveurEssai().setIntercepteur(nullptr);
  // The same member can pay once the server accepts, which shows that the refusal left nothing
  // blocking.
  cliquer(feuille(e), "encaisser");
  ASSERT_TRUE(
      attendreQue([&] { return qobject_cast<ImprimerAbonnementSalle*>(_nav->courant()) != nullptr; }));
  EXPECT_EQ(nombre("ventes"), 0);  // online: nothing written here
}

TEST_F(PaiementSalleTest, MobileMoneyNonPayeRienPuisConfirmeEtFinaliseUneFois) {
  // Lets the five seconds below pass by moving the clock.
  horloge::simulerDelais(true);
  auto* e = ouvrir();
  FeuillePaiementSalle* f = feuille(e);
  f->findChild<QComboBox*>("mode")->setCurrentText("Orange Money");
  cliquer(f, "encaisser");
  auto* pm = qobject_cast<PaiementMobileScreen*>(_nav->courant());
  ASSERT_TRUE(pm);
  // The amount is carried over from the sheet, already formatted.
  EXPECT_EQ(pm->findChild<QLineEdit*>("montantMobile")->text(), "15\u202F000,00");
  // Opening the mobile page records nothing by itself: the rows are written only after
  // confirmation.
  _nav->back();  // left without paying
  epuiserEvenements();
  EXPECT_EQ(nombre("abonnements_salle"), 0);

  // Confirmed, the first recording fails: "Finaliser à nouveau" records it once, as it was taken.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_vente BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  scenarioPaiementSms(serveurEssai(), "accepte", 0);
  f = feuille(e);
  f->findChild<QComboBox*>("mode")->setCurrentText("MPESA");
  cliquer(f, "encaisser");
  pm = qobject_cast<PaiementMobileScreen*>(_nav->courant());
  ASSERT_TRUE(pm);
  pm->_confirmerPaiement();
  // The answers are drained once before the clock moves, so that the confirmation has been
  // handled, and once after, for what the five seconds set off.
  reponses();
  avancerHorloge(5000);
  reponses();
  QMessageBox* boite = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (boite = pm->findChild<QMessageBox*>("paiementNonEnregistre")) != nullptr; }));
  // The trigger rejects only the sale, yet the subscription is absent too: the two rows are
  // written together.
  EXPECT_EQ(nombre("abonnements_salle"), 0);
  // Removes the failure so that the second attempt can succeed.
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne_vente");
  boite->findChild<QPushButton*>("finaliserANouveau")->click();
  ASSERT_TRUE(
      attendreQue([&] { return qobject_cast<ImprimerAbonnementSalle*>(_nav->courant()) != nullptr; }));
  // One row in each table: the failed attempt and the retry do not add up, and the chosen payment
  // mode survives the retry.
  EXPECT_EQ(nombre("abonnements_salle", "mode_paiement='MPESA'"), 1);
  EXPECT_EQ(nombre("ventes", "mode_paiement='MPESA'"), 1);
  EXPECT_DOUBLE_EQ(DatabaseService::instance()
                       .rawQuery("SELECT montant FROM abonnements_salle")
                       .value(0)
                       .value("montant")
                       .toDouble(),
                   15000);
  // A single step back reaches the register, so the finished payment page is not left underneath
  // the receipt, where it could be confirmed again.
  _nav->back();
  EXPECT_EQ(_nav->courant(), e);
}

}  // namespace paiementTest
