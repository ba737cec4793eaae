#include <QJsonDocument>
#include <functional>

#include "core/montants.h"
#include "core/serveur_client.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "support/droit_remise_essai.h"
#include "support/semis_essai.h"
#include "tresorerie/rapport_caisse_donnees.h"

// Invoices issued from stays of firm M1 (the clock stands at 07/03/2025 11:00).
class HotelFactures : public HotelTest {
 protected:
  // The number draw is set through a static function and outlives the service object. One test
  // installs a lambda that refers to its own local list, so the hook must be emptied before
  // another test issues an invoice.
  void TearDown() override {
    HotelService::_setTirageNumero({});
    HotelTest::TearDown();
  }
  // Seeds a closed stay of two nights at 30 FC, hence 60 FC for the room, and returns its row id,
  // which conso needs as id_sejour. Entries in plus replace the defaults of the same name.
  static qint64 sejour(const QString& iu, const Row& plus = {}) {
    Row r{{"iu", iu},
          {"chambre_numero", "12"},
          {"client_nom", "Kabila"},
          {"societe", ""},
          {"date_entree", "2025-03-05T14:00:00.000000"},
          {"date_sortie_prevue", "2025-03-07T10:00:00.000000"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 30.0},
          {"nb_unites", 2.0},
          {"devise", "FC"},
          {"statut", "cloture"},
          {"idm", "M1"},
          {"id_suc", "S1"}};
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    // As a check-out writes it: a closed stay's paid amount holds its deposit unless some went back.
    if (!plus.contains("montant_paye")) r.insert("montant_paye", r.value("acompte", 0.0));
    return semis().insert("hotel_sejours", r);
  }
  // montant is the price of the whole line, not of one unit: two meals at 20 are billed 20. paye
  // is the part settled during the stay. The key comes from the label, so use different labels
  // within a test.
  static void conso(qint64 idSejour, const QString& libelle, double qte, double montant,
                    const QString& devise, double paye = 0) {
    semis().insert("hotel_consommations", {{"iu", "HCO" + libelle},
                                           {"id_sejour", idSejour},
                                           {"libelle", libelle},
                                           {"qte", qte},
                                           {"montant", montant},
                                           {"devise", devise},
                                           {"paye", paye},
                                           {"date_conso", "2025-03-06T20:30:00.000000"},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"}});
  }
  // The stay must exist: first() has nothing to return on an empty result. facture below gives an
  // empty row instead.
  static Row ligneSejour(const QString& iu) {
    return base().rawQuery("SELECT * FROM hotel_sejours WHERE iu = ?", {iu}).first();
  }
  static Row facture(const QString& iu) {
    const Rows r = base().rawQuery("SELECT * FROM hotel_factures WHERE iu = ?", {iu});
    return r.isEmpty() ? Row() : r.first();
  }
  // Writes amounts as whole cents and keeps the order of the list, so a comparison also checks the
  // order of the currencies: 59 FC and 10 USD read "FC=5900 USD=1000".
  static QString parDevise(const QList<QPair<QString, double>>& m) {
    QStringList t;
    for (const auto& [d, v] : m) t << d + "=" + QString::number(montants::centimes(v));
    return t.join(" ");
  }
  HotelService s;
};

// "Accorder des remises" (flag `tva`, the Admin always): a stay's or a company's invoice takes a
// discount only from a user who has it; refused, nothing is written.
TEST_F(HotelFactures, RemiseSelonLeDroit) {
  // The stay names a company and begins on 5 March, inside the period below, so both ways of
  // invoicing find it.
  sejour("HSE1", {{"societe", "ACME"}});
  const QDateTime debut(QDate(2025, 3, 1), QTime(0, 0)), fin(QDate(2025, 3, 7), QTime(23, 0));
  for (const CasDroitRemise& c : kCasDroitRemise) {
    SCOPED_TRACE(c.nom());
    // Each case counts invoices from zero, and the refused cases leave one behind from their last
    // check.
    semis().execute("DELETE FROM hotel_factures");
    appliquerDroitRemise(c);
    QStringList refus;
    // Each call has its own try, so a refusal of the first does not hide what the second does.
    // Both bill the same stay, and an invoice already issued for it does not stop the company's.
    for (const std::function<void()>& facturer :
         {std::function<void()>([&] { attendre(s.genererFactureSejour(ligneSejour("HSE1"), 5)); }),
          std::function<void()>([&] { attendre(s.genererFactureSociete(debut, fin, "ACME", 5)); })}) {
      try {
        facturer();
      } catch (const std::exception& e) {
        refus << QString::fromUtf8(e.what());
      }
    }
    if (c.accorde) {
      EXPECT_TRUE(refus.isEmpty()) << refus.join(" | ").toStdString();
      EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures WHERE remise = 5").toInt(), 2);
    } else {
      // Two equal messages: the stay's invoice and the company's were each refused.
      EXPECT_EQ(refus, QStringList(2, "Action non autorisée pour ce rôle."));
      EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
      // Without a discount the same user invoices.
      EXPECT_FALSE(attendre(s.genererFactureSejour(ligneSejour("HSE1"), 0)).isEmpty());
    }
  }
}

TEST_F(HotelFactures, FactureDeSejourLigneParLigne) {
  // The three consumptions share one date and are listed last seeded first. The laundry was paid
  // on the spot, so it appears at 7.5 and is taken off again by a line of its own, which leaves
  // the total unchanged.
  const qint64 id = sejour("HSE1", {{"acompte", 10.0}});
  conso(id, "Boisson", 1, 15, "FC");
  conso(id, "Repas", 2, 20, "USD");
  conso(id, "Lessive", 1.5, 7.5, "FC", 7.5);  // paid during the stay
  const QString iu = attendre(s.genererFactureSejour(ligneSejour("HSE1"), 5));
  EXPECT_TRUE(iu.startsWith("HFA"));
  const Row f = facture(iu);
  // clang-format off
  EXPECT_EQ(f.value("lignes_json").toString(),
            QString::fromUtf8(
                R"J([{"libelle":"Chambre 12 · 2 nuit(s)","montant":60.0,"devise":"FC"},)J"
                R"J({"libelle":"Lessive x1,5 · 06/03/2025 20:30","montant":7.5,"devise":"FC"},)J"
                R"J({"libelle":"Repas x2 · 06/03/2025 20:30","montant":20.0,"devise":"USD"},)J"
                R"J({"libelle":"Boisson x1 · 06/03/2025 20:30","montant":15.0,"devise":"FC"},)J"
                R"J({"libelle":"Consommations déjà réglées","montant":-7.5,"devise":"FC"},)J"
                R"J({"libelle":"Acompte déjà versé (réservation)","montant":-10.0,"devise":"FC"},)J"
                R"J({"libelle":"Remise","montant":-5.0,"devise":"FC"}])J"));
  // clang-format on
  // 60 + 15 - 5 - 10: neither the dollars nor what was already paid.
  EXPECT_EQ(montants::centimes(f.value("montant_total").toDouble()), 6000);
  // The deposit is already a negative line inside the total, so it is not counted as a payment
  // too: montant_paye starts at 0 and the balance equals the total.
  EXPECT_EQ(montants::centimes(f.value("solde").toDouble()), 6000);
  EXPECT_EQ(f.value("montant_paye").toDouble(), 0);
  // Stored as a positive amount, although its line in lignes_json is negative.
  EXPECT_EQ(f.value("remise").toDouble(), 5);
  EXPECT_EQ(f.value("type"), "chambre");
  EXPECT_EQ(f.value("statut"), "emise");
  EXPECT_EQ(f.value("sejour_iu"), "HSE1");
  EXPECT_EQ(f.value("id_sejour").toLongLong(), id);
  EXPECT_EQ(f.value("client_nom"), "Kabila");
  EXPECT_EQ(f.value("id_suc"), "S1");
  EXPECT_EQ(f.value("etat"), "no");
  EXPECT_EQ(f.value("date_emission"), "2025-03-07T11:00:00.000000");
  // The last eight digits of a microsecond count come round again every 100 seconds, so a number
  // made this way can already be in use; a later test covers the new draw. The test clock stands
  // still, which makes the value predictable here.
  EXPECT_EQ(f.value("numero"), "FH" + QString::number(horloge::epochMs() * 1000).right(8));
}

TEST_F(HotelFactures, RemiseEtAcompteBornentLeTotal) {
  struct Cas {
    const char* nom;
    double acompte;
    double remise;
    const char* statut;
    // Expected invoice total in cents; not looked at when refus is set.
    qint64 totalCentimes;
    QStringList libelles;
    const char* refus = nullptr;  // a discount above what the invoice bills: no invoice
  };
  // The room: 60 closed, and 60 for an open stay of two nights so far (from the 5th, 14:00). A closed
  // stay left with nothing to bill gets no invoice: the bounds are an open stay's.
  const QList<Cas> cas{
      {"remise au-delà", 0, 500, "en_cours", 0, {}, "Remise : elle ne peut pas dépasser 60,00\u00a0FC."},
      {"acompte au-delà", 100, 10, "en_cours", 0, {}, "Remise : elle ne peut pas dépasser 0,00\u00a0FC."},
      {"remise entière", 0, 60, "en_cours", 0, {"Chambre 12 · 2 nuit(s)", "Remise"}},
      {"acompte et remise",
       40,
       20,
       "en_cours",
       0,
       {"Chambre 12 · 2 nuit(s)", "Acompte déjà versé (réservation)", "Remise"}},
      {"remise négative", 0, -50, "cloture", 6000, {"Chambre 12 · 2 nuit(s)"}},
      {"séjour en cours", 0, 0, "en_cours", 6000, {"Chambre 12 · 2 nuit(s)"}},
  };
  int n = 0;
  // The most a discount may take is what remains after the deposit, and not less than zero. A
  // deposit of 100 on 60 leaves 0, so even 10 is refused; a deposit of 40 leaves 20, and a
  // discount of 20 brings the total to exactly 0. A negative discount counts as none and gets no
  // line.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case has a stay key of its own, so ligneSejour finds the row just seeded and not one
    // from an earlier case.
    const QString iuS = "HSEC" + QString::number(n++);
    sejour(iuS, {{"acompte", c.acompte}, {"statut", c.statut}});
    if (c.refus) {
      // Compared with the count before the call, because invoices from other cases stay in the
      // table.
      const int avant = valeur("SELECT COUNT(*) FROM hotel_factures").toInt();
      try {
        attendre(s.genererFactureSejour(ligneSejour(iuS), c.remise));
        ADD_FAILURE() << "invoiced";
      } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refus));
      }
      EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), avant);
      continue;
    }
    const Row f = facture(attendre(s.genererFactureSejour(ligneSejour(iuS), c.remise)));
    EXPECT_EQ(montants::centimes(f.value("montant_total").toDouble()), c.totalCentimes);
    // The -50 case must store 0: kept as it is, it would raise the bill.
    EXPECT_EQ(f.value("remise").toDouble(), std::max(0.0, c.remise));
    QStringList libelles;
    for (const QVariant& l :
         QJsonDocument::fromJson(f.value("lignes_json").toByteArray()).toVariant().toList())
      libelles << l.toMap().value("libelle").toString();
    EXPECT_EQ(libelles, c.libelles);
  }
}

TEST_F(HotelFactures, FactureSocieteRassembleParNomEtPeriode) {
  const QDateTime debut(QDate(2025, 3, 1), QTime(0, 0));
  const QDateTime fin(QDate(2025, 3, 6), QTime(0, 0));
  // Company names match whatever their case and outer blanks: "Acme", "  ACME " and "acme" all
  // answer to "acme ", but "Acme Ltd" does not.
  const qint64 a = sejour("HSA", {{"societe", "Acme"},
                                  {"client_nom", "Ali"},
                                  {"acompte", 10.0},
                                  {"date_entree", "2025-03-02T09:00:00.000000"}});
  // The minibar has no currency and is billed in francs, like its stay.
  conso(a, "Minibar", 1, 5, "");
  sejour("HSB", {{"societe", "  ACME "},
                 {"client_nom", "Bea"},
                 {"chambre_numero", "14"},
                 {"statut", "en_cours"},
                 {"mode_tarif", "heure"},
                 {"prix_unitaire", 2.0},
                 {"date_entree", "2025-03-06T23:30:00.000000"},
                 {"date_sortie_prevue", "2025-03-07T01:00:00.000000"}});
  // Another currency: listed, its deposit on a line of its own, nothing off the francs.
  sejour("HSC", {{"societe", "acme"},
                 {"client_nom", "Cid"},
                 {"devise", "USD"},
                 {"acompte", 50.0},
                 {"date_entree", "2025-03-03T09:00:00.000000"}});
  // Out: past the day after the end, before the start, unreadable, another company.
  sejour("HSD", {{"societe", "Acme"}, {"date_entree", "2025-03-07T00:00:01.000000"}});
  // One minute before the period opens. At the other end the last day counts in full although fin
  // is midnight: Bea's entry on the 6th at 23:30 is in, the one a second after the next midnight
  // is out.
  sejour("HSE", {{"societe", "Acme"}, {"date_entree", "2025-02-28T23:59:00.000000"}});
  sejour("HSF", {{"societe", "Acme"}, {"date_entree", "hier"}});
  sejour("HSG", {{"societe", "Acme Ltd"}, {"date_entree", "2025-03-02T09:00:00.000000"}});

  // The discount takes off the 79 FC billed in the invoice's currency, never more.
  try {
    // 24 for Bea, 60 and 5 for Ali, less his deposit of 10, make 79 FC. Cid's dollars do not raise
    // the limit, so one cent more is refused.
    attendre(s.genererFactureSociete(debut, fin, "acme ", 79.01));
    ADD_FAILURE() << "invoiced";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Remise : elle ne peut pas dépasser 79,00\u00a0FC.");
  }
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
  // The result is optional because a period without a matching stay gives no invoice, as the last
  // call of this test shows.
  const std::optional<QString> iu = attendre(s.genererFactureSociete(debut, fin, "acme ", 20));
  ASSERT_TRUE(iu);
  const Row f = facture(*iu);
  // Open stays first: Bea (hourly, 11:30 used up to now), then the closed ones, newest entry first.
  // clang-format off
  EXPECT_EQ(f.value("lignes_json").toString(),
            QString::fromUtf8(
                R"J([{"libelle":"Bea · Ch. 14 · 12 heure(s)","montant":24.0,"devise":"FC"},)J"
                R"J({"libelle":"Cid · Ch. 12 · 2 nuit(s)","montant":60.0,"devise":"USD"},)J"
                R"J({"libelle":"Ali · Ch. 12 · 2 nuit(s)","montant":60.0,"devise":"FC"},)J"
                R"J({"libelle":"   • Minibar x1 · 06/03/2025 20:30","montant":5.0,"devise":"FC"},)J"
                R"J({"libelle":"Acomptes déjà versés (réservations)","montant":-50.0,"devise":"USD"},)J"
                R"J({"libelle":"Acomptes déjà versés (réservations)","montant":-10.0,"devise":"FC"},)J"
                R"J({"libelle":"Remise","montant":-20.0,"devise":"FC"}])J"));
  // clang-format on
  // 24 + 60 + 5 - 20 - 10.
  EXPECT_EQ(montants::centimes(f.value("montant_total").toDouble()), 5900);
  EXPECT_EQ(f.value("type"), "consolidee");
  // The name is stored as it was typed, trailing blank included; only the search for stays is
  // lenient.
  EXPECT_EQ(f.value("client_nom"), "acme ");
  EXPECT_EQ(f.value("societe"), "acme ");
  // The invoice gathers several stays, so it points to none of them.
  EXPECT_EQ(f.value("sejour_iu"), "");
  EXPECT_EQ(f.value("periode_debut"), "2025-03-01T00:00:00.000000");
  // The end is stored as given, without the extra day used to pick the stays.
  EXPECT_EQ(f.value("periode_fin"), "2025-03-06T00:00:00.000000");
  // Totals come from the lines, each currency apart: 24 + 60 + 5 - 10 - 20 is 59 FC, and 60 - 50
  // is 10 USD.
  EXPECT_EQ(parDevise(HotelService::totauxFactureParDevise(f)), "FC=5900 USD=1000");

  EXPECT_FALSE(attendre(s.genererFactureSociete(debut, fin, "Personne", 0)));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 1);
}

TEST_F(HotelFactures, UnNumeroDejaPorteEstTireANouveau) {
  for (const char* iu : {"HSE1", "HSE2", "HSE3", "HSE4"}) sejour(iu);
  // The clock does not move, so all four invoices start from the same number. The first takes it.
  // The second finds it taken and draws 42. The third draws 42 again, finds that taken too, and
  // goes on to 77.
  QStringList tirages{"00000042", "00000042", "00000077"};
  HotelService::_setTirageNumero([&] { return tirages.takeFirst(); });
  const QString horlogeNum = "FH" + QString::number(horloge::epochMs() * 1000).right(8);
  const Row f1 = facture(attendre(s.genererFactureSejour(ligneSejour("HSE1"), 0)));
  const Row f2 = facture(attendre(s.genererFactureSejour(ligneSejour("HSE2"), 0)));
  const Row f3 = facture(attendre(s.genererFactureSejour(ligneSejour("HSE3"), 0)));
  EXPECT_EQ(f1.value("numero"), horlogeNum);
  EXPECT_EQ(f2.value("numero"), "FH00000042");
  EXPECT_EQ(f3.value("numero"), "FH00000077");
  // The keys must differ even for invoices issued at the same instant.
  EXPECT_NE(f1.value("iu"), f2.value("iu"));
  // A deleted row frees its number.
  semis().execute("UPDATE hotel_factures SET status = '1' WHERE numero = ?", {horlogeNum});
  // The freed clock number is accepted at once. The list of draws is empty by now, so this call
  // must not need one.
  EXPECT_EQ(facture(attendre(s.genererFactureSejour(ligneSejour("HSE4"), 0))).value("numero"), horlogeNum);
}

TEST_F(HotelFactures, FormulaireEnLigneEtRefus) {
  enLigne(true);
  // Calls the insertion directly with a sparse row, to show what the form holds for fields the row
  // leaves out: an empty JSON list, 0 or an empty text. montant_paye is not sent at all.
  attendre(s._insererFacture(
      {{"iu", "HFA1"}, {"numero", "FH1"}, {"type", "consolidee"}, {"montant_total", 25000.0}}));
  const RequeteHttp r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "save_facture");
  EXPECT_EQ(r.valeur("lignes_json"), "[]");
  EXPECT_EQ(r.valeur("remise"), "0");
  EXPECT_EQ(r.valeur("montant_total"), "25000.0");
  EXPECT_EQ(r.valeur("sejour_iu"), "");
  EXPECT_EQ(r.valeur("periode_fin"), "");
  EXPECT_FALSE(r.aChamp("montant_paye"));
  EXPECT_EQ(attendre(s.getFactures()).size(), 1);
  // The firm already has that number.
  EXPECT_THROW(attendre(s._insererFacture({{"iu", "HFA2"}, {"numero", "FH1"}})), std::exception);
  // A server failure must reach the caller as an error. The count below shows that no local row is
  // written in its place.
  comportement(500, "{}");
  EXPECT_THROW(attendre(s._insererFacture({{"iu", "HFA3"}, {"numero", "FH3"}})), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_factures").toInt(), 0);
}

TEST_F(HotelFactures, EncaissementsParDeviseJusquAPayee) {
  // The first line has no currency and falls under the invoice's francs. The bare "x" is not a
  // line object and is skipped without spoiling the rest.
  semis().insert(
      "hotel_factures",
      {{"iu", "HFA1"},
       {"numero", "FH00000001"},
       {"client_nom", "Kabila"},
       {"devise", "FC"},
       {"montant_total", 100.0},
       {"solde", 100.0},
       {"idm", "M1"},
       {"id_suc", "S1"},
       {"lignes_json",
        R"J([{"libelle":"Chambre","montant":100},{"libelle":"Repas","montant":20,"devise":"USD"},"x"])J"}});
  // encaisser works on the row it receives, so each instalment needs a fresh reading; an old one
  // would still show the balance from before the last payment.
  const auto lire = [] { return facture("HFA1"); };
  SoldesFactureHotel f = attendre(s.soldesFacture(lire()));
  EXPECT_EQ(parDevise(f.totaux), "FC=10000 USD=2000");
  EXPECT_EQ(parDevise(f.soldes), "FC=10000 USD=2000");
  EXPECT_TRUE(f.payes.isEmpty());

  // Thirds that only add up in cents.
  for (double tranche : {33.3, 33.3, 33.4}) attendre(s.encaisser("", lire(), "Cash", "", "", tranche));
  Row r = lire();
  EXPECT_EQ(r.value("statut"), "partiel");  // the dollars are still due
  // An empty currency in the calls above stands for the invoice's own. The stored montant_paye and
  // solde follow that currency, so the balance is 0 here while 20 USD remain due.
  EXPECT_EQ(montants::centimes(r.value("montant_paye").toDouble()), 10000);
  EXPECT_EQ(r.value("solde").toDouble(), 0);
  // More than the balance, or a currency the invoice does not bill, is refused with nothing written.
  for (const auto& [devise, montant] : {std::pair{"USD", 25.0}, std::pair{"EUR", 3.0}, std::pair{"FC", 0.01}})
    EXPECT_THROW(attendre(s.encaisser(devise, lire(), "Cash", "", "", montant)), std::exception) << devise;
  // Just the three instalments in francs: none of the refused payments left a row.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_paiements").toInt(), 3);
  // The 20 USD clear the last open currency, which turns the status to payee. Blanks in the slip
  // number are trimmed at the ends and reduced to one inside, giving "BRD 7".
  attendre(s.encaisser("USD", lire(), "Banque", " virement ", " BRD  7 ", 20));
  r = lire();
  EXPECT_EQ(r.value("statut"), "payee");
  f = attendre(s.soldesFacture(r));
  // The payments list the dollars first, the currency paid last, while the balances keep the order
  // of the invoice's lines.
  EXPECT_EQ(parDevise(f.payes), "USD=2000 FC=10000");
  EXPECT_EQ(parDevise(f.soldes), "FC=0 USD=0");
  const Row p = base().rawQuery("SELECT * FROM hotel_paiements WHERE devise = 'USD'").first();
  EXPECT_EQ(p.value("id_facture").toLongLong(), r.value("id").toLongLong());
  EXPECT_EQ(p.value("num_bordereau"), "BRD 7");
  EXPECT_EQ(p.value("user"), "reception@exemple.cd");
  EXPECT_TRUE(p.value("iu").toString().startsWith("HPA"));

  // The cash report reads the instalments under the invoice's number.
  RapportCaisseScreenState rc;
  rc.idm = "M1";
  rc.devise = "FC";
  rc.compte = "Tous";
  QStringList lignes;
  for (const Row& l : rc.lireLocal("2025-03-07", "2025-03-07", "reception@exemple.cd", "Tous", true).lignes)
    lignes << l.value("libelle").toString() + "|" + l.value("client").toString();
  // The dollar instalment is listed too, although the report's currency is set to FC: three in
  // francs and one in dollars.
  EXPECT_EQ(lignes.count("Encaissement facture FH00000001|Kabila"), 4);

  // Cancelled at any time: the instalments stay.
  attendre(s.annulerFacture("HFA1"));
  EXPECT_EQ(lire().value("statut"), "annulee");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_paiements WHERE status = '0'").toInt(), 4);
}

TEST_F(HotelFactures, TotauxDeRepliEtEncaissementAtomique) {
  // No readable lines: the stored total in the invoice currency.
  for (const char* lignes : {"", "pas du json", "{}"}) {
    // "{}" is valid JSON but not a list of lines, so it falls back like the unreadable text does.
    // A null currency counts as FC, and 42.5 becomes 4250 cents.
    EXPECT_EQ(parDevise(HotelService::totauxFactureParDevise(
                  {{"lignes_json", lignes}, {"montant_total", 42.5}, {"devise", QVariant()}})),
              "FC=4250");
  }
  // A deposit above its lines: a negative total, no balance.
  EXPECT_EQ(parDevise(HotelService::totauxFactureParDevise(
                {{"lignes_json", R"J([{"montant":10},{"montant":-30}])J"}, {"devise", "USD"}})),
            "USD=-2000");

  semis().insert("hotel_factures", {{"iu", "HFA1"},
                                    {"numero", "FH1"},
                                    {"montant_total", 50.0},
                                    {"solde", 50.0},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"}});
  // The trigger makes every update of an invoice fail, while inserting a payment would still work.
  // An instalment needs both writes, so this shows that one does not remain without the other.
  semis().execute(
      "CREATE TRIGGER refus_facture BEFORE UPDATE ON hotel_factures BEGIN SELECT RAISE(ABORT, 'disque "
      "plein'); END");
  EXPECT_THROW(attendre(s.encaisser("", facture("HFA1"), "Cash", "", "", 20)), std::exception);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_paiements").toInt(), 0);
  // The failed payment leaves the status as it was: 20 of 50 would otherwise have made it partiel.
  EXPECT_EQ(facture("HFA1").value("statut"), "emise");
}

TEST_F(HotelFactures, EncaissementEtAnnulationEnLigne) {
  enLigne(true);
  deposer("hotel_factures",
          {QJsonObject{{"iu", "HFA1"},
                       {"numero", "FH1"},
                       {"devise", "FC"},
                       {"montant_total", 100},
                       {"lignes_json", R"J([{"libelle":"Chambre","montant":100.0,"devise":"FC"}])J"}}});
  // value(0) gives an empty row when the list is empty, so a missing invoice shows up as failed
  // expectations rather than a crash.
  const Row f = attendre(s.getFactures()).value(0);
  attendre(s.encaisser("", f, "Banque", "n", "B-1", 40));
  RequeteHttp r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "encaisser_facture");
  EXPECT_EQ(r.valeur("iu_facture"), "HFA1");
  // The form carries the instalment and also the state the device works out after it: 40 paid of
  // 100 leaves 60, hence partiel.
  EXPECT_EQ(r.valeur("montant"), "40.0");
  EXPECT_EQ(r.valeur("devise"), "FC");
  EXPECT_EQ(r.valeur("montant_paye"), "40.0");
  EXPECT_EQ(r.valeur("solde"), "60.0");
  EXPECT_EQ(r.valeur("statut"), "partiel");
  EXPECT_EQ(r.valeur("num_bordereau"), "B-1");
  EXPECT_EQ(r.valeur("user"), "reception@exemple.cd");
  EXPECT_EQ(parDevise(attendre(s.soldesFacture(attendre(s.getFactures()).value(0))).soldes), "FC=6000");
  // Paid on a new reading of the invoice. The 60 match the balance exactly and close it.
  attendre(s.encaisser("", attendre(s.getFactures()).value(0), "Cash", "", "", 60));
  // With no slip number the field is left out, not sent empty.
  EXPECT_FALSE(requetesHotel().last().aChamp("num_bordereau"));
  EXPECT_EQ(attendre(s.getFactures()).value(0).value("statut"), "payee");
  attendre(s.annulerFacture("HFA1"));
  EXPECT_EQ(requetesHotel().last().valeur("action"), "annuler_facture");
  EXPECT_EQ(attendre(s.getFactures()).value(0).value("statut"), "annulee");
  // Cancelling a key the server does not know is an error, not a silent success.
  EXPECT_THROW(attendre(s.annulerFacture("HFA9")), std::exception);
  // Both instalments were recorded by the server; online payments leave no local copy.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_paiements").toInt(), 0);
}

// The stand-in holds the invoice's rule itself: an instalment above what the invoice still bills in
// its currency, from a device that reckoned it on an older reading, is refused in French and writes
// nothing; each currency of the invoice is reckoned on its own.
TEST_F(HotelFactures, LeServeurRefuseUnEncaissementAuDelaDuSolde) {
  enLigne(true);
  deposer("hotel_factures",
          {QJsonObject{{"iu", "HFA1"},
                       {"numero", "FH1"},
                       {"devise", "FC"},
                       {"montant_total", 100},
                       {"lignes_json", R"J([{"libelle":"Chambre","montant":100.0,"devise":"FC"},)J"
                                       R"J({"libelle":"Repas","montant":20.0,"devise":"USD"}])J"}}});
  // Leaves 40 FC and 20 USD due, the starting point for the cases below.
  attendre(s.encaisser("", attendre(s.getFactures()).value(0), "Cash", "", "", 60));
  // Posts the form straight through ServeurClient, since the service would refuse an excessive
  // amount before sending it. The form claims a zero balance and a paid invoice each time, so a
  // refusal can only come from the server's own reckoning.
  const auto encaisser = [](const QString& iu, const QString& montant, const QString& devise) {
    const ChampsFormulaire c{
        {"action", "encaisser_facture"}, {"idm", "M1"},        {"id_suc", "S1"},   {"iu", iu},
        {"iu_facture", "HFA1"},          {"montant", montant}, {"devise", devise}, {"mode_paiement", "Cash"},
        {"montant_paye", montant},       {"solde", "0.0"},     {"statut", "payee"}};
    const ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(QString::fromLatin1(HotelService::kChemin), c));
    return QJsonDocument::fromJson(r.corps).object();
  };
  const struct {
    const char *iu, *montant, *devise, *refus;
  } cas[] = {{"HPA-B1", "40.01", "FC", "Montant reçu : il dépasse ce qui reste dû (40,00\u00a0FC)."},
             {"HPA-B2", "20.01", "USD", "Montant reçu : il dépasse ce qui reste dû (20,00\u00a0USD)."},
             {"HPA-B3", "5.0", "EURO", "Montant reçu : il dépasse ce qui reste dû (0,00\u00a0EURO)."},
             {"HPA-B4", "40.0", "FC", nullptr},
             {"HPA-B5", "20.0", "USD", nullptr},
             {"HPA-B6", "0.01", "FC", "Montant reçu : il dépasse ce qui reste dû (0,00\u00a0FC)."}};
  // The order counts. A refused post must leave the balance alone, or the exact 40 FC and 20 USD
  // that follow would fail; after them even one cent is too much. EURO is not billed on this
  // invoice, so nothing is due in it.
  for (const auto& c : cas) {
    const QJsonObject r = encaisser(c.iu, c.montant, c.devise);
    EXPECT_EQ(r.value("status").toString(), c.refus ? "error" : "success") << c.iu;
    EXPECT_EQ(r.value("message").toString(), c.refus ? QString::fromUtf8(c.refus) : QString()) << c.iu;
  }
  QStringList payes;
  for (const Row& p : attendre(s.getPaiements("HFA1")))
    payes << p.value("devise").toString() + "=" +
                 QString::number(montants::centimes(p.value("montant").toDouble()));
  // Sorted so that the check does not depend on the order in which the server lists the payments.
  payes.sort();
  EXPECT_EQ(payes, QStringList({"FC=4000", "FC=6000", "USD=2000"}));
}

TEST_F(HotelFactures, EnLigneSansReponseAbandonneApres30Secondes) {
  enLigne(true);
  // Delays run on simulated time, so the test can step to either side of the 30-second limit
  // without waiting.
  horloge::simulerDelais(true);
  // The reply would be a success but comes after 60 seconds, so an error can only stem from giving
  // up earlier.
  comportement(200, R"({"status":"success"})", 60000);
  bool fini = false;
  QString erreur;
  const Row facture{{"iu", "HFA1"}, {"numero", "FH1"}};
  // The coroutine gets what it needs as parameters, not captures: the lambda object is gone once
  // this statement ends, while the coroutine is still suspended. The row is copied into its frame;
  // the service and the two results are references to objects that live as long as the test.
  auto tache = [](HotelService& service, Row ligne, bool& f, QString& e) -> QCoro::Task<> {
    try {
      co_await service._insererFacture(ligne);
    } catch (const std::exception& x) {
      e = QString::fromUtf8(x.what());
    }
    // Set on success and on failure alike, so that fini tells only that the call has ended.
    f = true;
  }(s, facture, fini, erreur);
  ASSERT_TRUE(expirerRequetes(29999));
  // Lets pending events run first, so that a call given up too early would be seen by the check
  // below.
  epuiserEvenements();
  EXPECT_FALSE(fini);
  // One more millisecond reaches 30000 and ends the wait.
  ASSERT_TRUE(expirerRequetes(1));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_FALSE(erreur.isEmpty());
  // The setting belongs to the clock and not to this test, so it is switched back for the tests
  // that follow.
  horloge::simulerDelais(false);
}
