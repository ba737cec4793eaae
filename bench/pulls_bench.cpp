// Pulls on a large branch through the stand-in server on loopback. Device B (20,000 products,
// 1,000,000 movements) pulls, in each of five rounds, a fresh deposit of 8 pages of 500 sale lines
// touching 2,000 products (a set of its own each round), with their stock recomputed; then an
// online-only device mirrors 100,000 products in full. A 10 ms timer on the UI thread measures the
// longest stall. Each figure is printed beside its floor (the same rows written by bare sqlite3 in one
// transaction) and the program exits non-zero when a goal is missed: the median of the rounds' pull
// at most 2.5 times its floor, 15 s for the mirror, no stall over 100 ms.
#include <sqlite3.h>

#include "outils_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/api_http.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "mesure_bench.h"
#include "pause_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_pulls.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/journal_pull_service.h"
#include "sync/mirror_service.h"

namespace {
constexpr int kProduitsB = 20000;
int kMouvementsB = 1000000;  // the first argument sets a smaller run (profiling)
constexpr int kLignesTirees = 4000;
constexpr int kProduitsTouches = 2000;
// At most ten: each round touches every tenth product from its own offset.
constexpr int kTours = 5;
constexpr int kProduitsMiroir = 100000;
// The pull against the same rows written bare, in the same round, so that the machine's load moves
// both: an absolute rate missed on a loaded machine whose bare floor rose by the same share. The
// median of the rounds: a single pull moved by a third from run to run with the load the other cores
// put on the shared cache.
constexpr double kRapportPullMax = 2.5;
constexpr double kMiroirMaxS = 15;
constexpr double kPauseMaxMs = 100;

QString codePull(int i) { return QStringLiteral("BC%1").arg(700000000 + i); }

void remplirB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // Read-only indexes are built after the bulk fill, as a device builds them once on an old base.
  exec(db, "DROP INDEX IF EXISTS idx_es_stock_couvrant");
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status, etat) "
      "VALUES (?, ?, 100, 150, 0, 'M1', 'S1', 'Produit', 0, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsB; ++i) {
    const QByteArray bc = codePull(i).toUtf8();
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  static const char* const ops[] = {"Entree", "Entree", "Retour", "Sortie", "Perdu", "Inventaire"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, date_operation, barcode, status, idm, "
      "id_suc, etat, iu) VALUES (?, ?, ?, '2024-05-01', ?, '0', 'M1', 'S1', 'ok', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsB; ++i) {
    const QByteArray bc = codePull(int(alea() % kProduitsB)).toUtf8();
    const QByteArray iu = "ES" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, ops[alea() % 6], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, double(1 + alea() % 20));
    sqlite3_bind_text(st, 4, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "CREATE INDEX IF NOT EXISTS idx_es_recalc ON entre_sorties(idm, id_suc, barcode, status)");
  exec(db, "CREATE INDEX IF NOT EXISTS idx_v_recalc ON ventes(idm, id_suc, barcode, status)");
  exec(db, "ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Line i of round `tour`: its own keys and invoices, a product of the round's own set.
QJsonObject venteServeur(int tour, int i) {
  return {{"iu", QStringLiteral("VB%1_%2").arg(tour).arg(i)},
          {"barcode", codePull(i % kProduitsTouches * 10 + tour)},
          {"produit", "Article"},
          {"qte", 1 + i % 3},
          {"pv", 150},
          {"tot_pv", 150 * (1 + i % 3)},
          {"status", "0"},
          {"nature", "Produit"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"etat", "no"},
          {"date_operation", "2024-06-02 10:00:00"},
          {"facture", QStringLiteral("F%1_%2").arg(tour).arg(i / 3)},
          {"user", "caisse2"}};
}

QJsonObject produitServeur(int i) {
  return {{"iu", QStringLiteral("PM%1").arg(i)},
          {"barcode", QStringLiteral("M%1").arg(800000000 + i)},
          {"produit", QStringLiteral("Produit %1").arg(i)},
          {"qte", 5 + i % 40},
          {"pa", 100},
          {"pv", 150},
          {"status", "0"},
          {"nature", "Produit"},
          {"devise", "FC"}};
}

// A bare connection as a plain writer would open it. The statement journal each insert into a table
// with triggers keeps stays in memory: spilled to a file, as SQLite's default does past 64 KB, it
// doubled the cost of a row on a table of forty indexes, more than the pull pays with its grouped
// inserts, and the floor was no floor.
sqlite3* ouvrirNu(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "PRAGMA temp_store = MEMORY; BEGIN");
  return db;
}

double finirNu(sqlite3* db, sqlite3_stmt* st, std::chrono::steady_clock::time_point t0) {
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  exec(db, "ROLLBACK");
  sqlite3_close(db);
  return ms;
}

// The floor: the same rows written by bare sqlite3, one prepared statement, one transaction.
double plancherMs(const QString& chemin, int lignes, const char* sql) {
  sqlite3* db = ouvrirNu(chemin);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < lignes; ++i) {
    const QByteArray a = "PL" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, a.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  return finirNu(db, st, t0);
}

// The pull's floor: its lines as it stores them (every column it writes, state "ok"), under keys and
// invoices of their own so that they meet the table as the pull's met it.
double plancherVentesMs(const QString& chemin, const QList<QJsonObject>& lignes) {
  static const char* const colonnes[] = {"barcode", "produit",        "qte",    "pv",
                                         "tot_pv",  "status",         "nature", "idm",
                                         "id_suc",  "date_operation", "user"};
  sqlite3* db = ouvrirNu(chemin);
  sqlite3_stmt* st = nullptr;
  std::string sql = "INSERT INTO ventes (iu, facture, etat";
  for (const char* c : colonnes) sql += std::string(", ") + c;
  sql += ") VALUES (?, ?, 'ok'";
  for (std::size_t i = 0; i < std::size(colonnes); ++i) sql += ", ?";
  sql += ')';
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sql.c_str());
    std::exit(2);
  }
  // Read out of the JSON before the clock starts: the pull's own parsing is not on the bare side.
  struct Valeur {
    QByteArray texte;
    double nombre = 0;
    bool estNombre = false;
  };
  std::vector<std::vector<Valeur>> valeurs;
  for (const QJsonObject& l : lignes) {
    std::vector<Valeur> v{{"PL" + l.value(QLatin1String("iu")).toString().toUtf8()},
                          {"PL" + l.value(QLatin1String("facture")).toString().toUtf8()}};
    for (const char* c : colonnes) {
      const QJsonValue j = l.value(QLatin1String(c));
      v.push_back(j.isDouble() ? Valeur{{}, j.toDouble(), true} : Valeur{j.toString().toUtf8()});
    }
    valeurs.push_back(std::move(v));
  }
  const auto t0 = std::chrono::steady_clock::now();
  for (const std::vector<Valeur>& ligne : valeurs) {
    for (std::size_t i = 0; i < ligne.size(); ++i)
      if (ligne[i].estNombre)
        sqlite3_bind_double(st, int(i) + 1, ligne[i].nombre);
      else
        sqlite3_bind_text(st, int(i) + 1, ligne[i].texte.constData(), -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "SQL: %s\n", sqlite3_errmsg(db));
      std::exit(2);
    }
    sqlite3_reset(st);
  }
  return finirNu(db, st, t0);
}

struct TourPull {
  double pullMs = 0, plancherMs = 0;
  int stocks = 0;
  FilBench travail;  // the busiest thread during the pull: its worker
  double rapport() const { return pullMs / plancherMs; }
};

QCoro::Task<> mesurerPulls(ServeurEssai& serveur, int& code) {
  auto& db = DatabaseService::instance();
  co_await db.init();
  db.close();
  const QString chemin = chemins::cheminBase();
  QElapsedTimer t;
  t.start();
  remplirB(chemin);
  {
    ConnexionSqlite c;
    c.ouvrir(chemin);
    MigrationService::assurerIndexLecture(c);
    preparationEnvoi::preparerToutes(c);
  }
  std::printf("Base B générée en %.1f s : %d produits, %d mouvements\n", t.elapsed() / 1000.0, kProduitsB,
              kMouvementsB);
  pulls_essai::setTaillePage(serveur, 500);
  co_await db.init();
  // The network stack starts on its first request, once per process: not part of a pull.
  co_await ApiHttp::post(QStringLiteral("/meruva/mob/ping.php"), {});

  // The probe: the longest gap between two ticks of a 10 ms timer on the UI thread, less the 10 ms;
  // stopped while a floor blocks this thread on purpose.
  GuetteurPauseBench sondePull(10, GuetteurPauseBench::Ecart::Net);
  sondePull.arreter();
  std::vector<TourPull> tours;
  for (int tour = 0; tour < kTours; ++tour) {
    QList<QJsonObject> ventes;
    for (int i = 0; i < kLignesTirees; ++i) ventes << venteServeur(tour, i);
    pulls_essai::deposer(serveur, QStringLiteral("ventes"), ventes);
    TourPull r;
    // Each side goes first in turn: neither always finds the other's pages in the caches.
    for (int cote = 0; cote < 2; ++cote) {
      if ((cote == 0) == (tour % 2 == 1)) {
        db.close();
        // The median of three: one bare pass moved by 397 to 665 ms from run to run on the same cores.
        std::vector<double> planchers;
        for (int i = 0; i < 3; ++i) planchers.push_back(plancherVentesMs(chemin, ventes));
        r.plancherMs = medianeBench(planchers);
        co_await db.init();
        continue;
      }
      const std::vector<FilBench> avant = filsBench();
      sondePull.reprendre();
      t.restart();
      r.stocks = int((co_await JournalPullService::instance().pullDelta(true)).size());
      r.pullMs = double(t.nsecsElapsed()) / 1e6;
      sondePull.arreter();
      const std::vector<FilBench> apres = filsBench();
      r.travail = filLePlusOccupeBench(avant, apres);
      // Which threads the pull kept busy, and how long each waited for a processor.
      if (tour == 0) imprimerFilsBench(avant, apres, 1);
    }
    std::printf(
        "Pull, tour %d : %d lignes en %.0f ms, %d stocks recalculés ; fil de travail : processeur %.0f ms, "
        "attente d'un processeur %.0f ms ; plancher sqlite3 nu sans recalcul : %.0f ms ; ratio %.2f\n",
        tour + 1, kLignesTirees, r.pullMs, r.stocks, r.travail.processeurMs, r.travail.attenteMs,
        r.plancherMs, r.rapport());
    tours.push_back(r);
  }
  std::vector<double> durees, planchers, rapports;
  bool stocksJustes = true;
  for (const TourPull& r : tours) {
    durees.push_back(r.pullMs);
    planchers.push_back(r.plancherMs);
    rapports.push_back(r.rapport());
    stocksJustes = stocksJustes && r.stocks == kProduitsTouches;
  }
  const double rapportPull = medianeBench(rapports);
  const double pausePull = sondePull.maxMs();
  std::printf(
      "Pull : %d lignes en %.2f s (médiane de %d tours ; %s) : %.0f lignes/s ; plancher sqlite3 nu sans "
      "recalcul : %.0f ms ; ratio %.2f (médiane des tours, but <= %.1f) ; pause max de l'interface %.0f ms\n",
      kLignesTirees, medianeBench(durees) / 1000, kTours,
      JournalPullService::instance().status().toUtf8().constData(),
      kLignesTirees * 1000 / medianeBench(durees), medianeBench(planchers), rapportPull, kRapportPullMax,
      pausePull);

  // An online-only device of another branch mirrors its 100,000 products.
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  p.setString(QStringLiteral("idsuc"), QStringLiteral("S2"));
  QList<QJsonObject> produits;
  for (int i = 0; i < kProduitsMiroir; ++i) produits << produitServeur(i);
  pulls_essai::deposer(serveur, QStringLiteral("produits"), produits, QStringLiteral("M1"),
                       QStringLiteral("S2"));
  produits.clear();
  GuetteurPauseBench sondeMiroir(10, GuetteurPauseBench::Ecart::Net);
  t.restart();
  co_await MirrorService::instance().importSilencieux();
  const double sMiroir = t.elapsed() / 1000.0;
  const double pauseMiroir = sondeMiroir.maxMs();
  const Rows n = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE id_suc = 'S2'"));
  const int copies = n.isEmpty() ? 0 : n.first().value(QStringLiteral("n")).toInt();
  db.close();
  const double plancherMiroir = plancherMs(
      chemin, kProduitsMiroir,
      "INSERT INTO produits (barcode, produit, qte, idm, id_suc, etat) VALUES (?, 'P', 1, 'M1', 'S3', 'ok')");
  // The floor above writes shorter rows than the server's (the name and barcode feed the search
  // index); this one writes rows of the same columns and text lengths.
  const double plancherPareil =
      plancherMs(chemin, kProduitsMiroir,
                 "INSERT INTO produits (barcode, produit, qte, pa, pv, status, nature, devise, idm, id_suc, "
                 "etat) VALUES "
                 "(?1, 'Produit ' || ?1, 1, 100, 150, '0', 'Produit', 'FC', 'M1', 'S3', 'ok')");
  // The mirror also writes each product's opening balance into the journal (the stock follows its
  // journal): the like-for-like floor adds those rows, bare.
  const double plancherReports = plancherMs(
      chemin, kProduitsMiroir,
      "INSERT INTO entre_sorties (iu, num, barcode, produit, operation, qte, new_qte, idm, id_suc, status, "
      "etat, user, date_operation) VALUES (?1, ?1, ?1, 'P', 'Report initial', 1, 1, 'M1', 'S3', '0', 'ok', "
      "'SYSTEME', '2024-06-01')");
  std::printf(
      "Miroir : %d produits en %.2f s (but < %.0f s) ; plancher sqlite3 nu : %.0f ms (ratio %.2f) ; lignes "
      "pareilles : %.0f ms (ratio %.2f) ; avec un report par produit : %.0f ms (ratio %.2f) ; pause max de "
      "l'interface %.0f ms\n",
      copies, sMiroir, kMiroirMaxS, plancherMiroir, sMiroir * 1000 / plancherMiroir, plancherPareil,
      sMiroir * 1000 / plancherPareil, plancherPareil + plancherReports,
      sMiroir * 1000 / (plancherPareil + plancherReports), pauseMiroir);

  code = 0;
  if (rapportPull > kRapportPullMax || !stocksJustes) code = 1;
  if (sMiroir >= kMiroirMaxS || copies != kProduitsMiroir) code = 1;
  if (std::max(pausePull, pauseMiroir) > kPauseMaxMs) code = 1;
  std::printf("%s\n", code == 0 ? "Objectifs atteints" : "Objectif manqué");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) kMouvementsB = std::max(1, QByteArray(argv[1]).toInt());
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type >= QtWarningMsg) std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
  });
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerPulls(banc.serveur, c); }, QStringLiteral("bench_pulls"));
}
