// Overhead of the database service over bare sqlite3 on a table shaped like the sale lines.
// Two bare sides: one that reads and converts each value of the row map inside the timed loop, as
// the service must, and the floor, the same statement fed with values encoded before timing.
// Exits non-zero when bulk writes in a transaction cost 1.5 times the floor or more.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"

namespace {
const char* kColonnes[] = {"produit", "barcode",   "quantite",   "prix",  "prix_achat", "devise",   "facture",
                           "client",  "telephone", "date_vente", "heure", "id_user",    "nom_user", "idm",
                           "id_suc",  "status",    "iu",         "etat",  "categorie",  "remise"};
constexpr int kNbColonnes = 20;

QString definitionTable() {
  QString d = QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT");
  for (const char* c : kColonnes) d += QStringLiteral(", %1 TEXT").arg(QLatin1String(c));
  return d + QLatin1Char(')');
}

Row construireLigne(int i) {
  Row r;
  for (int c = 0; c < kNbColonnes; ++c)
    r.insert(QLatin1String(kColonnes[c]), QStringLiteral("v%1_%2").arg(c).arg(i));
  return r;
}

// Rows are built before timing so that only the writes are measured.
QList<Row> lignesPretes;
const Row& ligne(int i) { return lignesPretes.at(i % lignesPretes.size()); }

double mesurer(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Every text of the rows in UTF-8, made before timing for the floor.
QList<QList<QByteArray>> lignesEncodees;

// Bare sqlite3: the same statement prepared once, values bound as text. With encodees, the values
// come already in UTF-8 (the floor); without, each is read out of the row map and converted.
double brut(const QString& chemin, int n, bool transaction, bool misesAJour, bool encodees = false) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  QString sql;
  if (misesAJour) {
    sql = QStringLiteral("UPDATE ventes_bench_brut SET ");
    for (int c = 0; c < kNbColonnes; ++c)
      sql += QStringLiteral("%1%2 = ?").arg(c ? ", " : "").arg(QLatin1String(kColonnes[c]));
    sql += QStringLiteral(" WHERE id = ?");
  } else {
    sql = QStringLiteral("INSERT INTO ventes_bench_brut (");
    QString marques;
    for (int c = 0; c < kNbColonnes; ++c) {
      sql += QStringLiteral("%1%2").arg(c ? ", " : "").arg(QLatin1String(kColonnes[c]));
      marques += c ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    sql += QStringLiteral(") VALUES (") + marques + QLatin1Char(')');
  }
  sqlite3_stmt* st = nullptr;
  const QByteArray s8 = sql.toUtf8();
  sqlite3_prepare_v2(db, s8.constData(), -1, &st, nullptr);
  // A fresh connection starts with an empty page cache: filled before timing, as the service's is.
  sqlite3_exec(db, "SELECT COUNT(*) FROM ventes_bench_brut", nullptr, nullptr, nullptr);
  const double ms = mesurer([&] {
    if (transaction) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < n; ++i) {
      int k = 1;
      if (encodees) {
        const QList<QByteArray>& valeurs = lignesEncodees.at(i % lignesEncodees.size());
        for (const QByteArray& v : valeurs)
          sqlite3_bind_text(st, k++, v.constData(), int(v.size()), SQLITE_STATIC);
      } else {
        const Row& r = ligne(i);
        for (int c = 0; c < kNbColonnes; ++c) {
          const QByteArray v = r.value(QLatin1String(kColonnes[c])).toString().toUtf8();
          sqlite3_bind_text(st, k++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
      }
      if (misesAJour) sqlite3_bind_int64(st, k, i + 1);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    if (transaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  MigrationService::setFabriqueEtapes([] { return MigrationService::ListeEtapes{}; });
  QtMessageHandler ancien =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  auto& svc = DatabaseService::instance();
  bool pret = false;
  auto ouverture = [](bool& p) -> QCoro::Task<> {
    co_await DatabaseService::instance().init();
    p = true;
  }(pret);
  while (!pret) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  qInstallMessageHandler(ancien);
  for (const char* t : {"ventes_bench", "ventes_bench_brut"})
    svc.execute(QStringLiteral("CREATE TABLE %1 %2").arg(QLatin1String(t), definitionTable()));

  const int nTx = 100000, nHors = 10000;
  QStringList colonnes;
  for (const char* c : kColonnes) colonnes << QLatin1String(c);
  QList<QVariantList> valeursPretes;
  for (int i = 0; i < nTx + 8; ++i) {
    lignesPretes.append(construireLigne(i));
    QVariantList valeurs;
    QList<QByteArray> encodees;
    for (const QString& c : colonnes) {
      valeurs << lignesPretes.last().value(c);
      encodees << lignesPretes.last().value(c).toString().toUtf8();
    }
    valeursPretes << valeurs;
    lignesEncodees << encodees;
  }
  const QString chemin = svc.cheminFichier();
  const auto vider = [&] {
    svc.execute(QStringLiteral("DELETE FROM ventes_bench"));
    svc.execute(QStringLiteral("DELETE FROM ventes_bench_brut"));
    svc.execute(QStringLiteral("DELETE FROM sqlite_sequence"));
  };

  // Best of a few runs each, alternated, so that one checkpoint or a busy machine weighs less.
  double serviceTx = 1e30, blocTx = 1e30, brutTx = 1e30, plancherTx = 1e30;
  for (int essai = 0; essai < 3; ++essai) {
    vider();
    serviceTx = std::min(serviceTx, mesurer([&] {
                           svc.transaction([&](Executor& e) {
                             for (int i = 0; i < nTx; ++i) e.insert(QStringLiteral("ventes_bench"), ligne(i));
                           });
                         }));
    vider();
    blocTx = std::min(blocTx, mesurer([&] {
                        svc.transaction([&](Executor& e) {
                          auto bloc = e.insertionEnBloc(QStringLiteral("ventes_bench"), colonnes);
                          for (int i = 0; i < nTx; ++i) bloc->ajouter(valeursPretes.at(i));
                        });
                      }));
    vider();
    brutTx = std::min(brutTx, brut(chemin, nTx, true, false));
    vider();
    plancherTx = std::min(plancherTx, brut(chemin, nTx, true, false, true));
  }

  vider();
  const double serviceIns = mesurer([&] {
    for (int i = 0; i < nHors; ++i) svc.insert(QStringLiteral("ventes_bench"), ligne(i));
  });
  const double brutIns = brut(chemin, nHors, false, false);

  // Each side once before the timed run, so that neither pays for the other's WAL checkpoint.
  const auto majService = [&] {
    for (int i = 0; i < nHors; ++i)
      svc.update(QStringLiteral("ventes_bench"), ligne(i + 7), QStringLiteral("id = ?"), {i + 1});
  };
  mesurer(majService);
  brut(chemin, nHors, false, true);
  const double serviceUpd = mesurer(majService);
  const double brutUpd = brut(chemin, nHors, false, true);

  std::printf("%-50s %10s %10s %7s %10s %7s\n", "cas", "service ms", "sqlite3 ms", "ratio", "plancher",
              "ratio");
  const auto afficher = [](const char* nom, double s, double b, double p) {
    std::printf("%-50s %10.1f %10.1f %7.2f", nom, s, b, s / b);
    if (p > 0) std::printf(" %10.1f %7.2f", p, s / p);
    std::printf("\n");
  };
  afficher("100000 insert dans une transaction (Row)", serviceTx, brutTx, plancherTx);
  afficher("100000 insert dans une transaction (en bloc)", blocTx, brutTx, plancherTx);
  afficher("10000 insert hors transaction", serviceIns, brutIns, 0);
  afficher("10000 update hors transaction", serviceUpd, brutUpd, 0);
  const double objectif = 1.5;
  const bool atteint = blocTx / plancherTx <= objectif;
  std::printf("objectif : écritures en bloc dans une transaction <= %.1f x le plancher : %s\n", objectif,
              atteint ? "atteint" : "MANQUÉ");
  svc.close();
  return atteint ? 0 : 1;
}
