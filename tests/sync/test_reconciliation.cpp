/*
 * Drives the comparison between the stock this device computes and the server's figures, then the
 * two decisions a gap leaves open: keep the local figure or take the server's. A test seeds
 * products and movements, gives the server its sheets with fiches(), and reads the outcome back
 * from stock_ecarts, the journal and the published counter. A decision works on gap rows, so it
 * follows either a comparison or rows inserted by hand. The service is reached through static
 * calls, so the running flag and the counter are checked after refusals and failures as well as
 * after successes.
 */
#include <QSignalSpy>

#include "core/erreur.h"

#include "reconciliation_fixture.h"
#include "stock/stock_service.h"
#include "support/semis_essai.h"

namespace {

using Service = StockReconciliationService;

class Reconciliation : public ReconciliationTest {};

TEST_F(Reconciliation, EnLigneSeulementRienAFaire) {
  // This row shows that the early exit leaves the table untouched: it survives although the
  // counter reads 0. The 12 and 11 given to A would make a gap if the comparison ran.
  base().execute(QStringLiteral("INSERT INTO stock_ecarts (idm, id_suc, barcode) VALUES ('M1', 'S1', 'A')"));
  local({.barcode = "A", .report = 12});
  fiches({{"A", 11}});
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  EXPECT_TRUE(reconcilier());
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminImportEssai).isEmpty());
  EXPECT_EQ(ecartsEnBase().size(), 1);
  EXPECT_EQ(Service::ecarts(), 0);
  EXPECT_FALSE(Service::_enCours());
}

TEST_F(Reconciliation, SeulsLesProduitsVivantsAvecFicheSontCompares) {
  base().execute(
      QStringLiteral("INSERT INTO stock_ecarts (idm, id_suc, barcode) VALUES ('M1', 'S1', 'VIEUX'), "
                     "('M1', 'S2', 'AUTRE')"));
  // One product for each reason to be compared or skipped. EGAL differs by 0.00005, which counts
  // as equal; ECART differs by 1 and is the one gap; SANSFICHE has no server figure; SERVICE and
  // SUPPRIME are left out for their nature and status, although 12 and 3 disagree.
  local({.barcode = "EGAL", .report = 12});
  local({.barcode = "ECART", .report = 12, .nom = "Riz"});
  local({.barcode = "SANSFICHE", .report = 12});
  local({.barcode = "SERVICE", .report = 12, .nature = "Service"});
  local({.barcode = "SUPPRIME", .report = 12, .status = "1"});
  local({.barcode = "COMPLETE", .report = 5});
  fiches({{"EGAL", "12.00005"}, {"ECART", 11}, {"SERVICE", 3}, {"SUPPRIME", 3}, {"COMPLETE", 8}});
  // Sent by another device: once in the journal here, COMPLETE agrees with the server.
  deposer(QStringLiteral("entre_sorties"),
          {mouvementA("E9", "COMPLETE", "Entree", 3, {{"date_operation", "2024-03-12 09:00:00"}})});

  // The spy records only signals emitted after it is built, so it has to exist before the run.
  QSignalSpy compte(&Service::instance(), &Service::ecartsChange);
  CaptureJournal journal;
  ASSERT_TRUE(reconcilier());
  const Rows e = ecartsEnBase();
  // The run replaces the rows of its own branch: VIEUX is gone from S1, which leaves AUTRE of S2
  // and the new ECART.
  ASSERT_EQ(e.size(), 2);
  EXPECT_EQ(e[0].value("id_suc").toString(), QStringLiteral("S2")) << "other branches are left alone";
  const Row& g = e[1];
  EXPECT_EQ(g.value("barcode").toString(), QStringLiteral("ECART"));
  EXPECT_EQ(g.value("produit").toString(), QStringLiteral("Riz"));
  EXPECT_DOUBLE_EQ(g.value("local").toDouble(), 12);
  EXPECT_DOUBLE_EQ(g.value("serveur").toDouble(), 11);
  EXPECT_EQ(g.value("date_calcul").toString(), QStringLiteral("2024-03-15"));
  // The opening 5 plus the fetched entry of 3 gives the server's 8. The journal has to be
  // completed before the quantities are compared, or COMPLETE would show a gap of 3.
  EXPECT_DOUBLE_EQ(qteProduit("COMPLETE"), 8);
  EXPECT_EQ(Service::ecarts(), 1);
  ASSERT_EQ(compte.size(), 1);
  EXPECT_EQ(compte.first().first().toInt(), 1);
  const QString message =
      QStringLiteral("réconciliation : 1 ligne(s) de journal ajoutée(s), 1 écart(s) à décider");
  EXPECT_EQ(Service::dernierMessage(), message);
  EXPECT_TRUE(journal.contient(QStringLiteral("[Reconciliation] ") + message));
  EXPECT_EQ(entier("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_stock_ecarts'"), 1);
}

TEST_F(Reconciliation, ServeurQuiNeCompletePasOuNeDonnePasSesFiches) {
  local({.barcode = "A", .report = 12});
  fiches({{"A", 11}});
  // A first good run leaves a summary behind, so that the loop can tell whether an unusable answer
  // overwrites it.
  ASSERT_TRUE(reconcilier());
  const QString avant = Service::dernierMessage();
  // Each case spoils one of the two requests a run depends on, either with a body that is not
  // valid JSON or with a well-formed error status.
  struct Cas {
    const char* action;
    QByteArray corps;
  } cas[] = {
      {"get_journal_depuis", "<html>503</html>"},
      {"get_journal_depuis", R"({"status":"success","curseur":{"v":["2024)"},  // page cut short
      {"get_journal_depuis", R"({"status":"error","message":"maintenance"})"},
      {"get_produits", "<html>503</html>"},
      {"get_produits", R"({"status":"error","message":"maintenance"})"},
  };
  for (const Cas& c : cas) {
    // Emptied before each case, so that a row found afterwards can only come from a comparison
    // made in spite of the bad answer.
    base().execute(QStringLiteral("DELETE FROM stock_ecarts"));
    repondre(QString::fromLatin1(c.action), c.corps);
    EXPECT_FALSE(reconcilier()) << c.action << " " << c.corps.constData();
    EXPECT_EQ(Service::dernierMessage(), avant) << "the summary stays";
    EXPECT_TRUE(ecartsEnBase().isEmpty()) << "nothing compared";
    EXPECT_FALSE(Service::_enCours());
  }
  serveurEssai().effacerComportements();

  // A transport failure is an error: false, with its text as the summary.
  _serveurEssai.reset();
  EXPECT_FALSE(reconcilier());
  EXPECT_TRUE(Service::dernierMessage().startsWith(QStringLiteral("réconciliation : Pas de connexion")))
      << Service::dernierMessage().toStdString();
}

TEST_F(Reconciliation, PasSansFirmeNiPendantUneAutreComparaison) {
  local({.barcode = "A", .report = 12});
  fiches({{"A", 11}});
  // The delay applies to one request only. It keeps the first comparison pending long enough for
  // the second call to run into it.
  serveurEssai().setComportement(kCheminImportEssai, {.delaiMs = 300, .fois = 1});
  bool premier = false;
  bool fini = false;
  // The flags are passed as reference parameters rather than captured: a coroutine frame keeps its
  // parameters, while captures stay in the lambda object. Both locals must outlive the coroutine,
  // which the wait on fini ensures.
  auto enveloppe = [](bool& r, bool& f) -> QCoro::Task<> {
    r = co_await Service::reconcilier();
    f = true;
  };
  auto t = enveloppe(premier, fini);
  // A QCoro task starts running as soon as it is called, so the flag is already up here, before
  // the event loop has turned.
  EXPECT_TRUE(Service::_enCours());
  EXPECT_FALSE(reconcilier()) << "a second comparison is refused, not queued";
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(premier);
  EXPECT_EQ(Service::ecarts(), 1);
  EXPECT_FALSE(Service::_enCours());

  // The running flag is down again and the same comparison has just succeeded, so the refusal that
  // follows comes from the missing idsuc alone.
  PreferencesStore::instance().remove(QStringLiteral("idsuc"));
  EXPECT_FALSE(reconcilier());
}

class Decisions : public ReconciliationTest {};

TEST_F(Decisions, GarderMonCalculAvecReportInitial) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("nom"), QStringLiteral("Marie"));
  p.setString(QStringLiteral("email"), QStringLiteral("marie@exemple.cd"));
  // The device computes 5 + 7 = 12 against the server's 11, a gap of +1.
  const qint64 id = local({.barcode = "B", .report = 5, .entree = 7});
  fiches({{"B", 11}});
  ASSERT_TRUE(reconcilier());
  ASSERT_EQ(Service::ecarts(), 1);
  simulerTemps();  // the push engine's debounce and probe time-out at their length, on the fake clock

  EXPECT_EQ(attendre(Service::garderLocal({"B"})), 1);
  // Keeping the local figure writes two things: the opening balance drops by the gap, from 5 to 4,
  // and an Inventaire of +1 is added. Here 4 + 7 + 1 is still 12, while the +1, once sent, brings
  // the server from 11 to 12.
  const Rows reports = mouvements("B", "Report initial");
  ASSERT_EQ(reports.size(), 1);
  EXPECT_DOUBLE_EQ(reports[0].value("qte").toDouble(), 4);
  // An etat of "ok" keeps the changed opening balance out of the push, which the single line
  // counted on the server at the end confirms.
  EXPECT_EQ(reports[0].value("etat").toString(), QStringLiteral("ok"));
  const Rows inv = mouvements("B", "Inventaire");
  ASSERT_EQ(inv.size(), 1);
  const Row& r = inv[0];
  // The number holds the time in milliseconds. It can be rebuilt after the call only because the
  // fake clock has not moved in between.
  const QString num = QStringLiteral("RECON_B_S1_%1").arg(horloge::epochMs());
  EXPECT_EQ(r.value("num").toString(), num);
  EXPECT_TRUE(r.value("iu").toString().startsWith(num));
  EXPECT_EQ(r.value("iu").toString().size(), num.size() + 4) << "newIu's random tail";
  EXPECT_DOUBLE_EQ(r.value("qte").toDouble(), 1);
  EXPECT_DOUBLE_EQ(r.value("new_qte").toDouble(), 12);
  EXPECT_DOUBLE_EQ(r.value("pa").toDouble(), 60);
  EXPECT_DOUBLE_EQ(r.value("pv").toDouble(), 0);
  EXPECT_EQ(r.value("id_produit").toString(), QString::number(id));
  EXPECT_EQ(r.value("user").toString(), QStringLiteral("Marie"));
  EXPECT_EQ(r.value("id_user").toString(), QStringLiteral("marie@exemple.cd"));
  EXPECT_EQ(r.value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(r.value("date_operation").toString(), QStringLiteral("2024-03-15"));
  EXPECT_EQ(r.value("motif").toString(),
            QStringLiteral("Reconciliation : quantite de l appareil retenue par l administrateur "
                           "(local 12.0, serveur 11.0)"));
  EXPECT_DOUBLE_EQ(qteProduit("B"), 12) << "the device keeps its figure";
  EXPECT_TRUE(ecartsEnBase().isEmpty());
  EXPECT_EQ(Service::ecarts(), 0);

  const QString iu = r.value("iu").toString();
  // Read before the clock moves, so that passes started earlier do not count. The steps of 1999 ms
  // and 1 ms then pin the delay from both sides: lengthening or shortening it breaks one of the
  // checks.
  const int passes = moteur().passesLancees();
  avancerMs(1999);
  EXPECT_EQ(moteur().passesLancees(), passes) << "not before 2 s";
  EXPECT_FALSE(auto_sync_essai::ligne(serveurEssai(), "entre_sorties", iu).has_value()) << "not before 2 s";
  avancerMs(1);
  EXPECT_EQ(moteur().passesLancees(), passes + 1);
  ASSERT_TRUE(attendreQue([&] {
    return auto_sync_essai::ligne(serveurEssai(), "entre_sorties", iu).has_value();
  })) << "pushed after the debounce";
  EXPECT_DOUBLE_EQ(auto_sync_essai::ligne(serveurEssai(), "entre_sorties", iu)->value("qte").toDouble(), 1);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), "entre_sorties"), 1) << "the opening balance stays here";
}

TEST_F(Decisions, GarderSansReportEtProduitDisparu) {
  // Inserted directly instead of through local(), so that the product has no opening balance and
  // its pa is text that does not read as a number.
  inserer(QStringLiteral("produits"), {{"barcode", "C"},
                                       {"produit", "Sucre"},
                                       {"qte", 12},
                                       {"pa", "illisible"},
                                       {"idm", "M1"},
                                       {"id_suc", "S1"},
                                       {"status", "0"},
                                       {"nature", "Produit"}});
  journal("C", "Entree", 12, "2024-03-05");
  base().execute(
      QStringLiteral("INSERT INTO stock_ecarts (idm, id_suc, barcode, produit, local, serveur) VALUES "
                     "('M1', 'S1', 'C', 'Sucre', 12, 13.5), ('M1', 'S1', 'PARTI', 'Parti', 4, 2)"));

  // Only C counts. PARTI has a gap row but no product, and INCONNU has neither.
  EXPECT_EQ(attendre(Service::garderLocal({"C", "PARTI", "INCONNU"})), 1);
  const Rows reports = mouvements("C", "Report initial");
  ASSERT_EQ(reports.size(), 1);
  // The gap is 12 − 13.5 = −1.5. With no opening balance to correct, one is created at 1.5, so
  // that 1.5 + 12 − 1.5 keeps the device at 12.
  EXPECT_DOUBLE_EQ(reports[0].value("qte").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(reports[0].value("new_qte").toDouble(), 12);
  EXPECT_EQ(reports[0].value("motif").toString(), StockService::kMotifBascule);
  EXPECT_EQ(reports[0].value("etat").toString(), QStringLiteral("ok"));
  EXPECT_EQ(reports[0].value("date_operation").toString(), QStringLiteral("2024-03-15"));
  const Rows inv = mouvements("C", "Inventaire");
  ASSERT_EQ(inv.size(), 1);
  EXPECT_DOUBLE_EQ(inv[0].value("qte").toDouble(), -1.5);
  // An unreadable purchase price becomes 0 instead of stopping the decision.
  EXPECT_DOUBLE_EQ(inv[0].value("pa").toDouble(), 0);
  // This test sets neither nom nor email, so the movement falls back to "Admin" with an empty
  // id_user.
  EXPECT_EQ(inv[0].value("user").toString(), QStringLiteral("Admin"));
  EXPECT_EQ(inv[0].value("id_user").toString(), QString());
  EXPECT_TRUE(inv[0].value("motif").toString().endsWith(QStringLiteral("(local 12.0, serveur 13.5)")));
  EXPECT_DOUBLE_EQ(qteProduit("C"), 12);
  EXPECT_TRUE(mouvements("PARTI", "Inventaire").isEmpty());
  EXPECT_TRUE(ecartsEnBase().isEmpty()) << "the vanished product's gap is only removed";
}

TEST_F(Decisions, UnEchecDeLaBaseAnnuleToute_LaDecision) {
  local({.barcode = "A", .report = 5, .entree = 7});
  local({.barcode = "B", .report = 5, .entree = 7});
  fiches({{"A", 11}, {"B", 10}});
  ASSERT_TRUE(reconcilier());
  // Only B's Inventaire line is refused. Whatever was written for A in the same call must be
  // undone with it.
  semis(base()).execute(QStringLiteral(
      "CREATE TRIGGER refus_b BEFORE INSERT ON entre_sorties WHEN NEW.operation = 'Inventaire' "
      "AND NEW.barcode = 'B' BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
  EXPECT_THROW(attendre(Service::garderLocal({"A", "B"})), std::exception);
  EXPECT_TRUE(mouvements("A", "Inventaire").isEmpty());
  // Deciding A alone would have left 5 − 1 = 4. Finding 5 shows that the rollback covers the
  // corrected opening balance as well as the inserted line.
  EXPECT_DOUBLE_EQ(mouvements("A", "Report initial").first().value("qte").toDouble(), 5);
  EXPECT_EQ(ecartsEnBase().size(), 2);
  EXPECT_EQ(Service::ecarts(), 2);
}

TEST_F(Decisions, PrendreLeServeur) {
  local({.barcode = "A", .report = 12});
  local({.barcode = "B", .report = 12});
  fiches({{"A", 10}, {"B", 9}});
  ASSERT_TRUE(reconcilier());
  // Sold here, not sent yet: stays counted on top of the server's figure.
  vente({{"barcode", "A"}, {"qte", 2.0}, {"nature", "Produit"}, {"date_operation", "2024-03-15 09:00:00"}});

  // The server answers, but not usably; then it cannot be reached at all.
  repondre(QStringLiteral("get_produits"), "<html>503</html>");
  // A try block rather than EXPECT_THROW, because the text of the exception is checked too;
  // ADD_FAILURE catches the case where nothing is thrown.
  try {
    attendre(Service::prendreServeur({"A"}));
    ADD_FAILURE() << "no sheets, no alignment";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), Service::kServeurInjoignable);
  }
  serveurEssai().effacerComportements();
  EXPECT_EQ(ecartsEnBase().size(), 2) << "the gaps stay";

  EXPECT_EQ(attendre(Service::prendreServeur({"A"})), 1);
  // The server's 10 less the 2 sold here but not yet sent gives 8. Copying the server's figure as
  // it is would put the sold units back in stock. B was not named in the call, so it keeps its 12
  // and its gap.
  EXPECT_DOUBLE_EQ(qteProduit("A"), 8);
  EXPECT_DOUBLE_EQ(qteProduit("B"), 12);
  ASSERT_EQ(ecartsEnBase().size(), 1);
  EXPECT_EQ(Service::ecarts(), 1);
  EXPECT_TRUE(mouvements("A", "Inventaire").isEmpty()) << "nothing is sent";

  _serveurEssai.reset();
  try {
    attendre(Service::prendreServeur({"B"}));
    ADD_FAILURE() << "unreachable";
  } catch (const std::exception& e) {
    // A failed connection comes through with its own text, unlike the unusable answer above, which
    // is reported as kServeurInjoignable.
    EXPECT_TRUE(texteErreur(e).startsWith(QStringLiteral("Pas de connexion"))) << e.what();
  }
  EXPECT_EQ(ecartsEnBase().size(), 1);
}

TEST_F(Decisions, ChargerEtRetirer) {
  // The rows go in with Savon first, so the alphabetical order read below comes from charger().
  // The S2 row must be neither listed nor counted.
  base().execute(QStringLiteral(
      "INSERT INTO stock_ecarts (idm, id_suc, barcode, produit, local, serveur) VALUES "
      "('M1', 'S1', '123', 'Savon', 1, 2), ('M1', 'S1', 'Z', 'Eau', 3, 2), ('M1', 'S1', 'Q', 'Riz', 5, 2), "
      "('M1', 'S2', 'Q', 'Riz', 5, 2)"));
  QStringList ordre;
  for (const Row& r : attendre(Service::charger())) ordre << r.value("produit").toString();
  EXPECT_EQ(ordre, (QStringList{"Eau", "Riz", "Savon"}));
  EXPECT_EQ(Service::ecarts(), 3);
  // "123.0" does not match the stored "123", so only Z is removed and the counter goes from 3 to
  // 2.
  EXPECT_EQ(attendre(Service::_retirer({"123.0", "Z"})), 1) << "barcodes as given, not normalised";
  EXPECT_EQ(Service::ecarts(), 2);
  EXPECT_EQ(attendre(Service::rafraichirCompteur()), 2);
  // An empty selection is accepted and touches nothing; it must not be taken to mean every gap.
  EXPECT_EQ(attendre(Service::_retirer({})), 0);
  EXPECT_EQ(attendre(Service::garderLocal({})), 0);

  // A table the service cannot read: the count falls back to the last one published.
  semis(base()).execute(QStringLiteral("DROP TABLE stock_ecarts"));
  // The table exists again under its name but without the expected columns. charger() lets the
  // error out, while the counter keeps its last value, 2.
  semis(base()).execute(QStringLiteral("CREATE TABLE stock_ecarts (x TEXT)"));
  EXPECT_THROW(attendre(Service::charger()), std::exception);
  EXPECT_EQ(attendre(Service::rafraichirCompteur()), 2);
}

}  // namespace
