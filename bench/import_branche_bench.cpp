// The bulk import of a branch from the stand-in server on loopback, into a fresh device: 20,000
// products, 200,000 sale lines, 200,000 stock movements and 30,000 customers (shop sector, 23
// steps). Prints the whole run, its slowest step and one 2,000-row sale page written on a device
// that already holds the branch, beside its floor (the same rows inserted by bare sqlite3 in one
// transaction, without lookups); exits non-zero, naming each goal missed, when one is: the whole
// import under 120 s, no step over 60 s, a page under 1.2 times its floor.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/api_http.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/migration_service.h"
#include "core/preparation_envoi.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_import_branche.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/dashboard_import_service.h"

namespace {
int kProduits = 20000;  // the first argument divides every volume (profiling)
int kVentes = 200000;
int kMouvements = 200000;
int kClients = 30000;
constexpr double kImportMaxS = 120;
constexpr double kEtapeMaxS = 60;
constexpr double kPageMaxRatio = 1.2;

QString codeImport(int i) { return QStringLiteral("IB%1").arg(500000000 + i); }
QString jourImport(int i) {
  return QDate(2024, 1, 1).addDays(i % 360).toString(QStringLiteral("yyyy-MM-dd"));
}

QJsonObject venteImport(int i, const QString& prefixe = QStringLiteral("V")) {
  const int qte = 1 + i % 3;
  return {{"id", i + 1},
          {"iu", prefixe + QString::number(i)},
          {"barcode", codeImport(i % kProduits)},
          {"id_produit", i % kProduits + 1},
          {"produit", "Article"},
          {"qte", qte},
          {"pa", 100},
          {"pv", 150},
          {"status", "0"},
          {"nature", "Produit"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"facture", QStringLiteral("F%1").arg(i / 3)},
          {"client", "Client"},
          {"user", "caisse"},
          {"mode_paiement", "Cash"},
          {"devise", "FC"},
          {"date_operation", jourImport(i) + " 10:00:00"}};
}

void deposerBranche(ServeurEssai& serveur) {
  QList<QJsonObject> l;
  for (int i = 0; i < kProduits; ++i)
    l << QJsonObject{{"barcode", codeImport(i)},
                     {"produit", QStringLiteral("Produit %1").arg(i)},
                     {"qte", 50 + i % 40},
                     {"pa", 100},
                     {"pv", 150},
                     {"nature", "Produit"},
                     {"devise", "FC"},
                     {"status", "0"}};
  import_essai::deposer(serveur, QStringLiteral("produits"), l);
  l.clear();
  for (int i = 0; i < kVentes; ++i) l << venteImport(i);
  import_essai::deposer(serveur, QStringLiteral("ventes"), l);
  l.clear();
  for (int i = 0; i < kMouvements; ++i)
    l << QJsonObject{{"id", i + 1},
                     {"iu", QStringLiteral("E%1").arg(i)},
                     {"barcode", codeImport(i % kProduits)},
                     {"id_produit", i % kProduits + 1},
                     {"produit", "Article"},
                     {"operation", "Entrée"},
                     {"qte", 1 + i % 5},
                     {"pa", 100},
                     {"pv", 150},
                     {"status", "0"},
                     {"num", QStringLiteral("BE%1").arg(i / 10)},
                     {"user", "magasin"},
                     {"idm", "M1"},
                     {"id_suc", "S1"},
                     {"date_operation", jourImport(i) + " 08:00:00"}};
  import_essai::deposer(serveur, QStringLiteral("entre_sorties"), l);
  l.clear();
  for (int i = 0; i < kClients; ++i)
    l << QJsonObject{{"id", i + 1},
                     {"iu", QStringLiteral("C%1").arg(i)},
                     {"client", QStringLiteral("Client %1").arg(i)},
                     {"tel", QStringLiteral("+24381%1").arg(1000000 + i)},
                     {"adresse", "Kinshasa"},
                     {"idm", "M1"},
                     {"id_suc", "S1"}};
  import_essai::deposer(serveur, QStringLiteral("clients"), l);
}

// The floor: the page's rows inserted by bare sqlite3, one prepared statement, one transaction.
double plancherPageMs(const QString& chemin, int lignes) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (iu, barcode, qte, pv, status, nature, idm, id_suc, etat, date_operation) "
      "VALUES (?, 'X', 1, 150, '0', 'Produit', 'M1', 'S1', 'ok', '2024-06-01 10:00:00')",
      -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < lignes; ++i) {
    const QByteArray iu = "PL" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerImport(ServeurEssai& serveur, int& code) {
  QElapsedTimer t;
  t.start();
  deposerBranche(serveur);
  std::printf("Branche du serveur d'essai : %d produits, %d ventes, %d mouvements, %d clients (%.1f s)\n",
              kProduits, kVentes, kMouvements, kClients, t.elapsed() / 1000.0);
  const QString chemin = baseMigreeBench();
  {
    ConnexionSqlite c;
    c.ouvrir(chemin);
    MigrationService::ensureIndexesLecture(c);
    preparationEnvoi::preparerToutes(c);
  }
  auto& db = DatabaseService::instance();
  co_await db.init();
  co_await ApiHttp::post(QStringLiteral("/meruva/mob/ping.php"), {});

  QStringList labels;
  QList<qint64> debuts;
  auto moteur = DashboardImportService::creer();
  t.restart();
  const bool ok = co_await moteur->importAllSilencieux(
      QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 0)),
      [&](int, int, QString label) {
        labels << label;
        debuts << t.elapsed();
      },
      QStringLiteral("VENTE EN GROS ET DETAIL"));
  const double totalS = t.elapsed() / 1000.0;
  debuts << t.elapsed();
  double pireS = 0;
  QString pire;
  for (qsizetype i = 0; i < labels.size(); ++i) {
    const double s = (debuts[i + 1] - debuts[i]) / 1000.0;
    std::printf("  %-26s %6.2f s\n", labels[i].toUtf8().constData(), s);
    if (s > pireS) {
      pireS = s;
      pire = labels[i];
    }
  }
  const Rows compte = db.rawQuery(QStringLiteral(
      "SELECT (SELECT COUNT(*) FROM produits) AS p, (SELECT COUNT(*) FROM ventes) AS v, (SELECT COUNT(*) "
      "FROM "
      "entre_sorties WHERE operation <> 'Report initial') AS e, (SELECT COUNT(*) FROM clients) AS c"));
  const Row n = compte.value(0);
  std::printf(
      "Import : %s en %.1f s (but < %.0f s), étape la plus longue « %s » %.1f s (but < %.0f s) ; "
      "%d produits, %d ventes, %d mouvements, %d clients\n",
      ok ? "complet" : "INCOMPLET", totalS, kImportMaxS, pire.toUtf8().constData(), pireS, kEtapeMaxS,
      n.value("p").toInt(), n.value("v").toInt(), n.value("e").toInt(), n.value("c").toInt());

  // One more page of new sale lines on the filled device.
  QJsonArray page;
  for (int i = 0; i < 2000; ++i) page.append(venteImport(i, QStringLiteral("NV")));
  db.close();
  double pageMs = 0;
  {
    ConnexionSqlite c;
    c.ouvrir(chemin);
    c.commencer();
    const auto t0 = std::chrono::steady_clock::now();
    DashboardImportService::ecrirePageJournal(c, QStringLiteral("ventes"), page);
    pageMs = msDepuisBench(t0);
    c.annuler();
  }
  const double plancher = plancherPageMs(chemin, 2000);
  std::printf(
      "Page de 2 000 ventes écrite en %.0f ms ; plancher sqlite3 nu sans recherche : %.0f ms (ratio %.2f, "
      "but < %.1f)\n",
      pageMs, plancher, pageMs / plancher, kPageMaxRatio);
  code = 0;
  horsObjectifBench(!ok || n.value("v").toInt() != kVentes || n.value("c").toInt() != kClients,
                    "import complet de la succursale", code);
  horsObjectifBench(totalS >= kImportMaxS, "durée de l'import", code);
  for (qsizetype i = 0; i < labels.size(); ++i)
    if ((debuts[i + 1] - debuts[i]) / 1000.0 >= kEtapeMaxS)
      horsObjectifBench(
          true, (QStringLiteral("étape « ") + labels[i] + QStringLiteral(" »")).toUtf8().constData(), code);
  horsObjectifBench(pageMs >= kPageMaxRatio * plancher, "page de 2 000 ventes (rapport au plancher)", code);
  if (code == 0) std::printf("Objectifs atteints\n");
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) {
    const int d = std::max(1, QByteArray(argv[1]).toInt());
    kProduits /= d;
    kVentes /= d;
    kMouvements /= d;
    kClients /= d;
  }
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}});
  silencerJournalBench();
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerImport(banc.serveur, c); },
      QStringLiteral("bench_import_branche"));
}
