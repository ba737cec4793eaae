// Catalogue-wide settings on 100,000 live products: the commercial margin run (each 100-row
// transaction under 5 ms median; the whole run under 16 s, its 999 waits of 10 ms counted at their
// set length, since how late a loaded machine wakes from them is not the run's cost; the event loop
// turning between chunks)
// beside bare sqlite3 updating 100 rows in one transaction; the bulk loyalty points (under 1 s)
// beside the same statement on bare sqlite3. Exits non-zero when a goal is missed.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "profil/marge_commerciale.h"
#include "profil/points_produits.h"

namespace {
constexpr int kProduitsMarge = 100000;
constexpr double kObjectifLotMs = 5;
constexpr double kObjectifTotalMs = 16000;
constexpr double kObjectifPointsMs = 1000;

void remplirMarge(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, idm, id_suc, status, pa, qte, pv, etat) "
                     "VALUES (?, ?, 'M1', 'S1', 0, ?, ?, 0, 'yes')",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsMarge; ++i) {
    const std::string nom = "Produit " + std::to_string(i);
    const std::string code = std::to_string(5000000000000LL + i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 5000);
    sqlite3_bind_double(st, 4, i % 40);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Bare sqlite3: 100 rows updated by id in one transaction, prepared once.
double lotNu(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  std::vector<double> mesures;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "UPDATE produits SET pv = ?, tot_pv = ?, etat = 'no' WHERE id = ?", -1, &st,
                     nullptr);
  for (int lot = 0; lot < 50; ++lot) {
    const auto t0 = std::chrono::steady_clock::now();
    exec(db, "BEGIN");
    for (int i = 1; i <= 100; ++i) {
      sqlite3_bind_double(st, 1, 120);
      sqlite3_bind_double(st, 2, 240);
      sqlite3_bind_int(st, 3, lot * 100 + i);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    exec(db, "COMMIT");
    mesures.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return medianeBench(mesures);
}

double pointsNu(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "UPDATE produits SET point = 2, etat = 'no' WHERE idm = 'M1' AND status = 0");
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerMarge(int& code) {
  co_await DatabaseService::instance().database();
  const QString chemin = chemins::cheminBase();
  // The event loop must keep turning: a 16 ms tick stands for the window's repaints.
  int tours = 0;
  QTimer tic;
  QObject::connect(&tic, &QTimer::timeout, [&] { ++tours; });
  tic.start(16);
  const auto t0 = std::chrono::steady_clock::now();
  const margeCommerciale::Resultat r =
      co_await margeCommerciale::appliquer(25, QStringLiteral("M1"), QStringLiteral("S1"));
  const double total = msDepuisBench(t0);
  tic.stop();
  std::vector<double> lots;
  for (qint64 ns : r.dureesNs) lots.push_back(ns / 1e6);
  const double lot = medianeBench(lots);
  const double nu = lotNu(chemin);

  const auto t1 = std::chrono::steady_clock::now();
  const int points = pointsProduits::appliquer(3, QStringLiteral("M1"));
  const double pointsMs = msDepuisBench(t1);
  const double pointsNuMs = pointsNu(chemin);

  bool ok = r.produits == kProduitsMarge && points == kProduitsMarge;
  std::printf("marge : %d produits, %d transactions, %d pauses\n", r.produits, r.transactions, r.pauses);
  std::printf("lot de 100 (médiane)   : %8.2f ms  (objectif < %.0f ms, sqlite3 nu %.2f ms)\n", lot,
              kObjectifLotMs, nu);
  const double pausesMs = r.pausesNs / 1e6;
  const double pausesPrevuesMs = double(r.pauses) * margeCommerciale::kPauseMs;
  const double travail = total - pausesMs;
  std::printf("marge entière          : %8.0f ms  (dont %d pauses de %d ms : %.0f ms mesurées)\n", total,
              r.pauses, margeCommerciale::kPauseMs, pausesMs);
  double lotsMs = 0;
  for (double l : lots) lotsMs += l;
  std::printf(
      "travail hors pauses    : %8.0f ms  ; avec les pauses à leur durée : %.0f ms (objectif < %.0f ms)\n",
      travail, travail + pausesPrevuesMs, kObjectifTotalMs);
  std::printf("  dont transactions    : %8.0f ms  (plus longue %.1f ms)\n", lotsMs,
              lots.empty() ? 0 : *std::max_element(lots.begin(), lots.end()));
  std::printf("tours de boucle (16 ms): %8d     (la fenêtre se redessine entre les lots)\n", tours);
  std::printf("points par produit     : %8.1f ms  (objectif < %.0f ms, sqlite3 nu %.1f ms)\n", pointsMs,
              kObjectifPointsMs, pointsNuMs);
  ok &= lot < kObjectifLotMs && travail + pausesPrevuesMs < kObjectifTotalMs &&
        pointsMs < kObjectifPointsMs && tours > 0;
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  remplirMarge(chemin);
  return executerMesureBench(app, mesurerMarge, QStringLiteral("bench_marge"));
}
