/*
 * Plays a hotel's work on a first device, then checks that a second one shows the same figures.
 * The scenario runs inside ecrireSurA, where vue() takes a summary into surA; verifierSurB() comes
 * next, and vue() is run again for surB. Both summaries go through the same service calls, so a
 * difference points to the data. The steps depend on each other: the check-in needs the
 * reservation's key, the invoice needs the stay, and the instalment needs the invoice.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "secteurs/hotel/hotel_service.h"
#include "sync/second_poste_entier.h"

namespace secondPosteHotelTest {

// Dates follow the application's clock rather than fixed days: instant(3) is the same time three
// days ahead, instant(-40) forty days back.
QString instant(int jours = 0) { return horloge::maintenant().addDays(jours).toString(Qt::ISODateWithMs); }

// An unknown number gives an empty key, which the caller has to test.
QString iuChambre(HotelService& s, const QString& numero) {
  for (const Row& c : attendre(s.getChambres()))
    if (c.value("numero").toString() == numero) return c.value("iu").toString();
  return {};
}

// What the second device must show as the first did: the stay still running, what it owes, its
// invoice's balance, the tenant's deposit.
struct VueHotel {
  int sejoursEnCours = 0;
  QString etatChambre12;
  // Amounts are held as whole hundredths, so EXPECT_EQ compares them exactly, free of double
  // rounding.
  qint64 resteSejour = 0;
  qint64 soldeFacture = 0;
  qint64 garantieLocataire = 0;
};

// The first row of each list is enough, because the scenario creates one stay, one invoice and one
// tenant. When a list is empty the field keeps its zero, so a row that did not arrive shows up as
// a difference between the two views, not as a read out of range.
VueHotel vue(HotelService& s) {
  VueHotel v;
  const Rows sejours = attendre(s.getSejours("en_cours"));
  v.sejoursEnCours = sejours.size();
  for (const Row& c : attendre(s.etatChambres()))
    if (c.value("numero").toString() == QLatin1String("12")) v.etatChambre12 = c.value("statut").toString();
  if (!sejours.isEmpty()) v.resteSejour = montants::centimes(attendre(s.activiteSejour(sejours[0])).reste);
  const Rows factures = attendre(s.getFactures());
  if (!factures.isEmpty()) {
    const SoldesFactureHotel f = attendre(s.soldesFacture(factures[0]));
    if (!f.soldes.isEmpty()) v.soldeFacture = montants::centimes(f.soldes[0].second);
  }
  const Rows locataires = attendre(s.getLocataires());
  if (!locataires.isEmpty())
    v.garantieLocataire = montants::centimes(attendre(s.soldeGarantie(locataires[0].value("iu").toString())));
  return v;
}

// Settings, a rate, rooms, a booking with its deposit, its check-in paid on arrival, a consumption,
// the stay's invoice and an instalment, a refund, a tenant with a deposit, a rent instalment and a
// deposit paid in, all on the first device: the second, after one reception, shows the same.
TEST_F(SecondPosteEntier, HotelChambresSejoursFacturesEtLocatairesArriventSurLeSecondPoste) {
  VueHotel surA;
  ecrireSurA(QStringLiteral("HOTEL"), [&] {
    HotelService s;
    attendre(s.saveConfig({{"nuitee_type", "cutoff"}, {"devise", "USD"}}));
    attendre(s.saveTarif({{"libelle", "Standard"}, {"prix", 30}, {"mode", "nuitee"}, {"devise", "USD"}}));
    attendre(s.saveChambre({{"numero", "12"}, {"capacite", 2}}));
    attendre(s.saveChambre({{"numero", "14"}, {"capacite", 3}}));
    const QString ch12 = iuChambre(s, "12");
    // A failing ASSERT leaves just the lambda; surA then keeps its zeros, and the ASSERT on
    // sejoursEnCours further down stops the test.
    ASSERT_FALSE(ch12.isEmpty());
    // The deposit of 20 appears in the booking row, in this payment and again in the check-in row,
    // so a change to one concerns all three.
    AcompteHotel acompte;
    acompte.montant = 20;
    attendre(s.reserver({{"chambre_numero", "12"},
                         {"chambre_iu", ch12},
                         {"client_nom", "Kabila Jean"},
                         {"client_tel", "0811"},
                         {"date_debut", instant()},
                         {"date_fin", instant(3)},
                         {"acompte", 20.0},
                         {"devise", "USD"},
                         {"mode_tarif", "nuitee"},
                         {"prix_unitaire", 30}},
                        acompte));
    // value(0) gives an empty row if nothing was booked, where [0] would read out of range.
    const Row reservation = attendre(s.getReservations()).value(0);
    PaiementCheckinHotel arrivee;
    arrivee.montant = 40;
    const CheckinHotel c = attendre(s.checkin({{"chambre_numero", "12"},
                                               {"client_type", "particulier"},
                                               {"client_nom", "Kabila Jean"},
                                               {"client_tel", "0811"},
                                               {"date_entree", instant()},
                                               {"date_sortie_prevue", instant(3)},
                                               {"mode_tarif", "nuitee"},
                                               {"prix_unitaire", 30.0},
                                               {"devise", "USD"},
                                               {"acompte", 20.0},
                                               {"montant_paye", 40.0},
                                               {"paiement_timing", "checkin"}},
                                              ch12, reservation.value("iu").toString(), arrivee));
    attendre(s.ajouterConsommation("USD", 0, c.iuSejour, "Blanchisserie", "service", 5, 2));
    const Row sejour = attendre(s.getSejours("en_cours")).value(0);
    const QString iuFacture = attendre(s.genererFactureSejour(sejour, 0));
    // encaisser takes the invoice as a whole row while genererFactureSejour returns its key, so
    // the row is looked up again.
    Row facture;
    for (const Row& f : attendre(s.getFactures()))
      if (f.value("iu").toString() == iuFacture) facture = f;
    attendre(s.encaisser("USD", facture, "Cash", {}, {}, 15));
    attendre(s.enregistrerRemboursement("Kabila Jean", "USD", 3));
    const QString loc = attendre(s.saveLocataire({{"nom", "Amani"},
                                                  {"tel", "0990001"},
                                                  {"loyer_mensuel", 300},
                                                  {"date_debut_bail", instant(-40)},
                                                  {"devise", "USD"}},
                                                 100));
    attendre(s.ajouterTrancheLoyer("Amani", "0990001", "USD", loc, "Cash", 0, 300, 120, "",
                                   horloge::maintenant().toString("yyyy-MM")));
    OptionsGarantieHotel enCaisse;
    enCaisse.enCaisse = true;
    attendre(s.addGarantie(loc, "depot", "USD", "Complément", 50, enCaisse));
    // Taken after the final write, so that surA covers the whole scenario.
    surA = vue(s);
  });
  // Guards the comparison: a table the scenario did not write would look the same on both sides
  // and prove nothing. ventes and depenses are listed because the hotel's operations write there
  // too.
  for (const char* t : {"hotel_config", "hotel_tarifs", "hotel_chambres", "hotel_reservations",
                        "hotel_sejours", "hotel_consommations", "hotel_factures", "hotel_paiements",
                        "hotel_locataires", "hotel_garanties", "hotel_loyers", "ventes", "depenses"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  // Fatal, since two empty views would compare as equal.
  ASSERT_EQ(surA.sejoursEnCours, 1);
  // The 100 taken with the new tenant plus the 50 added by addGarantie.
  EXPECT_EQ(surA.garantieLocataire, montants::centimes(150.0));
  verifierSurB();
  HotelService s;
  const VueHotel surB = vue(s);
  EXPECT_EQ(surB.sejoursEnCours, 1);
  EXPECT_EQ(surB.etatChambre12, surA.etatChambre12);
  EXPECT_EQ(surB.resteSejour, surA.resteSejour);
  EXPECT_EQ(surB.soldeFacture, surA.soldeFacture);
  EXPECT_EQ(surB.garantieLocataire, surA.garantieLocataire);
}

}  // namespace secondPosteHotelTest
