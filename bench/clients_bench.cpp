// Times the customer register on a large firm: 10,000 customers, 500,000 sale lines, 2,000 credit
// customers. Opening the register loads the list and starts the one-time credit jobs; a probe timer
// measures how long the UI thread stays away while those jobs run.
//   ./build-bench/bench/bench_clients
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "clients/clients_service.h"
#include "clients/gestion_clients.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"

namespace {
constexpr int kClients = 10000;
constexpr int kLignes = 500000;
constexpr int kClientsCredit = 2000;

void remplirClients(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO clients (client, tel, email, idm, id_suc, iu, montant, montant_restant, "
                     "status_commande, devise) VALUES (?1, ?2, ?3, 'M1', 'S1', ?4, ?5, ?5, ?6, 'FC')",
                     -1, &st, nullptr);
  for (int c = 0; c < kClients; ++c) {
    const QByteArray nom = "Client " + QByteArray::number(c);
    const QByteArray tel = "08" + QByteArray::number(10000000 + c);
    const QByteArray iu = "C" + QByteArray::number(c);
    const bool credit = c < kClientsCredit;
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tel.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, c % 5 ? "inconnu" : "Marché central", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 5, credit ? 1000 : 0);
    sqlite3_bind_text(st, 6, credit ? "encours" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pv, tot_pv, devise, facture, client, idm, id_suc, "
      "status, delete_time, date_operation) VALUES ('Article', 'B1', 1, 1000, 1000, 'FC', ?1, ?2, "
      "'M1', 'S1', ?3, 'no', '2026-01-01')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignes; ++i) {
    const int f = i / 5;
    const QByteArray facture = "F" + QByteArray::number(f);
    const QByteArray client = "Client " + QByteArray::number(f % kClients);
    sqlite3_bind_text(st, 1, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, f % kClients < kClientsCredit && i % 5 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db,
       "INSERT INTO journaliers (client, facture, idm, id_suc, montant, status, devise, date_operation) "
       "SELECT client, facture, 'M1', 'S1', 100, '0', 'FC', '2026-01-01T10:00:00' FROM ventes WHERE status = "
       "'5'");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> indexerBase(int& code) {
  // Builds the read indexes the fill left out, as a device does once.
  co_await DatabaseService::instance().init();
  code = 0;
}

QCoro::Task<> mesurerClients(int& code) {
  co_await DatabaseService::instance().init();
  {
    // The register opens from the home screen: fonts and style are loaded by then.
    QWidget accueil;
    new QLineEdit(&accueil);
    accueil.show();
    QApplication::processEvents();
  }
  QElapsedTimer chrono;
  chrono.start();
  auto* ecran = new GestionClients;
  ecran->resize(900, 700);
  ecran->show();
  // The probe: the longest gap between two 5 ms ticks while the list loads and the jobs run. The
  // keystrokes below are the bench's own synchronous work, timed apart: the probe skips them.
  GuetteurPauseBench sonde;
  const double construction = double(chrono.nsecsElapsed()) / 1e6;
  while (ecran->clientsAffiches().isEmpty())
    if (!co_await attendreTantQueVit(ecran, std::chrono::milliseconds(1))) co_return;
  const double premiers = double(chrono.nsecsElapsed()) / 1e6;
  while (ecran->chargement())
    if (!co_await attendreTantQueVit(ecran, std::chrono::milliseconds(1))) co_return;
  const double chargement = double(chrono.nsecsElapsed()) / 1e6;
  const bool complet = ecran->tousClients().size() == kClients;
  while (ecran->creditEnLecture())
    if (!co_await attendreTantQueVit(ecran, std::chrono::milliseconds(1))) co_return;
  const double boutonsAjuster = double(chrono.nsecsElapsed()) / 1e6;

  // Keystrokes narrowing then widening the list.
  auto* recherche = ecran->findChild<QLineEdit*>(QStringLiteral("recherche"));
  double pireFrappe = 0;
  sonde.arreter();
  for (const char* t : {"c", "cl", "client 1", "client 19", "client 1", "08", ""}) {
    chrono.restart();
    recherche->setText(QString::fromLatin1(t));
    pireFrappe = std::max(pireFrappe, double(chrono.nsecsElapsed()) / 1e6);
  }

  sonde.reprendre();
  // The jobs end when both marks are written.
  auto& p = PreferencesStore::instance();
  for (int i = 0; i < 120000; ++i) {
    if (p.texte(QStringLiteral("credit_backfill_v1")) == QLatin1String("M1") &&
        p.texte(QStringLiteral("journaliers_date_fix_v1")) == QLatin1String("1"))
      break;
    co_await attendreTantQueVit(ecran, std::chrono::milliseconds(5));
  }
  const bool finis = p.texte(QStringLiteral("credit_backfill_v1")) == QLatin1String("M1");
  sonde.arreter();
  const qint64 pireEcart = sonde.max();
  delete ecran;

  std::printf("Premiers clients affichés : %.1f ms, dont construction de l'écran %.1f ms\n", premiers,
              construction);
  std::printf("Chargement du registre, %d clients : %.1f ms (objectif < 300)%s\n", kClients, chargement,
              complet ? "" : " — LISTE INCOMPLÈTE");
  std::printf("Boutons « Ajuster » posés après la lecture des clients à crédit : %.1f ms\n", boutonsAjuster);
  std::printf("Frappe de recherche, la pire : %.1f ms (objectif < 50)\n", pireFrappe);
  std::printf("Plus long arrêt du fil d'interface pendant les reprises : %lld ms (objectif < 100)%s\n",
              static_cast<long long>(pireEcart), finis ? "" : " — REPRISES NON TERMINÉES");
  code = complet && chargement < 300 && pireFrappe < 50 && pireEcart < 100 && finis ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  // The fill and the index build run in a process of their own: the measured one starts as the
  // application does on a device whose database is already there, not after half a gigabyte of
  // allocations of its own.
  if (argc > 1 && qstrcmp(argv[1], "--remplir") == 0) {
    remplirClients(baseMigreeSansIndexBench());
    return executerMesureBench(app, indexerBase, QStringLiteral("bench_clients_remplissage"));
  }
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--remplir")}) != 0) {
    std::fprintf(stderr, "Remplissage de la base impossible\n");
    return 2;
  }
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("role", "Admin");
  });
  return executerMesureBench(app, mesurerClients, QStringLiteral("bench_clients"));
}
