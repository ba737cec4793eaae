/*
 * Checks how a hotel stay is opened, charged, invoiced and closed, by running the real service and
 * then reading back either the rows it wrote or the requests it sent. Tests seed rows through
 * small helpers, wait for each coroutine with attendre(), and compare money as whole centimes. By
 * default the writes land in the local database; after enLigne(true) they go to a test server
 * whose received requests are inspected instead. A write that fails halfway is produced with an
 * SQL trigger that aborts one chosen insert or update, which shows what gets rolled back along
 * with it. Expected night counts rest on a clock standing at 2025-03-07 11:00.
 */
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/une_fois.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "support/semis_essai.h"

namespace testHotelSejours {

namespace {
// Turns a column value into whole centimes, so 90.0 compares as 9000 and no check on money depends
// on floating-point equality.
qint64 cHSJ(const QVariant& v) { return montants::centimes(v.toDouble()); }

// The base stay: it enters on the 7th and leaves on the 10th, so 3 nights at 30 make 90. Many
// totals further down rest on these numbers, so changing a date or the price here shifts them too.
Row valeurs(const QString& chambre = "12") {
  return {{"id_chambre", 3},
          {"chambre_numero", chambre},
          {"client_type", "particulier"},
          {"client_nom", "Dupont"},
          {"client_tel", "0811"},
          {"date_entree", "2025-03-07T11:00:00.000000"},
          {"date_sortie_prevue", "2025-03-10T11:00:00.000000"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 30.0},
          {"devise", "USD"},
          {"acompte", 50.0},
          {"montant_paye", 90.0},
          {"paiement_timing", "checkin"}};
}
// Sets the amount alone; the other fields keep the defaults of the struct.
PaiementCheckinHotel paiement(double montant) {
  PaiementCheckinHotel p;
  p.montant = montant;
  return p;
}
}  // namespace

// Stays, their consumptions and their check-out on the local database and through the stand-in server.
class HotelSejours : public HotelNotices {
 protected:
  // Written straight to the table, so a test starts from a known 'reservee' state that a check-in
  // has to turn into 'honoree'.
  static void reservation(const QString& iu = "HRE1") {
    semis().insert("hotel_reservations", {{"iu", iu},
                                          {"chambre_numero", "12"},
                                          {"client_nom", "Dupont"},
                                          {"statut", "reservee"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
  }
  // Returns the new row's id, which ajouterConsommation() takes to tell a product from a free
  // line. The barcode and the nature decide whether a sale moves the stock: an empty barcode or
  // the nature "Service" leaves it alone.
  static qint64 produit(const QString& barcode, double qte, const QString& nature = "Produit") {
    return semis().insert("produits", {{"produit", "Bière " + barcode},
                                       {"barcode", barcode},
                                       {"pa", 2.0},
                                       {"pv", 5.0},
                                       {"qte", qte},
                                       {"nature", nature},
                                       {"devise", "USD"},
                                       {"idm", "M1"},
                                       {"id_suc", "S1"},
                                       {"status", 0}});
  }
  // A stay in progress of room 12, in FC unless told.
  QString sejour(const QString& devise = "FC", const QString& iu = "HSE1") {
    // Goes through the service rather than a raw insert, with both paid columns at zero so that
    // the whole 90 of room is still owed. The iu is imposed, which lets tests find the stay again
    // as HSE1.
    Row v = valeurs();
    v.insert("iu", iu);
    v.insert("devise", devise);
    v.insert("acompte", 0.0);
    v.insert("montant_paye", 0.0);
    HotelService s;
    return attendre(s.checkinSejour(v, "HCH12S1", {}));
  }
  // Writes the consumption directly, so a test can choose its currency and its paid part without
  // touching stock or money rows.
  void conso(const QString& iu, const QString& devise, double montant, double paye = 0) {
    // The row is tied to the stay by its numeric id, and that stay is HSE1 whatever the test. Call
    // sejour() first: with no such row the id falls back to 0 and the consumption belongs to no
    // stay.
    const qint64 id =
        base().rawQuery("SELECT id FROM hotel_sejours WHERE iu = 'HSE1'").value(0).value("id").toLongLong();
    semis().insert("hotel_consommations", {{"iu", iu},
                                           {"id_sejour", id},
                                           {"libelle", "Conso " + iu},
                                           {"montant", montant},
                                           {"devise", devise},
                                           {"paye", paye},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"},
                                           {"status", "0"}});
  }
};

TEST_F(HotelSejours, CheckinEcritLeSejourLaChambreLaReservationEtLePaiementEnsemble) {
  chambre("12");
  reservation();
  HotelService s;
  const CheckinHotel c = attendre(s.checkin(valeurs(), "HCH12S1", "HRE1", paiement(40)));
  ASSERT_TRUE(c.iuSejour.startsWith("HSE"));
  const Row r = ligne("hotel_sejours", "iu = ?", {c.iuSejour});
  EXPECT_EQ(r.value("statut"), "en_cours");
  // The paid column keeps the 90 given in the values, independent of the 40 handed over as the
  // payment, which shows up in the money row below.
  EXPECT_EQ(cHSJ(r.value("montant_paye")), 9000);
  EXPECT_EQ(cHSJ(r.value("acompte")), 5000);
  // The reservation is passed by its iu and found that way; the numeric link stays at 0.
  EXPECT_EQ(r.value("id_reservation").toInt(), 0);
  EXPECT_EQ(r.value("etat"), "no");
  EXPECT_EQ(r.value("id_suc"), "S1");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_reservations WHERE iu = 'HRE1'"), "honoree");
  const Row v = ligne("ventes", "iu = ?", {c.iuPaiement});
  EXPECT_EQ(v.value("produit"), "Séjour Ch. 12 - Dupont");
  // The money row points back to its stay through the invoice column, which is how later tests
  // count the payments of HSE1.
  EXPECT_EQ(v.value("facture"), c.iuSejour);
  EXPECT_EQ(v.value("nature"), "PAIEMENT SEJOUR HOTEL");
  EXPECT_EQ(cHSJ(v.value("tot_pv")), 4000);
  for (const char* t : {"hotel_sejours", "hotel_chambres", "hotel_reservations", "ventes"})
    EXPECT_TRUE(notices.contains(t)) << t;

  // Nothing to pay on arrival: no money row.
  const CheckinHotel sans = attendre(s.checkin(valeurs("14"), {}, {}, paiement(0)));
  EXPECT_TRUE(sans.iuPaiement.isEmpty());
  // Still the single row of the first check-in, so an amount of 0 wrote none.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 1);
}

// The money insert is the one made to fail, with a stay, a room and a reservation also to be
// written, so a check-in that was not one transaction would leave some of them behind.
TEST_F(HotelSejours, UnEchecApresLaLigneDeSejourNeLaisseRien) {
  chambre("12");
  reservation();
  semis().execute(
      "CREATE TRIGGER refus_vente BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  // Emptied after the seeding, so that whatever is found at the end can only come from the failed
  // check-in.
  notices.clear();
  HotelService s;
  EXPECT_THROW(attendre(s.checkin(valeurs(), "HCH12S1", "HRE1", paiement(40))), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_sejours").toInt(), 0);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "libre");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_reservations WHERE iu = 'HRE1'"), "reservee");
  // A change notice for rolled-back rows would make listeners reload data that never changed.
  EXPECT_TRUE(notices.isEmpty());
}

// Online, the same check-in becomes four server actions. The stay is saved first and the money
// comes last, and the test fixes that order.
TEST_F(HotelSejours, CheckinEnLigneDansLOrdreEtRefusRemonte) {
  enLigne(true);
  HotelService s;
  const CheckinHotel c = attendre(s.checkin(valeurs(), "HCH12S1", "HRE1", paiement(40)));
  QStringList actions;
  for (const RequeteHttp& r : requetesHotel()) actions << r.valeur("action");
  EXPECT_EQ(actions,
            QStringList({"save_sejour", "set_chambre_statut", "statut_reservation", "enregistrer_acompte"}));
  const RequeteHttp save = requetesHotel().first();
  EXPECT_EQ(save.valeur("iu"), c.iuSejour);
  // Amounts travel as text with a decimal, "30.0" and not "30", and a missing client is sent as
  // "0".
  EXPECT_EQ(save.valeur("prix_unitaire"), "30.0");
  EXPECT_EQ(save.valeur("id_client"), "0");
  EXPECT_EQ(save.valeur("statut"), "en_cours");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_sejours").toInt(), 0);
  // The HTTP status is 200 and the refusal sits in the body, so the service has to read the body's
  // status to notice it. The server's message must reach the caller word for word.
  comportement(200, R"({"status":"error","message":"Chambre verrouillée"})");
  try {
    attendre(s.checkin(valeurs(), "HCH12S1", "HRE1"));
    ADD_FAILURE() << "pas d'erreur";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Chambre verrouillée");
  }
}

// Values are trimmed and blank ones dropped. When nothing is left the result is an empty string,
// not an object holding the client type alone. The keys keep a fixed order, with soc_rccm before
// rep_nom, where a QJsonObject would have sorted them alphabetically.
TEST_F(HotelSejours, IdentiteEnJsonOrdonneOuVide) {
  EXPECT_EQ(HotelService::infosJson("particulier", {{"email", "  "}, {"piece_numero", ""}}), "");
  EXPECT_EQ(
      HotelService::infosJson("societe", {{"email", " a@b.cd "}, {"soc_rccm", "CD/GOM"}, {"rep_nom", "Ali"}}),
      R"({"client_type":"societe","email":"a@b.cd","soc_rccm":"CD/GOM","rep_nom":"Ali"})");
}

TEST_F(HotelSejours, ConsommationLibreEtProduitDuStockAvecSaSortie) {
  sejour("USD");
  HotelService s;
  // A product id of 0 marks a free line: it is priced 5 x 2 = 10 and has no stock exit.
  attendre(s.ajouterConsommation("USD", 0, "HSE1", "Blanchisserie", "service", 5, 2));
  Row c = ligne("hotel_consommations", "libelle = 'Blanchisserie'");
  EXPECT_EQ(c.value("source"), "service");
  EXPECT_EQ(c.value("id_produit").toInt(), 0);
  EXPECT_EQ(cHSJ(c.value("montant")), 1000);
  EXPECT_EQ(c.value("devise"), "USD");
  EXPECT_TRUE(c.value("iu").toString().startsWith("HCO"));
  EXPECT_GT(c.value("id_sejour").toInt(), 0);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM entre_sorties").toInt(), 0);

  const qint64 id = produit("B1", 10);
  notices.clear();
  attendre(s.ajouterConsommation("USD", id, "HSE1", "Bière B1", "restaurant", 5, 3));
  c = ligne("hotel_consommations", "id_produit = ?", {id});
  // The stock exit carries the consumption's iu behind a prefix, and that is the link by which a
  // deletion finds the exit to undo. Changing the prefix on one side alone would break it.
  const QString num = "HCONS_" + c.value("iu").toString();
  const Row m = ligne("entre_sorties", "operation = 'Sortie'");
  EXPECT_EQ(m.value("num"), num);
  EXPECT_EQ(m.value("iu"), num);
  EXPECT_DOUBLE_EQ(m.value("qte").toDouble(), 3);
  EXPECT_EQ(m.value("destination"), "Sejour " + c.value("id_sejour").toString());
  EXPECT_EQ(m.value("user"), "HOTEL");
  EXPECT_EQ(m.value("date_operation"), "2025-03-07");
  // 10 in stock less the 3 sold.
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE id = ?", {id}).toDouble(), 7);
  EXPECT_TRUE(notices.contains("hotel_consommations") && notices.contains("entre_sorties"));

  // Deleting keeps both rows and sets their status to 1, then gives the 3 units back, so the stock
  // returns to 10.
  attendre(s.supprimerConsommation(c.value("iu").toString()));
  EXPECT_EQ(valeur("SELECT status FROM hotel_consommations WHERE iu = ?", {c.value("iu")}), "1");
  EXPECT_EQ(valeur("SELECT status FROM entre_sorties WHERE num = ?", {num}), "1");
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE id = ?", {id}).toDouble(), 10);
}

TEST_F(HotelSejours, RienNeBougeSansStockEtToutOuRienAvecLui) {
  sejour();
  HotelService s;
  // Three ways to leave the stock still: a product of nature "Service", one without a barcode, and
  // a stocked one sold in quantity 0. Each still records its consumption.
  const qint64 service = produit("S1", 5, "Service");
  const qint64 sansCode = produit("", 5);
  const qint64 stocke = produit("B2", 5);
  attendre(s.ajouterConsommation("FC", service, "HSE1", "Massage", "restaurant", 10, 1));
  attendre(s.ajouterConsommation("FC", sansCode, "HSE1", "Sans code", "restaurant", 10, 1));
  // A quantity of 0 is taken as typed and moves nothing.
  attendre(s.ajouterConsommation("FC", stocke, "HSE1", "Bière B2", "restaurant", 10, 0));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_consommations WHERE status = '0'").toInt(), 3);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM entre_sorties").toInt(), 0);

  // A stock exit that fails takes its consumption with it.
  semis().execute(
      "CREATE TRIGGER refus_sortie BEFORE INSERT ON entre_sorties WHEN NEW.operation = 'Sortie' BEGIN "
      "SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_THROW(attendre(s.ajouterConsommation("FC", stocke, "HSE1", "Bière B2", "restaurant", 10, 2)),
               std::exception);
  // The count stays at the three lines above and the stock at 5, so the consumption, its exit and
  // the quantity stand or fall together.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_consommations").toInt(), 3);
  EXPECT_DOUBLE_EQ(valeur("SELECT qte FROM produits WHERE id = ?", {stocke}).toDouble(), 5);

  // Online the device writes nothing.
  enLigne(true);
  attendre(s.ajouterConsommation("FC", stocke, "HSE1", "Bière B2", "restaurant", 10, 2));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_consommations").toInt(), 3);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM entre_sorties").toInt(), 0);
  // The server gets the amount already worked out, 10 x 2 = "20.0", along with the product id.
  const RequeteHttp r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "ajouter_consommation");
  EXPECT_EQ(r.valeur("iu_sejour"), "HSE1");
  EXPECT_EQ(r.valeur("montant"), "20.0");
  EXPECT_EQ(r.valeur("id_produit"), QString::number(stocke));
}

// Each currency is settled on its own: one that fails does not undo another that went through, and
// an exception is raised only when nothing could be collected.
TEST_F(HotelSejours, ReglementParDeviseUneDeviseEnEchec) {
  sejour("FC");
  conso("HCOa", "USD", 10);
  conso("HCOb", "FC", 5000);
  conso("HCOc", "FC", 2000, 2000);
  // An amount of 0 with no currency: it falls under the stay's francs and owes nothing, so it must
  // not open a third group.
  conso("HCOd", "", 0);
  HotelService s;
  const Rows consos = attendre(s.getConsommations("HSE1"));
  const auto dues = HotelService::consoDuesParDevise(consos, "FC");
  ASSERT_EQ(dues.size(), 2);
  // Newest first: the FC row was written after the USD one.
  EXPECT_EQ(dues.at(0).first, "FC");
  EXPECT_EQ(dues.at(1).first, "USD");

  // The USD money row fails: FC is collected and its row marked, USD stays due.
  semis().execute(
      "CREATE TRIGGER refus_usd BEFORE INSERT ON ventes WHEN NEW.devise = 'USD' BEGIN SELECT RAISE(ABORT, "
      "'non'); END");
  Row sej = ligne("hotel_sejours", "iu = 'HSE1'");
  // The stay row carries no consumptions, so each call reads again what is due. That is why the
  // same row can be passed several times below, with a smaller debt each time.
  const ReglementConsoHotel r = attendre(s.payerConsommations("Cash", {}, sej));
  ASSERT_EQ(r.encaisse.size(), 1);
  EXPECT_EQ(r.encaisse.first().first, "FC");
  // HCOb's 5000 alone: HCOc is fully paid, 2000 - 2000, and HCOd adds 0. In centimes that is
  // 500000.
  EXPECT_EQ(montants::centimes(r.encaisse.first().second), 500000);
  const Row v = ligne("ventes", "devise = 'FC'");
  EXPECT_EQ(v.value("nature"), "PAIEMENT CONSO HOTEL");
  EXPECT_EQ(v.value("produit"), "Consommations Ch. 12 - Dupont");
  // The paid line keeps the iu of the money row that settled it.
  EXPECT_EQ(valeur("SELECT paiement_iu FROM hotel_consommations WHERE iu = 'HCOb'"), v.value("iu"));
  EXPECT_EQ(cHSJ(valeur("SELECT paye FROM hotel_consommations WHERE iu = 'HCOa'")), 0);
  EXPECT_EQ(cHSJ(valeur("SELECT paye FROM hotel_consommations WHERE iu = 'HCOd'")), 0);

  // A mark that fails leaves its currency uncollected, and alone it is the error.
  semis().execute("DROP TRIGGER refus_usd");
  semis().execute(
      "CREATE TRIGGER refus_marque BEFORE UPDATE OF paye ON hotel_consommations WHEN NEW.devise = 'USD' "
      "BEGIN "
      "SELECT RAISE(ABORT, 'marque refusée'); END");
  EXPECT_THROW(attendre(s.payerConsommations("Cash", {}, sej)), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE devise = 'USD'").toInt(), 0);
  semis().execute("DROP TRIGGER refus_marque");
  // Francs were settled by the first call, so only the dollars are left to collect now that both
  // triggers are gone.
  const ReglementConsoHotel usd = attendre(s.payerConsommations("Cash", {}, sej));
  ASSERT_EQ(usd.encaisse.size(), 1);
  EXPECT_EQ(usd.encaisse.first().first, "USD");
  // Nothing left: nothing written.
  EXPECT_TRUE(attendre(s.payerConsommations("Cash", {}, sej)).encaisse.isEmpty());
  // One money row per currency; neither the failed attempts nor the empty last call added another.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 2);
}

TEST_F(HotelSejours, ReglementEnLigneMarqueLaLigneSurLeServeur) {
  enLigne(true);
  // The row has no paid column, which counts as nothing paid, so its 10 USD are due.
  deposer("hotel_consommations",
          {QJsonObject{
              {"iu", "HCO1"}, {"iu_sejour", "HSE1"}, {"montant", 10}, {"devise", "USD"}, {"status", "0"}}});
  HotelService s;
  const Row sej{{"iu", "HSE1"}, {"devise", "FC"}, {"client_nom", "Dupont"}, {"chambre_numero", "12"}};
  ReglementConsoHotel r = attendre(s.payerConsommations("Cash", {}, sej));
  ASSERT_EQ(r.encaisse.size(), 1);
  QStringList actions;
  for (const RequeteHttp& q : requetesHotel()) actions << q.valeur("action");
  // Only the last two actions are compared, as the reads before them do not matter here. The money
  // goes out before the mark.
  EXPECT_EQ(actions.mid(actions.size() - 2), QStringList({"enregistrer_acompte", "marquer_conso_payee"}));
  // The row is marked on the server: not asked for again.
  EXPECT_TRUE(attendre(s.payerConsommations("Cash", {}, sej)).encaisse.isEmpty());
}

// Billed nights are the larger of the nights spent and the nights planned. With two nights planned
// and four spent, 4 are billed, the overrun is 2 and the supplement 2 x 25 = 50. Leaving early
// still bills the plan: 1 spent against 3 planned gives 3.
TEST_F(HotelSejours, ResumeDuDepartParDevise) {
  // Entries, planned exits and the clock all stand at 11:00, so each span is a whole number of
  // 24-hour nights and no case depends on rounding.
  const Row config{{"nuitee_type", "24h"}, {"heure_cutoff", "10:00"}};
  struct Cas {
    const char* nom;
    QString entree, prevue;
    double reel, prevu, factures, depassement;
  } cas[] = {
      {"réservé jusqu'à demain", "2025-03-06T11:00:00", "2025-03-09T11:00:00", 1, 3, 3, 0},
      {"deux nuits de trop", "2025-03-03T11:00:00", "2025-03-05T11:00:00", 4, 2, 4, 2},
      {"sans sortie prévue", "2025-03-05T11:00:00", "", 2, 2, 2, 0},
      {"sans entrée lisible", "hier", "", 1, 1, 1, 0},
  };
  for (const Cas& c : cas) {
    const Row sej{{"date_entree", c.entree},
                  {"date_sortie_prevue", c.prevue},
                  {"prix_unitaire", 25.0},
                  {"devise", "FC"}};
    // Without a planned exit the plan equals the nights spent, so there is no overrun. An
    // unreadable entry date counts as one night rather than none.
    const Row i = HotelService::checkoutInfoAvecConfig(sej, config);
    EXPECT_DOUBLE_EQ(i.value("unites_reel").toDouble(), c.reel) << c.nom;
    EXPECT_DOUBLE_EQ(i.value("unites_prevu").toDouble(), c.prevu) << c.nom;
    EXPECT_DOUBLE_EQ(i.value("unites_facturees").toDouble(), c.factures) << c.nom;
    EXPECT_DOUBLE_EQ(i.value("depassement").toDouble(), c.depassement) << c.nom;
    EXPECT_DOUBLE_EQ(i.value("supplement").toDouble(), c.depassement * 25) << c.nom;
    EXPECT_DOUBLE_EQ(i.value("montant_chambre").toDouble(), c.factures * 25) << c.nom;
  }
  // Paid is the larger of paid and deposit; a USD consumption stays apart; a settled one is out.
  const Row sej{{"date_entree", "2025-03-06T11:00:00"},
                {"date_sortie_prevue", "2025-03-08T11:00:00"},
                {"prix_unitaire", 40.0},
                {"devise", "FC"},
                {"montant_paye", 50.0},
                {"acompte", 30.0}};
  const Rows consos{{{"montant", 10.0}, {"devise", "USD"}},
                    {{"montant", 7.0}, {"devise", ""}},
                    {{"montant", 3.0}, {"devise", "FC"}, {"paye", 3.0}},
                    {{"montant", 4.0}, {"devise", "USD"}, {"paye", 4.0}}};
  const Row i = HotelService::checkoutInfoAvecConsos(sej, config, consos);
  EXPECT_EQ(cHSJ(i.value("deja_paye")), 5000);
  // Two planned nights at 40 make 80, plus the 7 whose empty currency means the stay's own, 87 in
  // all. Less the 50 paid, 37 remains.
  EXPECT_EQ(cHSJ(i.value("total")), 8700);
  EXPECT_EQ(cHSJ(i.value("reste")), 3700);
  const QVariantList reste = i.value("reste_par_devise").toList();
  ASSERT_EQ(reste.size(), 2);
  EXPECT_EQ(reste.at(0).toList().at(0), "FC");
  EXPECT_EQ(montants::centimes(reste.at(0).toList().at(1).toDouble()), 3700);
  EXPECT_EQ(reste.at(1).toList().at(0), "USD");
  // The single consumption figures are the stay's francs only.
  EXPECT_EQ(cHSJ(i.value("conso_deja_reglee")), 300);
  // Unlike the total, this figure keeps the settled line: 7 + 3 = 10, of which 3 is already paid.
  EXPECT_EQ(cHSJ(i.value("total_conso")), 1000);
  // 0.1 + 0.2 - 0.3 owes nothing.
  const Row juste{{"date_entree", "2025-03-06T11:00:00"},
                  {"date_sortie_prevue", "2025-03-07T11:00:00"},
                  {"prix_unitaire", 0.1},
                  {"devise", "FC"},
                  {"montant_paye", 0.3}};
  const Row j =
      HotelService::checkoutInfoAvecConsos(juste, config, Rows{{{"montant", 0.2}, {"devise", "FC"}}});
  // In doubles the sum leaves about 5.6e-17, which must round away instead of listing francs as
  // due.
  EXPECT_TRUE(j.value("reste_par_devise").toList().isEmpty());
  EXPECT_EQ(cHSJ(j.value("trop_percu")), 0);
}

TEST_F(HotelSejours, DepartFermeLibereEtEncaisseEnUneFois) {
  chambre("12");
  sejour("FC");
  HotelService s;
  Row sej = ligne("hotel_sejours", "iu = 'HSE1'");
  ArgentCheckoutHotel argent;
  // One check-out can take money in several currencies; each entry becomes its own row in ventes.
  argent.paiements = {{"FC", 60.0}, {"USD", 10.0}};
  argent.remboursement = 5;
  notices.clear();
  const Row r = attendre(s.cloturerSejour(sej, "HCH12S1", 30, argent));
  sej = ligne("hotel_sejours", "iu = 'HSE1'");
  EXPECT_EQ(sej.value("statut"), "cloture");
  EXPECT_EQ(sej.value("date_sortie_reelle").toString().left(16), "2025-03-07T11:00");
  // The guest leaves on the day of arrival, yet the 3 planned nights are billed: 90, less the
  // discount of 30, gives the 60 checked below.
  EXPECT_DOUBLE_EQ(sej.value("nb_unites").toDouble(), 3);
  EXPECT_EQ(cHSJ(sej.value("remise")), 3000);
  EXPECT_EQ(cHSJ(r.value("montant")), 6000);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "libre");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE nature = 'PAIEMENT SEJOUR HOTEL' AND facture = 'HSE1'")
                .toInt(),
            2);
  // With several payments, the reference returned is that of the last one in the list, here the
  // dollars.
  EXPECT_EQ(r.value("reference"), valeur("SELECT iu FROM ventes WHERE devise = 'USD'"));
  const Row d = ligne("depenses", "1");
  EXPECT_EQ(d.value("motif"), "Remboursement séjour Ch. 12 - Dupont (départ anticipé)");
  EXPECT_EQ(d.value("categorie"), "Remboursement hôtel");
  for (const char* t : {"hotel_sejours", "hotel_chambres", "ventes", "depenses"})
    EXPECT_TRUE(notices.contains(t)) << t;
}

// Deposit 50, then the rest collected at check-out: the stay and its invoice owe nothing.
TEST_F(HotelSejours, EncaisseAuDepartCompteCommePaye) {
  chambre("12");
  sejour("USD");
  // The 50 is in both columns, as after a deposit. The larger of the two counts, not their sum, so
  // 40 of the 90 is still owed.
  semis().execute(
      "UPDATE hotel_sejours SET acompte = 50, montant_paye = 50, paiement_timing = 'checkout' WHERE iu = "
      "'HSE1'");
  HotelService s;
  ArgentCheckoutHotel argent;
  argent.paiements = {{"USD", 40.0}};
  const Row r = attendre(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 0, argent));
  EXPECT_EQ(cHSJ(r.value("montant")), 9000);
  const Row sej = ligne("hotel_sejours", "iu = 'HSE1'");
  // 50 + 40: the closing adds what it collects to the paid column. Without that, the stay would
  // still show 40 due.
  EXPECT_EQ(cHSJ(sej.value("montant_paye")), 9000);
  const ActiviteSejourHotel a = attendre(s.activiteSejour(sej));
  EXPECT_EQ(montants::centimes(a.dejaPaye), 9000);
  EXPECT_TRUE(a.resteParDevise.isEmpty());
  // Settled: no invoice of nothing. A consumption billed after the check-out gets one, which shows
  // what the check-out collected.
  EXPECT_THROW(attendre(s.genererFactureSejour(sej, 0)), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  conso("HCOX", "USD", 5);
  const QString iu = attendre(s.genererFactureSejour(sej, 0));
  const Row f = ligne("hotel_factures", "iu = '" + iu + "'");
  // The invoice asks for the 5 of the late consumption alone, since the 90 of room is already
  // covered by the 90 paid.
  EXPECT_EQ(cHSJ(f.value("montant_total")), 500);
  attendre(s.encaisser("USD", f, "Cash", {}, {}, 5));
  EXPECT_TRUE(f.value("lignes_json")
                  .toString()
                  .contains(R"J({"libelle":"Encaissé au check-out","montant":-40.0,"devise":"USD"})J"))
      << f.value("lignes_json").toString().toStdString();
  // The invoice is read again because f was loaded before the payment.
  const SoldesFactureHotel soldes = attendre(s.soldesFacture(ligne("hotel_factures", "iu = '" + iu + "'")));
  for (const auto& [d, v] : soldes.soldes) EXPECT_EQ(montants::centimes(v), 0) << d.toStdString();
}

// The refund is the write that fails here. The 60 collected, the closing and the freeing of the
// room must all go with it, or a retry would collect the money twice.
TEST_F(HotelSejours, UnEchecDArgentLaisseLeSejourOuvert) {
  // Seeded as taken, so a room wrongly freed would show.
  chambre("12", "occupee");
  sejour("FC");
  semis().execute(
      "CREATE TRIGGER refus_depense BEFORE INSERT ON depenses BEGIN SELECT RAISE(ABORT, 'non'); END");
  HotelService s;
  ArgentCheckoutHotel argent;
  argent.paiements = {{"FC", 60.0}};
  argent.remboursement = 5;
  EXPECT_THROW(attendre(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 0, argent)),
               std::exception);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "en_cours");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
}

// "Accorder des remises" (flag `tva`): a check-out discount from a user without it is refused and
// the stay stays open; without a discount the same user checks out.
TEST_F(HotelSejours, RemiseAuDepartSelonLeDroit) {
  chambre("12", "occupee");
  sejour("FC");
  HotelService s;
  pref("role", "User");
  pref("tva", "non");
  try {
    // The refusal comes before any write: the stay is still open and the room still taken
    // afterwards.
    attendre(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 10, {}));
    ADD_FAILURE() << "discount granted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Action non autorisée pour ce rôle.");
  }
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "en_cours");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  attendre(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 0, {}));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "cloture");
  EXPECT_EQ(cHSJ(valeur("SELECT remise FROM hotel_sejours WHERE iu = 'HSE1'")), 0);
}

// 150 000 FC of room, 50 000 paid: a discount takes off at most the 100 000 still owed, at the
// check-out as on the stay's invoice. Above it nothing is written and the room stays taken.
TEST_F(HotelSejours, UneRemiseNeDepassePasCeQuElleReduit) {
  chambre("12", "occupee");
  sejour("FC");
  // 3 nights at 50000 make 150000; with 50000 paid, 100000 is the most a discount can take.
  semis().execute("UPDATE hotel_sejours SET prix_unitaire = 50000, montant_paye = 50000 WHERE iu = 'HSE1'");
  HotelService s;
  // Runs the task and returns its error text, or an empty string when nothing was thrown. The task
  // finishes inside the call, while the temporary stay row in the caller's expression is still
  // alive.
  const auto refus = [](QCoro::Task<Row>&& t) {
    try {
      attendre(std::move(t));
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  };
  EXPECT_EQ(refus(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 200000, {})),
            QStringLiteral("Remise accordée : elle ne peut pas dépasser 100\u202f000,00\u00a0FC."));
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "en_cours");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  try {
    // One centime over the limit, to check that the bound is exact.
    attendre(s.genererFactureSejour(ligne("hotel_sejours", "iu = 'HSE1'"), 100000.01));
    ADD_FAILURE() << "invoice discount above its bill";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Remise : elle ne peut pas dépasser 100\u202f000,00\u00a0FC.");
  }
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);

  // A discount equal to the limit is accepted: 150000 - 100000 leaves 50000, which is what was
  // already paid, so nothing is due.
  const Row r = attendre(s.cloturerSejour(ligne("hotel_sejours", "iu = 'HSE1'"), "HCH12S1", 100000, {}));
  EXPECT_EQ(cHSJ(r.value("montant")), 5000000);
  EXPECT_EQ(cHSJ(valeur("SELECT remise FROM hotel_sejours WHERE iu = 'HSE1'")), 10000000);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours WHERE iu = 'HSE1'"), "cloture");
  const ActiviteSejourHotel a = attendre(s.activiteSejour(ligne("hotel_sejours", "iu = 'HSE1'")));
  EXPECT_TRUE(a.resteParDevise.isEmpty());
  EXPECT_EQ(montants::centimes(a.montantChambre), 5000000) << "the room less its discount, all paid";
  EXPECT_EQ(montants::centimes(a.dejaPaye), 5000000);
}

TEST_F(HotelSejours, DepartEnLigneDansLOrdre) {
  enLigne(true);
  HotelService s;
  // Built by hand, as online the stay need not exist on the device. With no planned exit, only the
  // night since the 6th is billed, 25 in all.
  const Row sej{{"iu", "HSE9"},           {"date_entree", "2025-03-06T11:00:00"},
                {"prix_unitaire", 25.0},  {"devise", "FC"},
                {"client_nom", "Dupont"}, {"chambre_numero", "12"}};
  ArgentCheckoutHotel argent;
  argent.paiements = {{"FC", 25.0}};
  attendre(s.cloturerSejour(sej, "HCH12S1", 0, argent));
  // appelsHotel() gives the calls as posted, while requetesHotel() also opens a grouped
  // "operation" into its actions. The two reads come first, so the closing is at index 2.
  QStringList appels;
  for (const RequeteHttp& r : appelsHotel()) appels << r.valeur("action");
  // The check-out's writes are one call, keyed by the stay and the device.
  EXPECT_EQ(appels, QStringList({"get_config", "get_factures", "operation"}));
  // The key depends on the stay and the device, not on the attempt, so a repeated check-out can be
  // recognised as the same one.
  EXPECT_EQ(appelsHotel().last().valeur("cle"), "checkout:HSE9:" + uneFois::poste());
  QStringList actions;
  for (const RequeteHttp& r : requetesHotel()) actions << r.valeur("action");
  EXPECT_EQ(actions, QStringList({"get_config", "get_factures", "checkout_sejour", "set_chambre_statut",
                                  "enregistrer_acompte"}));
  const RequeteHttp c = requetesHotel().at(2);
  // No invoice to settle: the closing carries no settlement.
  EXPECT_FALSE(c.aChamp("factures_reglees"));
  EXPECT_EQ(c.valeur("nb_unites"), "1.0");
  EXPECT_EQ(c.valeur("remise"), "0.0");
  // What was collected goes with the check-out, in the stay's paid column.
  EXPECT_EQ(c.valeur("montant_paye"), "25.0");
}

TEST_F(HotelSejours, CheckinEnLigneSansReponseAbandonneApres30Secondes) {
  enLigne(true);
  // Waits are simulated, so the 60-second answer and the time limits below pass without real
  // waiting.
  horloge::simulerDelais(true);
  comportement(200, R"({"status":"success"})", 60000);
  HotelService s;
  bool fini = false;
  QString erreur;
  // The lambda captures nothing and takes references as parameters: the closure is gone after this
  // statement, whereas s, fini and erreur outlive the suspended coroutine. The flag is set after
  // the catch, so it also becomes true on failure.
  auto tache = [](HotelService& service, bool& f, QString& e) -> QCoro::Task<> {
    try {
      co_await service.checkin(valeurs(), "HCH12S1", "HRE1", paiement(40));
    } catch (const std::exception& x) {
      e = QString::fromUtf8(x.what());
    }
    f = true;
  }(s, fini, erreur);
  ASSERT_TRUE(expirerRequetes(30000));
  // Asked once more under its key, which would find it done, for 10 seconds.
  ASSERT_TRUE(attendreQue([&] { return appelsHotel().size() == 2; }));
  ASSERT_TRUE(expirerRequetes(10000));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(erreur, QString::fromUtf8(operationUnique::kSansReponse));
  // The stay, the room, the reservation and the money went in one call: nothing else follows it.
  laisserPasserTempsReel(50);  // a further post, were one made, would reach the stand-in meanwhile
  ASSERT_EQ(appelsHotel().size(), 2);
  EXPECT_EQ(appelsHotel().first().valeur("action"), "operation");
  // The second call reuses the first one's key. A new key would let the server record the check-in
  // twice.
  EXPECT_EQ(appelsHotel().last().valeur("cle"), appelsHotel().first().valeur("cle"));
  horloge::simulerDelais(false);
}

// What the stay owes is read in one place: the invoice's discount and instalments count on the
// check-out, on the closed list's figures and on the client file, in the stay's currency and in
// another, a consumption added after the invoice still owed.
TEST_F(HotelSejours, CeQuUnSejourDoitSeLitAuMemeEndroit) {
  // The stay comes to 213 and its invoice has a discount of 13, which leaves 200 for the
  // instalments to cover.
  const Row s = sejourPayeParFacture();
  HotelService h;
  const Row f = ligne("hotel_factures", "sejour_iu = 'HSEW'");
  EXPECT_EQ(cHSJ(f.value("montant_total")), 20000);
  EXPECT_EQ(f.value("statut"), "payee");
  Row info = attendre(h.checkoutInfo(s));
  // The total stays at 213 before the discount; the 13 is reported apart and taken off only in
  // what remains due.
  EXPECT_EQ(cHSJ(info.value("total")), 21300);
  EXPECT_EQ(cHSJ(info.value("reste")), 0);
  EXPECT_EQ(cHSJ(info.value("trop_percu")), 0);
  EXPECT_TRUE(info.value("reste_par_devise").toList().isEmpty());
  EXPECT_EQ(cHSJ(info.value("remise_factures")), 1300);
  const ActiviteSejourHotel a = attendre(h.activiteSejour(s));
  EXPECT_EQ(montants::centimes(a.totalParDevise.value(0).second), 21300);
  EXPECT_TRUE(a.resteParDevise.isEmpty());
  EXPECT_EQ(montants::centimes(a.reste), 0);
  // The same debt read through the grouped query for several stays, which must agree with the two
  // readings above.
  EXPECT_TRUE(attendre(h.dusSejours({s})).du(s).resteParDevise.isEmpty());

  // A cancelled invoice takes its discount and instalments with it; a consumption in francs added
  // later is due in francs alone.
  conso("HCOF", "FC", 5000);
  // conso() ties its row to HSE1, so the link is moved to this stay by its id.
  semis().update("hotel_consommations", {{"id_sejour", s.value("id")}}, "iu = 'HCOF'", {});
  info = attendre(h.checkoutInfo(s));
  const QVariantList reste = info.value("reste_par_devise").toList();
  ASSERT_EQ(reste.size(), 1);
  EXPECT_EQ(reste.at(0).toList().at(0), "FC");
  attendre(h.annulerFacture(f.value("iu").toString()));
  info = attendre(h.checkoutInfo(s));
  // Without the invoice, neither the 13 nor the instalments count, so the full 213 is due again.
  // The 5000 francs are not in this figure, which is in the stay's currency alone.
  EXPECT_EQ(cHSJ(info.value("reste")), 21300);
  EXPECT_EQ(cHSJ(attendre(h.activiteSejour(s)).reste), 21300);
}

// Dollars collected at the check-out of a franc stay settle its dollar consumptions: nothing stays
// due in dollars once the stay is closed.
TEST_F(HotelSejours, LeDepartEncaisseLesConsommationsDUneAutreDevise) {
  chambre("12");
  sejour("FC");
  conso("HCO1", "USD", 10);
  HotelService s;
  const Row sej = ligne("hotel_sejours", "iu = 'HSE1'");
  ArgentCheckoutHotel argent;
  // 90 francs for the 3 nights and 10 dollars for the consumption, each matching the debt in its
  // own currency.
  argent.paiements = {{"FC", 90.0}, {"USD", 10.0}};
  attendre(s.cloturerSejour(sej, "HCH12S1", 0, argent));
  const Row clos = ligne("hotel_sejours", "iu = 'HSE1'");
  EXPECT_TRUE(attendre(s.activiteSejour(clos)).resteParDevise.isEmpty());
  // The consumption is tied to the dollar money row of this check-out, just as if it had been paid
  // through payerConsommations().
  EXPECT_EQ(ligne("hotel_consommations", "iu = 'HCO1'").value("paiement_iu"),
            valeur("SELECT iu FROM ventes WHERE devise = 'USD'"));
}

}  // namespace testHotelSejours
