/*
 * Checks what follows a mobile money payment for a car park exit: the ticket is closed, the
 * takings are recorded and a receipt sheet is offered. The fixture's finaliser runs the coroutine
 * to its end, dismisses the sheet on the way and hands the result or the exception back to the
 * test. One test covers the local and online paths, the other a server failure that must leave
 * nothing written.
 */
#include <QDialog>

#include "parking_fixture.h"
#include "secteurs/parking/sortie_mobile_money_parking.h"

namespace {

class SortieMobileParkingTest : public ParkingTest {
 protected:
  // Runs the finisher as the payment screen does, dismissing the receipt sheet it offers.
  bool finaliser(QWidget* ecran, const SortieMobileParking& s, double montant, const QString& devise,
                 bool* feuille = nullptr) {
    // Both start empty and the coroutine fills one of them when it ends, which is what the wait
    // below watches for.
    std::optional<bool> r;
    std::exception_ptr erreur;
    // The lambda captures nothing: its values arrive as parameters, which are copied into the
    // coroutine frame, whereas captures would live in the lambda object and not in the frame. Only
    // r and x refer back to finaliser's locals.
    auto tache = [](QPointer<QWidget> e, SortieMobileParking s, double m, QString d, std::optional<bool>& r,
                    std::exception_ptr& x) -> QCoro::Task<> {
      try {
        r = co_await sortieMobileParking::action(e, s)(m, d);
      } catch (...) {
        // The task is not awaited, so its exception is kept here and rethrown once the wait is
        // over.
        x = std::current_exception();
      }
    }(ecran, s, montant, devise, r, erreur);
    attendreQue([&] {
      for (auto* d : ecran->window()->findChildren<QDialog*>("feuilleDocumentParking"))
        if (d->isVisible()) {
          // The sheet is looked for at each poll because it opens part of the way through. The
          // visibility test skips one that is dismissed but not yet deleted.
          if (feuille) *feuille = true;
          d->reject();
        }
      return r.has_value() || erreur;
    });
    if (erreur) std::rethrow_exception(erreur);
    // If the wait runs out, r is still empty and the answer is false, so the caller's EXPECT_TRUE
    // fails.
    return r.value_or(false);
  }
};

TEST_F(SortieMobileParkingTest, FermeLeTicketEtEncaisseDansLaDeviseEnvoyee) {
  for (bool serveur : {false, true}) {
    SCOPED_TRACE(serveur);
    enLigne(serveur);
    ParkingService service;
    const Row t = attendre(service.creerEntree("FC", "", "", "AB123", "1", 0, "Voiture"));
    QWidget ecran;
    ecran.resize(600, 500);
    ecran.show();
    SortieMobileParking s{"MPESA",
                          t.value("id").toLongLong(),
                          t.value("code_ticket").toString(),
                          " AB123 ",
                          "FC",
                          95,
                          QString(),
                          {}};
    bool feuille = false;
    // The payer switched to dollars on the payment screen: the takings are in dollars.
    EXPECT_TRUE(finaliser(&ecran, s, 12.5, "USD", &feuille));
    EXPECT_TRUE(feuille);
    const Row ticket = lignes("parking_tickets", serveur).last();
    EXPECT_EQ(ticket.value("etat").toString(), "paye");
    EXPECT_EQ(ticket.value("duree_minutes").toInt(), 95);
    EXPECT_EQ(ticket.value("mode_paiement").toString(), "MPESA");
    EXPECT_DOUBLE_EQ(ticket.value("montant_paye").toDouble(), 12.5);
    const Rows enc = lignes("parking_encaissements", serveur);
    ASSERT_EQ(enc.size(), 1);
    const Row e = enc.first();
    // The blanks around the plate are trimmed for the label but kept in the plaque column.
    EXPECT_EQ(e.value("libelle").toString(), "Stationnement AB123");
    EXPECT_EQ(e.value("mode_paiement").toString(), "MPESA");
    EXPECT_EQ(e.value("plaque").toString(), " AB123 ");
    EXPECT_EQ(e.value("type_operation").toString(), "ticket");
    EXPECT_EQ(e.value("devise").toString(), "USD");
    EXPECT_DOUBLE_EQ(e.value("montant").toDouble(), 12.5);
    EXPECT_EQ(e.value("code_ticket").toString(), t.value("code_ticket").toString());
    EXPECT_EQ(e.value("ticket_id").toString(), t.value("id").toString());

    // Without a ticket id nothing is closed, and the exit's currency stands when none was sent.
    s.ticketId.reset();
    EXPECT_TRUE(finaliser(&ecran, s, 3000, ""));
    EXPECT_EQ(lignes("parking_encaissements", serveur).last().value("devise").toString(), "FC");
    EXPECT_EQ(lignes("parking_encaissements", serveur).size(), 2);
  }
}

TEST_F(SortieMobileParkingTest, UnEchecDEnregistrementRemonteSansRienEcrire) {
  enLigne(true);
  ParkingService service;
  const Row t = attendre(service.creerEntree("FC", "", "", "CD456", "1", 0, "Moto"));
  QWidget ecran;
  ecran.show();
  // Set after the entry, which needs a working server; from here on the car park route answers
  // 500.
  serveurEssai().setComportement("/meruva/mob/api_parking_mobile.php", {.statut = 500, .corps = "panne"});
  bool feuille = false;
  EXPECT_THROW(
      finaliser(&ecran, {"Orange Money", t.value("id").toLongLong(), "PK1", "CD456", "FC", 10, QString()},
                500, "FC", &feuille),
      std::exception);
  // No receipt is offered for an exit that was not recorded.
  EXPECT_FALSE(feuille);
  serveurEssai().effacerComportements();
  EXPECT_EQ(lignes("parking_tickets", true).last().value("etat").toString(), "en_cours");
  EXPECT_TRUE(lignes("parking_encaissements", true).isEmpty());
}

}  // namespace
