// The subscriber workbook import and the hand import of service lines: 1,000 subscribers with 12
// services each imported locally, three rounds each beside the passwords' hashing alone (goal: median
// 10 s, or the median of the rounds' ratios 1.15 when the hashing passes 10 s), the longest pause of the
// interface thread meanwhile (timer probe, goal 100 ms), then how long the queued pushes take against the
// stand-in server on the loopback; and 20,000 received service lines merged, half of them known (goal 3 s).
// Floors: the same rows written by bare sqlite3; for the import, also the workbook's passwords hashed by bare
// libsodium on as many threads as the process has cores, its own cost on a loaded machine.
//   ./build-bench/bench/bench_import_abonnes
#include <sodium.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "secteurs/abonnements/import_abonnes_service.h"
#include "secteurs/abonnements/transfert_abonnes_service.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kAbonnesBIA = 1000;
constexpr int kServicesBIA = 12;
constexpr int kLignesRecuesBIA = 20000;

// The rows as the reader gives them; every fourth subscriber with a password, as a filled template.
QVariantList classeurBIA() {
  QVariantList rows;
  for (int i = 0; i < kAbonnesBIA; ++i)
    rows << QVariantMap{
        {QStringLiteral("nom"), QStringLiteral("Abonné %1").arg(i)},
        {QStringLiteral("categorie"), QStringLiteral("Société")},
        {QStringLiteral("telephone"), QStringLiteral("+243810000%1").arg(i, 3, 10, QLatin1Char('0'))},
        {QStringLiteral("adresse"), QStringLiteral("Gombe")},
        {QStringLiteral("email"), QString()},
        {QStringLiteral("nombre_prestation"), QString::number(kServicesBIA)},
        {QStringLiteral("cout_unit_prestation"), QStringLiteral("15")},
        {QStringLiteral("devise"), QStringLiteral("USD")},
        {QStringLiteral("password"), i % 4 == 0 ? QStringLiteral("1234") : QString()}};
  return rows;
}

// The same subscribers and lines by bare sqlite3, each insert by itself (no transaction), as the import.
double plancherImportBIA(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* a = nullptr;
  sqlite3_stmt* p = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO abonnes_service (nom, idm, id_suc, iu, status, etat) VALUES (?, 'M1', 'S9', ?, "
      "'0', 'no')",
      -1, &a, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO prestation_abonnes (iu_client, idm, id_suc, iu, montant, devise, status, "
                     "status_paie, etat) VALUES (?, 'M1', 'S9', ?, 15, 'USD', '0', 'pending', 'no')",
                     -1, &p, nullptr);
  long long n = 0;
  for (int i = 0; i < kAbonnesBIA; ++i) {
    const std::string iu = std::string("N").append(std::to_string(n++));
    sqlite3_bind_text(a, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(a);
    sqlite3_reset(a);
    for (int k = 0; k < kServicesBIA; ++k) {
      const std::string l = std::string("N").append(std::to_string(n++));
      sqlite3_bind_text(p, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(p, 2, l.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(p);
      sqlite3_reset(p);
    }
  }
  sqlite3_finalize(a);
  sqlite3_finalize(p);
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

// The workbook's passwords hashed as the login hashes one (Argon2id, INTERACTIVE), `fils` threads
// taking the next one in turn, nothing else.
double plancherHachageBIA(int motsDePasse, int fils) {
  if (sodium_init() < 0) return 0;
  std::atomic<int> suivant{0};
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::thread> equipe;
  for (int f = 0; f < fils; ++f)
    equipe.emplace_back([&] {
      char hache[crypto_pwhash_STRBYTES];
      while (suivant++ < motsDePasse)
        if (crypto_pwhash_str(hache, "1234", 4, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
          std::fprintf(stderr, "hachage impossible (mémoire)\n");
    });
  for (std::thread& t : equipe) t.join();
  return msDepuisBench(t0);
}

// The process's processor time (every thread, user and system), to tell waiting from work.
double msProcesseurBIA() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Half of the received lines already on the device (same iu, firm and branch).
void preparerFusionBIA(ServeurEssai* serveur, const QString& chemin) {
  QList<QJsonObject> recues;
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO prestation_abonnes (iu, iu_client, idm, id_suc, montant, devise, status, "
      "status_paie, date_operation, etat) VALUES (?, 'A1', 'M1', 'S1', 10, 'USD', '0', 'pending', "
      "'2026-12-01', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesRecuesBIA; ++i) {
    const QString iu = QStringLiteral("R%1").arg(i);
    recues << QJsonObject{{QStringLiteral("id"), i + 1},
                          {QStringLiteral("iu"), iu},
                          {QStringLiteral("iu_client"), QStringLiteral("A1")},
                          {QStringLiteral("nom_client"), QStringLiteral("Zoé")},
                          {QStringLiteral("montant"), 12.5},
                          {QStringLiteral("devise"), QStringLiteral("USD")},
                          {QStringLiteral("status"), QStringLiteral("0")},
                          {QStringLiteral("status_paie"), QStringLiteral("pending")},
                          {QStringLiteral("date_operation"), QStringLiteral("2026-12-02")},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("id_suc"), QStringLiteral("S1")}};
    if (i % 2 == 0) {
      const std::string b = iu.toStdString();
      sqlite3_bind_text(st, 1, b.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
  import_essai::deposer(*serveur, QStringLiteral("prestation_abonnes"), recues);
}

// Until every row written is acknowledged by the stand-in (at most 10 minutes).
QCoro::Task<> attendreEnvoisBIA(Executor& db) {
  const auto t0 = std::chrono::steady_clock::now();
  for (;;) {
    const Rows reste = db.rawQuery(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM abonnes_service WHERE etat = 'no') + (SELECT COUNT(*) FROM "
        "prestation_abonnes WHERE etat = 'no') AS n"));
    if (reste.value(0).value(QStringLiteral("n")).toInt() == 0 || msDepuisBench(t0) > 600000) break;
    co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(100));
  }
}

// One round: the passwords hashed alone, then the workbook imported into `branche`, back to back so
// that both see the same machine.
struct TourBIA {
  double hachage = 0, cpuHachage = 0, import = 0, cpuImport = 0;
  qint64 pause = 0;
  importAbonnes::Resultat r;
};

QCoro::Task<TourBIA> tourBIA(const QVariantList& rows, int motsDePasse, QString branche) {
  TourBIA t;
  double cpu0 = msProcesseurBIA();
  t.hachage = plancherHachageBIA(motsDePasse, QThread::idealThreadCount());
  t.cpuHachage = msProcesseurBIA() - cpu0;
  // The probe: the longest wait between two ticks of a 10 ms timer of the interface thread.
  GuetteurPauseBench sonde(10);
  cpu0 = msProcesseurBIA();
  const auto t0 = std::chrono::steady_clock::now();
  t.r = co_await importAbonnes::insertAbonnesBulk(rows, branche);
  t.import = msDepuisBench(t0);
  t.cpuImport = msProcesseurBIA() - cpu0;
  sonde.arreter();
  t.pause = sonde.max();
  co_return t;
}

QCoro::Task<> mesurerBIA(int& code, ServeurEssai* serveur) {
  co_await DatabaseService::instance().database();
  const QString chemin = DatabaseService::instance().cheminFichier();
  const QVariantList rows = classeurBIA();
  int motsDePasse = 0;
  for (const QVariant& v : rows)
    motsDePasse += v.toMap().value(QStringLiteral("password")).toString().isEmpty() ? 0 : 1;
  Executor* db = co_await DatabaseService::instance().database();
  // The hashing is most of the import, and a loaded machine gives the process its two cores only part
  // of the time: a floor timed at another moment than the import would compare two loads. Each round
  // times both back to back, the pushes of the one before settled; the goal takes the median ratio.
  constexpr int kToursBIA = 3;
  std::vector<TourBIA> tours;
  std::vector<double> ratios, imports;
  double msEnvois = 0;
  for (int k = 0; k < kToursBIA; ++k) {
    // (GCC 12 mishandles co_await in an expression holding a conditional.)
    const QString branche = k == 0 ? QStringLiteral("S1") : QStringLiteral("T%1").arg(k);
    const TourBIA tour = co_await tourBIA(rows, motsDePasse, branche);
    tours.push_back(tour);
    ratios.push_back(tours.back().import / tours.back().hachage);
    imports.push_back(tours.back().import);
    const auto t0 = std::chrono::steady_clock::now();
    co_await attendreEnvoisBIA(*db);
    if (k == 0) msEnvois = msDepuisBench(t0);
  }
  const importAbonnes::Resultat r = tours.front().r;
  qint64 pauseImport = 0;
  bool complets = true;
  for (const TourBIA& t : tours) {
    pauseImport = std::max(pauseImport, t.pause);
    complets = complets && t.r.abonnes == kAbonnesBIA && t.r.prestations == kAbonnesBIA * kServicesBIA;
  }
  const double plancher = plancherImportBIA(chemin);

  preparerFusionBIA(serveur, chemin);
  auto t0 = std::chrono::steady_clock::now();
  bool fusionOk = true;
  try {
    co_await transfertAbonnes::_importTable(
        QStringLiteral("S1"), QStringLiteral("M1"), QStringLiteral("prestation_abonnes"),
        QStringLiteral("prestation_abonnes"), abonnes::kRecupererPrestations);
  } catch (const std::exception& e) {
    std::printf("fusion en échec : %s\n", e.what());
    fusionOk = false;
  }
  const double msFusion = msDepuisBench(t0);
  const Rows recues =
      db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM prestation_abonnes WHERE iu LIKE 'R%'"));
  const int fusionnees = recues.value(0).value(QStringLiteral("n")).toInt();

  // The same workbook without passwords, into another branch: the writes alone.
  QVariantList sansMdp = rows;
  for (QVariant& v : sansMdp) {
    QVariantMap m = v.toMap();
    m.insert(QStringLiteral("password"), QString());
    v = m;
  }
  t0 = std::chrono::steady_clock::now();
  co_await importAbonnes::insertAbonnesBulk(sansMdp, QStringLiteral("S2"));
  const double msSansMdp = msDepuisBench(t0);

  // Each password is hashed as the login checks it, and that hash is not weakened for an import:
  // where hashing them alone on these cores passes 10 s, the goal is a ratio to it.
  const double msImport = medianeBench(imports), ratio = medianeBench(ratios);
  const bool importOk = msImport < 10000 || ratio <= 1.15;
  std::printf(
      "import local de %d abonnés et %d prestations : médiane de %d tours %.0f ms, %.2fx le hachage seul du "
      "même "
      "tour (objectif 10 000 ms, ou 1,15x) %s, plancher sqlite3 nu %.0f ms, plus longue pause du fil de "
      "l'interface %lld ms (objectif 100 ms)\n",
      r.abonnes, r.prestations, kToursBIA, msImport, ratio, importOk ? "OK" : "MANQUÉ", plancher,
      static_cast<long long>(pauseImport));
  // On a shared machine the two cores are not always ours: the processor time tells the work apart.
  for (const TourBIA& t : tours)
    std::printf(
        "    tour : hachage seul des %d mots de passe (libsodium nu, %d fils) %.0f ms, import %.0f ms, %.2fx "
        "; "
        "processeur : import %.0f ms (%.2f cœur en moyenne), hachage seul %.0f ms (%.2f cœur), import "
        "%.2fx\n",
        motsDePasse, QThread::idealThreadCount(), t.hachage, t.import, t.import / t.hachage, t.cpuImport,
        t.cpuImport / t.import, t.cpuHachage, t.cpuHachage / t.hachage, t.cpuImport / t.cpuHachage);
  std::printf("le même classeur sans mot de passe (écritures seules) : %.0f ms\n", msSansMdp);
  std::printf("envois en file au serveur d'essai en boucle locale : %.0f ms\n", msEnvois);
  std::printf(
      "fusion de %d lignes reçues dont la moitié connues : %.0f ms (objectif 3 000 ms), %d lignes au poste\n",
      kLignesRecuesBIA, msFusion, fusionnees);
  code = complets && importOk && pauseImport < 100 && fusionOk && fusionnees == kLignesRecuesBIA &&
                 msFusion < 3000
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}});
  baseMigreeBench();
  ServeurEssai* s = &banc.serveur;
  return executerMesureBench(
      app, [s](int& c) { return mesurerBIA(c, s); }, QStringLiteral("bench_import_abonnes"));
}
