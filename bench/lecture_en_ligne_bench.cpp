// An all-online device's sales history: a firm's 20,000 sale lines pushed by its devices to the
// loopback stand-in, then read back through the route the history screen calls (median of the runs),
// beside the stand-in's own writing of that answer on its base, without the request. Goal: 50 ms.
//   ./build-bench/bench/bench_lecture_en_ligne [lignes]
#include <QCoreApplication>
#include <QDate>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "mesure_bench.h"
#include "recus/historique_ventes_service.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"

namespace {
// Not constexpr because main may replace it with the command-line count before the measure starts.
int kLignesLEL = 20000;
constexpr int kPassesLEL = 15;
constexpr double kObjectifLEL = 50;

QCoro::Task<> mesurerLEL(ServeurEssai& serveur, int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.transaction([](Executor& e) {
    // Four lines share an invoice, and days run from 01 to 28, so every line falls in March 2024.
    // For i = 29 the barcode is 6000029, the invoice FAC7, the date 2024-03-02 and the iu B29.
    for (int i = 0; i < kLignesLEL; ++i)
      e.rawInsert(QStringLiteral(
                      "INSERT INTO ventes (produit, barcode, qte, pa, pv, tot_pa, tot_pv, facture, client, "
                      "date_operation, user, status, idm, id_suc, etat, devise, iu) VALUES ('Savon de "
                      "ménage 400 g', ?, 2, 350, 500, 700, 1000, ?, 'Client comptoir', ?, 'caisse1', '0', "
                      "'M1', 'S1', 'no', 'FC', ?)"),
                  {QString::number(6000000 + i % 500), QStringLiteral("FAC%1").arg(i / 4),
                   QStringLiteral("2024-03-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                   QStringLiteral("B%1").arg(i)});
  });
  auto& moteur = AutoSyncService::instance();
  int passes = 0;
  // Syncs at least once and repeats while lines are pending, at most 100 times. Reaching that
  // limit isn't an error here; an incomplete push shows up in the row counts checked at the end.
  do {
    co_await moteur.syncNow({.force = true});
    serveur.oublierRequetes();
  } while (moteur.status().pendingTotal > 0 && ++passes < 100);
  const int poussees = auto_sync_essai::lignes(serveur, QStringLiteral("ventes"));

  const QDate debut(2024, 3, 1), fin(2024, 3, 31);
  std::vector<double> tRoute, tNu;
  qsizetype lues = 0, octets = 0;
  for (int i = 0; i < kPassesLEL; ++i) {
    // The clock spans the whole co_await, so it includes the request, the answer and the return to
    // this coroutine.
    auto t0 = std::chrono::steady_clock::now();
    const Rows lignes =
        co_await historiqueVentes::chargerEnLigne(QStringLiteral("M1"), QString(), debut, fin);
    tRoute.push_back(msDepuisBench(t0));
    lues = lignes.size();
    // The route's own writing of its answer, as it runs on the stand-in's base for that firm: what the
    // request adds is the rest.
    serveur.avecBase([&](ConnexionSqlite& b) {
      // Keeps the current sender so it can be put back after the direct call. The table is in
      // temp, so the change is confined to this connection.
      const QVariant avant = b.rawQuery(QStringLiteral("SELECT idm FROM temp.expediteur_essai"))
                                 .value(0)
                                 .value(QStringLiteral("idm"));
      b.rawUpdate(QStringLiteral("UPDATE temp.expediteur_essai SET idm = 'M1'"));
      QByteArray json;
      // Restarted after the sender is switched, so that only the writing of the answer is timed.
      t0 = std::chrono::steady_clock::now();
      ventesHistoriqueEssai(b, QStringLiteral("M1"), QString(), QStringLiteral("2024-03-01"),
                            QStringLiteral("2024-03-31"), historiqueVentes::clesListe(), json);
      tNu.push_back(msDepuisBench(t0));
      octets = json.size();
      // Restores the sender before the next pass goes through the route again.
      b.rawUpdate(QStringLiteral("UPDATE temp.expediteur_essai SET idm = ?"), {avant});
    });
  }
  // The median keeps a slow first pass from weighing on the result, as no warm-up pass is
  // discarded.
  const double m = medianeBench(tRoute);
  std::printf("%d lignes de vente poussées (%d sur le serveur) ; historique en ligne du mois : %lld lignes\n",
              kLignesLEL, poussees, static_cast<long long>(lues));
  std::printf(
      "lecture par la route de l'écran : médiane %.2f ms sur %d passes (objectif < %.0f ms) ; la réponse "
      "écrite sur la base du serveur d'essai, sans la demande : médiane %.2f ms (%lld octets)\n",
      m, kPassesLEL, kObjectifLEL, medianeBench(tNu), static_cast<long long>(octets));
  code = 0;
  // Both counts must match exactly, since a short read would give a flattering time. This failure
  // sets code to 1 whatever the speed.
  if (poussees != kLignesLEL || lues != kLignesLEL) {
    std::printf("ÉCHEC : le serveur ou la route n'a pas toutes les lignes\n");
    code = 1;
  }
  horsObjectifBench(m >= kObjectifLEL, "lecture en ligne", kObjectifLEL, code);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  // Text that isn't a number converts to 0, which max raises to 1, so at least one line is always
  // inserted.
  if (argc > 1) kLignesLEL = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
  // Declared here because the lambda holds it by reference: it must outlive the measure.
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerLEL(banc.serveur, c); }, QStringLiteral("bench_lecture_en_ligne"));
}
