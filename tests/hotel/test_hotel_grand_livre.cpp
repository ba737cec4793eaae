// One ledger per stay: what its invoices bill, what its check-out settles and what every reader of
// its figures shows agree.
#include "core/erreur.h"
#include "core/montants.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "tresorerie/rapport_caisse_donnees.h"

namespace testHotelGrandLivre {

namespace {
qint64 cGL(const QVariant& v) { return montants::centimes(v.toDouble()); }
QString parDevise(const QList<QPair<QString, double>>& m) {
  QStringList t;
  for (const auto& [d, v] : m) t << d + "=" + QString::number(montants::centimes(v));
  return t.join(' ');
}
}  // namespace

class HotelGrandLivre : public HotelTest {
 protected:
  // Room 12, two nights at 60 USD ending now, no deposit.
  static Row sejourDeuxNuits(const QString& iu = "HSEG") {
    semis().insert("hotel_sejours", {{"iu", iu},
                                     {"chambre_numero", "12"},
                                     {"client_nom", "Mbuyi"},
                                     {"date_entree", "2025-03-05T11:00:00.000000"},
                                     {"date_sortie_prevue", "2025-03-07T11:00:00.000000"},
                                     {"mode_tarif", "nuitee"},
                                     {"prix_unitaire", 60.0},
                                     {"devise", "USD"},
                                     {"statut", "en_cours"},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
    return lire(iu);
  }
  static Row lire(const QString& iu) {
    return base().rawQuery("SELECT * FROM hotel_sejours WHERE iu = ?", {iu}).first();
  }
  static Row facture(const QString& iu) {
    return base().rawQuery("SELECT * FROM hotel_factures WHERE iu = ?", {iu}).first();
  }
  static void conso(const Row& sejour, const QString& iu, double montant, const QString& devise,
                    double paye = 0) {
    semis().insert("hotel_consommations", {{"iu", iu},
                                           {"id_sejour", sejour.value("id")},
                                           {"libelle", "Repas"},
                                           {"qte", 1.0},
                                           {"pu", montant},
                                           {"montant", montant},
                                           {"devise", devise},
                                           {"paye", paye},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"},
                                           {"status", "0"}});
  }
  QStringList aFacturer() {
    QStringList t;
    for (const Row& r : attendre(s.sejoursAFacturer())) t << r.value("iu").toString();
    return t;
  }
  HotelService s;
};

// Invoice 120 USD with 70 paid on it; the check-out grants 5,50 and collects the 44,50 left.
TEST_F(HotelGrandLivre, LeDepartRegleLesFacturesOuvertesDuSejour) {
  chambre("12");
  const Row sej = sejourDeuxNuits();
  const QString iu = attendre(s.genererFactureSejour(sej, 0));
  EXPECT_EQ(cGL(facture(iu).value("montant_total")), 12000);
  attendre(s.encaisser("USD", facture(iu), "Cash", {}, {}, 70));
  const Row info = attendre(s.checkoutInfo(sej));
  EXPECT_EQ(cGL(info.value("reste")), 5000);
  ArgentCheckoutHotel argent;
  argent.paiements = {{"USD", 44.5}};
  attendre(s.cloturerSejour(sej, "HCH12S1", 5.5, argent));

  const Row f = facture(iu);
  EXPECT_EQ(f.value("statut"), "payee");
  EXPECT_EQ(cGL(f.value("solde")), 0);
  EXPECT_EQ(cGL(f.value("montant_total")), 11450);
  EXPECT_EQ(cGL(f.value("remise")), 550);
  EXPECT_EQ(parDevise(attendre(s.soldesFacture(f)).soldes), "USD=0");
  EXPECT_TRUE(f.value("lignes_json").toString().contains("Remise au départ"));
  const Row p = base().rawQuery("SELECT * FROM hotel_paiements ORDER BY id DESC").first();
  EXPECT_EQ(cGL(p.value("montant")), 4450);
  EXPECT_EQ(p.value("note"), "Encaissé au check-out");
  // The money that settled the invoice is its instalment alone, never a sale row beside it.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE nature = 'PAIEMENT SEJOUR HOTEL'").toInt(), 0);
  const Row clos = lire("HSEG");
  EXPECT_EQ(cGL(clos.value("montant_paye")), 0);
  const DuSejourHotel du = attendre(s.dusSejours({clos})).du(clos);
  EXPECT_EQ(parDevise(du.resteParDevise), "");
  EXPECT_EQ(cGL(du.tropPercu), 0);
  EXPECT_EQ(cGL(du.remiseFactures), 550);
  const StatistiquesHotel st = attendre(s.statistiques());
  EXPECT_EQ(st.impayesN, 0);

  // An invoice nothing was paid on is settled the same way by the money collected for it.
  const Row autre = sejourDeuxNuits("HSEH");
  const QString iu2 = attendre(s.genererFactureSejour(autre, 0));
  argent.paiements = {{"USD", 120.0}};
  attendre(s.cloturerSejour(autre, "", 0, argent));
  EXPECT_EQ(facture(iu2).value("statut"), "payee");
  EXPECT_EQ(parDevise(attendre(s.dusSejours({lire("HSEH")})).du(lire("HSEH")).resteParDevise), "");
}

// An invoice of a stay bills only what no earlier invoice of it bills; its discount counts once.
TEST_F(HotelGrandLivre, UnSejourFactureNeLEstPasDeuxFois) {
  const Row sej = sejourDeuxNuits();
  // A consumption in francs settled during the stay is listed and taken off again.
  conso(sej, "HCOF", 5000, "FC", 5000);
  EXPECT_EQ(aFacturer(), QStringList{"HSEG"});
  const QString a = attendre(s.genererFactureSejour(sej, 13));
  EXPECT_EQ(cGL(facture(a).value("montant_total")), 10700);
  EXPECT_EQ(parDevise(HotelService::totauxFactureParDevise(facture(a))), "USD=10700 FC=0");
  // Unpaid or paid, it bills the whole stay: nothing is offered or billed again.
  for (double tranche : {0.0, 107.0}) {
    if (tranche > 0) attendre(s.encaisser("USD", facture(a), "Cash", {}, {}, tranche));
    EXPECT_TRUE(aFacturer().isEmpty()) << tranche;
    EXPECT_THROW(attendre(s.genererFactureSejour(sej, 0)), std::exception) << tranche;
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 1);
  }
  // A later consumption is billed alone, with the earlier invoice's part shown as billed.
  conso(sej, "HCOU", 30, "USD");
  EXPECT_EQ(aFacturer(), QStringList{"HSEG"});
  const QString b = attendre(s.genererFactureSejour(sej, 0));
  const Row fb = facture(b);
  EXPECT_EQ(cGL(fb.value("montant_total")), 3000);
  EXPECT_TRUE(
      fb.value("lignes_json")
          .toString()
          .contains("\"Déjà facturé (" + facture(a).value("numero").toString() + ")\",\"montant\":-120.0"));
  const DuSejourHotel du = attendre(s.dusSejours({sej})).du(sej);
  EXPECT_EQ(cGL(du.remiseFactures), 1300);
  EXPECT_EQ(parDevise(du.resteParDevise), "USD=3000");
  EXPECT_EQ(parDevise(attendre(s.soldesFacture(fb)).soldes), "USD=3000 FC=0");
}

// A whole stay in francs: a 20 USD deposit at the reservation, two nights at 50 000, two dinners, the
// stay's invoice with 5 000 off, an instalment, a restart, the check-out collecting what is left.
// The treasury report shows per currency exactly the cash taken, each franc once.
TEST_F(HotelGrandLivre, LeRapportDeTresorerieLitChaqueFrancDuSejourUneFois) {
  PreferencesStore::instance().setString("taux", "2800");
  chambre("12");
  QString iuSejour;
  {
    HotelService h;
    AcompteHotel acompte;
    acompte.montant = 20;
    acompte.devise = "USD";
    attendre(h.reserver({{"chambre_numero", "12"},
                         {"chambre_iu", "HCH12S1"},
                         {"client_nom", "Mbuyi"},
                         {"date_debut", "2025-03-05T00:00:00.000"},
                         {"date_fin", "2025-03-07T00:00:00.000"},
                         {"devise", "FC"},
                         {"mode_tarif", "nuitee"},
                         {"prix_unitaire", 50000}},
                        acompte));
    const Row res = base().rawQuery("SELECT * FROM hotel_reservations").first();
    EXPECT_EQ(cGL(res.value("acompte")), 5600000);
    iuSejour = attendre(h.checkin({{"chambre_numero", "12"},
                                   {"client_type", "particulier"},
                                   {"client_nom", "Mbuyi"},
                                   {"date_entree", "2025-03-05T11:00:00.000000"},
                                   {"date_sortie_prevue", "2025-03-07T11:00:00.000000"},
                                   {"mode_tarif", "nuitee"},
                                   {"prix_unitaire", 50000.0},
                                   {"devise", "FC"},
                                   {"acompte", 56000.0},
                                   {"montant_paye", 56000.0},
                                   {"paiement_timing", "checkout"}},
                                  "HCH12S1", res.value("iu").toString()))
                   .iuSejour;
    for (int i = 0; i < 2; ++i) attendre(h.ajouterConsommation("FC", 0, iuSejour, "Dîner", "libre", 5000, 1));
    const QString iuFacture = attendre(h.genererFactureSejour(lire(iuSejour), 5000));
    // 100 000 of nights and 10 000 of dinners, less the deposit and the discount.
    EXPECT_EQ(cGL(facture(iuFacture).value("montant_total")), 4900000);
    attendre(h.encaisser("FC", facture(iuFacture), "Cash", {}, {}, 20000));
  }
  // After a restart the check-out collects what its summary says is left.
  HotelService apres;
  const Row sej = lire(iuSejour);
  const Row info = attendre(apres.checkoutInfo(sej));
  EXPECT_EQ(cGL(info.value("reste")), 2900000);
  ArgentCheckoutHotel argent;
  argent.paiements = {{"FC", 29000.0}};
  attendre(apres.cloturerSejour(sej, "HCH12S1", 0, argent));
  EXPECT_EQ(facture(valeur("SELECT iu FROM hotel_factures").toString()).value("statut"), "payee");
  EXPECT_EQ(parDevise(attendre(apres.dusSejours({lire(iuSejour)})).du(lire(iuSejour)).resteParDevise), "");

  RapportCaisseScreenState rc;
  rc.idm = "M1";
  rc.devise = "FC";
  rc.compte = "Tous";
  const DonneesRapportCaisse d =
      rc.lireLocal("2025-03-01", "2025-03-31", "reception@exemple.cd", "Tous", true);
  const TotauxRapport t = RapportCaisseScreenState::_calculateTotals(d.lignes, d.devises);
  EXPECT_EQ(cGL(t.value("FC").entree), 4900000);
  EXPECT_EQ(cGL(t.value("USD").entree), 2000);
  EXPECT_EQ(cGL(t.value("FC").sortie), 0);
}

// One night at 60 USD on a deposit of 280 000 FC (100 USD), 40 USD handed back at check-out: the refund
// stays in the stay's ledger. Nothing is owed, nothing more goes back, the stay is not offered for
// invoicing and no invoice of nothing is made; the client file's lines add up.
TEST_F(HotelGrandLivre, UnAcompteRembourseResteDansLeGrandLivreDuSejour) {
  PreferencesStore::instance().setString("taux", "2800");
  chambre("12");
  HotelService h;
  AcompteHotel acompte;
  acompte.montant = 280000;
  acompte.devise = "FC";
  attendre(h.reserver({{"chambre_numero", "12"},
                       {"chambre_iu", "HCH12S1"},
                       {"client_nom", "Mbuyi"},
                       {"date_debut", "2025-03-06T11:00:00.000"},
                       {"date_fin", "2025-03-07T11:00:00.000"},
                       {"devise", "USD"},
                       {"mode_tarif", "nuitee"},
                       {"prix_unitaire", 60}},
                      acompte));
  const Row res = base().rawQuery("SELECT * FROM hotel_reservations").first();
  const QString iu = attendre(h.checkin({{"chambre_numero", "12"},
                                         {"client_type", "particulier"},
                                         {"client_nom", "Mbuyi"},
                                         {"date_entree", "2025-03-06T11:00:00.000000"},
                                         {"date_sortie_prevue", "2025-03-07T11:00:00.000000"},
                                         {"mode_tarif", "nuitee"},
                                         {"prix_unitaire", 60.0},
                                         {"devise", "USD"},
                                         {"acompte", 100.0},
                                         {"montant_paye", 100.0},
                                         {"paiement_timing", "checkout"}},
                                        "HCH12S1", res.value("iu").toString()))
                         .iuSejour;
  const Row info = attendre(h.checkoutInfo(lire(iu)));
  EXPECT_EQ(cGL(info.value("trop_percu")), 4000);
  ArgentCheckoutHotel argent;
  argent.remboursement = 40;
  attendre(h.cloturerSejour(lire(iu), "HCH12S1", 0, argent));
  EXPECT_EQ(cGL(valeur("SELECT montant FROM depenses")), 4000);

  const Row clos = lire(iu);
  const DuSejourHotel du = attendre(h.dusSejours({clos})).du(clos);
  EXPECT_EQ(parDevise(du.resteParDevise), "");
  EXPECT_EQ(cGL(du.tropPercu), 0);
  EXPECT_EQ(cGL(du.dejaPaye), 6000);
  EXPECT_EQ(cGL(du.rembourse), 4000);
  EXPECT_TRUE(aFacturer().isEmpty());
  EXPECT_THROW(attendre(h.genererFactureSejour(clos, 0)), ErreurMeruva);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  const ActiviteSejourHotel a = attendre(h.activiteSejour(clos));
  EXPECT_EQ(cGL(a.dejaPaye), 6000);
  EXPECT_TRUE(a.resteParDevise.isEmpty());

  // A consumption billed after the check-out: the invoice bills it alone, the refund a line of it.
  conso(clos, "HCOR", 15, "USD");
  EXPECT_EQ(aFacturer(), QStringList{iu});
  const Row f = facture(attendre(h.genererFactureSejour(clos, 0)));
  EXPECT_EQ(cGL(f.value("montant_total")), 1500);
  EXPECT_TRUE(f.value("lignes_json")
                  .toString()
                  .contains(R"J({"libelle":"Remboursé au départ","montant":40.0,"devise":"USD"})J"))
      << f.value("lignes_json").toString().toStdString();
}

}  // namespace testHotelGrandLivre
