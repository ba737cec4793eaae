// The local-network product service on a branch of 5,000 products: times GET /produits/<idm>/<idsuc>
// over loopback (request, database read, JSON, transfer), beside the bare statement run through
// sqlite3. Exits non-zero when the median answer takes 300 ms or more.
#include <qcoro/qcoronetworkreply.h>
#include <sqlite3.h>

#include "appairage_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "succursales/server_api.h"

namespace {
constexpr int kProduitsLocal = 5000;
constexpr int kToursLocal = 20;

double sqlNu(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  std::vector<double> t;
  for (int i = 0; i < kToursLocal; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT * FROM produits WHERE status = '0' AND nature <> 'Consommable' AND idm = 'M1' AND "
        "id_suc = 'S1'",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
    sqlite3_finalize(st);
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_close(db);
  return medianeBench(t);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  const QString chemin = baseMigreeBench();
  remplirProduitsLocauxBench(chemin.toUtf8().constData(), kProduitsLocal);
  return executerMesureBench(
      app,
      [chemin](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        const QByteArray jeton = appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/produits/M1/S1").arg(serverApi::port()));
        QNetworkAccessManager nam;
        std::vector<double> t;
        qsizetype lignes = 0;
        for (int i = 0; i < kToursLocal; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          QNetworkRequest req(url);
          req.setRawHeader("Authorization", "Bearer " + jeton);
          QNetworkReply* r = nam.get(req);
          co_await r;
          const QByteArray corps = r->readAll();
          r->deleteLater();
          t.push_back(msDepuisBench(t0));
          lignes = QJsonDocument::fromJson(corps).object().value(QStringLiteral("produits")).toArray().size();
        }
        serverApi::stopServer();
        const double m = medianeBench(t);
        std::printf(
            "GET /produits/M1/S1, %lld produits : médiane %.1f ms (plancher SQL nu %.1f ms), objectif < 300 "
            "ms\n",
            static_cast<long long>(lignes), m, sqlNu(chemin));
        code = lignes == kProduitsLocal && m < 300 ? 0 : 1;
      },
      QStringLiteral("bench_serveur_local"));
}
