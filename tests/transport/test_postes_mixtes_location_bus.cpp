// One device of the bus-hire firm 100 % internet, the other normal: a hire either records, collects or
// deletes is on the other after one reception, and on its dashboard's figures.
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/transport/bus_donnees.h"
#include "secteurs/transport/location_bus_donnees.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesLocationBusTest {

class PostesMixtesLocationBus : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    secteur(QStringLiteral("LOCATION BUS AUX ENTREPRISES"));
  }
  // The dashboard's service of the device in use, in its mode.
  static std::unique_ptr<LocationBusDonnees> donnees() {
    return LocationBusDonnees::creer(PreferencesStore::instance().texte(QStringLiteral("internet_only")),
                                     {QStringLiteral("M1"), QStringLiteral("S1")});
  }
  // A hire of `montant` USD for client C1 as the entry form makes it.
  static ligneVenteTransport::Ligne location(double montant) {
    SaisieLocation s;
    s.service = QStringLiteral("Navette aéroport");
    s.client = QStringLiteral("Acme");
    s.iuClient = QStringLiteral("C1");
    s.devise = QStringLiteral("USD");
    s.montant = montant;
    s.date = QStringLiteral("2024-03-07");
    s.heure = QStringLiteral("21:05");
    s.serviceChoisi = {{QStringLiteral("barcode"), QStringLiteral("B1")}};
    s.bus = QStringLiteral("KIN-1234");
    s.busChoisi = {{QStringLiteral("marque"), QStringLiteral("Toyota")}};
    const ligneVenteTransport::Ligne l =
        locationBus::ligne(s, horloge::maintenant(), QStringLiteral("M1"), QStringLiteral("S1"),
                           QStringLiteral("a@b.cd"), QStringLiteral("Caissier"));
    horloge::avancer(60000);
    return l;
  }
  // The device's own hire lines, "service/client/client key/cents currency/status", by key.
  static QStringList lignesLocales() {
    QStringList l;
    for (const Row& v :
         base().rawQuery(QStringLiteral("SELECT produit, client, id_produit, tot_pv, devise, status FROM "
                                        "ventes WHERE iu LIKE 'LB%' ORDER BY iu")))
      l << QStringLiteral("%1/%2/%3/%4 %5/%6")
               .arg(v.value(QStringLiteral("produit")).toString(),
                    v.value(QStringLiteral("client")).toString(),
                    v.value(QStringLiteral("id_produit")).toString())
               .arg(montants::centimes(v.value(QStringLiteral("tot_pv")).toDouble()))
               .arg(v.value(QStringLiteral("devise")).toString(),
                    v.value(QStringLiteral("status")).toString());
    return l;
  }
  // What the dashboard of the device in use shows, in its mode: the unpaid lines' totals, the collected
  // invoices and the month's takings, in cents.
  static QStringList tableauDeBord() {
    const auto d = donnees();
    const auto cents = [](const TotauxDevises& t) {
      QStringList s;
      for (const auto& [devise, montant] : t)
        s << QStringLiteral("%1 %2").arg(montants::centimes(montant)).arg(devise);
      return s.join(QLatin1Char(','));
    };
    const FacturesLocation f = attendre(d->factures());
    QStringList payees;
    for (const Row& p : attendre(d->facturesPayees({}, {}, {})))
      payees << p.value(QStringLiteral("facture")).toString();
    return {QStringLiteral("dues %1: %2").arg(f.lignes.size()).arg(cents(f.totaux)),
            QStringLiteral("payées: ") + payees.join(QLatin1Char(',')),
            QStringLiteral("entrées: ") +
                cents(attendre(d->entreesMois(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"))))};
  }
  // The id the dashboard gives the owed line of that amount.
  static qint64 idDue(double montant) {
    for (const Row& l : attendre(donnees()->factures()).lignes)
      if (montants::centimes(l.value(QStringLiteral("tot_pv")).toDouble()) == montants::centimes(montant))
        return l.value(QStringLiteral("id")).toLongLong();
    ADD_FAILURE() << "no owed line of " << montant;
    return 0;
  }
};

// A, 100 % internet, records a hire (sent twice, as after a cut): B, normal, has that one line owed after
// one reception and collects it; A's dashboard shows it collected, a third sending leaves it so, and A's
// deletion of the collected invoice reaches B.
TEST_F(PostesMixtesLocationBus, UneLocationEnLigneEstEncaisseeEtSupprimeeSurLePosteNormal) {
  poste(true, true);
  const ligneVenteTransport::Ligne l = location(1500.5);
  attendre(donnees()->ajouterOperation(l));
  attendre(donnees()->ajouterOperation(l));
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 1: 150050 USD", "payées: ", "entrées: "}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(lignesLocales(), QStringList{"Navette aéroport/Acme/C1/150050 USD/6"});
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 1: 150050 USD", "payées: ", "entrées: "}));
  attendre(donnees()->encaisserClient(QStringLiteral("C1"), QStringLiteral("FACT1"),
                                      QStringLiteral("2024-03-08")));
  synchroniser();

  poste(true, true);
  const QStringList encaissee{"dues 0: ", "payées: FACT1", "entrées: 150050 USD"};
  EXPECT_EQ(tableauDeBord(), encaissee);
  attendre(donnees()->ajouterOperation(l));
  EXPECT_EQ(tableauDeBord(), encaissee) << "a line sent again stays collected";
  attendre(donnees()->supprimerFacturePayee(QStringLiteral("FACT1")));

  poste(false, false);
  recevoir();
  EXPECT_EQ(lignesLocales(), QStringList{"Navette aéroport/Acme/C1/150050 USD/1"});
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 0: ", "payées: ", "entrées: "}));
}

// The reverse: B, normal, adds a bus and records two hires, and pushes them; A, 100 % internet, counts
// and lists that bus, shows both hires owed, deletes one and collects the other, and B has both changes
// after one reception.
TEST_F(PostesMixtesLocationBus, UneLocationDuPosteNormalEstTenueParLeTableauEnLigne) {
  poste(false, false);
  attendre(busDonnees::ajouter(false, {QStringLiteral("M1"), QStringLiteral("S1")},
                               {QStringLiteral("KIN-77"), QStringLiteral("Hino"), {}, 30},
                               QStringLiteral("2")));
  attendre(donnees()->ajouterOperation(location(40)));
  attendre(donnees()->ajouterOperation(location(2.25)));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(attendre(donnees()->compterBus()), 1);
  const Rows bus = attendre(donnees()->bus());
  ASSERT_EQ(bus.size(), 1);
  EXPECT_EQ(bus[0].value(QStringLiteral("immatriculation")).toString(), QStringLiteral("KIN-77"));
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 2: 4225 USD", "payées: ", "entrées: "}));
  attendre(donnees()->supprimerFacture(idDue(2.25)));
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 1: 4000 USD", "payées: ", "entrées: "}));
  attendre(donnees()->encaisserClient(QStringLiteral("C1"), QStringLiteral("FACT2"),
                                      QStringLiteral("2024-03-09")));

  poste(false, false);
  recevoir();
  EXPECT_EQ(lignesLocales(),
            (QStringList{"Navette aéroport/Acme/C1/4000 USD/0", "Navette aéroport/Acme/C1/225 USD/1"}));
  EXPECT_EQ(tableauDeBord(), (QStringList{"dues 0: ", "payées: FACT2", "entrées: 4000 USD"}));
}

}  // namespace postesMixtesLocationBusTest
