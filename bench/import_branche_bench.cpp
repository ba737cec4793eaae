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
#include <utility>
#include <vector>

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

// The floor: the rows the page wrote, read back once, inserted again by bare sqlite3 with their
// values already decoded, one prepared statement, one transaction rolled back. The same rows, not
// ten columns with one barcode: the sales' indexes then take them at the same scattered places.
struct LignesPlancher {
  QByteArray insertion;
  QList<QVariantList> lignes;
};

LignesPlancher lignesDeLaPage(ConnexionSqlite& c) {
  const LignesBrutes l = c.rawQueryListes(QStringLiteral("SELECT * FROM ventes WHERE iu LIKE 'NV%'"));
  LignesPlancher p;
  QStringList colonnes, marques;
  const qsizetype iId = l.colonnes.indexOf(QStringLiteral("id"));
  for (qsizetype i = 0; i < l.colonnes.size(); ++i)
    if (i != iId)
      colonnes << QLatin1Char('"') + l.colonnes[i] + QLatin1Char('"'), marques << QStringLiteral("?");
  p.insertion = (QStringLiteral("INSERT INTO ventes (") + colonnes.join(QLatin1Char(',')) +
                 QStringLiteral(") VALUES (") + marques.join(QLatin1Char(',')) + QLatin1Char(')'))
                    .toUtf8();
  for (QVariantList ligne : l.lignes) {
    if (iId >= 0) ligne.removeAt(iId);
    p.lignes << ligne;
  }
  return p;
}

double plancherPageMs(sqlite3* db, const LignesPlancher& p) {
  // Decoded before the clock starts, as the floor's values are.
  std::vector<std::vector<std::pair<int, QByteArray>>> valeurs;
  for (const QVariantList& ligne : p.lignes) {
    auto& v = valeurs.emplace_back();
    for (const QVariant& x : ligne) {
      const int type = x.isNull()                                                          ? SQLITE_NULL
                       : x.typeId() == QMetaType::LongLong || x.typeId() == QMetaType::Int ? SQLITE_INTEGER
                       : x.typeId() == QMetaType::Double                                   ? SQLITE_FLOAT
                                                                                           : SQLITE_TEXT;
      v.emplace_back(type, x.toString().toUtf8());
    }
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, p.insertion.constData(), -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& ligne : valeurs) {
    for (int i = 0; i < int(ligne.size()); ++i) {
      const auto& [type, texte] = ligne[std::size_t(i)];
      if (type == SQLITE_NULL)
        sqlite3_bind_null(st, i + 1);
      else if (type == SQLITE_INTEGER)
        sqlite3_bind_int64(st, i + 1, texte.toLongLong());
      else if (type == SQLITE_FLOAT)
        sqlite3_bind_double(st, i + 1, texte.toDouble());
      else
        sqlite3_bind_text(st, i + 1, texte.constData(), int(texte.size()), SQLITE_STATIC);
    }
    if (sqlite3_step(st) != SQLITE_DONE) {
      // A floor that wrote nothing would make any page look slow.
      std::fprintf(stderr, "Plancher : %s\n", sqlite3_errmsg(db));
      std::exit(2);
    }
    sqlite3_reset(st);
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ms;
}

double medianePage(QList<double> v) {
  std::sort(v.begin(), v.end());
  return v.isEmpty() ? 0 : v[v.size() / 2];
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
    MigrationService::assurerIndexLecture(c);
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
  // Page and floor taken in turns, on connections opened once, the first of each pair alternating:
  // a single pair put the page first on cold pages and the floor after it on warm ones, and under load
  // one stall fell on either side.
  constexpr int kTours = 7;
  QList<double> pages, planchers;
  {
    ConnexionSqlite c;
    c.ouvrir(chemin);
    sqlite3* nu = nullptr;
    sqlite3_open(chemin.toUtf8().constData(), &nu);
    // The connection as the application sets it: the same cache over the same indexes.
    exec(nu, "PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536");
    LignesPlancher lignes;
    const auto mesurerPage = [&] {
      c.commencer();
      const auto t0 = std::chrono::steady_clock::now();
      DashboardImportService::ecrirePageJournal(c, QStringLiteral("ventes"), page);
      pages << msDepuisBench(t0);
      if (lignes.lignes.isEmpty()) lignes = lignesDeLaPage(c);
      c.annuler();
    };
    for (int tour = 0; tour < kTours; ++tour) {
      if (tour % 2 == 0) mesurerPage();
      planchers << plancherPageMs(nu, lignes);
      if (tour % 2 == 1) mesurerPage();
    }
    sqlite3_close(nu);
  }
  const double pageMs = medianePage(pages);
  const double plancher = medianePage(planchers);
  QStringList tours;
  for (int i = 0; i < kTours; ++i)
    tours << QStringLiteral("%1/%2").arg(pages[i], 0, 'f', 0).arg(planchers[i], 0, 'f', 0);
  std::printf(
      "Page de 2 000 ventes écrite en %.0f ms ; plancher, les mêmes lignes en sqlite3 nu sans recherche : "
      "%.0f ms (médianes de %d "
      "tours alternés, ratio %.2f, but < %.1f)\n  tours (page/plancher, ms) : %s\n",
      pageMs, plancher, kTours, pageMs / plancher, kPageMaxRatio,
      tours.join(QStringLiteral(" ")).toUtf8().constData());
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
