// A large savings-card branch: 5,000 members, 15,000 cards and 400,000 operations, beside another
// branch of the firm as noise. Times the home's figures (getStats), a member search for "ka" and one
// card's balance through the savings-card service, each beside the bare SQL of the same statement.
// Exits non-zero when a median reaches its goal: 300 ms, 100 ms, 5 ms.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"

namespace {
// Three cards for each of 5,000 members make 15,000 cards. Dividing 400,000 operations among them
// gives 26 or 27 per card in the measured branch.
constexpr int kMembresEB = 5000;
constexpr int kCartesParMembreEB = 3;
constexpr int kOperationsEB = 400000;
// An odd count, so the sorted times have one middle value.
constexpr int kPassesEB = 21;
constexpr double kObjectifStatsEB = 300, kObjectifRechercheEB = 100, kObjectifSoldeEB = 5;

const char* const kSyllabesEB[] = {"ka", "bo", "mu", "ke", "zo", "la", "ngo", "ti", "sa", "lu"};

// Fills one branch. Its code prefixes each generated identifier, as in S1M0 and S2M0, so two
// branches filled with the same counters do not collide.
void remplirBrancheEB(sqlite3* db, const std::string& suc, int operations) {
  sqlite3_stmt* m = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO membres_epargnes_cartes (nom, prenom, telephone, iu, idm, id_suc, status, user) "
      "VALUES (?, ?, ?, ?, 'M1', ?, ?, 'agent@exemple.cd')",
      -1, &m, nullptr);
  sqlite3_stmt* c = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO cartes_membres (iu_membre, date_operation, mise, devise, numero, iu, idm, id_suc, "
      "status_retrait) VALUES (?, '2025-03-01', 500, ?, ?, ?, 'M1', ?, ?)",
      -1, &c, nullptr);
  for (int i = 0; i < kMembresEB; ++i) {
    // The three decimal digits of i pick the syllables, lowest first: member 123 becomes "ke" +
    // "mu" + "bo". Names repeat every 1,000 members, so five members share each one.
    const std::string nom =
        std::string(kSyllabesEB[i % 10]) + kSyllabesEB[(i / 10) % 10] + kSyllabesEB[(i / 100) % 10];
    const std::string iu = suc + "M" + std::to_string(i), tel = "099" + std::to_string(1000000 + i);
    sqlite3_bind_text(m, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 2, kSyllabesEB[(i / 7) % 10], -1, SQLITE_STATIC);
    sqlite3_bind_text(m, 3, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 5, suc.c_str(), -1, SQLITE_TRANSIENT);
    // One member in fifty gets status 1, which leaves 4,900 live out of 5,000. The check at the
    // end of mesurerEB expects that figure.
    sqlite3_bind_text(m, 6, i % 50 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(m);
    sqlite3_reset(m);
    for (int k = 0; k < kCartesParMembreEB; ++k) {
      // Cards are numbered across members, so card n belongs to member n / 3. The operations loop
      // relies on this division to find the owner again, so both must change together.
      const int n = i * kCartesParMembreEB + k;
      const std::string iuc = suc + "C" + std::to_string(n), num = std::to_string(n);
      sqlite3_bind_text(c, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
      // A quarter of the cards are in USD. The operations apply the same test to the card number,
      // which keeps an operation in the currency of its card.
      sqlite3_bind_text(c, 2, n % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
      sqlite3_bind_text(c, 3, num.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(c, 4, iuc.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(c, 5, suc.c_str(), -1, SQLITE_TRANSIENT);
      // One card in five is already paid out, leaving 12,000 of the 15,000 in progress.
      sqlite3_bind_text(c, 6, n % 5 == 0 ? "fait" : "en cours", -1, SQLITE_STATIC);
      sqlite3_step(c);
      sqlite3_reset(c);
    }
  }
  sqlite3_finalize(m);
  sqlite3_finalize(c);
  sqlite3_stmt* o = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_epargne_carte (date_operation, montant, devise, mise, nombre_case, "
      "iu_carte, iu_membre, operation, iu, idm, id_suc, user, status) VALUES (?, ?, ?, 500, ?, ?, ?, "
      "?, ?, 'M1', ?, 'agent@exemple.cd', ?)",
      -1, &o, nullptr);
  const int cartes = kMembresEB * kCartesParMembreEB;
  for (int i = 0; i < operations; ++i) {
    // Operations are dealt in rounds: each card gets its first one before any gets a second.
    // Operation 15,000 is card 0 again, with rang 1. The rows of one card are thus spread through
    // the table instead of lying together.
    const int carte = i % cartes, rang = i / cartes;
    const std::string iuc = suc + "C" + std::to_string(carte), iu = suc + "O" + std::to_string(i);
    const std::string iuMembre = suc + "M" + std::to_string(carte / kCartesParMembreEB);
    char date[16];
    // The text takes ten characters and its terminator, within the 16 bytes. The month follows the
    // round and wraps after twelve, so round 12 is dated January 2025 again.
    std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + rang % 12, 1 + i % 28);
    // Each card starts with its purchase, then one fee, then deposits only. No withdrawal is
    // generated, so the withdrawal sums in the queries come to zero.
    const char* genre = rang == 0 ? "carte" : rang == 1 ? "frais" : "depot";
    sqlite3_bind_text(o, 1, date, -1, SQLITE_TRANSIENT);
    // A deposit is worth 500 for each box filled, and nombre_case uses the same i % 3 term: i = 2
    // gives 1,500 for 3 boxes.
    sqlite3_bind_double(o, 2, rang == 0 ? 1000 : rang == 1 ? 500 : 500.0 * (1 + i % 3));
    sqlite3_bind_text(o, 3, carte % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_int(o, 4, rang < 2 ? rang : 1 + i % 3);
    sqlite3_bind_text(o, 5, iuc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 6, iuMembre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 7, genre, -1, SQLITE_STATIC);
    sqlite3_bind_text(o, 8, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 9, suc.c_str(), -1, SQLITE_TRANSIENT);
    // One operation in 97 is marked with status 1, so the sums have rows to leave out.
    sqlite3_bind_text(o, 10, i % 97 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(o);
    sqlite3_reset(o);
  }
  sqlite3_finalize(o);
}

// Three statements in one string, parted by "; " with none after the last. plancherStatsEB cuts at
// that separator, so it must not appear inside a statement. TOTAL gives 0.0 where SUM would give
// null on no rows, which keeps the subtraction valid for a currency without withdrawals.
const std::string kPlancherStatsEB =
    "SELECT COUNT(*) FROM membres_epargnes_cartes WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0'; "
    "SELECT COUNT(*), TOTAL(status_retrait = 'en cours') FROM cartes_membres WHERE idm = 'M1' AND id_suc = "
    "'S1' "
    "AND status = '0'; "
    "SELECT devise, TOTAL(CASE WHEN operation = 'depot' THEN montant END) - TOTAL(CASE WHEN operation = "
    "'retrait' THEN montant END) - TOTAL(CASE WHEN operation = 'frais' THEN montant END) FROM "
    "operations_epargne_carte WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' GROUP BY devise ORDER BY "
    "devise";

// Runs the statements one at a time and adds up their times. The loop removes each statement with
// its two-character separator; the last has none, so it is run after the loop.
double plancherStatsEB(sqlite3* db) {
  double total = 0;
  std::string reste = kPlancherStatsEB;
  for (std::size_t p; (p = reste.find("; ")) != std::string::npos; reste = reste.substr(p + 2))
    total += plancherOctetsBench(db, reste.substr(0, p));
  return total + plancherOctetsBench(db, reste);
}

void remplirEB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  remplirBrancheEB(db, "S1", kOperationsEB);
  // The second branch has as many members and cards as the first but half the operations, so a
  // query that ignored id_suc would read and return too much.
  remplirBrancheEB(db, "S2", kOperationsEB / 2);  // noise: another branch of the firm
  // The checkpoint moves the committed pages into the main file and empties the write-ahead log,
  // so the timed reads do not have to go through a large log.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerEB(int& code, QString chemin) {
  // The database is opened here, so its start-up cost does not fall on the first measured call.
  co_await DatabaseService::instance().database();
  EpargneCarteService& s = EpargneCarteService::instance();
  std::vector<double> stats, recherche, solde, pStats, pRecherche, pSolde;
  qint64 membres = 0;
  int trouves = 0;
  double dernierSolde = 0;
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  co_await s.getStats();  // the first read warms the page cache for both sides
  // Each pass runs a service call and then its bare equivalent, so a slow spell of the machine
  // tends to weigh on both sides of the comparison.
  for (int i = 0; i < kPassesEB; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    const Row r = co_await s.getStats();
    stats.push_back(msDepuisBench(t0));
    membres = r.value(QStringLiteral("membres")).toLongLong();
    pStats.push_back(plancherStatsEB(nu));

    t0 = std::chrono::steady_clock::now();
    const Rows m = co_await s.getMembres(QStringLiteral("ka"));
    recherche.push_back(msDepuisBench(t0));
    trouves = int(m.size());
    // The same search on the bare connection. LIKE ignores case for ASCII letters, and the NOCASE
    // sort is kept because ordering the matches is part of the cost.
    pRecherche.push_back(plancherOctetsBench(
        nu,
        "SELECT * FROM membres_epargnes_cartes WHERE idm = 'M1' AND id_suc = 'S1' AND "
        "status = '0' AND (nom LIKE '%ka%' OR prenom LIKE '%ka%' OR telephone LIKE '%ka%') "
        "ORDER BY nom COLLATE NOCASE, prenom COLLATE NOCASE"));

    // A step of 701 visits a different card each pass, from S1C0 to S1C14020, so no balance is
    // asked for twice. The modulo keeps the number valid if the pass count grows.
    const std::string carte = "S1C" + std::to_string(i * 701 % (kMembresEB * kCartesParMembreEB));
    t0 = std::chrono::steady_clock::now();
    const Row so = co_await s.getSolde(QString::fromStdString(carte));
    solde.push_back(msDepuisBench(t0));
    dernierSolde = so.value(QStringLiteral("solde")).toDouble();
    // The card number is joined into the text because the helper takes a finished statement; it is
    // made here from a fixed prefix and digits, so it needs no escaping.
    pSolde.push_back(plancherOctetsBench(
        nu,
        "SELECT TOTAL(CASE WHEN operation = 'depot' THEN montant END), TOTAL(CASE WHEN "
        "operation = 'retrait' THEN montant END), TOTAL(CASE WHEN operation = 'frais' THEN "
        "montant END) FROM operations_epargne_carte WHERE idm = 'M1' AND id_suc = 'S1' AND "
        "iu_carte = '" +
            carte +
            "' AND operation IN ('depot', 'retrait', 'frais') AND "
            "status = '0'"));
  }
  sqlite3_close(nu);
  const double ms = medianeBench(stats), mr = medianeBench(recherche), mso = medianeBench(solde);
  std::printf("getStats (%lld membres vivants) : médiane %.2f ms (plancher SQL nu %.2f ms)\n",
              static_cast<long long>(membres), ms, medianeBench(pStats));
  std::printf("getMembres(\"ka\") (%d trouvés) : médiane %.2f ms (plancher SQL nu %.2f ms)\n", trouves, mr,
              medianeBench(pRecherche));
  std::printf("getSolde (dernier solde %.2f) : médiane %.3f ms (plancher SQL nu %.3f ms)\n", dernierSolde,
              mso, medianeBench(pSolde));
  // Success is set first; a missed goal or an unexpected figure below then changes it.
  code = 0;
  const struct {
    const char* nom;
    double mediane, objectif;
  } objectifs[] = {{"getStats", ms, kObjectifStatsEB},
                   {"getMembres", mr, kObjectifRechercheEB},
                   {"getSolde", mso, kObjectifSoldeEB}};
  for (const auto& o : objectifs) horsObjectifBench(o.mediane >= o.objectif, o.nom, o.objectif, code);
  // Guards against fast but wrong answers: the live members must number 5,000 - 100 = 4,900 and
  // the search must find someone.
  if (membres != kMembresEB - kMembresEB / 50 || trouves == 0) {
    std::printf("ÉCHEC : chiffres inattendus\n");
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  // The identifiers match the branch S1 filled above, so the service reads the 400,000-operation
  // branch and not the noise.
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"email", "agent@exemple.cd"}},
      {.remplir = remplirEB}, mesurerEB, QStringLiteral("bench_epargne_cartes"));
}
