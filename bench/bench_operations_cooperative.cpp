// A co-operative's counter on 1,000,000 operations, one member holding 20,000 of them. Goals:
// the member's figures with both account re-sums under 100 ms, beside the bare aggregate
// statement, and one local recording (checks, rows, totals, figures reloaded) under 20 ms median.
//   ./build-bench/bench/bench_operations_cooperative
#include <sqlite3.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "sql_nu_bench.h"

namespace {
// Fills an operations table with bare sqlite3, closes it, then drives an OperationsScreenState
// with no widget around it and times what it awaits. main prepares the settings and the database
// file, remplirBOC writes the rows, and mesurerBOC does the timings and sets the exit code. The
// literals tie them together: member M0, products PE and PC, accounts N0 and K0, owner M1 and
// branch S1 must agree between the fill, the settings and the screen's row. The state has to be
// initialised before a product can be chosen, and a large deposit comes before the withdrawals.
constexpr int kOperationsBOC = 1000000;
constexpr int kDuMembreBOC = 20000;

// No BEGIN appears here, so the closing COMMIT relies on ouvrirPourRemplir having left a
// transaction open.
void remplirBOC(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "INSERT INTO produit_epargne (iu, produit, pourcentage_retrait, idm, status) VALUES ('PE', 'Epargne', "
       "1.5, "
       "'M1', '0')");
  exec(db,
       "INSERT INTO produit_credit (iu, produit, taux, idm, status) VALUES ('PC', 'Credit', 10, 'M1', '0')");
  // The member gets one savings and one credit account per currency. FC and USD share the numbers
  // N0 and K0, so the currency is what tells the two accounts apart.
  for (const char* d : {"FC", "USD"}) {
    exec(db, (QByteArray(
                  "INSERT INTO comptes_epargne (iu_membre, iu_produit, nom_produit, numero_compte, devise, "
                  "status) VALUES ('M0', 'PE', 'Epargne', 'N0', '") +
              d + "', '0')")
                 .constData());
    exec(db,
         (QByteArray("INSERT INTO comptes_credit (iu_membre, iu_produit, nom_produit, numero_compte, devise, "
                     "status) VALUES ('M0', 'PC', 'Credit', 'K0', '") +
          d + "', '0')")
             .constData());
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations (iu_membre, iu_produit, numero_compte, type, devise, operation, montant, "
      "idm, id_suc, iu, status) VALUES (?, ?, ?, ?, ?, ?, ?, 'M1', 'S1', ?, '0')",
      -1, &st, nullptr);
  const char* const epargne[] = {"depot", "depot", "retrait", "frais"};
  const char* const credit[] = {"octroi", "Taux interet", "rembours", "penalite"};
  // Row 50 goes to M0: 50 % 7 = 1 makes it savings, 50 / 3 = 16 is even so FC, 50 % 4 = 2 gives
  // "retrait", and the amount is 50 * 1.25 + 0.05 = 62.55. Other members are numbered from M1 to
  // M9973, so none of them falls on M0.
  for (int i = 0; i < kOperationsBOC; ++i) {
    // Every 50th row belongs to the measured member: 20,000 spread through the table.
    const QByteArray membre = i % 50 == 0 ? QByteArray("M0") : "M" + QByteArray::number(1 + i % 9973);
    const bool cr = i % 7 == 0;
    const QByteArray ref = "C" + QByteArray::number(i);
    // SQLITE_TRANSIENT makes sqlite copy the text, since membre and ref die at the end of the
    // turn; the string literals outlive the statement and can stay SQLITE_STATIC.
    sqlite3_bind_text(st, 1, membre.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, cr ? "PC" : "PE", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, cr ? "K0" : "N0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, cr ? "Credit" : "Epargne", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, (i / 3) % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, cr ? credit[i % 4] : epargne[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 7, (i % 997) * 1.25 + 0.05);
    sqlite3_bind_text(st, 8, ref.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The path is taken by value because a coroutine's frame keeps its own copy across each co_await,
// where a reference could outlive its string.
QCoro::Task<> mesurerBOC(QString chemin, int& code) {
  remplirBOC(chemin);
  co_await DatabaseService::instance().init();
  double nu = 0;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(chemin.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    nu = nuSqlBench(
        db,
        "SELECT devise, operation, SUM(montant) FROM operations WHERE iu_membre = ? AND status = '0' "
        "GROUP BY numero_compte, iu_produit, devise, type, operation",
        {"M0"});
    sqlite3_close(db);
  }
  OperationsScreenState etat({{"iu", "M0"}, {"telephone", "0990"}, {"nom", "Bora"}, {"id_suc", "S1"}});
  // Loading the state stays outside the timings, and _produitsEpargne must hold an entry before
  // first() is called on it below.
  co_await etat._initApp();
  QList<double> stats;
  for (int i = 0; i < 7; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await etat._chargerStatistiques();
    stats << msDepuisBench(t0);
  }
  etat.choisirProduit(etat._produitsEpargne.first());
  etat.choisirDevise(QStringLiteral("USD"));
  // Enough on the account for every withdrawal below.
  etat.choisirOperation(QStringLiteral("depot"));
  etat._montantController = QStringLiteral("1000000");
  bool tous = co_await etat._enregistrerOperation();
  QList<double> enregistrements;
  for (int i = 0; i < 21; ++i) {
    etat._montantController = QStringLiteral("10,5");
    etat.choisirOperation(i % 2 ? QStringLiteral("retrait") : QStringLiteral("depot"));
    const auto t0 = std::chrono::steady_clock::now();
    // &= does not short-circuit, so each of the 21 recordings runs and is timed even after one has
    // failed, and a single failure still turns the exit code to 1.
    tous &= co_await etat._enregistrerOperation();
    enregistrements << msDepuisBench(t0);
  }
  const double s = medianeBench(stats), e = medianeBench(enregistrements);
  std::printf("Opérations de la coopérative : %d opérations, %d pour le membre\n", kOperationsBOC,
              kDuMembreBOC);
  std::printf("%-46s %8.1f ms   but < 100 ms  %s (même lecture en SQL nu %.1f ms)\n",
              "chiffres et deux re-sommes (médiane de 7)", s, s < 100 ? "OK" : "MANQUÉ", nu);
  std::printf("%-46s %8.1f ms   but < 20 ms   %s (chiffres rechargés compris)\n",
              "enregistrement local (médiane de 21)", e, e < 20 ? "OK" : "MANQUÉ");
  code = s < 100 && e < 20 && tous ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  // Qt picks its platform plugin while the application object is built, so this has to be set
  // before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  const QString chemin = baseMigreeSansIndexBench();
  return executerMesureBench(
      app, [chemin](int& c) { return mesurerBOC(chemin, c); },
      QStringLiteral("bench_operations_cooperative"));
}
