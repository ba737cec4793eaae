// The serving post's cashier while the shop's other tills write through the local service: the
// cashier sells a product every 50 ms (a basket line and its stock, on the UI thread, as the till's
// screen does) while 50 clients send 4 stock recomputations each (both routes) for a product of
// 150 000 sale lines, 5 then 50 clients send 40 and 60 basket-line notices each, and 30 clients send
// 50 school-fee payments each. Prints the cashier's longest write and the UI thread's longest pause,
// both whole and net of the thread's waits for a processor (the part of the write blocked on a lock
// or the disk apart, with its time in the disk's calls), the disk syncs made on the UI thread, and the
// cashier's refused writes, beside the same cashier with no client. Exits non-zero when a net write or a net
// pause reaches 50 ms, or a cashier's write is refused.
#include <sqlite3.h>
#ifdef __linux__
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "appairage_bench.h"
#include "charge_serveur_bench.h"

#include <functional>
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "stock/ecriture_stock.h"
#include "succursales/server_api.h"

namespace {
// The disk syncs SQLite made on the UI thread (the thread that runs main): how many, the longest, and
// how many went to the journal rather than the database file; and the UI thread's time in the disk's
// calls (touched by that thread only), to tell what held its longest write.
struct SyncsCRL {
  std::atomic<int> n{0}, journal{0};
  std::atomic<long long> plusLongueNs{0};
  long long syncNs = 0, lectureNs = 0, ecritureNs = 0;
  void remettre() {
    n = 0;
    journal = 0;
    plusLongueNs = 0;
  }
};
SyncsCRL& syncsCRL() {
  static SyncsCRL s;
  return s;
}
}  // namespace

#ifdef __linux__
namespace {
using SyncCRL = int (*)(int);
SyncCRL syncReelleCRL(const char* nom) { return reinterpret_cast<SyncCRL>(dlsym(RTLD_NEXT, nom)); }

bool filInterfaceCRL() { return syscall(SYS_gettid) == getpid(); }

long long nsDepuisCRL(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
}

int syncCompteCRL(SyncCRL reelle, int fd) {
  if (!filInterfaceCRL()) return reelle(fd);
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = reelle(fd);
  const long long ns = nsDepuisCRL(t0);
  SyncsCRL& s = syncsCRL();
  s.syncNs += ns;
  ++s.n;
  char lien[64], cible[512];
  std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
  const ssize_t l = readlink(lien, cible, sizeof cible - 1);
  if (l > 4 && std::string_view(cible, size_t(l)).ends_with("-wal")) ++s.journal;
  long long avant = s.plusLongueNs;
  while (ns > avant && !s.plusLongueNs.compare_exchange_weak(avant, ns)) {
  }
  return rc;
}
}  // namespace

// SQLite's calls reach these before the C library's: the benchmark sees every sync it asks for.
extern "C" int fdatasync(int fd) {
  static const SyncCRL reelle = syncReelleCRL("fdatasync");
  return syncCompteCRL(reelle, fd);
}
extern "C" int fsync(int fd) {
  static const SyncCRL reelle = syncReelleCRL("fsync");
  return syncCompteCRL(reelle, fd);
}
extern "C" ssize_t pread64(int fd, void* tampon, size_t n, off64_t position) {
  using Lire = ssize_t (*)(int, void*, size_t, off64_t);
  static const auto reelle = reinterpret_cast<Lire>(dlsym(RTLD_NEXT, "pread64"));
  if (!filInterfaceCRL()) return reelle(fd, tampon, n, position);
  const auto t0 = std::chrono::steady_clock::now();
  const ssize_t rc = reelle(fd, tampon, n, position);
  syncsCRL().lectureNs += nsDepuisCRL(t0);
  return rc;
}
extern "C" ssize_t pwrite64(int fd, const void* tampon, size_t n, off64_t position) {
  using Ecrire = ssize_t (*)(int, const void*, size_t, off64_t);
  static const auto reelle = reinterpret_cast<Ecrire>(dlsym(RTLD_NEXT, "pwrite64"));
  if (!filInterfaceCRL()) return reelle(fd, tampon, n, position);
  const auto t0 = std::chrono::steady_clock::now();
  const ssize_t rc = reelle(fd, tampon, n, position);
  syncsCRL().ecritureNs += nsDepuisCRL(t0);
  return rc;
}
#endif

namespace {
constexpr int kLignesLourdCRL = 150000;
constexpr double kObjectifCRL = 50;

// Product 1 (barcode 600000000) sold 150 000 times; product 2, the cashier's, with a large opening
// balance; both with their opening balance in the journal.
void remplirCRL(const char* chemin) {
  remplirProduitsLocauxBench(chemin, 2);
  sqlite3* db = ouvrirPourRemplir(chemin);
  exec(db,
       "INSERT INTO entre_sorties (barcode, idm, id_suc, operation, qte, status) VALUES "
       "('600000000', 'M1', 'S1', 'Report initial', 100000000, '0'), "
       "('600000001', 'M1', 'S1', 'Report initial', 100000000, '0')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, barcode, qte, pa, pv, tot_pa, tot_pv, devise, idm, "
      "id_suc, status, etat, date_operation) VALUES ('Produit numéro 0', '1', '600000000', 1, "
      "100, 150, 100, 150, 'USD', 'M1', 'S1', '0', 'ok', '2026-12-15')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesLourdCRL; ++i) {
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  terminerRemplissage(db);
}

// Each client is a till of its own, paired with the post.
std::vector<QByteArray>& jetonsCRL() {
  static std::vector<QByteArray> j;
  return j;
}

// One POST of a body from client c's thread, with its pairing token (0 when no answer came).
int postCRL(int port, const QByteArray& chemin, const QByteArray& corps, int c) {
  const QString depuis = QStringLiteral("127.0.0.%1").arg(10 + c % 200);
  QTcpSocket s;
  if (!s.bind(QHostAddress(depuis), 0)) return 0;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  s.write("POST " + chemin + " HTTP/1.1\r\nHost: a\r\nAuthorization: Bearer " + jetonsCRL().at(size_t(c)) +
          "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(corps.size()) +
          "\r\nConnection: close\r\n\r\n" + corps);
  QByteArray recu;
  while (s.waitForReadyRead(180000)) recu += s.readAll();
  recu += s.readAll();
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}

// One wrong pairing code sent from an address no terminal uses (status of the answer).
int devinerCRL(int port) {
  QTcpSocket s;
  if (!s.bind(QHostAddress(QStringLiteral("127.0.0.250")), 0)) return 0;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(10000)) return 0;
  const QByteArray corps = R"({"code":"000000","nom":"devineur"})";
  s.write("POST /appairer HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: " +
          QByteArray::number(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps);
  QByteArray recu;
  while (s.waitForReadyRead(10000)) recu += s.readAll();
  recu += s.readAll();
  return recu.startsWith("HTTP/1.1 ") ? recu.mid(9, 3).toInt() : 0;
}

QByteArray paiementCRL(int c, int i) {
  char corps[512];
  std::snprintf(corps, sizeof corps,
                "{\"produit\":\"Frais Scolaire\",\"id_produit\":\"FRSC\",\"mois\":\"12\",\"annee\":\"2026\","
                "\"iu\":\"crl%02d%04d\",\"facture\":\"FS%02d%04d\",\"id_categorie\":\"FRSC\",\"qte\":1,"
                "\"pa\":0,\"pv\":10,\"date_operation\":\"2026-12-17\",\"idm\":\"M1\",\"id_suc\":\"S1\","
                "\"status\":0,\"tot_pa\":0,\"tot_pv\":10,\"devise\":\"USD\",\"operation\":\"2026-2027\","
                "\"barcode\":\"2601%08d\",\"nature\":\"PAIEMENT FRAIS\"}",
                c, i, c, i, c * 100 + i % 100);
  return QByteArray(corps);
}

// This thread's time on a processor and waiting for one, in ms (Linux's schedstat; 0 elsewhere).
struct TempsFilCRL {
  double processeur = 0, attente = 0;
};
TempsFilCRL tempsFilCRL() {
  QFile f(QStringLiteral("/proc/thread-self/schedstat"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> champs = f.readAll().split(' ');
  return {champs.value(0).toDouble() / 1e6, champs.value(1).toDouble() / 1e6};
}

// One cashier's write: whole, its wait for a processor, and the rest of the time it was not running
// (a lock the terminals hold, the disk).
struct EcritureCRL {
  double ms = 0, attenteProcesseur = 0, bloquee = 0;
  double syncMs = 0, lectureMs = 0, ecritureMs = 0;  // in the disk's calls
  double nette() const { return ms - attenteProcesseur; }
};

struct MesureCRL {
  EcritureCRL ecriture;   // the cashier's longest write net of its wait for a processor
  double ecritureMs = 0;  // the longest whole
  int ecritures = 0, refusees = 0;
  PausesCharge p;
  int ok = 0, autres = 0;
  int syncs = 0, syncsJournal = 0;
  double syncPlusLongueMs = 0;
};

// The cashier's sale: one basket line of product 2 and its stock, in one transaction.
void vendreCRL(int n) {
  EcritureStock::executer(QStringLiteral("ventes"), QStringLiteral("600000001"), QStringLiteral("S1"),
                          QStringLiteral("M1"), [n](Executor& t) {
                            t.insert(QStringLiteral("ventes"),
                                     {{QStringLiteral("produit"), QStringLiteral("Produit numéro 1")},
                                      {QStringLiteral("id_produit"), QStringLiteral("2")},
                                      {QStringLiteral("barcode"), QStringLiteral("600000001")},
                                      {QStringLiteral("qte"), 1},
                                      {QStringLiteral("pv"), 150},
                                      {QStringLiteral("tot_pv"), 150},
                                      {QStringLiteral("idm"), QStringLiteral("M1")},
                                      {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                      {QStringLiteral("status"), 3},
                                      {QStringLiteral("facture"), QStringLiteral("CAISSE%1").arg(n)}});
                          });
}

// `clients` threads each send what `requete(client, i)` gives `requetes` times (status of the answer),
// while the cashier sells every 50 ms and the UI thread ticks a 1 ms timer. No client: 2 s of the
// cashier alone.
MesureCRL mesurerCRL(int clients, int requetes, const std::function<int(int, int)>& requete) {
  MesureCRL m;
  std::atomic<int> ok{0}, autres{0}, finis{0};
  std::vector<std::thread> fils;
  for (int c = 0; c < clients; ++c) {
    try {
      fils.emplace_back([&, c] {
        for (int i = 0; i < requetes; ++i) (requete(c, i) == 200 ? ok : autres)++;
        ++finis;
      });
    } catch (const std::system_error&) {
      autres += requetes;
      ++finis;
    }
  }
  QEventLoop boucle;
  QElapsedTimer total;
  total.start();
  m.p.debut();
  syncsCRL().remettre();
  QTimer tic;
  tic.setInterval(1);
  QObject::connect(&tic, &QTimer::timeout, [&] {
    m.p.tic();
    if (clients > 0 ? finis == clients : total.elapsed() > 2000) boucle.quit();
  });
  QTimer caisse;
  caisse.setInterval(50);
  QObject::connect(&caisse, &QTimer::timeout, [&] {
    const TempsFilCRL avant = tempsFilCRL();
    const SyncsCRL& disque = syncsCRL();
    const long long syncAvant = disque.syncNs, lectureAvant = disque.lectureNs,
                    ecritureAvant = disque.ecritureNs;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      vendreCRL(m.ecritures);
    } catch (const std::exception& e) {
      if (m.refusees++ == 0) std::printf("  écriture de la caisse refusée : %s\n", e.what());
    }
    ++m.ecritures;
    const TempsFilCRL apres = tempsFilCRL();
    EcritureCRL e;
    e.ms = msDepuisBench(t0);
    e.attenteProcesseur = apres.attente - avant.attente;
    e.bloquee = std::max(0.0, e.ms - e.attenteProcesseur - (apres.processeur - avant.processeur));
    e.syncMs = double(disque.syncNs - syncAvant) / 1e6;
    e.lectureMs = double(disque.lectureNs - lectureAvant) / 1e6;
    e.ecritureMs = double(disque.ecritureNs - ecritureAvant) / 1e6;
    m.ecritureMs = std::max(m.ecritureMs, e.ms);
    if (e.nette() > m.ecriture.nette()) m.ecriture = e;
    // The write is the cashier's, not a pause of the screen's own making.
    m.p.depuis.restart();
    m.p.attente = attenteProcesseurMs();
  });
  tic.start();
  caisse.start();
  boucle.exec();
  for (std::thread& f : fils) f.join();
  m.syncs = syncsCRL().n;
  m.syncsJournal = syncsCRL().journal;
  m.syncPlusLongueMs = double(syncsCRL().plusLongueNs) / 1e6;
  m.ok = ok;
  m.autres = autres;
  return m;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  donneesBench(dossier,
               {{"idm", "M1"}, {"idsuc", "S1"}, {"annee", "2026-2027"}, {"auto_sync_active", "non"}});
  remplirCRL(baseMigreeBench().toUtf8().constData());
  return executerMesureBench(
      app,
      [](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        routesRegistreReseau::enregistrer();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        const int port = serverApi::port();
        for (int c = 0; c < 50; ++c)
          jetonsCRL().push_back(appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        const auto recalcul = [&](const char* route) {
          return [&, route](int c, int) {
            return postCRL(port, QByteArray(route) + "/1/10.0/1000.0/1500.0", {}, c);
          };
        };
        const auto lignes = [&](int c, int i) {
          return postCRL(port,
                         "/actualiserStock/1/10.0/1000.0/1500.0?iu=crl-" + QByteArray::number(c) + '-' +
                             QByteArray::number(i) + "&ligne=1",
                         {}, c);
        };
        const auto paiements = [&](int c, int i) { return postCRL(port, "/ventes", paiementCRL(c, i), c); };
        // Four threads of one guesser, each at 500 tries a second: 2 000 wrong codes a second in all.
        const auto devineur = [&](int, int i) {
          thread_local std::chrono::steady_clock::time_point debut;
          if (i == 0) debut = std::chrono::steady_clock::now();
          std::this_thread::sleep_until(debut + std::chrono::microseconds(2000) * i);
          return devinerCRL(port);
        };
        const struct {
          const char* nom;
          int clients, requetes;
          std::function<int(int, int)> requete;
        } charges[] = {
            {"caisse seule", 0, 0, {}},
            {"50 x 4 POST /actualiserStock (150 000 lignes)", 50, 4, recalcul("/actualiserStock")},
            {"50 x 4 POST /produits/updateStock (150 000 lignes)", 50, 4, recalcul("/produits/updateStock")},
            {"5 x 40 lignes de panier", 5, 40, lignes},
            {"50 x 60 lignes de panier", 50, 60, lignes},
            {"30 x 50 paiements POST /ventes", 30, 50, paiements},
            {"un devineur, 2 000 codes d'appairage faux par seconde (3 s)", 4, 1500, devineur},
        };
        code = 0;
        for (const auto& c : charges) {
          const MesureCRL m = mesurerCRL(c.clients, c.requetes, c.requete);
          const bool rate =
              m.ecriture.nette() >= kObjectifCRL || m.p.nettesMs >= kObjectifCRL || m.refusees > 0;
          std::printf(
              "%-52s écriture de la caisse la plus longue %7.1f ms hors attente d'un processeur (%.1f ms "
              "bloquée sur un verrou ou le disque, dont %.1f ms de synchronisation, %.1f ms de lecture et "
              "%.1f ms d'écriture du disque ; entière %.1f ms, la plus longue entière %.1f ms ; %d "
              "écritures, %d refusées), pause de l'interface %7.1f ms, %7.1f ms hors attente d'un "
              "processeur, "
              "objectif < %.0f ms %s ; %d réponses 200, %d autres ; synchronisations du disque sur le fil de "
              "l'interface : %d (%d du journal), la plus longue %.1f ms\n",
              c.nom, m.ecriture.nette(), m.ecriture.bloquee, m.ecriture.syncMs, m.ecriture.lectureMs,
              m.ecriture.ecritureMs, m.ecriture.ms, m.ecritureMs, m.ecritures, m.refusees, m.p.pauseMs,
              m.p.nettesMs, kObjectifCRL, rate ? "MANQUÉ" : "OK", m.ok, m.autres, m.syncs, m.syncsJournal,
              m.syncPlusLongueMs);
          if (rate) code = 1;
        }
        serverApi::stopServer();
      },
      QStringLiteral("bench_caisse_reseau_local"));
}
