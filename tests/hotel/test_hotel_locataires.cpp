/*
 * Drives HotelService through a tenant's life, from creation and deposits to monthly rent,
 * cancellation and deletion, and checks what later reads return. The scenarios that loop over the
 * online flag run once on the local database and once against the test server, with a new service
 * each time, so both paths must reach the same figures. Steps build on earlier ones, so moving one
 * changes the balances and counts expected after it. Other tests cover the posted forms, rollback
 * when a write fails and the server's own refusals. The month arithmetic is tested alone under a
 * fixed clock.
 */
#include <QJsonArray>
#include <QJsonDocument>

#include "core/erreur.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/hotel_service.h"
#include "support/delai_depasse.h"
#include "support/semis_essai.h"

namespace {
// Turns a failure into text that can be compared: the message texteErreur draws from the
// exception, or a fixed marker when f returns normally. An unexpected success then shows in the
// output as a plain mismatch.
QString echecLoc(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return texteErreur(e);
  }
  return QStringLiteral("<réussi>");
}

// The row carries no iu, which makes saveLocataire create a tenant. Adding one to the same row
// turns the call into an edit.
Row locataireLoc(const QString& nom, double loyer = 100, const QString& debut = {}) {
  return {
      {"nom", nom}, {"tel", "0990"}, {"loyer_mensuel", loyer}, {"devise", "USD"}, {"date_debut_bail", debut}};
}

// Gives the first row of that period, or an empty Row when there is none, so isEmpty() on the
// result is how the tests check that a month is not recorded.
Row moisLoc(const Rows& loyers, const QString& periode) {
  for (const Row& r : loyers)
    if (r.value("periode").toString() == periode) return r;
  return {};
}

// Amounts are compared in whole cents because doubles such as 50.01 have no exact binary form. An
// absent value converts to 0.0 and reads as 0 cents.
qint64 cLoc(const QVariant& v) { return montants::centimes(v.toDouble()); }

// Counts the entries of the JSON array kept on the month. Text that is empty or does not parse
// gives an empty array, hence 0.
int historiqueLoc(const Row& mois) {
  return int(QJsonDocument::fromJson(mois.value("paiements_json").toString().toUtf8()).array().size());
}
}  // namespace

// The ledger and the deposit account give the same answers locally and through the server.
class HotelLocataires : public HotelTest {
 protected:
  // Money lines for rent or deposits: local sale lines, or the sale posts the server received.
  int lignesArgent(bool online, const QString& nature) {
    // There is no condition on status, so a line stays in the count even if its status changes.
    if (!online) return valeur("SELECT COUNT(*) FROM ventes WHERE nature = ?", {nature}).toInt();
    int n = 0;
    // Online, the post itself is the evidence of a money line, recognised by its action and its
    // nature together.
    for (const RequeteHttp& r : requetesHotel())
      if (r.valeur("action") == "enregistrer_acompte" && r.valeur("nature") == nature) ++n;
    return n;
  }
  // Puts the room among the server's rows. The iu given here must be the one later passed to
  // supprimerLocataire, which names the room to free by it.
  void chambreEnLigne(const QString& iu, const QString& statut) {
    deposer("hotel_chambres", {QJsonObject{{"iu", iu}, {"numero", "7"}, {"statut", statut}}});
  }
};

// Three tenants share the scenario: Sans carries the rent ledger, Avec only an initial deposit,
// and Solde the balance arithmetic. Their movements are kept apart so that each expected count can
// be worked out alone.
TEST_F(HotelLocataires, RegistreEtCautionLocalEtEnLigne) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "en ligne" : "local");
    enLigne(online);
    HotelService s;

    // Initial deposits: 0 gives no movement, 50 one "depot" without money; an edit adds none.
    const QString sans = attendre(s.saveLocataire(locataireLoc("Sans"), 0));
    EXPECT_TRUE(sans.startsWith("HLC"));
    EXPECT_TRUE(attendre(s.getGaranties(sans)).isEmpty());
    const QString avec = attendre(s.saveLocataire(locataireLoc("Avec"), 50));
    Rows g = attendre(s.getGaranties(avec));
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].value("type"), "depot");
    EXPECT_EQ(cLoc(g[0].value("montant")), 5000);
    EXPECT_EQ(g[0].value("motif"), "Garantie initiale");
    Row edite = locataireLoc("Avec Modifié");
    edite.insert("iu", avec);
    // The 70 differs from the first 50, so a second movement or a changed one would be noticed.
    // The iu returned must be the one sent.
    EXPECT_EQ(attendre(s.saveLocataire(edite, 70)), avec);
    EXPECT_EQ(attendre(s.getGaranties(avec)).size(), 1);
    EXPECT_EQ(lignesArgent(online, "GARANTIE LOCATAIRE"), 0);
    const Rows liste = attendre(s.getLocataires());
    ASSERT_EQ(liste.size(), 2);
    EXPECT_EQ(liste[0].value("nom"), "Avec Modifié");

    // A deduction the deposit cannot cover is refused before anything is written.
    EXPECT_THROW(
        attendre(s.ajouterTrancheLoyer("Sans", "0990", "USD", sans, "Cash", 100, 100, 0, "", "2025-02")),
        std::exception);
    EXPECT_TRUE(moisLoc(attendre(s.getLoyers(sans)), "2025-02").isEmpty());
    // Supplies exactly what the fourth instalment below draws: 100 in, 100 out, 0 left.
    attendre(s.addGarantie(sans, "depot", "USD", "Caution", 100));

    // Instalments of 100 and 150 on 300 due, then 50.
    const struct {
      // Rows are played in order on one ledger and those of a same period add up: 100, then 100 +
      // 150 = 250, then 250 + 50 = 300, where the month turns from partiel to paye.
      double recu;
      double deduit;
      double du;
      const char* periode;
      // Cents paid on the month after this step, counting money only. In the fourth row the 100
      // comes from the deposit, so this stays 0 and the month stays impaye.
      qint64 paye;
      const char* statut;
      qint64 deduitTotal;
      // History entries after this step. A deduction alone adds one, whereas the last row, with
      // nothing received or drawn, creates the month with an empty history.
      int entrees;
    } tranches[] = {
        {100, 0, 300, "2025-01", 10000, "partiel", 0, 1}, {150, 0, 300, "2025-01", 25000, "partiel", 0, 2},
        {50, 0, 300, "2025-01", 30000, "paye", 0, 3},     {0, 100, 100, "2025-02", 0, "impaye", 10000, 1},
        {0, 0, 100, "2024-12", 0, "impaye", 0, 0},
    };
    for (const auto& t : tranches) {
      SCOPED_TRACE(std::string(t.periode) + " " + std::to_string(t.recu));
      // Both the row returned here and the one read back through getLoyers are checked, so an
      // answer that differs from what was stored is caught.
      const Row r = attendre(s.ajouterTrancheLoyer("Sans", "0990", "USD", sans, "Cash", t.deduit, t.du,
                                                   t.recu, "", QString::fromLatin1(t.periode)));
      EXPECT_EQ(cLoc(r.value("montant_paye")), t.paye);
      EXPECT_EQ(r.value("statut"), t.statut);
      const Row m = moisLoc(attendre(s.getLoyers(sans)), t.periode);
      ASSERT_FALSE(m.isEmpty());
      EXPECT_EQ(cLoc(m.value("montant_paye")), t.paye);
      EXPECT_EQ(m.value("statut"), t.statut);
      EXPECT_EQ(cLoc(m.value("deduit_garantie")), t.deduitTotal);
      EXPECT_EQ(historiqueLoc(m), t.entrees);
      // The payment date is filled once money has been received; a deduction alone leaves it
      // empty.
      EXPECT_EQ(m.value("date_paiement").toString().isEmpty(), t.paye == 0);
    }
    // Money on a month that owes nothing, or more than it owes, is refused before anything is written.
    for (const auto& [du, recu, periode] :
         {std::tuple{0.0, 10.0, "2024-11"}, std::tuple{300.0, 0.01, "2025-01"}})
      EXPECT_THROW(attendre(s.ajouterTrancheLoyer("Sans", "0990", "USD", sans, "Cash", 0, du, recu, "",
                                                  QString::fromLatin1(periode))),
                   std::exception)
          << periode;
    // The other refused payment was on 2025-01, where 300 of 300 was already paid, so even one
    // cent was too much.
    EXPECT_TRUE(moisLoc(attendre(s.getLoyers(sans)), "2024-11").isEmpty());
    // Months come newest first, whatever the order of entry: 2024-12 was added last and is not at
    // the head.
    EXPECT_EQ(attendre(s.getLoyers(sans)).first().value("periode"), "2025-02");
    // The amount drawn is a movement, not money; received amounts are one sale line each.
    g = attendre(s.getGaranties(sans));
    ASSERT_EQ(g.size(), 2);
    // Movements come newest first too, so the deduction precedes the earlier deposit of 100. Later
    // steps rely on this order when they take the latest movement with first().
    EXPECT_EQ(g[0].value("type"), "deduction");
    EXPECT_EQ(g[0].value("motif"), "Loyer 2025-02 réglé sur garantie (tranche)");
    // The three lines are for 100, 150 and 50. The step settled from the deposit and the step of 0
    // bring none.
    EXPECT_EQ(lignesArgent(online, "PAIEMENT LOYER"), 3);

    // Balance: depot 200, deduction 50, restitution 100; then the restitution cancelled.
    const QString solde = attendre(s.saveLocataire(locataireLoc("Solde"), 200));
    attendre(s.addGarantie(solde, "deduction", "USD", "Casse", 50));
    // With enCaisse set the restitution goes through the till, and locally an expense line is
    // written with it; clientNom ends that line's motif.
    HotelService::OptionsGarantie rendu;
    rendu.clientNom = "Solde";
    rendu.enCaisse = true;
    attendre(s.addGarantie(solde, "restitution", "USD", "Départ", 100, rendu));
    EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(solde))), 5000);
    // More than the 50 left: refused, the balance unchanged.
    EXPECT_THROW(attendre(s.addGarantie(solde, "deduction", "USD", "Trop", 60)), std::exception);
    // 60 is clearly too much and 50.01 is too much by one cent, which places the limit at exactly
    // 50.
    EXPECT_THROW(attendre(s.addGarantie(solde, "restitution", "USD", "Trop", 50.01, rendu)), std::exception);
    EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(solde))), 5000);
    // The head of the list is the restitution, since the refused movements were not recorded.
    // Without it the balance is 200 - 50 = 150.
    attendre(s.annulerGarantie(attendre(s.getGaranties(solde)).first().value("iu").toString()));
    EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(solde))), 15000);
    if (!online) {
      EXPECT_EQ(valeur("SELECT motif FROM depenses WHERE categorie = 'Restitution garantie'"),
                "Restitution de garantie - Solde");
      // The expense line written for the restitution is still there with status '0' after the
      // movement was cancelled.
      EXPECT_EQ(valeur("SELECT COUNT(*) FROM depenses WHERE status = '0'").toInt(), 1);
      // A deposit in francs is no part of a dollar tenant's balance.
      attendre(s.addGarantie(solde, "depot", "FC", "Caution en francs", 300000));
      EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(solde))), 15000);
      // Withdrawn so that both passes reach the deletion with the same two movements, the deposit
      // of 200 and the deduction of 50.
      attendre(s.annulerGarantie(attendre(s.getGaranties(solde)).first().value("iu").toString()));
    }

    // A cancelled month starts afresh.
    attendre(s.annulerLoyer(moisLoc(attendre(s.getLoyers(sans)), "2025-01").value("iu").toString()));
    // The cancelled row has left getLoyers, so this 30 opens a new month instead of being weighed
    // against the 300 paid before.
    const Row repris =
        attendre(s.ajouterTrancheLoyer("Sans", "", "USD", sans, "", 0, 300, 30, "", "2025-01"));
    EXPECT_EQ(cLoc(repris.value("montant_paye")), 3000);
    EXPECT_EQ(historiqueLoc(moisLoc(attendre(s.getLoyers(sans)), "2025-01")), 1);

    // A month settled without money keeps its history.
    attendre(s.enregistrerLoyer("USD", sans, "2025-01", 300, 300));
    const Row regle = moisLoc(attendre(s.getLoyers(sans)), "2025-01");
    EXPECT_EQ(regle.value("statut"), "paye");
    EXPECT_EQ(cLoc(regle.value("montant_paye")), 30000);
    EXPECT_EQ(historiqueLoc(regle), 1);

    // Deleting frees the tied room; the tenant leaves the list.
    if (online)
      chambreEnLigne("HCH7S1", "occupee");
    else
      chambre("7", "occupee");
    // The second argument names the room to free; the empty text given for Avec frees none.
    attendre(s.supprimerLocataire(solde, "HCH7S1"));
    attendre(s.supprimerLocataire(avec, ""));
    const Rows chambres = attendre(s.getChambres());
    ASSERT_EQ(chambres.size(), 1);
    EXPECT_EQ(chambres[0].value("statut"), "libre");
    EXPECT_EQ(attendre(s.getLocataires()).size(), 1);
    // The movements outlive the tenant they belong to, and the cancelled ones are not listed.
    EXPECT_EQ(attendre(s.getGaranties(solde)).size(), 2);
  }
}

TEST_F(HotelLocataires, FormulairesEnLigne) {
  enLigne(true);
  HotelService s;
  const QString iu = attendre(s.saveLocataire(locataireLoc("Mado"), 50));
  RequeteHttp save = requetesHotel().last();
  EXPECT_EQ(save.valeur("action"), "save_locataire");
  // Amounts are sent with a point and at least one decimal, so 100 becomes 100.0.
  EXPECT_EQ(save.valeur("loyer_mensuel"), "100.0");
  EXPECT_EQ(save.valeur("garantie_initiale"), "50.0");
  // locataireLoc sets none of the next three values; the service fills in day 1, room 0 and actif.
  EXPECT_EQ(save.valeur("jour_echeance"), "1");
  EXPECT_EQ(save.valeur("id_chambre"), "0");
  EXPECT_EQ(save.valeur("statut"), "actif");
  attendre(s.ajouterTrancheLoyer("Mado", "", "USD", iu, "Cash", 0, 300, 150, "", "2025-03"));
  // The instalment is searched by action because the sale post comes after it and is the last one.
  // With no match an empty request is returned, and the checks below fail on its empty values.
  const RequeteHttp tranche = [&] {
    for (const RequeteHttp& r : requetesHotel())
      if (r.valeur("action") == "payer_tranche_loyer") return r;
    return RequeteHttp();
  }();
  EXPECT_EQ(tranche.valeur("montant_tranche"), "150.0");
  EXPECT_EQ(tranche.valeur("montant_du"), "300.0");
  EXPECT_EQ(tranche.valeur("deduit_garantie"), "0.0");
  EXPECT_TRUE(tranche.valeur("iu").startsWith("HLY"));
  EXPECT_EQ(requetesHotel().last().valeur("action"), "enregistrer_acompte");
  EXPECT_EQ(requetesHotel().last().valeur("produit"), "Loyer 2025-03 - Mado");

  // The balance as a number or as text; anything else is 0. Refusals and hangs reach the caller.
  for (const auto& [corps, centimes] : QList<QPair<QByteArray, qint64>>{{R"({"solde":12.5})", 1250},
                                                                        {R"({"solde":"7,25"})", 725},
                                                                        {R"({"solde":"rien"})", 0},
                                                                        {R"({})", 0}}) {
    // Sets the reply to the calls that follow, so only the reading of the body varies: the text
    // 7,25 with its comma gives 725 cents.
    comportement(200, corps);
    EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(iu))), centimes) << corps.constData();
  }
  comportement(500, "{}");
  // A failed HTTP status is reported by its code. The next case answers 200 with an error in its
  // body, and there the server's own message must come through.
  EXPECT_EQ(echecLoc([&] { attendre(s.getLoyers(iu)); }), "HTTP 500");
  comportement(200, R"({"status":"error","message":"Locataire inconnu"})");
  EXPECT_EQ(echecLoc([&] { attendre(s.addGarantie(iu, "depot", "USD", "", 5)); }), "Locataire inconnu");
  // The scripted reply is removed first so that it cannot answer in place of the hang installed
  // next.
  serveurEssai().effacerComportements();
  DelaiDepasse pendu(serveurEssai(), QStringLiteral("/meruva/mob/api_hotel_mobile.php"));
  EXPECT_TRUE(echecLoc([&] { attendre(s.soldeGarantie(iu)); }).contains("Délai"));
}

TEST_F(HotelLocataires, UneTrancheEntiereOuRien) {
  HotelService s;
  const QString iu = attendre(s.saveLocataire(locataireLoc("Mado"), 200));
  attendre(s.ajouterTrancheLoyer("Mado", "", "USD", iu, "Cash", 0, 300, 100, "", "2025-03"));
  // A TEMP trigger belongs to the SQLite connection that creates it, so it acts here only because
  // the service writes through the same one. ABORT undoes the statement it stops, not the earlier
  // ones of the transaction, so undoing those is up to the service.
  semis().execute(
      "CREATE TEMP TRIGGER refusVente BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
      "END");
  // With 200 still due and 200 on deposit, 40 drawn plus 60 received is a valid instalment, so
  // only the trigger can stop it. It touches the deposit, the month and the sales in one call.
  EXPECT_NE(echecLoc([&] {
              attendre(s.ajouterTrancheLoyer("Mado", "", "USD", iu, "Cash", 40, 300, 60, "", "2025-03"));
            }),
            "<réussi>");
  // The state is that of the first instalment: 100 paid, nothing deducted, one entry, and a
  // deposit of 200 rather than 160.
  const Row m = moisLoc(attendre(s.getLoyers(iu)), "2025-03");
  EXPECT_EQ(cLoc(m.value("montant_paye")), 10000);
  EXPECT_EQ(cLoc(m.value("deduit_garantie")), 0);
  EXPECT_EQ(historiqueLoc(m), 1);
  EXPECT_EQ(montants::centimes(attendre(s.soldeGarantie(iu))), 20000);
  // Neither does a deposit paid in stand without its sale line.
  HotelService::OptionsGarantie caisse;
  caisse.enCaisse = true;
  EXPECT_NE(echecLoc([&] { attendre(s.addGarantie(iu, "depot", "USD", "Complément", 30, caisse)); }),
            "<réussi>");
  EXPECT_EQ(attendre(s.getGaranties(iu)).size(), 1);
  semis().execute("DROP TRIGGER refusVente");

  // The stored history keeps its keys in order and its reals with their point.
  const QString json = m.value("paiements_json").toString();
  EXPECT_TRUE(json.startsWith(
      R"([{"montant":100.0,"deduit_garantie":0.0,"devise":"USD","mode":"Cash","note":"","date":")"))
      << json.toStdString();

  // A tenant no row carries is local id 0.
  EXPECT_EQ(s._idLocalLocataire("HLCINCONNU"), 0);
  // No other month in this test has 10 due, so that amount is enough to find the row again.
  attendre(s.ajouterTrancheLoyer("X", "", "FC", "HLCINCONNU", "Cash", 0, 10, 0, "", "2025-03"));
  EXPECT_EQ(valeur("SELECT id_locataire FROM hotel_loyers WHERE montant_du = 10").toInt(), 0);
}

// The stand-in holds the month's rule itself: an instalment above what the month still owes, from a
// device that reckoned it on an older reading, is refused in French and changes nothing.
TEST_F(HotelLocataires, LeServeurRefuseUneTrancheAuDelaDuMois) {
  enLigne(true);
  HotelService s;
  const QString iu = attendre(s.saveLocataire(locataireLoc("Mado"), 0));
  attendre(s.ajouterTrancheLoyer("Mado", "", "USD", iu, "Cash", 0, 300, 200, "", "2025-03"));
  // Posts the form straight through ServeurClient, so the answer is the server's with no
  // HotelService in between. Tenant and period tie it to the existing month although its iu is
  // different, and the amount is passed as text to send exact digits.
  const auto tranche = [&iu](const QString& montant) {
    const ChampsFormulaire c{{"action", "payer_tranche_loyer"},
                             {"idm", "M1"},
                             {"id_suc", "S1"},
                             {"iu", "HLY-B"},
                             {"iu_locataire", iu},
                             {"periode", "2025-03"},
                             {"montant_du", "300.0"},
                             {"montant_tranche", montant},
                             {"devise", "USD"},
                             {"deduit_garantie", "0.0"},
                             {"mode", "Cash"}};
    const ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(QString::fromLatin1(HotelService::kChemin), c));
    return QJsonDocument::fromJson(r.corps).object();
  };
  // With 200 of 300 paid, 100 remains: the first amount is far above it, the second by one cent.
  for (const char* trop : {"3000.0", "100.01"}) {
    const QJsonObject r = tranche(trop);
    EXPECT_EQ(r.value("status").toString(), "error") << trop;
    EXPECT_EQ(r.value("message").toString(),
              QString::fromUtf8("Ce versement : il dépasse ce qui reste dû (100,00\u00a0USD)."))
        << trop;
  }
  Row m = moisLoc(attendre(s.getLoyers(iu)), "2025-03");
  EXPECT_EQ(cLoc(m.value("montant_paye")), 20000);
  EXPECT_EQ(historiqueLoc(m), 1);
  // Exactly what remains is accepted and closes the month: 200 + 100 = 300.
  EXPECT_EQ(tranche("100.0").value("status").toString(), "success");
  m = moisLoc(attendre(s.getLoyers(iu)), "2025-03");
  EXPECT_EQ(cLoc(m.value("montant_paye")), 30000);
  EXPECT_EQ(m.value("statut"), "paye");
}

// Works on plain rows without a database. The clock is set to 10 February 2026, which makes
// 2026-02 the current month.
TEST(HotelLoyersMois, MoisReellementImpayes) {
  horloge::fixer(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
  const Row bail{{"date_debut_bail", "2025-11-01"}, {"loyer_mensuel", 100.0}, {"devise", "USD"}};
  const auto ligne = [](const char* periode, double du, double paye, const QVariant& deduit = 0.0) {
    return Row{{"periode", periode}, {"montant_du", du}, {"montant_paye", paye}, {"deduit_garantie", deduit}};
  };
  const auto periodes = [](const Rows& r) {
    QStringList p;
    for (const Row& l : r) p << l.value("periode").toString();
    return p;
  };
  const struct {
    const char* nom;
    Row locataire;
    // Recorded months count even outside the lease: with a start in the future no month is
    // generated, yet 2020-01 still owes 50 - 10 = 40.
    Rows loyers;
    // Unpaid months, oldest first. A month of the lease without a row counts as unpaid at the full
    // rent. With no start date the earliest well-formed period is used, so 2025-1 is passed over
    // for 2025-12.
    QStringList attendus;
    // Sum owed in cents. In the 260 case, 2025-11 has no row and owes 100, 2026-01 owes 100 - 40 =
    // 60 and 2026-02 owes 100. Payments are rounded to cents first: 99.996 becomes 100.00 and
    // settles the month, while 99.994 becomes 99.99 and leaves 1 + 30000 = 30001.
    qint64 arrieres;
  } cas[] = {
      {"quatre mois", bail, {}, {"2025-11", "2025-12", "2026-01", "2026-02"}, 40000},
      {"arriérés 260",
       bail,
       {ligne("2025-12", 100, 100), ligne("2026-01", 100, 40)},
       {"2025-11", "2026-01", "2026-02"},
       26000},
      {"99.996 payé", bail, {ligne("2025-11", 100, 99.996)}, {"2025-12", "2026-01", "2026-02"}, 30000},
      {"99.994 impayé",
       bail,
       {ligne("2025-11", 100, 99.994)},
       {"2025-11", "2025-12", "2026-01", "2026-02"},
       30001},
      {"garantie non comptée",
       bail,
       {ligne("2025-11", 100, 0, 100.0)},
       {"2025-11", "2025-12", "2026-01", "2026-02"},
       40000},
      {"premier mois des lignes",
       {{"loyer_mensuel", 100.0}},
       {ligne("2026-01", 100, 0), ligne("2025-12", 100, 100), ligne("2025-1", 100, 0)},
       {"2026-01", "2026-02"},
       20000},
      {"ni début ni lignes", {{"loyer_mensuel", 100.0}}, {}, {}, 0},
      {"début après maintenant",
       {{"date_debut_bail", "2026-05-01"}, {"loyer_mensuel", 100.0}},
       {ligne("2020-01", 50, 10), ligne("2020-02", 50, 50)},
       {"2020-01"},
       4000},
      {"loyer 0", {{"date_debut_bail", "2025-11-01"}, {"loyer_mensuel", 0.0}}, {}, {}, 0},
  };
  for (const auto& c : cas) {
    const Rows r = loyersMois::moisImpayesReels(c.locataire, c.loyers);
    EXPECT_EQ(periodes(r), c.attendus) << c.nom;
    EXPECT_EQ(loyersMois::arrieresCentimes(r), c.arrieres) << c.nom;
  }
  // The currency is copied from the tenant; the tenant without one, just below, gets FC.
  const Rows quatre = loyersMois::moisImpayesReels(bail, {});
  EXPECT_EQ(quatre[0].value("devise"), "USD");
  EXPECT_EQ(
      loyersMois::moisImpayesReels({{"date_debut_bail", "2025-11"}, {"loyer_mensuel", 5.0}}, {})[0].value(
          "devise"),
      "FC");
  // The earliest period wins, not the first row of the list.
  EXPECT_EQ(loyersMois::moisDebutLoc({}, {ligne("2026-01", 1, 0), ligne("2025-12", 1, 0)}), "2025-12");

  // Month runs: rolled-over month numbers, at most 600, bad texts none.
  EXPECT_EQ(loyersMois::moisJusquaCourant("2025-13"), (QStringList{"2026-01", "2026-02"}));
  EXPECT_EQ(loyersMois::moisJusquaCourant("2026-00").first(), "2025-12");
  // 2026-03 is well formed but lies after the current month, so its run is empty as well.
  for (const char* faux : {"", "2025-1", "25-11-01", "abcd-ef", "2026-03"})
    EXPECT_TRUE(loyersMois::moisJusquaCourant(faux).isEmpty()) << faux;
  horloge::fixer(QDateTime(QDate(2075, 6, 1), QTime(9, 0)));
  // The cap cuts the recent end: 600 months are 50 years, so a run from 1990-01 stops at 2039-12
  // instead of reaching 2075-06.
  const QStringList longs = loyersMois::moisJusquaCourant("1990-01-01");
  EXPECT_EQ(longs.size(), 600);
  EXPECT_EQ(longs.last(), "2039-12");
  // The fixed clock is shared state; left in place, it would put later tests in 2075.
  horloge::reinitialiser();
}

// The list's figures read at once are those read tenant by tenant: a movement cancelled or in another
// currency stays out of the balance, each tenant keeps its own months, newest first.
TEST_F(HotelLocataires, ComptesDeLaListeCommeLocataireParLocataire) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "en ligne" : "local");
    enLigne(online);
    HotelService s;
    const QString a = attendre(s.saveLocataire(locataireLoc("Ama"), 200));
    const QString b = attendre(s.saveLocataire(locataireLoc("Béa"), 0));
    attendre(s.addGarantie(a, "deduction", "USD", "Casse", 30));
    attendre(s.addGarantie(a, "deduction", "USD", "Annulée", 20));
    // first() is the movement of 20 just added, so Ama keeps 200 - 30 = 170.
    attendre(s.annulerGarantie(attendre(s.getGaranties(a)).first().value("iu").toString()));
    if (!online) attendre(s.addGarantie(b, "depot", "FC", "Caution en francs", 5000));
    // Entered out of order so that a list in order of insertion cannot pass for one sorted by
    // period.
    for (const char* periode : {"2025-01", "2025-03", "2025-02"})
      attendre(s.enregistrerLoyer("USD", a, periode, 100, 40));
    attendre(s.enregistrerLoyer("USD", b, "2025-02", 100, 100));

    const Rows liste = attendre(s.getLocataires());
    const ComptesLocatairesHotel c = attendre(s.comptesLocataires(liste));
    ASSERT_EQ(liste.size(), 2);
    for (const Row& l : liste) {
      const QString iu = l.value("iu").toString();
      EXPECT_EQ(montants::centimes(c.soldes.value(iu)), montants::centimes(attendre(s.soldeGarantie(iu))))
          << iu.toStdString();
      QStringList attendus, lus;
      for (const Row& m : attendre(s.getLoyers(iu))) attendus << m.value("periode").toString();
      for (const Row& m : c.loyers.value(iu)) lus << m.value("periode").toString();
      EXPECT_EQ(lus, attendus) << iu.toStdString();
    }
    // The loop only proves that the two ways of reading agree; these fixed figures catch both
    // being wrong alike.
    EXPECT_EQ(montants::centimes(c.soldes.value(a)), 17000);
    EXPECT_EQ(montants::centimes(c.soldes.value(b)), 0);
    EXPECT_EQ(c.loyers.value(a).size(), 3);
    EXPECT_EQ(c.loyers.value(a).first().value("periode"), "2025-03");
  }
}
