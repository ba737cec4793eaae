// Times the credit reads on a large firm: 500,000 sale lines, 100,000 payment lines, 2,000 credit
// customers, one of them with 1,000 invoices. Every receipt of a customer reads that customer's
// unpaid invoices; the one-time cache backfill walks every credit customer on a worker.
//   ./build-bench/bench/bench_credit
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "clients/credit_service.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"

namespace {
// Five lines to an invoice make 100,000 invoices, F0 to F99999.
constexpr int kLignesCredit = 500000;
constexpr int kLignesParFacture = 5;
constexpr int kClientsCredit = 2000;
constexpr int kFacturesGrosClient = 1000;
constexpr int kPaiementsCredit = 100000;

// The sale lines and the payments both take the customer from here, so a payment carries the same
// name as the invoice it pays.
QByteArray clientDeFacture(int facture) {
  // The first thousand invoices are all the big customer's.
  if (facture < kFacturesGrosClient) return "Client 0";
  // The remainder by 1,999 plus one stays within 1 to 1,999, so the big customer gets no further
  // invoice and keeps exactly 1,000. Invoice 1,000 goes to Client 1001, invoice 1,999 to Client 1.
  return "Client " + QByteArray::number(1 + facture % (kClientsCredit - 1));
}

// Fills the three tables through one raw connection. The COMMIT near the end relies on
// ouvrirPourRemplir having begun a transaction.
void remplirCredit(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, devise, facture, client, idm, "
                     "id_suc, status, date_operation) VALUES ('Article', 'B1', 1, ?1, ?1, ?2, ?3, ?4, 'M1', "
                     "'S1', ?5, ?6)",
                     -1, &st, nullptr);
  const int factures = kLignesCredit / kLignesParFacture;
  for (int i = 0; i < kLignesCredit; ++i) {
    const int f = i / kLignesParFacture;
    // Credit invoices are the big customer's thousand and, beyond them, those whose number divides
    // by three. Only the first line of such an invoice gets status 5 below, which is why the bare
    // query finds a credit invoice with MAX(status = '5') over its lines.
    const bool credit = f < kFacturesGrosClient || f % 3 == 0;
    const QByteArray date = QDate(2025, 1, 1).addDays(f % 700).toString("yyyy-MM-dd").toUtf8();
    const QByteArray facture = "F" + QByteArray::number(f);
    const QByteArray client = clientDeFacture(f);
    sqlite3_bind_double(st, 1, 1000 + i % 90);
    sqlite3_bind_text(st, 2, i % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    // The text buffers live for one pass of the loop while a binding outlasts it, so sqlite copies
    // them; the literals can be bound without a copy.
    sqlite3_bind_text(st, 3, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, credit && i % kLignesParFacture == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO journaliers (client, facture, mode_paiement, idm, id_suc, montant, status, iu, "
      "devise, date_operation) VALUES (?1, ?2, 'Cash', 'M1', 'S1', ?3, '0', ?4, 'FC', "
      "'2026-01-01')",
      -1, &st, nullptr);
  for (int i = 0; i < kPaiementsCredit; ++i) {
    // Every invoice of the big customer paid in part, the rest spread over the credit invoices.
    const int f = i < kFacturesGrosClient ? i : (i * 3) % factures;
    const QByteArray facture = "F" + QByteArray::number(f);
    const QByteArray client = clientDeFacture(f);
    const QByteArray iu = "LEG" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 500);
    sqlite3_bind_text(st, 4, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO clients (client, idm, montant_restant, devise) VALUES (?, 'M1', 0, 'FC')",
                     -1, &st, nullptr);
  for (int c = 0; c < kClientsCredit; ++c) {
    // Must spell the names as clientDeFacture does, Client 0 to Client 1999, or the sales would
    // match no customer row.
    const QByteArray nom = "Client " + QByteArray::number(c);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The two reads of the unpaid invoices on the bare connection: the floor of the service.
double plancherMs(const QString& chemin, int tours) {
  // Opening the connection is left out of the time. Preparing both statements in each round is
  // counted, and rows are stepped through without reading a column, so the result is milliseconds
  // per round for the pair of queries.
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const char* sql[] = {
      "SELECT facture, devise, SUM(tot_pv + tva - remise), MIN(NULLIF(date_operation, '')), MAX(status = "
      "'5'), "
      "MIN(id) AS premier FROM ventes WHERE client = 'Client 0' AND idm = 'M1' AND facture IS NOT NULL AND "
      "facture <> '' AND (delete_time IS NULL OR delete_time = '' OR delete_time = 'no') AND status IN ('0', "
      "'5') "
      "GROUP BY facture, devise ORDER BY premier",
      "SELECT COALESCE(facture, ''), devise, SUM(montant) FROM journaliers WHERE client = 'Client 0' AND "
      "idm = 'M1' AND (status IS NULL OR status <> '1') GROUP BY COALESCE(facture, ''), devise"};
  QElapsedTimer chrono;
  chrono.start();
  for (int t = 0; t < tours; ++t)
    for (const char* s : sql) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, s, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_finalize(st);
    }
  sqlite3_close(db);
  return double(chrono.nsecsElapsed()) / 1e6 / tours;
}

// Looks for an index whose SQL text contains "(idm, client", spacing included; an index declared
// without that space would not be found. The table name is pasted into the statement, so pass
// fixed names only.
bool indexExiste(const QString& chemin, const char* table) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const QByteArray sql = QByteArray("SELECT group_concat(name) FROM pragma_index_list('") + table +
                         "') WHERE name IN (SELECT name FROM sqlite_master WHERE sql LIKE '%(idm, client%')";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  // group_concat without GROUP BY returns one row even when nothing matches, with NULL in it, so
  // getting a row proves nothing and the column must be tested too.
  const bool oui = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return oui;
}

QCoro::Task<> mesurerCredit(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  const bool indexVentes = indexExiste(chemin, "ventes");
  // Must be read before the first service call, which creates this index; otherwise before and
  // after would always agree.
  const bool indexAvant = indexExiste(chemin, "journaliers");
  CreditService credit;
  Rows f = co_await credit.facturesNonSoldees(QStringLiteral("Client 0"));  // creates its index
  const bool indexApres = indexExiste(chemin, "journaliers");
  constexpr int kTours = 20;
  QElapsedTimer chrono;
  chrono.start();
  // The untimed call above has already paid for the index, so these rounds time the read alone.
  // The rows of the last round are kept for the count check.
  for (int i = 0; i < kTours; ++i) f = co_await credit.facturesNonSoldees(QStringLiteral("Client 0"));
  const double lecture = double(chrono.nsecsElapsed()) / 1e6 / kTours;
  const double plancher = plancherMs(chemin, kTours);

  chrono.restart();
  co_await credit.backfillSiNecessaire();
  const double backfill = double(chrono.nsecsElapsed()) / 1e9;
  // The stored marker is compared with the idm that main writes to the preferences; anything else
  // is reported as an unfinished backfill and fails the run.
  const bool fait =
      PreferencesStore::instance().texte(QStringLiteral("credit_backfill_v1")) == QLatin1String("M1");

  std::printf(
      "index (idm, client) sur ventes : %s ; sur journaliers : %s avant, %s après la première lecture\n",
      indexVentes ? "présent" : "absent", indexAvant ? "présent" : "absent",
      indexApres ? "présent" : "absent");
  std::printf(
      "facturesNonSoldees, client de %d factures (%lld non soldées) : %.2f ms (objectif < 50 ; "
      "plancher SQL nu : %.2f ms)\n",
      kFacturesGrosClient, static_cast<long long>(f.size()), lecture, plancher);
  std::printf("backfillSiNecessaire sur %d clients, fil de travail : %.2f s (objectif < 30)%s\n",
              kClientsCredit, backfill, fait ? "" : " — NON TERMINÉ");
  // Speed alone does not pass: a fast read returning other than 1,000 unpaid invoices, or a
  // backfill without its marker, also exits with 1.
  code = lecture < 50 && backfill < 30 && fait && f.size() == kFacturesGrosClient ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  // Set before the preferences open, so that the run works in the temporary folder, which is
  // removed when main returns.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  const QString chemin = baseMigreeBench();
  remplirCredit(chemin);
  p.ecrireEnLot([&] {
    // These must equal the idm and id_suc written by remplirCredit, since the reads filter on
    // them.
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("taux", "2300");
  });
  return executerMesureBench(app, mesurerCredit, chemin, QStringLiteral("bench_credit"));
}
