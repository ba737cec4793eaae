// Times the receipt builders on a large branch: a 40-line invoice among 20,000 products and
// 500,000 sale lines. The thermal layout alone is the floor of the whole thermal build.
//   ./build/bench/bench_recus
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/transmission_recu.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "recus/entrees_recu.h"
#include "recus/recu_a4.h"
#include "recus/recu_thermique.h"

namespace {
// At five lines an invoice, kLignesRecus gives 100,000 invoices, F0 to F99999. The kLignesFacture
// lines of the measured invoice come on top of them, and main checks that exactly that many are
// read back.
constexpr int kProduitsRecus = 20000;
constexpr int kLignesRecus = 500000;
constexpr int kLignesFacture = 40;

// Needs the migrated tables, since both INSERTs are prepared against them. No BEGIN is issued
// here: the COMMIT at the end closes the transaction that the handle from ouvrirPourRemplir comes
// with. The fixed seed gives the same rows on every run.
void remplirRecus(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(42);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO produits (produit, barcode, pv, idm, id_suc, status) VALUES (?, ?, ?, 'M1', 'S1', 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kProduitsRecus; ++i) {
    const QByteArray bc = QByteArray("BC") + QByteArray::number(600000000 + i);
    // SQLITE_TRANSIENT makes SQLite copy the text: the temporary QByteArray is gone by the time
    // sqlite3_step runs.
    sqlite3_bind_text(st, 1, ("Produit " + QByteArray::number(i)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 100 + i % 70);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, devise, facture, client, idm, id_suc, "
      "status, date_operation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'M1', ?, ?, ?)",
      -1, &st, nullptr);
  // Captures st by reference, so it binds to the ventes statement prepared just above. Price
  // follows the same rule as in produits: product 71 costs 100 + 71 % 70 = 101, sells 1 + 71 % 3 =
  // 3 units and totals 303.
  auto ligne = [&](int produit, const QByteArray& facture, const QByteArray& client, const char* suc,
                   const char* status, const QByteArray& date, const char* devise) {
    const QByteArray bc = QByteArray("BC") + QByteArray::number(600000000 + produit);
    sqlite3_bind_text(st, 1, ("Produit " + QByteArray::number(produit)).constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 1 + produit % 3);
    sqlite3_bind_double(st, 4, 100 + produit % 70);
    sqlite3_bind_double(st, 5, (1 + produit % 3) * (100 + produit % 70));
    // SQLITE_STATIC skips the copy, which holds only while callers pass string literals for
    // devise, suc and status.
    sqlite3_bind_text(st, 6, devise, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 9, suc, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 10, status, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 11, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  for (int i = 0; i < kLignesRecus; ++i) {
    const int facture = i / 5;
    // The offset stops at 349 days, so the latest date here is 2026-12-16, one day before BENCH-1.
    const QByteArray date = QDate(2026, 1, 1).addDays(facture % 350).toString("yyyy-MM-dd").toUtf8();
    // Branch, status, client and currency depend on the invoice number, so the five lines of an
    // invoice agree. Invoice 77 is a multiple of both 7 and 11: branch S2, status 5, in USD.
    ligne(int(alea() % kProduitsRecus), "F" + QByteArray::number(facture),
          "Client " + QByteArray::number(facture % 900), facture % 7 == 0 ? "S2" : "S1",
          facture % 11 == 0 ? "5" : "0", date, facture % 2 ? "USD" : "FC");
  }
  // Every fourth line is in USD, ten of the forty, so both currencies appear on the receipt.
  // Client 7 also has ordinary invoices in S1, such as F907.
  for (int i = 0; i < kLignesFacture; ++i)
    ligne(int(alea() % kProduitsRecus), "BENCH-1", "Client 7", "S1", "0", "2026-12-17", i % 4 ? "FC" : "USD");
  // The statement goes first: sqlite3_close refuses a connection that still has one, and closing
  // before the COMMIT would roll the rows back.
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Runs an event loop until the task ends, then hands back its result, so main can call coroutines
// without being one. The QApplication must already exist.
template <class T>
T attendreBench(QCoro::Task<T>&& t) {
  return QCoro::waitFor(std::move(t));
}

}  // namespace

int main(int argc, char** argv) {
  // Read when QApplication is constructed, so it has to be set before; no display is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  const QString chemin = QDir(dossier.path()).filePath(QStringLiteral("databases/produits.db"));
  QDir().mkpath(QFileInfo(chemin).path());
  {
    // The block ends this connection's life before remplirRecus opens its own handle on the same
    // file.
    ConnexionSqlite schema;
    schema.ouvrir(chemin);
    MigrationService().migrate(schema);
  }
  remplirRecus(chemin);
  attendreBench(DatabaseService::instance().init());
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("secteur", "BOUTIQUE");
    p.setString("entreprise", "Ets Kivu");
    p.setString("taux", "2300");
    p.setString("afficher_qrcode", "oui");
    p.setString("numero_ordre_facture", "oui");
    p.setString("tot_ca", "oui");
  });
  // The builders take no invoice number as argument; this record, written before the first read,
  // tells them which one to load.
  TransmissionRecu h;
  h.facture = QStringLiteral("BENCH-1");
  h.client = QStringLiteral("Client 7");
  h.ecrire();

  const EntreesTicket e = attendreBench(rassemblerEntreesRecu({}, 13, 11));
  // Without this check a receipt with missing lines would give flattering times. Exit code 2 sets
  // it apart from a missed goal, which gives 1.
  if (e.contexte.produits.size() != kLignesFacture) {
    std::fprintf(stderr, "Facture mal lue : %lld lignes\n",
                 static_cast<long long>(e.contexte.produits.size()));
    return 2;
  }
  // Works on the entries already read, so no database time enters this figure.
  const double miseEnPage =
      moyenneApresChauffeBench([&] { RecuThermique::miseEnPage(e, RecuThermique::kLargeurDefaut); }, 30);
  const double rassemblement =
      moyenneApresChauffeBench([&] { attendreBench(rassemblerEntreesRecu({}, 13, 11)); }, 10);
  // Takes no entries, so its time includes reading them as well as the layout.
  const double thermique =
      moyenneApresChauffeBench([&] { attendreBench(RecuThermique::genererPdf10({})); }, 10);
  const double a4 = moyenneApresChauffeBench([&] { attendreBench(RecuA4::genererPdfA4({})); }, 10);
  std::printf("mise en page thermique seule : %.2f ms (objectif < 20)\n", miseEnPage);
  std::printf("lectures seules (contexte, rang, credit) : %.2f ms\n", rassemblement);
  std::printf("recu thermique complet : %.2f ms (objectif < 60 ; plancher : la mise en page)\n", thermique);
  std::printf("recu A4 complet : %.2f ms\n", a4);
  // Only the layout and the whole thermal build decide the exit code; the reads and the A4 receipt
  // are printed for information.
  return miseEnPage < 20 && thermique < 60 ? 0 : 1;
}
