// The bus-hire registers on a large branch: 2,000 buses and 20,000 client firms. Goals: the bus
// registry opened up to its drawn list under 50 ms; each keystroke's client suggestions of the hire
// form under 50 ms. Floors: the same rows read by bare sqlite3 (one prepared statement, every value
// read).
//   ./build-bench/bench/bench_location_bus
#include <sqlite3.h>

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/bus_screen.h"
#include "secteurs/transport/location_bus_donnees.h"

namespace {
constexpr int kBusBLB = 2000;
constexpr int kClientsBLB = 20000;

void remplirBLB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO bus (immatriculation, marque, modele, idm, id_suc, iu, nb_places, status, etat) "
      "VALUES (?, ?, ?, 'M1', 'S1', ?, ?, ?, 'oui')",
      -1, &st, nullptr);
  const char* marques[] = {"Toyota", "Isuzu", "Hino", "Mercedes", "Nissan"};
  for (int i = 0; i < kBusBLB; ++i) {
    std::string plaque = "KIN-";
    plaque += std::to_string(10000 + i * 7 % 9000);
    plaque += '-';
    plaque += std::to_string(i);
    std::string iu = "B";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, plaque.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, marques[i % 5], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, i % 3 ? "Coaster" : "", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 5, 18 + i % 40);
    sqlite3_bind_text(st, 6, i % 50 ? "0" : "1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO clients (client, tel, idm, id_suc, iu, status) VALUES (?, '0810000000', 'M1', 'S1', ?, ?)",
      -1, &st, nullptr);
  const char* mots[] = {"Transports", "Mines", "Brasserie", "Société", "Agence", "Groupe", "Hôtel", "Banque"};
  for (int i = 0; i < kClientsBLB; ++i) {
    const std::string nom =
        std::string(mots[i % 8]) + " " + mots[(i / 8) % 8] + " Kinshasa " + std::to_string(i);
    std::string iu = "C";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 40 ? "0" : "1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Every row and value of a statement read by bare sqlite3 on a connection kept open (its pages
// cached, as the service's are); gives the time and the row count.
std::pair<double, int> nuBLB(sqlite3* db, const char* sql, const std::string& param = {}) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (!param.empty()) sqlite3_bind_text(st, 1, param.c_str(), -1, SQLITE_TRANSIENT);
  int n = 0;
  std::size_t octets = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) octets += std::size_t(sqlite3_column_bytes(st, c));
    ++n;
  }
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  if (octets == 0 && n > 0) std::abort();
  return {ms, n};
}

QCoro::Task<> mesurerBLB(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);

  // The registry: opened, loaded, filtered and drawn; median of five openings.
  std::vector<double> ouvertures;
  int affiches = 0;
  for (int passe = 0; passe < 5; ++passe) {
    const auto t0 = std::chrono::steady_clock::now();
    auto* ecran = new BusScreen;
    ecran->resize(430, 820);
    ecran->show();
    while (ecran->chargement()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    ecran->vue()->viewport()->repaint();
    QCoreApplication::processEvents();
    ouvertures.push_back(msDepuisBench(t0));
    affiches = int(ecran->affiches().size());
    delete ecran;
  }
  const double registre = medianeBench(ouvertures);
  nuBLB(nu, "SELECT * FROM bus");  // warms its cache
  const std::pair<double, int> lu =
      nuBLB(nu,
            "SELECT * FROM bus WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' "
            "ORDER BY immatriculation COLLATE NOCASE ASC");
  const double registreNu = lu.first;
  const int nBus = lu.second;

  // Each keystroke of a client name asks for the suggestions of the text typed so far.
  auto donnees =
      LocationBusDonnees::creer(QStringLiteral("non"), {QStringLiteral("M1"), QStringLiteral("S1")});
  const QString saisie = QStringLiteral("Mines Hôtel Kinshasa 1");
  std::vector<double> frappes, nus;
  int trouves = 0;
  for (int k = 1; k <= saisie.size(); ++k) {
    const QString q = saisie.left(k);
    const auto t0 = std::chrono::steady_clock::now();
    const QStringList s = co_await donnees->chercherClients(q);
    frappes.push_back(msDepuisBench(t0));
    trouves = int(s.size());
    std::string motif = "%";
    motif += q.toStdString();
    motif += '%';
    nus.push_back(nuBLB(nu,
                        "SELECT client FROM clients WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' AND "
                        "client LIKE ? ORDER BY id",
                        motif)
                      .first);
  }
  sqlite3_close(nu);
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  const double pireNu = *std::max_element(nus.begin(), nus.end());

  const bool okRegistre = registre < 50 && affiches == nBus;
  const bool okClients = pire < 50;
  std::printf("Location de bus : %d bus (%d vivants), %d clients\n", kBusBLB, nBus, kClientsBLB);
  lignePlancherBench(46, "registre des bus ouvert jusqu'à la liste", registre, registreNu, 50, okRegistre);
  lignePlancherBench(46, "suggestions de clients, pire frappe", pire, pireNu, 50, okClients);
  std::printf("(dernière frappe : %d suggestion(s))\n", trouves);
  code = okRegistre && okClients ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::OffscreenParDefaut,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"internet_only", "non"}, {"auto_sync_active", "non"}},
      {.remplir = remplirBLB, .dureeDite = false}, mesurerBLB, QStringLiteral("bench_location_bus"));
}
