// Schema steps 20 to 39 on a large database: 20,000 products, 1,000,000 journal movements and
// 200,000 sale lines, migrated from version 19 on a worker connection while the main thread keeps
// reading the published progress. Prints the time of each step, the whole run, the longest wait
// between two progress updates and the peak memory of the process.
#include <sqlite3.h>

#include "outils_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "core/connexion_sqlite.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etapes.h"

namespace {
constexpr int kProduits = 20000;
constexpr int kMouvements = 1000000;
constexpr int kVentes = 200000;

// Both bounds are included. The list shares the step objects with etapesSchema() and is sorted by
// version, so it does not rely on the order of registration. main calls it with 1 to 19 for the
// starting base and 20 to 39 for the measured run.
MigrationService::ListeEtapes etapesEntre(int de, int a) {
  MigrationService::ListeEtapes l;
  for (const auto& e : etapesSchema())
    if (e->version() >= de && e->version() <= a) l.append(e);
  std::sort(l.begin(), l.end(), [](const auto& x, const auto& y) { return x->version() < y->version(); });
  return l;
}

// Needs the base already migrated to version 19, since it inserts into tables those steps create.
void generer(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // The fixed seed gives the same rows on each run, so timings can be compared. Adding, removing
  // or reordering a draw changes the data that follows it.
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, qte, idm, id_suc, nature, status) "
                     "VALUES (?, ?, 1, 2, ?, 'F1', ?, 'Produit', 0)",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduits; ++i) {
    const QByteArray code = QByteArray::number(600000000 + i);
    // The text comes from a temporary that is gone before sqlite3_step, so SQLite must take its
    // own copy; the literals bound with SQLITE_STATIC outlive the statement and need none.
    sqlite3_bind_text(st, 1, ("P" + code).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, int(alea() % 200));
    // Odd products belong to S1 and even ones to S2. Movements and sales apply the same parity to
    // the drawn product, so they land in its own branch: product 7 has barcode 600000007 and S1
    // everywhere.
    sqlite3_bind_text(st, 4, i % 2 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  static const char* const kOperations[] = {"Entree", "Sortie", "Retour", "Perdu", "Inventaire", "Transfert"};
  sqlite3_prepare_v2(
      db,
      "INSERT INTO entre_sorties (produit, operation, qte, barcode, status, idm, id_suc, etat, iu) "
      "VALUES ('x', ?, ?, ?, ?, 'F1', ?, 'ok', 'ZEV')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvements; ++i) {
    const int p = int(alea() % kProduits);
    sqlite3_bind_text(st, 1, kOperations[alea() % 6], -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, 1 + int(alea() % 20));
    sqlite3_bind_text(st, 3, QByteArray::number(600000000 + p).constData(), -1, SQLITE_TRANSIENT);
    // The draw is zero about once in 50, so some 20,000 of the million movements get status '1'
    // and the others '0'.
    sqlite3_bind_text(st, 4, alea() % 50 ? "0" : "1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, p % 2 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO ventes (produit, qte, barcode, status, idm, id_suc, nature) "
                     "VALUES ('x', ?, ?, '0', 'F1', ?, 'Produit')",
                     -1, &st, nullptr);
  for (int i = 0; i < kVentes; ++i) {
    const int p = int(alea() % kProduits);
    sqlite3_bind_int(st, 1, 1 + int(alea() % 5));
    sqlite3_bind_text(st, 2, QByteArray::number(600000000 + p).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, p % 2 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Peak resident memory in kB, read from the VmHWM line: "VmHWM:  51200 kB" gives 51200. Returns -1
// where the file cannot be opened or has no such line. A peak never goes down, so the figure
// printed after the migration also includes the generation.
long picMemoireKo() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = dossier.path() + QStringLiteral("/produits.db");
  {
    // The inner block closes this connection before generer opens the same file.
    ConnexionSqlite schema;
    schema.ouvrir(chemin);
    MigrationService(etapesEntre(1, 19)).migrate(schema);
  }
  QElapsedTimer t;
  t.start();
  generer(chemin);
  std::printf("Génération : %d produits, %d mouvements, %d ventes en %.1f s (mémoire max %ld Ko)\n",
              kProduits, kMouvements, kVentes, t.elapsed() / 1000.0, picMemoireKo());

  // Times of each step, measured on the worker.
  struct Chrono : Migration {
    // Wraps a real step and passes on its version and description, so the migration service sees
    // the same list while each upgrade gets timed.
    std::shared_ptr<Migration> etape;
    explicit Chrono(std::shared_ptr<Migration> e) : etape(std::move(e)) {}
    int version() const override { return etape->version(); }
    QString description() const override { return etape->description(); }
    // Only the step's own upgrade is timed; whatever the service does around it shows up in the
    // total alone.
    void upgrade(Executor& db, PreferencesStore& prefs) override {
      QElapsedTimer c;
      c.start();
      etape->upgrade(db, prefs);
      std::printf("  v%d : %.2f s\n", version(), c.elapsed() / 1000.0);
    }
  };
  MigrationService::ListeEtapes chronos;
  for (const auto& e : etapesEntre(20, 39)) chronos.append(std::make_shared<Chrono>(e));

  int publications = 0;
  qint64 derniere = 0, plusLongueAttente = 0;
  QElapsedTimer horlogeUi;
  horlogeUi.start();
  QObject::connect(&MigrationService::progres(), &ProgresMigration::modifie, [&] {
    ++publications;
    // The first gap runs from the start of the clock. Updates at 300, 700 and 800 ms give gaps of
    // 300, 400 and 100, so 400 is kept. The time after the last update is not counted.
    plusLongueAttente = std::max(plusLongueAttente, horlogeUi.elapsed() - derniere);
    derniere = horlogeUi.elapsed();
  });
  // Written by the worker and read by the main loop, hence atomic.
  std::atomic<bool> fini{false};
  t.restart();
  std::thread travailleur([&] {
    // Opened inside the thread, so the connection is created, used and closed on the worker.
    ConnexionSqlite worker;
    worker.ouvrir(chemin);
    MigrationService(chronos).migrate(worker);
    fini = true;
  });
  qint64 plusLongTourUi = 0;
  while (!fini) {
    QElapsedTimer tour;
    tour.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Keeps the loop from spinning while the worker runs. The pause lies inside the measured turn,
    // so the longest turn printed includes these 5 ms or more.
    QThread::msleep(5);
    plusLongTourUi = std::max(plusLongTourUi, tour.elapsed());
  }
  // Waits for the worker's connection to be closed as well, since the flag is raised before it
  // goes out of scope; a thread still joinable when destroyed would end the program.
  travailleur.join();
  // Delivers events queued after the loop's last turn, so that late progress updates are counted
  // too.
  QCoreApplication::processEvents();
  const double total = t.elapsed() / 1000.0;

  ConnexionSqlite lecture;
  lecture.ouvrir(chemin);
  std::printf(
      "Migration v19 -> v%d : %.1f s, %d mises à jour de la progression (attente max %.1f s), tour "
      "d'interface le plus long %lld ms, mémoire max %ld Ko\n",
      MigrationService::lireVersionBase(lecture), total, publications, plusLongueAttente / 1000.0,
      static_cast<long long>(plusLongTourUi), picMemoireKo());
  // 'Report initial' is not among the operations generated above, so these rows come from the
  // migration. count(*) returns one row even when nothing matches, which is what lets first() be
  // called unchecked.
  std::printf("Reports initiaux : %s\n",
              lecture
                  .rawQuery(QStringLiteral(
                      "SELECT count(*) AS n FROM entre_sorties WHERE operation = 'Report initial'"))
                  .first()
                  .value(QStringLiteral("n"))
                  .toString()
                  .toUtf8()
                  .constData());
  return 0;
}
