/*
 * Checks how a subscriber's payment is spread over his pending service lines, recorded as sales
 * and undone, first as pure calculation, then in the local database and through the test server.
 * Most tests write lines L1, L2 and so on, read the pending ones back, pay them, and look at the
 * stored rows. A payment creates one sale per currency and keeps the share taken from each line,
 * which is what a later deletion uses to give the amounts back. Sales have to be deleted newest
 * first within a currency, and several tests build on the rows left by their earlier steps.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "lignes_abonnements.h"
#include "prestations_fixture.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace paiementsAbonnesTest {

namespace {
using paiementsAbonnes::Contexte;

// Builds a line in memory for the allocation test; nothing is written to the database.
Row service(qint64 id, double montant, const QString& devise = "USD") {
  return {{"id", id}, {"iu", QStringLiteral("L%1").arg(id)}, {"montant", montant}, {"devise", devise}};
}

class PaiementsAbonnesTest : public PrestationsTest {
 protected:
  void SetUp() override {
    PrestationsTest::SetUp();
    // Ends up in the id_user column of the sales, which the column-by-column test compares.
    c.email = "awa@x.cd";
  }
  // Lines recorded in that order (ids ascending).
  static void lignes(const QList<QPair<double, QString>>& l) {
    // Numbering restarts at L1 on every call, so a test calls this once to keep its line numbers
    // distinct. The lines start with etat "ok", which makes the change to "no" after a payment
    // visible.
    int n = 0;
    for (const auto& [montant, devise] : l)
      essaiAbonnements::prestation(QStringLiteral("L%1").arg(++n), "A1", montant, devise,
                                   {{"nom_client", "Zoé"}, {"date_operation", "2026-12-01"}, {"etat", "ok"}});
  }
  // Reads the row afresh at each call, so assertions see what is stored and not an earlier copy.
  // An unknown iu gives an empty row rather than a crash.
  static Row ligne(const QString& iu) {
    return DatabaseService::instance()
        .rawQuery("SELECT * FROM prestation_abonnes WHERE iu = ?", {iu})
        .value(0);
  }
  // Ordered by id, so an index is the rank of the payment. Deleted sales stay in the table with
  // status "1" and keep their place: later indexes do not shift.
  static Rows ventes() { return DatabaseService::instance().rawQuery("SELECT * FROM ventes ORDER BY id"); }
  // Payments take this list as input, so it has to be read again after each payment or deletion
  // for the amounts due to be current.
  Rows enAttente() { return attendre(paiementsAbonnes::prestations(c, "A1", true)); }

  const Row abonne{{"iu", "A1"}, {"nom", "Zoé"}, {"telephone", "0812"}};
};

TEST(PaiementsAbonnesCalculs, FormeSimple) {
  // A whole amount has no decimals and any other has two. 0.004 rounds to zero cents and so counts
  // as whole.
  EXPECT_EQ(paiementsAbonnes::_plain(1500), "1500");
  EXPECT_EQ(paiementsAbonnes::_plain(1500.5), "1500.50");
  EXPECT_EQ(paiementsAbonnes::_plain(0.004), "0");
}

TEST(PaiementsAbonnesCalculs, RepartitionAuCentime) {
  struct Cas {
    const char* nom;
    Rows services;
    double montant;
    QList<std::tuple<double, bool, double>> attendu;  // paid, full, newMontant
  };
  // Lines are served in order until the money runs out: 25 over 10, 20 and 30 settles the first,
  // puts 15 on the second and leaves 5 due there; the third gets no entry. 29.995 counts as the
  // full 30, whereas 29.99 leaves a cent due. Of 100 paid on 15 due, the extra 85 appears nowhere.
  const QList<Cas> cas{
      {"10 20 30 payés 25",
       {service(1, 10), service(2, 20), service(3, 30)},
       25,
       {{10, true, 0}, {15, false, 5}}},
      {"29.995 solde 30", {service(1, 30)}, 29.995, {{30, true, 0}}},
      {"29.99 laisse 0.01", {service(1, 30)}, 29.99, {{29.99, false, 0.01}}},
      {"excédent non réparti", {service(1, 10), service(2, 5)}, 100, {{10, true, 0}, {5, true, 0}}},
      {"rien", {service(1, 10)}, 0, {}},
      {"montant en texte", {Row{{"id", 1}, {"montant", "7.5"}}}, 10, {{7.5, true, 0}}}};
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    const auto r = paiementsAbonnes::_allocate(k.services, k.montant);
    // Has to stop the test on a mismatch, as the loop below reads both lists by the same index.
    ASSERT_EQ(r.size(), k.attendu.size());
    for (qsizetype i = 0; i < r.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.at(i).paid, std::get<0>(k.attendu.at(i)));
      EXPECT_EQ(r.at(i).full, std::get<1>(k.attendu.at(i)));
      EXPECT_DOUBLE_EQ(r.at(i).newMontant, std::get<2>(k.attendu.at(i)));
    }
  }
}

TEST_F(PaiementsAbonnesTest, PaiementLocalEnDeuxDevisesPuisSuppression) {
  lignes({{10, "USD"}, {20, "USD"}, {30, "USD"}, {5000, "FC"}});
  EXPECT_EQ(paiementsAbonnes::texteTotal(attendre(paiementsAbonnes::totauxEnAttente(c)), "A1"),
            QStringLiteral("5\u202F000,00\u00a0FC • 60,00\u00a0USD"));
  EXPECT_EQ(paiementsAbonnes::texteTotal({}, "A1"), "0.00");
  // Newest first, as the register gives them: the FC line comes first, so FC is paid first.
  const Rows recu = attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 25}, {"FC", 2000}}));
  QStringList vus;
  for (const Row& l : recu)
    vus << l.value("iu").toString() + "=" + QString::number(l.value("montant").toDouble());
  EXPECT_EQ(vus, (QStringList{"L4=2000", "L1=10", "L2=15"}));
  EXPECT_EQ(ligne("L1").value("status_paie").toString(), "paid");
  // On a line paid in part, montant holds what is still due and montant_reduit what the payment
  // took: 5 + 15 = 20.
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 5);
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant_reduit").toDouble(), 15);
  EXPECT_EQ(ligne("L3").value("iu_vente").toString(), "");
  const Rows v = ventes();
  ASSERT_EQ(v.size(), 2);
  EXPECT_NE(v.at(0).value("iu"), v.at(1).value("iu"));  // one number per currency
  EXPECT_EQ(v.at(1).value("devise").toString(), "USD");
  EXPECT_DOUBLE_EQ(v.at(1).value("tot_pv").toDouble(), 25);
  EXPECT_EQ(v.at(1).value("nature").toString(), "Service");
  EXPECT_EQ(v.at(1).value("produit").toString(), "Prestation abonnement - Zoé");
  EXPECT_EQ(ligne("L2").value("iu_vente"), v.at(1).value("iu"));
  // The payment sets etat back from "ok" to "no" on the line it touched.
  EXPECT_EQ(ligne("L2").value("etat").toString(), "no");

  // Deleting it gives every line its due back.
  attendre(paiementsAbonnes::supprimer(c, v.at(1)));
  EXPECT_EQ(ligne("L1").value("status_paie").toString(), "pending");
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 20);
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant_reduit").toDouble(), 0);
  EXPECT_EQ(ligne("L2").value("iu_vente").toString(), "");
  EXPECT_EQ(ventes().at(1).value("status").toString(), "1");
  EXPECT_EQ(attendre(paiementsAbonnes::paiements(c, "A1", "2026-12-01", "2026-12-31")).size(),
            1);  // the FC one

  // A later payment of the same currency holds the earlier one back.
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 15}}));
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 3}}));
  const Rows v2 = ventes();
  try {
    attendre(paiementsAbonnes::supprimer(c, v2.at(2)));
    // Reached only when the deletion was wrongly accepted. The try block is there because
    // EXPECT_THROW checks the type but not the message.
    ADD_FAILURE();
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Supprimez d'abord le paiement le plus récent de cet abonné.");
  }
  EXPECT_EQ(ventes().at(2).value("status").toString(), "0");
  attendre(paiementsAbonnes::supprimer(c, v2.at(3)));
  // Deleting the payment of 3 brings L2 from 12 back to 15, the amount due before it.
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 15);
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant_reduit").toDouble(), 0);
  // A row without an iu names no sale and must be refused.
  EXPECT_THROW(attendre(paiementsAbonnes::supprimer(c, Row{{"devise", "USD"}})), ErreurMeruva);
}

// B after A on the same lines: deleting B, then A, gives each line back all it had due.
TEST_F(PaiementsAbonnesTest, SuppressionsSuccessivesRendentChaquePart) {
  lignes({{10, "USD"}, {20, "USD"}});
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 25}}));  // A: L1 paid, L2 15 of 20
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 2}}));   // B: L2 2 of 5
  const Rows v = ventes();
  ASSERT_EQ(v.size(), 2);
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 3);
  attendre(paiementsAbonnes::supprimer(c, v.at(1)));
  // Undoing B returns its own 2 (3 + 2 = 5); undoing A then returns 15 to the same line (5 + 15 =
  // 20). A single stored share per line could not serve both deletions.
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 5);
  attendre(paiementsAbonnes::supprimer(c, v.at(0)));
  EXPECT_EQ(ligne("L1").value("status_paie").toString(), "pending");
  EXPECT_DOUBLE_EQ(ligne("L1").value("montant").toDouble(), 10);
  EXPECT_EQ(ligne("L2").value("status_paie").toString(), "pending");
  EXPECT_DOUBLE_EQ(ligne("L2").value("montant").toDouble(), 20);
  EXPECT_EQ(ligne("L2").value("iu_vente").toString(), "");
  EXPECT_EQ(paiementsAbonnes::texteTotal(attendre(paiementsAbonnes::totauxEnAttente(c)), "A1"),
            "30,00\u00a0USD");

  // The same with a line B settled in full: B gives the status back, A the amount it took.
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 25}}));
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 5}}));
  EXPECT_EQ(ligne("L2").value("status_paie").toString(), "paid");
  const Rows v2 = ventes();
  attendre(paiementsAbonnes::supprimer(c, v2.at(3)));
  attendre(paiementsAbonnes::supprimer(c, v2.at(2)));
  EXPECT_EQ(paiementsAbonnes::texteTotal(attendre(paiementsAbonnes::totauxEnAttente(c)), "A1"),
            "30,00\u00a0USD");
  // Shares are removed along with the payment they belong to; one left behind could be given back
  // a second time.
  EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM parts_paiements_abonnes").isEmpty());
}

// What a payment leaves, column by column as SQLite keeps it: the sale line, the line it settles, the
// one it pays in part and the shares that let it be undone.
TEST_F(PaiementsAbonnesTest, LaVenteEtLesLignesColonneParColonne) {
  namespace cs = lignesStockees;
  lignes({{10, "USD"}, {20, "USD"}});
  // A snapshot of the lines before the payment. The expected rows are built by altering it, so a
  // change in a column not named below also fails the test.
  const auto avant = cs::rangees("prestation_abonnes", "1");
  ASSERT_EQ(avant.size(), 2);
  attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 12.5}}, "Airtel Money"));
  const auto v = cs::rangees("ventes", "1");
  ASSERT_EQ(v.size(), 1);
  const QString facture = v[0].value("facture");
  // Texts are compared as SQL literals with their quotes: 18 is a 16-character number plus two
  // quotes. The same literal is expected in facture, iu and cle_evenement.
  EXPECT_EQ(facture.size(), 18) << facture.toStdString();
  // Money received on the subscriber's account: no stock, no server, no month of its own.
  cs::attendre(v[0], "ventes",
               {{"produit", "'Prestation abonnement - Zoé'"},
                {"id_produit", "'A1'"},
                {"qte", "1.0"},
                {"qte_vente", "0.0"},
                {"pv", "12.5"},
                {"tot_pv", "12.5"},
                {"facture", facture},
                {"iu", facture},
                {"client", "'Zoé'"},
                {"tel_client", "'0812'"},
                {"date_operation", "'2026-12-18'"},
                {"journee", "'2026-12-18'"},
                {"heure", "'10:20'"},
                {"user", "'Awa'"},
                {"id_user", "'awa@x.cd'"},
                {"status", "'0'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"mode_paiement", "'Airtel Money'"},
                {"devise", "'USD'"},
                {"nature", "'Service'"},
                {"cle_evenement", facture}});
  // L1 settled, L2 paid 2.5 of 20: only the settled line is a row of the payment's event.
  auto l1 = avant[0], l2 = avant[1];
  // A settled line keeps its montant of 10 with nothing in montant_reduit, and its status says it
  // is paid. L2 goes from 20 to 17.5 and keeps its pending status.
  l1.insert("status_paie", "'paid'");
  l1.insert("montant_reduit", "0.0");
  l1.insert("cle_evenement", facture);
  l2.insert("montant", "17.5");
  l2.insert("montant_reduit", "2.5");
  for (auto* l : {&l1, &l2}) {
    l->insert("iu_vente", facture);
    l->insert("etat", "'no'");
  }
  EXPECT_EQ(cs::rangees("prestation_abonnes", "1"), (QList<cs::Rangee>{l1, l2}));
  // Every column of the shares is the payment's own.
  const auto part = [&](const char* l, const char* montant, const char* solde) {
    return cs::Rangee{{"idm", "'M1'"},
                      {"iu_vente", facture},
                      {"id_ligne", ligne(l).value("id").toString()},
                      {"montant", montant},
                      {"solde", solde}};
  };
  EXPECT_EQ(cs::rangees("parts_paiements_abonnes", "1"),
            (QList<cs::Rangee>{part("L1", "10.0", "1"), part("L2", "2.5", "0")}));

  // A subscriber registered without a phone has none on his line.
  attendre(paiementsAbonnes::payer(c, Row{{"iu", "A1"}, {"nom", "Zoé"}}, enAttente(), {{"USD", 1}}, "Cash"));
  EXPECT_EQ(cs::rangees("ventes", "1").value(1).value("tel_client"), "NULL");
}

TEST_F(PaiementsAbonnesTest, UnEchecNEcritRien) {
  lignes({{10, "USD"}});
  // The trigger makes the database refuse the sale in the middle of a payment. The line must then
  // look unpaid, so sale and line have to be written together or not at all.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  // The error comes from the database, hence the general type instead of ErreurMeruva.
  EXPECT_THROW(attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 10}})), std::exception);
  EXPECT_EQ(ligne("L1").value("status_paie").toString(), "pending");
  EXPECT_EQ(ligne("L1").value("iu_vente").toString(), "");
  EXPECT_TRUE(ventes().isEmpty());
}

TEST_F(PaiementsAbonnesTest, EnLigneLeServeurRepartitCommeLePoste) {
  c.enLigne = true;
  auto& s = AbonnesService::instance();
  // The lines are worth 10, 20 and 30 and are added through the service, so that the server has
  // them when it comes to spread the payment.
  for (int i = 1; i <= 3; ++i)
    attendre(s.addPrestation({"M1", "S1"}, {{"iu", QStringLiteral("L%1").arg(i)},
                                            {"iu_client", "A1"},
                                            {"montant", 10.0 * i},
                                            {"devise", "USD"}}));
  const Rows recu = attendre(paiementsAbonnes::payer(c, abonne, enAttente(), {{"USD", 25}}, "MPESA"));
  ASSERT_EQ(recu.size(), 2);  // the device's own allocation
  // One step of one call: its fields by name.
  const RequeteHttp r = etapesRecues(serveurEssai().requetesRecues("/meruva/mob/api_abonnes.php")).last();
  QStringList champs;
  for (const auto& ch : r.champs) champs << ch.first;
  // Both lists are sorted because field order does not matter, but a missing or additional field
  // makes them differ.
  champs.sort();
  QStringList attendus{"action",         "idm",   "id_suc", "iu_client", "nom_client",    "tel_client",
                       "date_operation", "heure", "user",   "id_user",   "mode_paiement", "montants",
                       "poste"};
  attendus.sort();
  EXPECT_EQ(champs, attendus);
  // The request carries the amount per currency and no share per line: the server does its own
  // allocation, which has to match the one returned on the device.
  EXPECT_EQ(r.valeur("montants"), R"({"USD":25.0})");
  EXPECT_EQ(r.valeur("heure"), "10:20");
  Rows apres = enAttente();
  ASSERT_EQ(apres.size(), 2);  // the server settled the 10, lowered the 20 to 5
  double du = 0;
  for (const Row& l : apres) du += l.value("montant").toDouble();
  // 5 left on the second line plus the untouched 30. The sum does not depend on the order in which
  // the lines come back.
  EXPECT_DOUBLE_EQ(du, 35);
  EXPECT_TRUE(attendre(DatabaseService::instance().database())->rawQuery("SELECT id FROM ventes").isEmpty());
  // The HTTP status is 200 and the refusal is in the body, so the payment has to read the answer's
  // own status to raise an error.
  serveurEssai().setComportement(
      "/meruva/mob/api_abonnes.php",
      {.statut = 200, .corps = R"({"status":"error","message":"Solde"})", .fois = 1});
  EXPECT_THROW(attendre(paiementsAbonnes::payer(c, abonne, apres, {{"USD", 5}})), ErreurMeruva);
}
}  // namespace

namespace {
TEST_F(PaiementsAbonnesTest, PrestationEnregistreeEnvoyeePuisAnnulee) {
  c.nom = "Awa";
  const Row zoe{{"iu", "A1"}, {"nom", "Zoé"}, {"devise", ""}};
  struct Cas {
    QString devisePoste, deviseAbonne, attendu;
  };
  // The subscriber's currency comes before the device's, which serves when his is empty. One that
  // is not accepted gives USD: CDF on the subscriber leads to USD even though the device is set to
  // FC.
  for (const Cas& k : {Cas{"FC", "", "FC"}, Cas{"", "", "FC"}, Cas{"EUR", "", "USD"},
                       Cas{"FC", "EURO", "EURO"}, Cas{"FC", "CDF", "USD"}}) {
    paiementsAbonnes::Contexte x = c;
    x.devise = k.devisePoste.isEmpty() ? QStringLiteral("FC") : k.devisePoste;
    EXPECT_EQ(paiementsAbonnes::deviseParDefaut({{"devise", k.deviseAbonne}}, x), k.attendu)
        << k.devisePoste.toStdString();
  }
  const QString iu =
      attendre(paiementsAbonnes::ajouterPrestation(c, zoe, "2026-12-17", "USD", "  coupe  ", 12.5));
  // Twelve digits and four capitals or digits. The spaces around the observation are trimmed
  // before it is stored, as checked just below.
  EXPECT_TRUE(QRegularExpression("^\\d{12}[A-Z0-9]{4}$").match(iu).hasMatch());
  Row l = ligne(iu);
  EXPECT_EQ(l.value("observation").toString(), "coupe");
  EXPECT_EQ(l.value("heure_operation").toString(), "10:20");
  EXPECT_EQ(l.value("status_paie").toString(), "pending");
  // The line is returned before it has been sent, so the test waits for etat to become "ok".
  // Cancelling then works on a row read again after that change.
  ASSERT_TRUE(attendreQue([&] { return ligne(iu).value("etat").toString() == "ok"; }));  // pushed
  attendre(paiementsAbonnes::annulerPrestation(c, ligne(iu)));
  // Cancelling marks the row with status "1" instead of removing it; it merely leaves the pending
  // list.
  EXPECT_EQ(ligne(iu).value("status").toString(), "1");
  EXPECT_TRUE(enAttente().isEmpty());

  // A paid line keeps its payment: cancelling it is refused, even when the history is older.
  const QString payee = attendre(paiementsAbonnes::ajouterPrestation(c, zoe, "2026-12-17", "USD", "", 5));
  // Read before the payment on purpose: this copy still says pending, so the refusal has to come
  // from the stored state and not from the row passed in.
  const Row lue = ligne(payee);
  attendre(paiementsAbonnes::payer(c, zoe, enAttente(), {{"USD", 5}}));
  EXPECT_THROW(attendre(paiementsAbonnes::annulerPrestation(c, lue)), ErreurMeruva);
  EXPECT_EQ(ligne(payee).value("status").toString(), "0");
}
}  // namespace

}  // namespace paiementsAbonnesTest
