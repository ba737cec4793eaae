#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/api_http.h"
#include "core/erreur.h"
#include "core/preparation_envoi.h"
#include "support/semis_essai.h"
#include "sync_fixture.h"

namespace {

class Protocole : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // A large batch takes its time under the sanitizers: the push never gives up on its own.
    horloge::simulerDelais(true);
  }
  // The stand-in's answer to one batch of the registry's `action` for firm `idm`, posted as the engine
  // posts it.
  QJsonObject lotEssai(const QString& action, const QString& idm, const QString& data) {
    RequeteHttp r;
    r.champs = {{QStringLiteral("action"), action},
                {QStringLiteral("idm"), idm},
                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                {QStringLiteral("poste"), QStringLiteral("P1")},
                {QStringLiteral("envoi"), QStringLiteral("7")},
                {QStringLiteral("data"), data}};
    return QJsonDocument::fromJson(serveurEssai().appeler(kCheminPushEssai, r).corps).object();
  }
};

// One row more than a full batch: 401 rows must leave as 400 and then 1, which shows that the
// second batch starts after the last row of the first without skipping or repeating any.
TEST_F(Protocole, LotsDe400EtCurseur) {
  ventes(401);
  const ResultatEnvoiTable r = envoyer(QStringLiteral("ventes"));
  EXPECT_EQ(r.acked, 401);
  const QList<QJsonArray> l = lotsDe(QStringLiteral("sync_ventes"));
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].size(), 400);
  EXPECT_EQ(l[1].size(), 1);
  EXPECT_EQ(enAttente(), 0);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 401);

  // Form fields of a push request, and the row as stored plus its local id.
  const RequeteHttp req = lots().first();
  EXPECT_EQ(req.champ(QStringLiteral("idm")), QStringLiteral("M1"));
  EXPECT_EQ(req.champ(QStringLiteral("id_suc")), QStringLiteral("S1"));
  const QJsonObject premiere = l[0].first().toObject();
  // The server names rows by `_lid` in its answers, so it has to be the local id for an
  // acknowledgement to find its row again.
  EXPECT_EQ(premiere.value(QStringLiteral("_lid")).toInteger(),
            premiere.value(QStringLiteral("id")).toInteger());
  EXPECT_DOUBLE_EQ(premiere.value(QStringLiteral("tot_pv")).toDouble(), 500.0);
  // A missing key would read as undefined, for which isNull() is false. The check therefore also
  // proves that an empty column is sent as an explicit null and not left out.
  EXPECT_TRUE(premiere.value(QStringLiteral("client")).isNull());
}

// Ten batches of 400 make 4000, so of 4001 rows one is left over. It is not lost: it keeps its
// state and goes with the next call.
TEST_F(Protocole, DixLotsAuPlusParAppel) {
  ventes(4001);
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 4000);
  EXPECT_EQ(lotsDe(QStringLiteral("sync_ventes")).size(), 10);
  EXPECT_EQ(enAttente(), 1);
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 1);
  EXPECT_EQ(enAttente(), 0);
}

// On a fast link the batches after the first share it; on a slow one each waits for the answer to
// the one before. The stand-in holds each batch a while and counts those it holds at once.
TEST_F(Protocole, LotsSimultanesSeulementSurUnLienRapide) {
  struct Cas {
    const char* nom;
    double facteur;  // the "fast answer" bound is 2 s times this
    int retenueMs;
    bool simultanes;
  };
  // With factor 1.0 the bound is 2 s, and an answer held 150 ms is fast. With 0.01 the bound
  // shrinks to 20 ms, so an answer held 60 ms is slow. Both cases thus run in well under a second
  // of waiting per batch.
  const Cas cas[] = {{"lien rapide", 1.0, 150, true}, {"lien lent", 0.01, 60, false}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    horloge::setFacteurDelais(c.facteur);
    // The engine is reset before each case, so that the slow link is not judged with state left by
    // the fast one.
    moteur().reinitialiser();
    // 2400 rows make six batches. The rows of the previous case are already acknowledged by then,
    // so each case sends just its own.
    ventes(2400);
    std::atomic<int> enCours = 0;
    std::atomic<int> maximum = 0;
    // The hold time is copied into the lambda while the two counters are taken by reference, since
    // the test reads the maximum after the push.
    serveurEssai().setIntercepteur(
        [&, retenue = c.retenueMs](const RequeteHttp& r) -> std::optional<ReponseHttp> {
          if (r.chemin != kCheminPushEssai) return std::nullopt;
          const int n = ++enCours;
          // Raises the maximum without a lock. When another thread changed it first,
          // compare_exchange_weak reloads `m` with the current value, and the loop ends as soon as
          // that value is no longer below `n`.
          for (int m = maximum; n > m && !maximum.compare_exchange_weak(m, n);) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(retenue));
          --enCours;
          return std::nullopt;
        });
    EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 2400);
    EXPECT_EQ(enAttente(), 0);
    // The lower bound of 2 is enough to prove an overlap. A higher one would depend on how threads
    // happen to be scheduled.
    if (c.simultanes) {
      EXPECT_GE(maximum, 2);
      EXPECT_LE(maximum, 6);
    } else {
      EXPECT_EQ(maximum, 1);
    }
    // The interceptor refers to this turn's counters, so it must be gone before they leave scope.
    serveurEssai().effacerComportements();
  }
}

// A batch that fails among others on the wire: those answered are applied, its own rows stay to
// send, and the call fails.
TEST_F(Protocole, EchecDUnLotParmiCeuxEnVol) {
  horloge::setFacteurDelais(1.0);  // every answer comes within the "fast" bound
  // Four batches: rows 1 to 400, 401 to 800, 801 to 1200 and 1201 to 1600. The one refused below
  // is the third, so there are batches both before and after it.
  ventes(1600);
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // A batch is recognised by its first row. This relies on ids starting at 1 in a fresh table
    // and on `_lid` being written as the first member of each row.
    if (r.chemin == kCheminPushEssai &&
        r.champ(QStringLiteral("data")).startsWith(QStringLiteral("[{\"_lid\":801,")))
      return ReponseHttp::texte(QStringLiteral("oups"), 500);
    return std::nullopt;
  });
  try {
    envoyer(QStringLiteral("ventes"));
    // Reached only if the push returns normally. It records the failure without throwing, so the
    // handler below does not swallow it.
    ADD_FAILURE() << "l'appel devait échouer";
  } catch (const std::exception& e) {
    EXPECT_EQ(texteErreur(e), QStringLiteral("HTTP 500"));
  }
  // All four batches reached the server: the fourth was not held back by the failure of the third.
  EXPECT_EQ(lots().size(), 4);
  // Together with the count of waiting rows below, this shows that the 400 rows left are exactly
  // those of the failed batch: 1600 sent less 1200 marked.
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE etat = 'no' AND id BETWEEN 801 AND 1200")),
      400);
  EXPECT_EQ(enAttente(), 400) << "the batches before and after it are marked";
}

TEST_F(Protocole, SelectionFirmeSuccursaleEtConditionDuRegistre) {
  // Each of the first three sales differs from the good one in a single field, so each shows one
  // selection rule at work: the status, the branch, the firm.
  const qint64 panier = vente({{QStringLiteral("status"), QStringLiteral("3")}});
  const qint64 sansSuc = vente({{QStringLiteral("id_suc"), QString()}});
  const qint64 autreFirme = vente({{QStringLiteral("idm"), QStringLiteral("M2")}});
  const qint64 bonne = vente();
  // This row has the right firm, branch and state, so only its operation can keep it out of the
  // push.
  inserer(QStringLiteral("entre_sorties"), {{QStringLiteral("operation"), QStringLiteral("Report initial")},
                                            {QStringLiteral("idm"), QStringLiteral("M1")},
                                            {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                            {QStringLiteral("etat"), QStringLiteral("no")},
                                            {QStringLiteral("iu"), QStringLiteral("R1")}});
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 1);
  EXPECT_EQ(envoyer(QStringLiteral("entre_sorties")).acked, 0);
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), bonne), QStringLiteral("ok"));
  // Rows that are passed over keep "no". They are neither marked as sent nor refused, so they can
  // still go once they meet the conditions.
  for (qint64 id : {panier, sansSuc, autreFirme})
    EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("no"));
  // The action comes from the registry, not from the table name; no request without rows.
  EXPECT_TRUE(lotsDe(QStringLiteral("sync_entre_sorties")).isEmpty());
  EXPECT_TRUE(lotsDe(QStringLiteral("sync_entrees")).isEmpty());
}

TEST_F(Protocole, LigneModifieePendantLEnvoiRenvoyeeAuProchainLot) {
  const qint64 a = vente();
  const qint64 b = vente();
  // The answer is held for 400 ms, once. That is the window in which the rows are changed while
  // their batch is still unanswered; the second push below is answered without the delay.
  serveurEssai().setComportement(kCheminPushEssai, {.delaiMs = 400, .fois = 1});
  CaptureJournal journal;
  bool fini = false;
  // The coroutine takes what it needs as parameters instead of captures. The lambda is a temporary
  // destroyed at the end of this statement, and captures would dangle after the first suspension,
  // whereas parameters are kept in the coroutine's frame.
  auto tache = [](SyncTest* t, bool& f) -> QCoro::Task<> {
    co_await t->moteur()._syncTable(t->specDe(QStringLiteral("ventes")), QStringLiteral("M1"),
                                    QStringLiteral("S1"));
    f = true;
  }(this, fini);
  ASSERT_TRUE(attendreQue([&] { return !lots().isEmpty(); }));
  // Any column counts, not only the usual ones: a new client name must reach the server too.
  base().transaction([&](Executor& e) {  // quietly: a debounced pass would blur the picture
    semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET status = '1' WHERE id = ?"), {a});
    semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET client = 'Kabila' WHERE id = ?"), {b});
  });
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // The server acknowledged both rows, but with their old content. Marking them "ok" now would
  // leave the changes on the device for good.
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), a), QStringLiteral("no"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), b), QStringLiteral("no"));
  EXPECT_TRUE(journal.contient(
      QStringLiteral("] ventes: 2 ligne(s) modifiée(s) pendant l'envoi → renvoyée(s) au prochain lot")));

  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 2);
  EXPECT_EQ(enAttente(), 0);
  // The server's copy is looked up by merge key, since that is what identifies a row on both
  // sides. It must hold the name written during the first push.
  const QString iuB =
      base().rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE id = ?"), {b}).first().first().toString();
  EXPECT_EQ(
      auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), iuB)->value(QStringLiteral("client")),
      QStringLiteral("Kabila"));
}

TEST_F(Protocole, AcquittementsLusCommeEntiers) {
  const qint64 a = vente();
  const qint64 b = vente();
  const qint64 c = vente();
  // A real row of the table, but of another firm, so the push for M1 does not include it.
  const qint64 horsLot = vente({{QStringLiteral("idm"), QStringLiteral("M2")}});
  // The ids are captured by value, so the interceptor does not depend on the test's variables.
  serveurEssai().setIntercepteur([=](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin != kCheminPushEssai) return std::nullopt;
    // Ids may come back as text or as a number, and both must be understood. "abc" is no id, and
    // the last one exists locally but was not sent. Of the four entries two count, hence `acked`
    // of 2.
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                    {QStringLiteral("acked"),
                     QJsonArray{QString::number(a), double(b), QStringLiteral("abc"), double(horsLot)}}});
  });
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 2);
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), a), QStringLiteral("ok"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), b), QStringLiteral("ok"));
  // The batch succeeded as a whole, yet a row the answer does not name stays to send.
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), c), QStringLiteral("no"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), horsLot), QStringLiteral("no")) << "not in the batch";
}

TEST_F(Protocole, CinquiemeRefusMetEnQuarantaine) {
  const qint64 refusee = vente();
  const qint64 repentie = vente();
  // The refusal is tied to the local id and lasts until it is withdrawn, so each push meets the
  // same answer for these two rows.
  auto_sync_essai::refuser(serveurEssai(), QStringLiteral("ventes"), refusee, QStringLiteral("prix négatif"));
  auto_sync_essai::refuser(serveurEssai(), QStringLiteral("ventes"), repentie, QStringLiteral("doublon"));
  auto& p = PreferencesStore::instance();
  // A refused row keeps "no" and is sent again by the next push, which is how its counter climbs
  // by one each time. After four rounds both rows stand at 4, one short of the limit.
  for (int i = 1; i <= 4; ++i) {
    const ResultatEnvoiTable r = envoyer(QStringLiteral("ventes"));
    EXPECT_EQ(r.rejetes, 2);
    EXPECT_EQ(p.getInt(QStringLiteral("sync_rejet_ventes_%1").arg(refusee)), i);
  }
  // Refused four times, then taken: its counter goes, the row is sent.
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("DELETE FROM auto_sync_refus WHERE lid = ?"), {repentie});
  });
  CaptureJournal journal;
  // The fifth push decides both rows: one goes from 4 to 5 refusals and is quarantined, the other
  // is accepted.
  const ResultatEnvoiTable r = envoyer(QStringLiteral("ventes"));
  EXPECT_EQ(r.acked, 1);
  EXPECT_EQ(r.rejetes, 1);
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), repentie), QStringLiteral("ok"));
  EXPECT_FALSE(p.containsKey(QStringLiteral("sync_rejet_ventes_%1").arg(repentie)));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), refusee), QStringLiteral("rejete"));
  // The counter is dropped on quarantine too: the row's state now carries the fact, and a leftover
  // counter would stay in the preferences for nothing.
  EXPECT_FALSE(p.containsKey(QStringLiteral("sync_rejet_ventes_%1").arg(refusee)));
  EXPECT_TRUE(
      journal.contient(QStringLiteral("] QUARANTAINE ventes#%1 après 5 rejets : prix négatif").arg(refusee)));
  EXPECT_TRUE(journal.contient(QStringLiteral("AutoSync ventes rejets: [{\"_lid\":%1").arg(refusee)));
  EXPECT_EQ(AutoSyncService::quarantaine(), 1);

  // The request log is emptied so that the check for "no request" looks at the next push alone.
  serveurEssai().oublierRequetes();
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 0);
  EXPECT_TRUE(lots().isEmpty()) << "a quarantined row is no longer selected";
}

// A refusal names a row of the batch; anything else in the answer says nothing about this device.
TEST_F(Protocole, RejetsHorsDuLotIgnores) {
  // The first two sales are the batch of firm M1. The third is a local row that this push does not
  // carry.
  const qint64 a = vente();
  const qint64 b = vente();
  const qint64 horsLot = vente({{QStringLiteral("idm"), QStringLiteral("M2")}});
  // Of these entries two rows are to be counted: `a` once although it is named twice, and `b`
  // although its id comes as text.
  QJsonArray rejets{
      QJsonObject{{QStringLiteral("_lid"), double(a)}, {QStringLiteral("reason"), QStringLiteral("x")}},
      QJsonObject{{QStringLiteral("_lid"), double(a)}},  // named twice: counted once
      QJsonObject{{QStringLiteral("_lid"), QString::number(b)}},
      QJsonObject{{QStringLiteral("_lid"), double(horsLot)}}};
  // Ids that match no row of the batch. If each one were counted, a single answer would leave
  // 20000 keys in the preferences, and the list of counters below would show it.
  for (int i = 0; i < 20000; ++i) rejets.append(QJsonObject{{QStringLiteral("_lid"), double(1000000 + i)}});
  serveurEssai().setIntercepteur([=](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.chemin != kCheminPushEssai) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                         {QStringLiteral("acked"), QJsonArray{}},
                                         {QStringLiteral("rejected"), rejets}});
  });
  auto& p = PreferencesStore::instance();
  // Lists every refusal counter held, not just the expected ones, so stray keys are caught.
  // Sorting makes the comparison independent of the order in which the store returns its keys.
  auto compteurs = [&] {
    QStringList c;
    for (const QString& k : p.getKeys())
      if (k.startsWith(QStringLiteral("sync_rejet_"))) c << k;
    c.sort();
    return c;
  };
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).rejetes, 2);
  EXPECT_EQ(compteurs(), (QStringList{QStringLiteral("sync_rejet_ventes_%1").arg(a),
                                      QStringLiteral("sync_rejet_ventes_%1").arg(b)}));
  p.ouvrir();  // saved, as a restart reads them
  // Also the proof that the double mention counted once: otherwise the counter would be at 2 and
  // the row would be quarantined after three pushes instead of five.
  EXPECT_EQ(p.getInt(QStringLiteral("sync_rejet_ventes_%1").arg(a)), 1);
  // Pushes two to five, which bring both counters to the limit of 5.
  for (int i = 2; i <= 5; ++i) envoyer(QStringLiteral("ventes"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), a), QStringLiteral("rejete"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), b), QStringLiteral("rejete"));
  EXPECT_EQ(etatDe(QStringLiteral("ventes"), horsLot), QStringLiteral("no")) << "never sent, never refused";
  EXPECT_TRUE(compteurs().isEmpty());
  EXPECT_EQ(AutoSyncService::quarantaine(), 2);
}

TEST_F(Protocole, LotRejoueSansDoublonSurLeServeur) {
  ventes(3);
  envoyer(QStringLiteral("ventes"));
  // The answer was lost: the device sends the same rows again. Quietly, so that no automatic push
  // sends them a third time beside the test's.
  sansAvis([](Executor& e) { return semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET etat = 'no'")); });
  // The server acknowledges a repeat just as it did the first time. Were it to refuse or ignore
  // rows it already has, the device would go on sending them.
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 3);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 3);
  // Three rows received twice make 6 receptions against 3 stored rows: the repeat did reach the
  // server and was merged by key.
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), QStringLiteral("ventes")), 6);
}

TEST_F(Protocole, BaseDeStockDesProduits) {
  // The barcode is a variant so that one helper can store both a product without a code and one
  // with a numeric code.
  auto produit = [](const QVariant& barcode) {
    return inserer(QStringLiteral("produits"), {{QStringLiteral("produit"), QStringLiteral("P")},
                                                {QStringLiteral("barcode"), barcode},
                                                {QStringLiteral("iu"), newIu(QStringLiteral("P"))},
                                                {QStringLiteral("idm"), QStringLiteral("M1")},
                                                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                {QStringLiteral("status"), 0},
                                                {QStringLiteral("etat"), QStringLiteral("no")}});
  };
  const qint64 sansCode = produit(QString());
  // The code is given here as a number and in the stock movements below as the text "1234". The
  // two must still be matched for the sum to be found.
  const qint64 avecCode = produit(1234);
  auto report = [](double qte, const char* status, const char* suc) {
    inserer(QStringLiteral("entre_sorties"), {{QStringLiteral("operation"), QStringLiteral("Report initial")},
                                              {QStringLiteral("barcode"), QStringLiteral("1234")},
                                              {QStringLiteral("qte"), qte},
                                              {QStringLiteral("status"), QString::fromLatin1(status)},
                                              {QStringLiteral("idm"), QStringLiteral("M1")},
                                              {QStringLiteral("id_suc"), QString::fromLatin1(suc)},
                                              {QStringLiteral("etat"), QStringLiteral("ok")}});
  };
  // Only these two movements count towards the base, 5 + 3 = 8. Counting the deleted one would
  // give 108, and counting the other branch's would give 58.
  report(5, "0", "S1");
  report(3, "0", "S1");
  report(100, "1", "S1");  // deleted
  report(50, "0", "S2");   // another branch
  EXPECT_EQ(envoyer(QStringLiteral("produits")).acked, 2);
  const QList<QJsonArray> l = lotsDe(QStringLiteral("sync_produits"));
  ASSERT_EQ(l.size(), 1);
  for (const QJsonValue& v : l.first()) {
    const QJsonObject o = v.toObject();
    // Without a barcode there is nothing to match movements on, so the member is left out
    // altogether instead of being sent as 0, which would read as a known stock.
    if (o.value(QStringLiteral("_lid")).toInteger() == sansCode) {
      EXPECT_FALSE(o.contains(QStringLiteral("_base")));
    }
    if (o.value(QStringLiteral("_lid")).toInteger() == avecCode) {
      EXPECT_DOUBLE_EQ(o.value(QStringLiteral("_base")).toDouble(), 8.0);
    }
  }
}

TEST_F(Protocole, ReponsesQuiFontEchouerLAppel) {
  struct Cas {
    const char* nom;
    int statut;
    QByteArray corps;
    QString attendu;  // empty: any text but "réponse invalide"
  };
  // HTTP 200 alone is no success. The first case passes the server's own message on, the next two
  // are valid JSON of an unusable shape, the fourth cannot be parsed, and the last fails on its
  // status before its body matters.
  const Cas cas[] = {
      {"erreur du serveur", 200, R"({"status":"error","message":"Compte introuvable"})",
       QStringLiteral("Compte introuvable")},
      {"liste JSON", 200, "[1,2]", QStringLiteral("réponse invalide")},
      {"objet sans message", 200, R"({"status":"fail"})", QStringLiteral("réponse invalide")},
      {"pas du JSON", 200, "<html>Erreur PHP</html>", QString()},
      {"statut HTTP", 500, "oups", QStringLiteral("HTTP 500")},
  };
  // One row serves all the cases: as long as each failure leaves it at "no", the next case has
  // something to send.
  const qint64 id = vente();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The behaviour holds for a single request, so no case can answer for the one after it.
    serveurEssai().setComportement(kCheminPushEssai, {.statut = c.statut, .corps = c.corps, .fois = 1});
    try {
      envoyer(QStringLiteral("ventes"));
      ADD_FAILURE() << "l'appel devait échouer";
    } catch (const std::exception& e) {
      // The text for a body that is not JSON is left open here. What matters is that there is one,
      // and that it differs from the text for JSON of the wrong shape.
      if (c.attendu.isEmpty()) {
        EXPECT_FALSE(texteErreur(e).isEmpty());
        EXPECT_NE(texteErreur(e), QStringLiteral("réponse invalide"));
      } else {
        EXPECT_EQ(texteErreur(e), c.attendu);
      }
    }
    EXPECT_EQ(etatDe(QStringLiteral("ventes"), id), QStringLiteral("no"));
  }
}

// The stand-in reads a batch without building it: members nested at any depth and escaped texts are
// stepped over, the merge key is read unescaped, and a text that is not an array of objects is refused.
TEST_F(Protocole, LeServeurDEssaiLitLesLotsTelsQuEnvoyes) {
  // Goes through the HTTP client, unlike lotEssai, so the batch text is also encoded as a form
  // field and decoded again on its way.
  auto poster = [this](const QString& data) {
    ReponseServeur r = attendre(
        ServeurClient::instance().postFormulaire(kCheminPushEssai,
                                                 {{QStringLiteral("action"), QStringLiteral("sync_ventes")},
                                                  {QStringLiteral("idm"), QStringLiteral("M1")},
                                                  {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                  {QStringLiteral("data"), data}},
                                                 5000));
    // The body has to be parsed before `r.json` is read.
    EXPECT_TRUE(r.lireJson());
    return r.json;
  };
  // Each member is a trap for a reader that only scans: the note holds closing brackets and an
  // escaped quote, and the nested object has an `iu` and a `_lid` that must not be taken for the
  // row's own. Unescaped, the real key is x"y\z.
  const QString premiereEnvoyee = QStringLiteral(
      R"({"_lid":1, "note":"a}],\"{", "iu":"x\"y\\z", "sous":{"iu":"faux","l":[1,{"_lid":9}]}})");
  // Four rows without a usable key: empty, absent, null, and a list. The first of them has a
  // `_lid`, which does not stand in for the missing key.
  const QString lot = QStringLiteral(" [ ") + premiereEnvoyee +
                      QStringLiteral(R"( ,{"iu":"","_lid":"2"}, {"note":"sans clé"}, {"iu":null,"_lid":""},)"
                                     R"( {"iu":[1],"_lid":{"a":1}} ] )");
  const QJsonObject r = poster(lot);
  EXPECT_EQ(r.value(QStringLiteral("status")).toString(), QStringLiteral("success"));
  EXPECT_EQ(r.value(QStringLiteral("acked")).toArray(), (QJsonArray{1}));
  // Rows without a merge key of their own (a list or an object is none) are refused rather than all
  // stored on one key.
  const QJsonArray rejetes = r.value(QStringLiteral("rejected")).toArray();
  ASSERT_EQ(rejetes.size(), 4);
  for (const QJsonValue& rejet : rejetes)
    EXPECT_EQ(rejet.toObject().value(QStringLiteral("reason")).toString(),
              QStringLiteral("Ligne sans identifiant"));
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("ventes")), 1);

  // Each row stored as it was sent, nested members and escapes included.
  const std::optional<QJsonObject> premiere =
      auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), QStringLiteral("x\"y\\z"));
  ASSERT_TRUE(premiere.has_value());
  // Compared as parsed objects, so this checks content and nesting; the exact text is checked
  // elsewhere.
  EXPECT_EQ(*premiere, QJsonDocument::fromJson(premiereEnvoyee.toUtf8()).object());
  EXPECT_EQ(premiere->value(QStringLiteral("note")).toString(), QStringLiteral("a}],\"{"));

  // In turn: no text, an array left open, an array not closed after its row, an object with no
  // array around it, an element that is no object, a missing colon, text after the end, and a
  // string never closed. A batch that is malformed anywhere is refused as a whole.
  for (const char* invalide :
       {"", "[", "[{\"_lid\":1}", "{\"_lid\":1}", "[1]", "[{\"a\" 1}]", "[{}] x", "[{\"a\":\"non fermé}]"}) {
    SCOPED_TRACE(invalide);
    EXPECT_EQ(poster(QString::fromUtf8(invalide)).value(QStringLiteral("message")).toString(),
              QStringLiteral("data invalide"));
  }
}

TEST_F(Protocole, PreparationDesTables) {
  // Old sale lines without a merge key (stored before the write layer gave one) get one of their own;
  // acknowledged ones are left alone.
  const qint64 ancienne = vente();
  const qint64 envoyee = vente({{QStringLiteral("etat"), QStringLiteral("ok")}});
  // Done quietly so that no automatic push picks the rows up before the test does. Both "0" and an
  // empty text are used as forms of a missing key.
  sansAvis([&](Executor& e) {
    semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET iu = '0' WHERE id = ?"), {ancienne});
    return semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET iu = '' WHERE id = ?"), {envoyee});
  });
  // A synchronised table without its state column gets it, with every row to send.
  semis(base()).execute(QStringLiteral("DROP TABLE IF EXISTS categories_depenses"));
  // Nor an iu: it gets one of its own, the local id with the random tail, and so do the rows written
  // later without one.
  semis(base()).execute(
      QStringLiteral("CREATE TABLE categories_depenses (id INTEGER PRIMARY KEY, nom TEXT, idm TEXT)"));
  // Written before the table's first push, so while it has neither a state nor a key column. The
  // push has to add both and fill them for this existing row before it can select it.
  base().execute(QStringLiteral("INSERT INTO categories_depenses (nom, idm) VALUES ('Loyer', 'M1')"));
  EXPECT_EQ(envoyer(QStringLiteral("categories_depenses")).acked, 1);
  // Written after the preparation, with the placeholder "no" as its key. The test asks for no push
  // before reading the keys back, so this row must already have received its own.
  base().execute(QStringLiteral("INSERT INTO categories_depenses (nom, idm, iu) VALUES ('Eau', 'M1', 'no')"));
  const Rows cles =
      base().rawQuery(QStringLiteral("SELECT id, iu, etat FROM categories_depenses ORDER BY id"));
  ASSERT_EQ(cles.size(), 2);
  // For the row with id 1 the key reads ZEV, thirteen digits, L1, then four capitals or digits.
  // Having the local id inside keeps two rows of the table from sharing a key even if the rest is
  // equal.
  for (const Row& c : cles)
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ZEV\\d{13}L%1[A-Z0-9]{4}$").arg(c.value("id").toString()))
                    .match(c.value("iu").toString())
                    .hasMatch())
        << c.value("iu").toString().toStdString();
  EXPECT_EQ(cles[0].value("etat").toString(), QStringLiteral("ok"));
  // One and not two: the acknowledged sale is not selected, and below its key is still empty.
  EXPECT_EQ(envoyer(QStringLiteral("ventes")).acked, 1);
  const QString iu = base()
                         .rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE id = ?"), {ancienne})
                         .first()
                         .first()
                         .toString();
  // The repaired key also contains the local id, between the prefix and the underscore.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^LEGX%1_\\d{10}\\d{1,5}[A-Z0-9]{4}$").arg(ancienne))
                  .match(iu)
                  .hasMatch())
      << iu.toStdString();
  EXPECT_TRUE(base()
                  .rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE id = ?"), {envoyee})
                  .first()
                  .first()
                  .toString()
                  .isEmpty());
  for (const char* index : {"idx_ventes_sync", "idx_categories_depenses_sync"})
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                     {QString::fromLatin1(index)}),
              1);

  // A table created after its first check waits for the next start.
  semis(base()).execute(QStringLiteral("DROP TABLE presences_travailleur"));
  // Pushing a table that does not exist sends nothing and does not throw. That check is also
  // remembered, which the next push shows.
  EXPECT_EQ(envoyer(QStringLiteral("presences_travailleur")).acked, 0);
  semis(base()).execute(
      QStringLiteral("CREATE TABLE presences_travailleur (id INTEGER PRIMARY KEY, idm TEXT, id_suc TEXT, "
                     "etat TEXT, iu TEXT)"));
  semis(base()).execute(QStringLiteral(
      "INSERT INTO presences_travailleur (idm, id_suc, etat, iu) VALUES ('M1', 'S1', 'no', 'P1')"));
  EXPECT_EQ(envoyer(QStringLiteral("presences_travailleur")).acked, 0);
  // Stands for the next start: the engine forgets what it checked, finds the table, and sends the
  // row that had been waiting in it.
  moteur().reinitialiser();
  EXPECT_EQ(envoyer(QStringLiteral("presences_travailleur")).acked, 1);
}

TEST_F(Protocole, LOuvertureAPrepareToutesLesTablesEnvoyees) {
  // A schema change on the push's connection makes every other connection parse its schema again,
  // the product search's table included, in the middle of a screen's statement: the opening
  // prepared every synchronised table, so sends and counts change none.
  const int version = entier(QStringLiteral("PRAGMA schema_version"));
  vente();
  for (const FicheSync& s : registreSync::specs()) envoyer(s.table);
  attendre(moteur().refreshCounts());
  // Shows that the pushes really ran. Without it the unchanged version would prove nothing.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE etat = 'ok'")), 1);
  EXPECT_EQ(entier(QStringLiteral("PRAGMA schema_version")), version);
  for (const QString& index : preparationEnvoi::nomsIndexes()) {
    if (!index.startsWith(QLatin1String("idx_ventes_")) && !index.startsWith(QLatin1String("idx_produits_")))
      continue;
    EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = ?"), {index}), 1)
        << qPrintable(index);
  }
}

TEST_F(Protocole, EtatSyncDesTablesQuiLeNomment) {
  // Must come before the insert, which names the column and would fail on a table that lacks it.
  envoyer(QStringLiteral("parking_tickets"));  // the preparation adds etat_sync where it lacks
  const qint64 ticket =
      inserer(QStringLiteral("parking_tickets"), {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                  {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                  {QStringLiteral("etat_sync"), QStringLiteral("no")},
                                                  {QStringLiteral("iu"), QStringLiteral("T1")}});
  EXPECT_EQ(envoyer(QStringLiteral("parking_tickets")).acked, 1);
  EXPECT_EQ(etatDe(QStringLiteral("parking_tickets"), ticket, QStringLiteral("etat_sync")),
            QStringLiteral("ok"));
}

TEST_F(Protocole, MarquerLotEnvoye) {
  // Ids 1 to 900 hold nine multiples of 100, and those nine get status 5 below.
  ventes(900);
  sansAvis([](Executor& e) {
    return semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET status = '5' WHERE id % 100 = 0"));
  });
  // All 900 ids are handed over, the nine included. It is the extra condition passed with them
  // that keeps those out, so 891 rows are marked and 9 stay.
  const Rows lignes = base().rawQuery(QStringLiteral("SELECT id FROM ventes"));
  Executor* db = attendre(base().database());
  marquerLotEnvoye(*db, QStringLiteral("ventes"), lignes, QStringLiteral("status != ?"), {5});
  EXPECT_EQ(enAttente(), 9) << "lines on credit stay to send";

  // The table's own state column, whatever the registry names it.
  envoyer(QStringLiteral("parking_tickets"));
  const qint64 ticket = inserer(
      QStringLiteral("parking_tickets"),
      {{QStringLiteral("idm"), QStringLiteral("M1")}, {QStringLiteral("etat_sync"), QStringLiteral("no")}});
  // The first row carries nothing but its id, which is enough to mark it. The second is empty and
  // must be passed over without disturbing the first.
  marquerLotEnvoye(*db, QStringLiteral("parking_tickets"), {{{QStringLiteral("id"), ticket}}, Row{}});
  EXPECT_EQ(etatDe(QStringLiteral("parking_tickets"), ticket, QStringLiteral("etat_sync")),
            QStringLiteral("ok"));

  // A table that keeps the older flag beside its state column: an accepted subscriber's service line
  // leaves both "no".
  const qint64 prestation =
      inserer(QStringLiteral("prestation_abonnes"), {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                     {QStringLiteral("iu"), QStringLiteral("PR1")},
                                                     {QStringLiteral("status_sync"), QStringLiteral("no")},
                                                     {QStringLiteral("etat"), QStringLiteral("no")}});
  const Rows envoyee =
      base().rawQuery(QStringLiteral("SELECT * FROM prestation_abonnes WHERE id = ?"), {prestation});
  // The result counts rows, not columns: one line is marked although two flags change.
  EXPECT_EQ(marquerLotEnvoye(*db, QStringLiteral("prestation_abonnes"), envoyee), 1);
  for (const char* col : {"etat", "status_sync"})
    EXPECT_EQ(etatDe(QStringLiteral("prestation_abonnes"), prestation, QLatin1String(col)),
              QStringLiteral("ok"))
        << col;
}

// A batch is kept as its rows would be one after another: each text as it came (spaces, escapes and
// accents), a key sent twice received twice with the later copy kept, another firm's key refused in
// its place, each local id as sent, and the rows queued for the pulls in the batch's order.
TEST_F(Protocole, UnLotEstGardeCommeSesLignesUneAUne) {
  // Gives the key K-M2 to firm M2 first, so that the batch of firm M1 below meets a key that is
  // already taken.
  ASSERT_EQ(lotEssai(QStringLiteral("sync_ventes"), QStringLiteral("M2"),
                     QStringLiteral(R"([{"_lid":9,"iu":"K-M2"}])"))
                .value(QStringLiteral("acked")),
            (QJsonArray{9}));
  // Written with uneven spaces, a line break, escaped quotes and an escaped accent: parsing and
  // writing it again would change the text, which the last check of this test would reveal.
  const QString premiere = QStringLiteral(
      "{ \"_lid\" : 1 ,\n \"iu\":\"K1\", \"produit\":\"Savon de ménage\", "
      "\"note\":\"a \\\"b\\\" \\\\ c \\u00e9\" }");
  const QString derniere = QStringLiteral(R"({"_lid":1,"iu":"K1","note":"seconde"})");
  // Five rows: K1, K2 with its local id as text, K3 with no local id, the key of the other firm,
  // and K1 again with other content.
  const QJsonObject r = lotEssai(QStringLiteral("sync_ventes"), QStringLiteral("M1"),
                                 QStringLiteral("[") + premiere +
                                     QStringLiteral(R"(,{"_lid":"2","iu":"K2"},{"iu":"K3"},)"
                                                    R"({"_lid":4,"iu":"K-M2"},)") +
                                     derniere + QStringLiteral("]"));
  // Local ids come back in the type they were sent in, 1 as a number and "2" as text, with a null
  // for the row that had none. K1 is acknowledged once per copy, and the refused row 4 leaves no
  // gap.
  EXPECT_EQ(r.value(QStringLiteral("acked")), (QJsonArray{1, QStringLiteral("2"), QJsonValue(), 1}));
  EXPECT_EQ(r.value(QStringLiteral("rejected")),
            (QJsonArray{QJsonObject{{QStringLiteral("_lid"), 4},
                                    {QStringLiteral("reason"), auto_sync_essai::kAutreEntreprise}}}));
  // The stored type of `lid` is kept beside its value because toLongLong() gives 0 for a null as
  // well. For K3 only "null" tells that no id was stored.
  struct Gardee {
    QString iu, idm, donnees, typeLid;
    qint64 lid, receptions;
    bool operator==(const Gardee&) const = default;
  };
  QList<Gardee> gardees;
  QStringList ordre;
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT iu, idm, donnees, typeof(lid) AS t, lid, receptions "
                                   "FROM auto_sync_lignes WHERE tbl = 'ventes' ORDER BY iu")))
      gardees << Gardee{
          l.value(QStringLiteral("iu")).toString(),      l.value(QStringLiteral("idm")).toString(),
          l.value(QStringLiteral("donnees")).toString(), l.value(QStringLiteral("t")).toString(),
          l.value(QStringLiteral("lid")).toLongLong(),   l.value(QStringLiteral("receptions")).toLongLong()};
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT iu FROM pull_maj WHERE tbl = 'ventes' ORDER BY seq")))
      ordre << l.value(QStringLiteral("iu")).toString();
  });
  // K-M2 still has the owner, the text and the single reception of its first arrival: the refused
  // row changed nothing. K1 has two receptions and the text of its later copy.
  const QList<Gardee> attendues{
      {QStringLiteral("K-M2"), QStringLiteral("M2"), QStringLiteral(R"({"_lid":9,"iu":"K-M2"})"),
       QStringLiteral("integer"), 9, 1},
      {QStringLiteral("K1"), QStringLiteral("M1"), derniere, QStringLiteral("integer"), 1, 2},
      {QStringLiteral("K2"), QStringLiteral("M1"), QStringLiteral(R"({"_lid":"2","iu":"K2"})"),
       QStringLiteral("integer"), 2, 1},
      {QStringLiteral("K3"), QStringLiteral("M1"), QStringLiteral(R"({"iu":"K3"})"), QStringLiteral("null"),
       0, 1},
  };
  EXPECT_EQ(gardees.size(), attendues.size());
  // The size check above does not stop the test, so the loop is bounded by the shorter list to
  // keep `at` within range.
  for (qsizetype i = 0; i < std::min(gardees.size(), attendues.size()); ++i) {
    SCOPED_TRACE(attendues.at(i).iu.toStdString());
    // Checked apart from the whole record because a QString mismatch says more in the output than
    // a bare "false".
    EXPECT_EQ(gardees.at(i).donnees, attendues.at(i).donnees);
    EXPECT_TRUE(gardees.at(i) == attendues.at(i));
  }
  // K1 was sent first but comes last: its later copy moved it to the end of the queue, as two
  // separate sends would have. K-M2 holds the place of its first arrival.
  EXPECT_EQ(ordre, (QStringList{QStringLiteral("K-M2"), QStringLiteral("K2"), QStringLiteral("K3"),
                                QStringLiteral("K1")}));

  // The first copy of K1, stored alone before the second came, was the text as sent.
  const QJsonObject seule = lotEssai(QStringLiteral("sync_ventes"), QStringLiteral("M1"),
                                     QStringLiteral("[") + premiere + QStringLiteral("]"));
  // The same key now arrives a third time and replaces the later copy, so the text read below can
  // only come from this batch.
  EXPECT_EQ(seule.value(QStringLiteral("acked")), (QJsonArray{1}));
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    EXPECT_EQ(
        b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = 'ventes' AND iu = 'K1'"))
            .value(0)
            .value(QStringLiteral("donnees"))
            .toString(),
        premiere);
  });
}

}  // namespace
