/*
 * Drives the sync engine against the test server and checks when a pass starts, what it sends and
 * what state it leaves behind. A pass comes from write notices, after a 2 s wait, or from a direct
 * syncNow; it probes the server, pushes the rows still waiting and, when there was nothing to
 * send, runs the closing hooks. The tests watch it from outside: the launch counter, the journal,
 * the requests the server received, the rows' etat and status(). They share one engine, so
 * launches are compared with a count read beforehand and each pause is matched by a resume.
 */
#include <qcoro/qcorosignal.h>

#include "core/erreur.h"
#include "core/minuterie.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "support/semis_essai.h"
#include "sync_fixture.h"

namespace {

class Moteur : public SyncTest {
 protected:
  // Passes that got past their conditions: each one probes the server.
  static int passesFaites(const CaptureJournal& j) {
    // Differs from passesLancees(), which already moves at the launch: this journal line comes
    // later, so a test that needs the probe has to wait for it.
    return j.compte(QStringLiteral("syncNow: présence internet = "));
  }
  // Returns without waiting for the pass; a test that needs it under way follows with attendreQue.
  void lancer(OptionsSync o = {}) { lancerTache(moteur().syncNow(o), QStringLiteral("test")); }
  // Until the pass and its closing count are over (the count decides on the re-run).
  void finirPasse() {
    // ASSERT_TRUE returns from the function it stands in, hence the void helper; after a time-out
    // here the calling test still goes on.
    ASSERT_TRUE(
        attendreQue([] { return !moteur().passeEnCours() && TravailleurBase::tachesEnAttente() == 0; }));
  }
};

TEST_F(Moteur, UneRafaleDeNoticesDonneUnePasse) {
  simulerTemps();
  const int avant = moteur().passesLancees();
  for (int i = 0; i < 10; ++i) {  // ten notices within a second
    moteur().notifyWrite(QStringLiteral("ventes"));
    avancerMs(100);
  }
  // The last notice left at 900 ms and the loop ended at 1000 ms; 1899 more make 2899, one short
  // of 900 + 2000. Had the wait run from the first notice, the pass would already have started at
  // 2000.
  avancerMs(1899);
  EXPECT_EQ(moteur().passesLancees(), avant) << "the pass comes 2 s after the last notice";
  avancerMs(1);
  EXPECT_EQ(moteur().passesLancees(), avant + 1);
  finirPasse();

  moteur().notifyWrite(QStringLiteral("login"));
  avancerMs(2000);
  EXPECT_EQ(moteur().passesLancees(), avant + 1) << "not a synchronised table";
  moteur().notifyWrite();
  avancerMs(2000);
  EXPECT_EQ(moteur().passesLancees(), avant + 2) << "any table may have changed";
  finirPasse();

  // The database service's writes reach the engine.
  semis(base()).insert(QStringLiteral("ventes"), {{QStringLiteral("produit"), QStringLiteral("a")}});
  avancerMs(2000);
  EXPECT_EQ(moteur().passesLancees(), avant + 3);
  finirPasse();
}

TEST_F(Moteur, NoticesPendantUnePasseDonnentUneSeuleRelance) {
  simulerTemps();
  CaptureJournal journal;
  vente();
  // Keeps the first push open while the notices arrive. This delay does not follow the simulated
  // clock: 2000 ms go by below and the pass is still under way.
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 400, .fois = 1});
  lancer();
  ASSERT_TRUE(attendreQue([] { return moteur().passeEnCours(); }));
  for (int i = 0; i < 3; ++i) moteur().notifyWrite(QStringLiteral("ventes"));
  avancerMs(2000);  // the debounced pass is refused and remembered
  EXPECT_TRUE(moteur().passeEnCours());
  finirPasse();
  EXPECT_EQ(passesFaites(journal), 1);
  // The re-run comes 2 s after the pass, once.
  const int passes = moteur().passesLancees();
  // The re-run must be scheduled before the clock moves, otherwise the 1999 ms would be spent
  // before its 2 s wait has begun and the next checks would be off.
  ASSERT_TRUE(attendreQue([] { return moteur().relancePrevue(); }));
  avancerMs(1999);
  EXPECT_EQ(moteur().passesLancees(), passes);
  avancerMs(1);
  EXPECT_EQ(moteur().passesLancees(), passes + 1);
  ASSERT_TRUE(attendreQue([&] { return passesFaites(journal) == 2; }));
  finirPasse();
  EXPECT_FALSE(moteur().relancePrevue());
  // Five times the wait with no further launch: the three notices were folded into a single
  // re-run, and that re-run did not schedule another.
  avancerMs(10000);
  EXPECT_EQ(moteur().passesLancees(), passes + 1);
  EXPECT_EQ(passesFaites(journal), 2);
}

TEST_F(Moteur, AttenteCroissanteQuandLeServeurNeRepondPas) {
  horloge::fixer(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
  serveurEssai().setComportement(kCheminPingEssai, {.statut = 503, .corps = "indisponible"});
  // The wait doubles with each failure, 1, 2, 4, 8, 16 minutes, and the sixth failure stays at 16
  // because the count stops at 5. The clock stands still, so the end of the back-off is exactly
  // that far away. Each pass is forced, since the back-off left by the one before would put it
  // off.
  for (int minutes : {1, 2, 4, 8, 16, 16}) {
    SCOPED_TRACE(minutes);
    attendre(moteur().syncNow({.force = true}));
    EXPECT_EQ(horloge::maintenant().secsTo(moteur().finBackoff()), minutes * 60);
  }
  EXPECT_EQ(moteur().echecs(), 5);

  // During the back-off a pass is put off without a probe; a forced one goes.
  CaptureJournal journal;
  // Forgets the six probes above, so that the empty list below speaks of the unforced pass alone.
  serveurEssai().oublierRequetes();
  attendre(moteur().syncNow());
  EXPECT_TRUE(
      journal.contient(QStringLiteral("[AutoSync 2024-03-10 09:00:00] syncNow: backoff actif jusqu'à "
                                      "2024-03-10 09:16:00 (échecs=5) → report")));
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminPingEssai).isEmpty());

  // A write 10 s after the failure leaves the back-off; one 30 s after lifts it.
  horloge::avancer(10000);
  moteur().notifyWrite(QStringLiteral("ventes"));
  EXPECT_TRUE(moteur().finBackoff().isValid());
  // 10 s + 20 s puts this notice 30 s after the failure at 09:00:00, long before the back-off
  // would end by itself at 09:16:00.
  horloge::avancer(20000);
  moteur().notifyWrite(QStringLiteral("ventes"));
  EXPECT_FALSE(moteur().finBackoff().isValid());
  EXPECT_EQ(moteur().echecs(), 5) << "the count stays until a pass reaches the server";

  serveurEssai().effacerComportements();
  // Not forced: it gets through because the notice lifted the back-off, and reaching the server
  // brings the count from 5 back to 0.
  attendre(moteur().syncNow());
  EXPECT_EQ(moteur().echecs(), 0);
}

TEST_F(Moteur, ConditionsDeLAppareil) {
  struct Cas {
    const char* cle;
    QString valeur;  // empty: removed
  };
  // One setting is spoiled at a time, so each of the three is shown to hold the pass back on its
  // own.
  const Cas cas[] = {
      {"internet_only", QStringLiteral("oui")}, {"auto_sync_active", QStringLiteral("non")}, {"idm", {}}};
  auto& p = PreferencesStore::instance();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.cle);
    const QString cle = QString::fromLatin1(c.cle);
    // Read before the change and put back at the end of the round; a setting left spoiled would
    // block the next case for the wrong reason.
    const QString ancienne = p.texte(cle);
    if (c.valeur.isEmpty())
      p.remove(cle);
    else
      p.setString(cle, c.valeur);
    CaptureJournal journal;
    serveurEssai().oublierRequetes();
    attendre(moteur().syncNow());
    EXPECT_TRUE(journal.contient(QStringLiteral("] syncNow: NE DOIT PAS s'exécuter → internet_only=")));
    EXPECT_TRUE(serveurEssai().requetesRecues(kCheminPingEssai).isEmpty());
    // ignoreMode passes over all three conditions, even the missing idm. Exactly one probe is
    // expected, as the refused pass before it sent none.
    attendre(moteur().syncNow({.ignoreMode = true}));
    EXPECT_EQ(serveurEssai().requetesRecues(kCheminPingEssai).size(), 1);
    if (ancienne.isEmpty())
      p.remove(cle);
    else
      p.setString(cle, ancienne);
  }
}

TEST_F(Moteur, PauseEtReprise) {
  simulerTemps();
  // Pauses are counted: two are taken, so the first resume leaves one standing and only the second
  // starts the engine again.
  attendre(AutoSyncService::pauserEnvoi());
  attendre(AutoSyncService::pauserEnvoi());
  attendre(moteur().syncNow());
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminPingEssai).isEmpty());
  AutoSyncService::reprendreEnvoi();
  EXPECT_FALSE(moteur().estDemarre()) << "one pause is still on: no kick";
  AutoSyncService::reprendreEnvoi();
  EXPECT_TRUE(moteur().estDemarre());
  // The kick's pass, 2 s later.
  const int passes = moteur().passesLancees();
  avancerMs(1999);
  EXPECT_EQ(moteur().passesLancees(), passes);
  avancerMs(1);
  EXPECT_EQ(moteur().passesLancees(), passes + 1);
  // The launch is counted at once but the probe reaches the server later, so it is waited for
  // rather than read directly.
  EXPECT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(kCheminPingEssai).isEmpty(); }));
  finirPasse();
}

TEST_F(Moteur, PauseAttendLaFinDeLaPasseEnCours) {
  // Slows the probe so that the pause is asked for while the pass is still running; with a quick
  // answer there might be nothing left to wait for.
  serveurEssai().setComportement(kCheminPingEssai, {.delaiMs = 300, .fois = 1});
  lancer();
  ASSERT_TRUE(attendreQue([] { return moteur().passeEnCours(); }));
  attendre(AutoSyncService::pauserEnvoi());
  EXPECT_FALSE(moteur().passeEnCours());
  AutoSyncService::reprendreEnvoi();
}

// The pass under way read its rows before the second sale was written: an asked-for pass that ended at
// once would leave that sale unsent while its caller reports it sent.
TEST_F(Moteur, UnePasseDemandeePendantUneAutreEnvoieCeQuiAEteEcritAvant) {
  const qint64 premiere = vente();
  auto retenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(kCheminPushEssai, {.fois = 1, .retenue = retenue});
  lancer();
  // A batch at the server proves that the first pass has read its rows. Only then is the second
  // sale written, so that pass cannot contain it.
  ASSERT_TRUE(attendreQue([this] { return !lots().isEmpty(); }));
  const qint64 seconde = vente();
  bool fini = false;
  // The flag goes in as a parameter, not a capture: parameters are kept in the coroutine's frame,
  // while the closure is a temporary that is gone by the time the coroutine resumes. The task runs
  // at once up to its first suspension, so the pass is asked for while the push is still held. The
  // other coroutines called in place in these tests follow the same rule.
  auto demandee = [](bool& fin) -> QCoro::Task<> {
    co_await moteur().syncNow({.force = true});
    fin = true;
  }(fini);
  *retenue = false;
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // Read as soon as the asked-for call returns, before finirPasse: its return must already mean
  // that both sales were sent.
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), premiere), QStringLiteral("ok"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), seconde), QStringLiteral("ok"));
  finirPasse();
}

// A pass begun before the engine was reset (a replaced database file, the next test) sends nothing
// after it and leaves the new run's state alone.
TEST_F(Moteur, UnePasseCommenceeAvantLaReinitialisationNEnvoiePlusRien) {
  auto retenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(kCheminPingEssai, {.fois = 1, .retenue = retenue});
  bool fini = false;
  auto ancienne = [](bool& fin) -> QCoro::Task<> {
    co_await moteur().syncNow();
    fin = true;
  }(fini);
  // The old pass is now stopped at its probe. The reset and then the sale come before the release,
  // so a pass that wrongly carried on would find a row to send.
  ASSERT_TRUE(attendreQue([this] { return !serveurEssai().requetesRecues(kCheminPingEssai).isEmpty(); }));
  moteur().reinitialiser();
  const qint64 id = vente();
  *retenue = false;
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(lots().isEmpty());
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("no"));
  EXPECT_FALSE(moteur().passeEnCours());

  // The row the old pass left at "no" goes out with a new one, so the reset engine is still able
  // to work.
  attendre(moteur().syncNow());
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("ok"));
  EXPECT_FALSE(moteur().passeEnCours());
}

// The batch of a send the device gave up on (timed out, or the device killed) is stored by the server
// only after the row was changed and sent again: the server keeps the later copy.
TEST_F(Moteur, UnLotAbandonneQuiArriveApresLaCopieSuivanteNeLaRemplacePas) {
  simulerTemps();
  const qint64 id = vente();
  const QString iu = base()
                         .rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE id = ?"), {id})
                         .value(0)
                         .value(QStringLiteral("iu"))
                         .toString();
  // A row missing from the server reads as 0, which cannot be mistaken for the expected 5.
  const auto qteServeur = [&] {
    return auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), iu)
        .value_or(QJsonObject())
        .value(QStringLiteral("qte"))
        .toDouble();
  };
  auto retenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(kCheminPushEssai, {.fois = 1, .retenue = retenue});
  lancer();
  ASSERT_TRUE(attendreQue([this] { return !lots().isEmpty(); }));
  // Reaches the batch's 90 s time-out. The device gives up and keeps the row at "no", while the
  // server still holds the request.
  avancerMs(90000);
  finirPasse();
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("no"));

  sansAvis([&](Executor& e) {
    return semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET qte = 5 WHERE id = ?"), {id});
  });
  attendre(moteur().syncNow({.force = true}));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("ok"));
  EXPECT_EQ(qteServeur(), 5);
  *retenue = false;
  // Waits until the server has let the old batch go; checking the quantity earlier would pass
  // without the late copy having had its chance to overwrite the 5.
  ASSERT_TRUE(attendreQue([this] { return serveurEssai().retenuesEnCours() == 0; }));
  EXPECT_EQ(qteServeur(), 5);
  finirPasse();
}

TEST_F(Moteur, PauseNAttendPasPlusDUneMinute) {
  simulerTemps();
  // A pass held in its closing work until the test lets it go.
  Minuterie liberer;
  bool retenue = false;
  // The hook suspends until the timer fires, which keeps the pass open. It refers to locals of
  // this test, so the pass has to end before the test returns.
  moteur().crochets().reancrerBaseline = [&](QString, QString) -> QCoro::Task<> {
    retenue = true;
    co_await qCoro(&liberer, &Minuterie::ecoulee);
  };
  lancer();
  ASSERT_TRUE(attendreQue([&] { return retenue; }));
  bool enPause = false;
  auto pause = [](bool& fin) -> QCoro::Task<> {
    co_await AutoSyncService::pauserEnvoi();
    fin = true;
  }(enPause);
  // 59999 + 1 ms make the full minute. The pass is still running afterwards, so the pause ended by
  // its limit and not because the pass did.
  avancerMs(59999);
  EXPECT_FALSE(enPause);
  avancerMs(1);
  EXPECT_TRUE(enPause);
  EXPECT_TRUE(moteur().passeEnCours());
  liberer.demarrer(0);
  finirPasse();
  AutoSyncService::reprendreEnvoi();
}

TEST_F(Moteur, UneTableEnErreurNArretePasLaPasse) {
  inserer(QStringLiteral("categories"), {{QStringLiteral("categorie"), QStringLiteral("Savons")},
                                         {QStringLiteral("idm"), QStringLiteral("M1")},
                                         {QStringLiteral("etat"), QStringLiteral("no")},
                                         {QStringLiteral("iu"), QStringLiteral("C1")}});
  const qint64 v = vente();
  // Only the categories push gets the 500; returning nullopt leaves every other request to the
  // server's usual answer.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.champ(QStringLiteral("action")) == QLatin1String("sync_categories"))
      return ReponseHttp::texte(QStringLiteral("panne"), 500);
    return std::nullopt;
  });
  int maintenances = 0;
  moteur().crochets().reancrerBaseline = [&](QString, QString) -> QCoro::Task<> {
    ++maintenances;
    co_return;
  };
  CaptureJournal journal;
  attendre(moteur().syncNow());
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), v), QStringLiteral("ok"));
  const SyncStatus& s = moteur().status();
  // Compares the whole map, so a second table in error would fail too. Errors are keyed by table
  // name, the summaries below by display label.
  EXPECT_EQ(s.erreursParTable,
            (QMap<QString, QString>{{QStringLiteral("categories"), QStringLiteral("HTTP 500")}}));
  EXPECT_EQ(s.resumeParTable.value(QStringLiteral("Catégories")), QStringLiteral("Erreur : HTTP 500"));
  EXPECT_EQ(s.resumeParTable.value(QStringLiteral("Ventes")), QStringLiteral("1 envoyé(s)"));
  EXPECT_EQ(s.resumeParTable.value(QStringLiteral("Produits")), QStringLiteral("À jour"));
  EXPECT_FALSE(s.running);
  EXPECT_FALSE(s.tableEnCours.has_value());
  EXPECT_EQ(moteur().echecs(), 0);
  EXPECT_FALSE(moteur().finBackoff().isValid()) << "a failing table is no reason to back off";
  EXPECT_EQ(PreferencesStore::instance().getInt(QStringLiteral("auto_sync_last_ok_ms")), s.lastOkMs);
  EXPECT_TRUE(journal.contient(QStringLiteral("] categories: HTTP 500")));
  EXPECT_TRUE(journal.contient(QStringLiteral(
      "] passe terminée · 1 table(s) en erreur · Catégories: Erreur : HTTP 500 | Ventes: 1 envoyé(s)")));
  EXPECT_TRUE(journal.contient(QStringLiteral("] passe terminée (envois effectués)")));
  EXPECT_EQ(maintenances, 0);
}

TEST_F(Moteur, PasseSansRienAEnvoyer) {
  QStringList appels;
  moteur().crochets().reancrerBaseline = [&](QString idm, QString idsuc) -> QCoro::Task<> {
    appels << QStringLiteral("base ") + idm + QLatin1Char('/') + idsuc;
    co_return;
  };
  moteur().crochets().realignerCacheStock = [&](QString idm, QString idsuc) -> QCoro::Task<> {
    appels << QStringLiteral("cache ") + idm + QLatin1Char('/') + idsuc;
    co_return;
  };
  CaptureJournal journal;
  attendre(moteur().syncNow());
  EXPECT_TRUE(
      journal.contient(QStringLiteral("] passe terminée · sans erreur · rien à envoyer (tout à jour)")));
  EXPECT_FALSE(journal.contient(QStringLiteral("envois effectués")));
  // The list comparison also fixes the order, baseline before stock cache, and that each hook runs
  // once with the device's own idm and idsuc.
  EXPECT_EQ(appels, (QStringList{QStringLiteral("base M1/S1"), QStringLiteral("cache M1/S1")}));
  EXPECT_TRUE(lots().isEmpty());
}

TEST_F(Moteur, ArretDemandePendantUneTable) {
  ventes(401);
  bool maintenance = false;
  moteur().crochets().reancrerBaseline = [&](QString, QString) -> QCoro::Task<> {
    maintenance = true;
    co_return;
  };
  QStringList tablesVues;
  // The handler holds a reference to a local list while its context, the engine, outlives the
  // test; hence the disconnect once the pass is over.
  QObject::connect(&moteur(), &AutoSyncService::statusChange, &moteur(), [&] {
    const auto& t = moteur().status().tableEnCours;
    if (t && (tablesVues.isEmpty() || tablesVues.last() != *t)) tablesVues << *t;
  });
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 300, .fois = 1});
  lancer();
  ASSERT_TRUE(attendreQue([&] { return !lots().isEmpty(); }));
  EXPECT_TRUE(moteur().status().running);
  EXPECT_EQ(moteur().status().tableEnCours, QStringLiteral("Ventes"));
  // Asked while the first batch is on the wire: 400 of the 401 sales are in it, which leaves the
  // one counted below.
  moteur().demanderArret();
  finirPasse();
  QObject::disconnect(&moteur(), &AutoSyncService::statusChange, &moteur(), nullptr);

  EXPECT_EQ(enAttente(), 1) << "the batch on the wire is finished, the next one is not sent";
  const QList<FicheSync> specs = registreSync::pourSecteur({});
  int annules = 0;
  // Every table from index 4 of the registry on must read "Annulé". The 4 follows the registry's
  // order and has to move with it.
  for (qsizetype i = 4; i < specs.size(); ++i)
    annules += moteur().status().resumeParTable.value(specs[i].label) == QStringLiteral("Annulé") ? 1 : 0;
  EXPECT_EQ(annules, specs.size() - 4);
  EXPECT_EQ(tablesVues.last(), QStringLiteral("Ventes"));
  EXPECT_FALSE(maintenance);
}

TEST_F(Moteur, ServeurEnPanneLaisseToutAEnvoyer) {
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
  };
  const Cas cas[] = {
      {"HTTP 500", {.statut = 500, .corps = "Internal Server Error"}},
      {"réponse illisible", {.statut = 200, .corps = "\x89PNG garbage"}},
      {"pas de réponse", {.delaiMs = 3000}},
  };
  // A silent server: the request gives up when the clock passes its time-out (5 s for the probe,
  // 90 s for a batch), not before.
  simulerTemps();
  const auto passe = [&](const Cas& c, OptionsSync o, const QString& cheminMuet, qint64 delaiMs) {
    bool fini = false;
    auto t = [](OptionsSync o, bool& f) -> QCoro::Task<> {
      co_await moteur().syncNow(o);
      f = true;
    }(o, fini);
    if (c.comportement.delaiMs > 0) {
      // The clock may only move once the request has arrived, since the time-out runs from its
      // sending. The other two cases get an answer and need no clock.
      ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(cheminMuet).isEmpty(); }));
      avancerMs(delaiMs - 1);
      EXPECT_FALSE(fini);
      avancerMs(1);
    }
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  };
  ventes(3);
  horloge::fixer(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Clears the failures of the case before; without it echecs() would grow from case to case
    // instead of being 1 each time.
    moteur().reinitialiser();
    serveurEssai().oublierRequetes();
    // The whole server fails: the probe fails, nothing is sent, the engine backs off.
    serveurEssai().setComportement(kCheminPingEssai, c.comportement);
    serveurEssai().setComportement(kCheminPushEssai, c.comportement);
    passe(c, {}, kCheminPingEssai, 5000);
    EXPECT_EQ(enAttente(), 3);
    EXPECT_EQ(moteur().echecs(), 1);
    EXPECT_TRUE(moteur().finBackoff().isValid());

    // Only the push fails: the rows stay to send and the table shows its error.
    serveurEssai().effacerComportements();
    serveurEssai().setComportement(kCheminPushEssai, c.comportement);
    // Forced because the failed probe just above left a back-off that would put this pass off.
    passe(c, {.force = true}, kCheminPushEssai, 90000);
    EXPECT_EQ(enAttente(), 3);
    EXPECT_TRUE(moteur().status().erreursParTable.contains(QStringLiteral("ventes")));
    EXPECT_TRUE(moteur()
                    .status()
                    .resumeParTable.value(QStringLiteral("Ventes"))
                    .startsWith(QStringLiteral("Erreur : ")));
    serveurEssai().effacerComportements();
  }
  // After three failing cases the same three rows go out, and the server ends up with three lines:
  // none lost, none doubled.
  attendre(moteur().syncNow({.force = true}));
  EXPECT_EQ(enAttente(), 0);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 3);
}

}  // namespace
