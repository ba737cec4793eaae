/*
 * Checks the sync engine's row counts, its reminders and the ways it sends rows again, against a
 * local database and the test server. Each test seeds rows, runs one of the engine's tasks, mostly
 * to its end through attendre, then reads status(), the reminders recorded by the fixture's hooks,
 * or the rows' etat. That column ties the tests together: "no" is still to send, "ok" is sent and
 * "rejete" is set aside. The preferences (firm, role, device mode) decide what is counted and
 * which texts are given, so tests change them between two calls and compare the results.
 */
#include <optional>
#include "core/taches.h"
#include "support/semis_essai.h"
#include "sync_fixture.h"

namespace {

// Records what the engine's reminder hooks are given, one list entry per call, so a list's size
// tells how often a reminder fired and last() tells what it said most recently.
class Comptes : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // Taken by reference, so the hooks are set on the engine itself and not on a copy.
    auto& c = moteur().crochets();
    c.alertesPending = [this](int n) { rappelsPending << n; };
    c.alerteMatin = [this](QString t) { matins << t; };
    c.alerteRecettes = [this](QString t) { soirs << t; };
  }
  // The day comes from horloge in the form date_operation starts with; appending " 09:00:00" gives
  // a full timestamp.
  static QString aujourdhui() { return horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd")); }
  // Stores a product already marked "ok" for firm M1, branch S1, so it can weigh on the stock
  // reminder without adding to the rows waiting to be sent. A risque of 0 stands for no threshold
  // of its own.
  static void produit(double qte, int risque, const char* nature = "Produit") {
    inserer(QStringLiteral("produits"), {{QStringLiteral("produit"), QStringLiteral("P")},
                                         {QStringLiteral("qte"), qte},
                                         {QStringLiteral("stoc_risque"), risque},
                                         {QStringLiteral("nature"), QString::fromLatin1(nature)},
                                         {QStringLiteral("status"), 0},
                                         {QStringLiteral("idm"), QStringLiteral("M1")},
                                         {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                         {QStringLiteral("etat"), QStringLiteral("ok")}});
  }

  QList<int> rappelsPending;
  QStringList matins;
  QStringList soirs;
};

// Six sales are stored and only the first two count: each of the others differs by one value that
// must exclude it, so a total of 3 or more points to a filter that no longer holds.
TEST_F(Comptes, LignesEnAttente) {
  vente();
  vente();
  vente({{QStringLiteral("status"), QStringLiteral("3")}});     // open basket
  vente({{QStringLiteral("etat"), QStringLiteral("rejete")}});  // quarantined
  vente({{QStringLiteral("idm"), QStringLiteral("M2")}});       // another firm
  vente({{QStringLiteral("id_suc"), QString()}});               // no branch
  attendre(moteur().refreshCounts());
  EXPECT_EQ(moteur().status().pendingTotal, 2);
  EXPECT_EQ(moteur().status().pendingParTable.value(QStringLiteral("ventes")), 2);
  EXPECT_FALSE(moteur().status().pendingParTable.contains(QStringLiteral("parking_tickets")))
      << "not this sector";
  EXPECT_EQ(rappelsPending, QList<int>{2});

  // Automatic sending off: the reminder gets 0; without a firm nothing changes.
  PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  attendre(moteur().refreshCounts());
  EXPECT_EQ(rappelsPending.last(), 0);
  // With no idm the refresh leaves everything as it was: the total stays at 2 although one more
  // sale has just been stored, and no third reminder is given after the 2 and the 0.
  PreferencesStore::instance().remove(QStringLiteral("idm"));
  vente();
  attendre(moteur().refreshCounts());
  EXPECT_EQ(moteur().status().pendingTotal, 2);
  EXPECT_EQ(rappelsPending.size(), 2);
}

// Follows the morning and evening texts through successive refreshes. Every refresh made as an
// administrator adds one text to both lists, which is why the later checks look at last().
TEST_F(Comptes, RappelsDeLAdministrateur) {
  PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
  produit(3, 0);             // low: at most 3 without a threshold
  produit(4, 0);             // not low
  produit(5, 10);            // under its threshold
  produit(0, 0, "Service");  // services hold no stock
  vente({{QStringLiteral("tot_pv"), 1000.0},
         {QStringLiteral("date_operation"), aujourdhui() + QStringLiteral(" 09:00:00")}});
  // The tax is added to the sale's total: 1000 + 400 + 100 gives the 1 500,00 FC expected below.
  vente({{QStringLiteral("tot_pv"), 400.0},
         {QStringLiteral("tva"), 100.0},
         {QStringLiteral("devise"), QStringLiteral("FC")},
         {QStringLiteral("date_operation"), aujourdhui() + QStringLiteral(" 10:00:00")}});
  vente({{QStringLiteral("tot_pv"), 999.0}, {QStringLiteral("status"), QStringLiteral("1")}});  // deleted
  // Parking receipts join the same evening total. Amounts are summed per currency, so these 20 USD
  // stand beside the francs and are not converted.
  inserer(QStringLiteral("parking_encaissements"), {{QStringLiteral("montant"), 20.0},
                                                    {QStringLiteral("devise"), QStringLiteral("USD")},
                                                    {QStringLiteral("status"), QStringLiteral("0")},
                                                    {QStringLiteral("date_operation"), aujourdhui()},
                                                    {QStringLiteral("idm"), QStringLiteral("M1")},
                                                    {QStringLiteral("id_suc"), QStringLiteral("S1")}});
  attendre(moteur().refreshCounts());
  EXPECT_EQ(
      matins,
      QStringList{QStringLiteral("Bonjour ! Vous avez 2 produit(s) proche(s) de la rupture de stock.")});
  // The separators are part of the expected text: a narrow no-break space between thousands and a
  // no-break space before the currency. Ordinary spaces would make the comparison fail.
  EXPECT_EQ(soirs,
            QStringList{QStringLiteral(
                "Recette totale d'aujourd'hui : 1\u202F500,00\u00a0FC + 20,00\u00a0USD. Bonne soirée !")});

  // A batch expiring within 30 days with some left joins the morning text.
  auto lot = [](const char* numero, const char* operation, double qte, std::optional<int> jours) {
    // Without a number of days the row is stored with no expiry date; otherwise the date is that
    // many days from today.
    inserer(
        QStringLiteral("entre_sorties"),
        {{QStringLiteral("barcode"), QStringLiteral("B1")},
         {QStringLiteral("numero_lot"), QString::fromLatin1(numero)},
         {QStringLiteral("operation"), QString::fromLatin1(operation)},
         {QStringLiteral("qte"), qte},
         {QStringLiteral("date_expiration"),
          jours ? QDate::currentDate().addDays(*jours).toString(QStringLiteral("yyyy-MM-dd")) : QString()},
         {QStringLiteral("status"), QStringLiteral("0")},
         {QStringLiteral("idm"), QStringLiteral("M1")},
         {QStringLiteral("id_suc"), QStringLiteral("S1")},
         {QStringLiteral("etat"), QStringLiteral("ok")}});
  };
  // Left without its final full stop, because the sentence either ends there or goes on with the
  // batches. The two low products stay the same for the rest of the test.
  const QString basBatch =
      QStringLiteral("Bonjour ! Vous avez 2 produit(s) proche(s) de la rupture de stock");
  // Entries less exits: 10 - 4 leaves 6, so L1 is announced. The exit of 6 further down brings it
  // to 0 and the batch drops out of the text.
  lot("L1", "Entree", 10, 10);
  lot("L1", "Sortie", 4, 10);
  attendre(moteur().refreshCounts());
  EXPECT_EQ(matins.last(), basBatch + QStringLiteral(" et 1 lot(s) qui expire(nt) dans les 30 jours."));
  lot("L1", "Sortie", 6, 10);  // nothing left of it
  attendre(moteur().refreshCounts());
  EXPECT_EQ(matins.last(), basBatch + QLatin1Char('.'));

  // Only the rows expiring within 30 days make up a batch's quantity: an exit without an expiry
  // date does not empty it, and a row expiring later does not count at all.
  lot("L2", "Entree", 3, 10);
  lot("L2", "Sortie", 3, std::nullopt);
  lot("L3", "Entree", 5, 90);
  attendre(moteur().refreshCounts());
  // The one batch is L2, still at 3 since its undated exit is ignored. L1 is at 0 and L3 expires
  // in 90 days, beyond the limit.
  EXPECT_EQ(matins.last(), basBatch + QStringLiteral(" et 1 lot(s) qui expire(nt) dans les 30 jours."));

  // Not an administrator, or online only: no morning and no evening text.
  for (auto [cle, valeur] : {std::pair{"role", "Caissier"}, std::pair{"internet_only", "oui"}}) {
    // The role goes back to Admin on each turn, so the second case is silenced by internet_only
    // alone and not by the Caissier role left from the first.
    PreferencesStore::instance().setString(QStringLiteral("role"), QStringLiteral("Admin"));
    PreferencesStore::instance().setString(QString::fromLatin1(cle), QString::fromLatin1(valeur));
    // One size serves for both lists, as the morning and evening texts have been given together at
    // every refresh so far.
    const qsizetype avant = matins.size();
    const qsizetype rappels = rappelsPending.size();
    attendre(moteur().refreshCounts());
    EXPECT_EQ(matins.size(), avant) << cle;
    EXPECT_EQ(soirs.size(), avant) << cle;
    EXPECT_EQ(rappelsPending.size(), rappels + 1) << "the pending reminder is still given";
    PreferencesStore::instance().remove(QStringLiteral("internet_only"));
  }
}

// Four rows of the firm are set aside over two tables, three sales and one stock movement. Putting
// them back must return that number, bring the counter to 0 and leave the rows waiting to be sent.
TEST_F(Comptes, QuarantaineRelancee) {
  for (int i = 0; i < 3; ++i) vente({{QStringLiteral("etat"), QStringLiteral("rejete")}});
  vente({{QStringLiteral("etat"), QStringLiteral("rejete")}, {QStringLiteral("idm"), QStringLiteral("M2")}});
  inserer(QStringLiteral("entre_sorties"), {{QStringLiteral("operation"), QStringLiteral("Entree")},
                                            {QStringLiteral("idm"), QStringLiteral("M1")},
                                            {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                            {QStringLiteral("etat"), QStringLiteral("rejete")}});
  EXPECT_EQ(attendre(moteur().rafraichirQuarantaine()), 4);
  EXPECT_EQ(AutoSyncService::quarantaine(), 4);
  // Read before the relaunch, since the relaunch itself wakes the engine and the pass it causes
  // has to be counted from here.
  const int passes = moteur().passesLancees();
  EXPECT_EQ(attendre(moteur().relancerQuarantaine()), 4);
  EXPECT_EQ(AutoSyncService::quarantaine(), 0);
  EXPECT_EQ(enAttente() + enAttente(QStringLiteral("entre_sorties")), 4)
      << "the other firm's row stays aside";
  EXPECT_TRUE(moteur().estDemarre());
  EXPECT_TRUE(attendreQue([&] { return moteur().passesLancees() == passes + 1; }));  // the kick's tick
}

TEST_F(Comptes, RelanceDUneTable) {
  const qint64 v = vente();
  // Not while a pass runs.
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 300, .fois = 1});
  lancerTache(moteur().syncNow(), QStringLiteral("test"));
  ASSERT_TRUE(attendreQue([&] { return !lots().isEmpty(); }));
  const qsizetype avant = lots().size();
  attendre(moteur().relancerTable(specDe(QStringLiteral("ventes"))));
  EXPECT_EQ(lots().size(), avant);
  ASSERT_TRUE(attendreQue([] { return !moteur().passeEnCours(); }));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), v), QStringLiteral("ok"));

  vente();
  // Fails once only: the first relaunch reports the error and keeps the sale waiting, so the
  // second finds it again and sends it, hence "1 envoyé(s)".
  serveurEssai().setComportement(kCheminPushEssai, {.statut = 500, .fois = 1});
  // Must exist before the relaunch, so that the line logged during it is captured.
  CaptureJournal journal;
  attendre(moteur().relancerTable(specDe(QStringLiteral("ventes"))));
  EXPECT_EQ(moteur().status().resumeParTable.value(QStringLiteral("Ventes")),
            QStringLiteral("Erreur : HTTP 500"));
  EXPECT_TRUE(journal.contient(QStringLiteral("] relance ventes: HTTP 500")));
  attendre(moteur().relancerTable(specDe(QStringLiteral("ventes"))));
  const SyncStatus& s = moteur().status();
  EXPECT_EQ(s.resumeParTable.value(QStringLiteral("Ventes")), QStringLiteral("1 envoyé(s)"));
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.tableEnCours.has_value());
  EXPECT_EQ(s.pendingTotal, 0);
  EXPECT_FALSE(moteur().passeEnCours());
}

// Forces March 2024 to be sent again. All the rows start as "ok", so a "no" at the end shows that
// the export picked the row.
TEST_F(Comptes, EnvoiForceDUnePeriode) {
  if (!DatabaseService::colonnesDe(*attendre(base().database()), QStringLiteral("ventes"))
           ->contains(QStringLiteral("journee"))) {
    semis(base()).execute(QStringLiteral("ALTER TABLE ventes ADD COLUMN journee TEXT DEFAULT ''"));
    // The column list was read just above, before the column was added; without clearing the
    // cache, later reads could still miss journee.
    DatabaseService::viderCacheColonnes();
  }
  // Falls on the afternoon of the period's last day, so the end date has to cover the whole day
  // and not stop at midnight.
  const qint64 finMars = vente({{QStringLiteral("date_operation"), QStringLiteral("2024-03-31 14:00:00")},
                                {QStringLiteral("etat"), QStringLiteral("ok")}});
  const qint64 avril = vente({{QStringLiteral("date_operation"), QStringLiteral("2024-04-01 08:00:00")},
                              {QStringLiteral("etat"), QStringLiteral("ok")}});
  const qint64 panier = vente({{QStringLiteral("date_operation"), QStringLiteral("2024-03-15 08:00:00")},
                               {QStringLiteral("status"), QStringLiteral("3")},
                               {QStringLiteral("etat"), QStringLiteral("ok")}});
  // Sold at 02:00 on 1 April but assigned to the working day of 31 March below. It is picked,
  // while the other April sale is not, so journee takes precedence over date_operation when it is
  // filled.
  const qint64 parJournee = vente({{QStringLiteral("date_operation"), QStringLiteral("2024-04-01 02:00:00")},
                                   {QStringLiteral("etat"), QStringLiteral("ok")}});
  base().transaction([&](Executor& e) {
    semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET journee = '2024-03-31' WHERE id = ?"), {parJournee});
  });
  // Stored without any date, so the period cannot exclude it: it is marked along with the March
  // sales.
  const qint64 categorie =
      inserer(QStringLiteral("categories"), {{QStringLiteral("categorie"), QStringLiteral("Savons")},
                                             {QStringLiteral("idm"), QStringLiteral("M1")},
                                             {QStringLiteral("etat"), QStringLiteral("ok")},
                                             {QStringLiteral("iu"), QStringLiteral("C1")}});
  PreferencesStore::instance().setString(QStringLiteral("internet_only"),
                                         QStringLiteral("oui"));      // ignored here
  // An accepted push would turn the marked rows back to "ok", and they could no longer be told
  // from the rows the export left alone.
  serveurEssai().setComportement(kCheminPushEssai, {.statut = 500});  // keep the marks to look at them
  attendre(moteur().exportForce(QDate(2024, 3, 1), QDate(2024, 3, 31)));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), finMars), QStringLiteral("no"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), parJournee), QStringLiteral("no"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), avril), QStringLiteral("ok"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), panier), QStringLiteral("ok"));
  EXPECT_EQ(etatDe(QStringLiteral("categories"), categorie), QStringLiteral("no"));
  EXPECT_FALSE(lots().isEmpty()) << "the pass ran despite the device's mode";
}

}  // namespace
