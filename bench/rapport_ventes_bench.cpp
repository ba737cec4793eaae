// Sales and takings report on a large shop: 1,000,000 sale lines over three years, 45,000 of them in
// one month. Times the month's detail report (gathering, layout, file) and its summary, and the
// one-day sales query with the business day off and on, beside the bare query on the same
// connection. A timer on the UI thread records the longest stall while the report runs. Exits
// non-zero when the detail report takes 5 s or more, stalls the UI thread 100 ms or more, the
// summary takes 1 s or more, or the day's query 300 ms or more.
#include <sqlite3.h>

#include "boutique_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "core/database_service.h"
#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "rapports/sales_report_service.h"

namespace {
// MERUVA_BENCH_LIGNES sets a smaller base for a quick run (the goals hold for the full one).
// MERUVA_BENCH_BASE names a file that keeps the filled base between runs of the same day: filling
// takes minutes. A kept base is brought to the current schema again, read indexes included.
// MERUVA_BENCH_PDF names a folder that keeps both documents, to compare them from one build to the next.
const int kLignesRV = qEnvironmentVariableIntValue("MERUVA_BENCH_LIGNES") > 0
                          ? qEnvironmentVariableIntValue("MERUVA_BENCH_LIGNES")
                          : 1000000;
constexpr int kLignesMoisRV = 45000;
constexpr double kObjectifDetailMs = 5000;
constexpr double kObjectifArretMs = 100;
constexpr double kObjectifSyntheseMs = 1000;
constexpr double kObjectifJourMs = 300;

void remplirRV(const QString& chemin, const QDate& debutMois, const QDate& aujourdhui) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db, "PRAGMA cache_size = -262144");
  std::mt19937 alea(7);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pa, pv, remise, tva, devise, date_operation, journee, heure, "
      "client, facture, idm, id_suc, id_user, status, mode_paiement, unite_vente) VALUES (?, ?, 1, 2, "
      "0, 0, ?, ?, ?, '10:00', ?, ?, 'M1', ?, ?, ?, ?, 'detail')",
      -1, &st, nullptr);
  const int joursMois = int(debutMois.daysTo(debutMois.addMonths(1)));
  for (int i = 0; i < kLignesRV; ++i) {
    const int p = int(alea() % 5000);
    const QByteArray nom = "Produit " + QByteArray::number(p);
    QDate jour =
        i < kLignesMoisRV ? debutMois.addDays(i % joursMois) : aujourdhui.addDays(-int(alea() % 1095));
    // The other lines keep out of the month, which holds exactly its 45,000.
    if (i >= kLignesMoisRV && jour >= debutMois && jour < debutMois.addMonths(1)) jour = jour.addMonths(-1);
    const QByteArray date = jour.toString(Qt::ISODate).toUtf8();
    const QByteArray facture = "F" + QByteArray::number(i / 3);
    const QByteArray client = "Client " + QByteArray::number(p % 300);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, 1 + alea() % 5);
    sqlite3_bind_text(st, 3, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, facture.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, i % 4 ? "a@x.cd" : "b@x.cd", -1, SQLITE_STATIC);
    // The month's lines are all paid, so that the report has its 45,000 lines.
    sqlite3_bind_text(st, 10, i < kLignesMoisRV || i % 50 ? "0" : (i % 100 ? "1" : "5"), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 11, i % 5 ? "Cash" : "Mobile Money", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
    if ((i + 1) % 250000 == 0) std::printf("  %d lignes de vente\n", i + 1);
  }
  sqlite3_finalize(st);
  boutique_bench::journaliers(db, alea, aujourdhui,
                              "INSERT INTO journaliers (montant, devise, client, facture, date_operation, "
                              "idm, id_suc, status) VALUES (5, ?, 'Client', 'F', ?, 'M1', ?, '0')");
  exec(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The month's sales lines on a bare connection, every row stepped: the floor of the gathering.
double requeteNueRV(const QString& chemin, const QString& sql, const QVariantList& params) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
  std::vector<QByteArray> textes;
  for (const QVariant& v : params) textes.push_back(v.toString().toUtf8());
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < textes.size(); ++i)
    sqlite3_bind_text(st, int(i + 1), textes[i].constData(), -1, SQLITE_STATIC);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++n;
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}

// Processor time of the calling thread, or of the whole process: the machine is shared, and wall
// time alone says more about the other users than about the report.
double msProcesseurRV(clockid_t horloge = CLOCK_THREAD_CPUTIME_ID) {
  timespec ts{};
  clock_gettime(horloge, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::function<bool()> toujoursRV() {
  return [] { return true; };
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  qputenv("TMPDIR", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
  p.setString(QStringLiteral("role"), QStringLiteral("Admin"));
  p.setString(QStringLiteral("vente_gros_detail"), QStringLiteral("oui"));

  const QString chemin = baseMigreeBench();
  const QDate auj = QDate::currentDate();
  const QDate debutMois = QDate(auj.year(), auj.month(), 1).addMonths(-2);
  std::printf("Schéma prêt ; remplissage…\n");
  const auto t0 = std::chrono::steady_clock::now();
  const QString gardee = qEnvironmentVariable("MERUVA_BENCH_BASE");
  const QString marque = auj.toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(kLignesRV);
  QFile marqueGardee(gardee + QStringLiteral(".jour"));
  if (!gardee.isEmpty() && QFile::exists(gardee) && marqueGardee.open(QIODevice::ReadOnly) &&
      QString::fromUtf8(marqueGardee.readAll()) == marque) {
    for (const char* suffixe : {"", "-wal", "-shm"}) QFile::remove(chemin + QLatin1String(suffixe));
    QFile::copy(gardee, chemin);
    baseMigreeBench();
    std::printf("Base reprise de %s en %.1f s\n", qPrintable(gardee), msDepuisBench(t0) / 1000);
  } else {
    remplirRV(chemin, debutMois, auj);
    std::printf("Base remplie en %.1f s\n", msDepuisBench(t0) / 1000);
    if (!gardee.isEmpty()) {
      QFile::remove(gardee);
      QFile::copy(chemin, gardee);
      marqueGardee.close();
      if (marqueGardee.open(QIODevice::WriteOnly | QIODevice::Truncate)) marqueGardee.write(marque.toUtf8());
    }
  }

  const EntreesRapportVentes mois{debutMois.toString(Qt::ISODate),
                                  debutMois.addMonths(1).addDays(-1).toString(Qt::ISODate),
                                  QStringLiteral("non"),
                                  QStringLiteral("tous"),
                                  QString(),
                                  QString()};
  return executerMesureBench(
      app,
      [&](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().database();
        double detail = 0, arret = 0, synthese = 0, jourOff = 0, jourOn = 0, detailCpu = 0, syntheseCpu = 0;
        qint64 taille = 0;
        QString fichierDetail;
        {
          GuetteurPauseBench guetteur;
          const auto t = std::chrono::steady_clock::now();
          const double cpu = msProcesseurRV(CLOCK_PROCESS_CPUTIME_ID);
          fichierDetail = co_await SalesReportService::produireFichier(mois, toujoursRV());
          detail = msDepuisBench(t);
          detailCpu = msProcesseurRV(CLOCK_PROCESS_CPUTIME_ID) - cpu;
          arret = guetteur.maxMs();
          taille = QFile(fichierDetail).size();
        }
        // The two halves of the detail report apart: gathering, then layout and document.
        auto t = std::chrono::steady_clock::now();
        DonneesRapportVentes d = co_await SalesReportService::rassembler(mois);
        const double rassemblement = msDepuisBench(t);
        int lignes = 0;
        for (const auto& [devise, l] : d.ventes) lignes += int(l.size());
        t = std::chrono::steady_clock::now();
        const double cpu0 = msProcesseurRV();
        const qsizetype octets = SalesReportService::produirePdf(d).size();
        const double miseEnPage = msDepuisBench(t), miseEnPageCpu = msProcesseurRV() - cpu0;
        EntreesRapportVentes resume = mois;
        resume.synthese = QStringLiteral("oui");
        t = std::chrono::steady_clock::now();
        const double cpuResume = msProcesseurRV(CLOCK_PROCESS_CPUTIME_ID);
        const QString fichierResume = co_await SalesReportService::produireFichier(resume, toujoursRV());
        synthese = msDepuisBench(t);
        syntheseCpu = msProcesseurRV(CLOCK_PROCESS_CPUTIME_ID) - cpuResume;
        if (const QString garde = qEnvironmentVariable("MERUVA_BENCH_PDF"); !garde.isEmpty()) {
          const QDir d(garde);
          for (const auto& [source, nom] :
               {std::pair{fichierDetail, "detail.pdf"}, {fichierResume, "synthese.pdf"}}) {
            QFile::remove(d.filePath(QLatin1String(nom)));
            QFile::copy(source, d.filePath(QLatin1String(nom)));
          }
        }
        t = std::chrono::steady_clock::now();
        DonneesRapportVentes dResume = co_await SalesReportService::rassembler(resume);
        const double rassemblementResume = msDepuisBench(t);
        int lignesResume = 0;
        for (const auto& [devise, l] : dResume.ventes) lignesResume += int(l.size());
        t = std::chrono::steady_clock::now();
        SalesReportService::produirePdf(dResume);
        const double miseEnPageResume = msDepuisBench(t);

        const QString jour = debutMois.addDays(9).toString(Qt::ISODate);
        const EntreesRapportVentes unJour{jour,      jour,     QStringLiteral("non"), QStringLiteral("tous"),
                                          QString(), QString()};
        const QVariantList params =
            SalesReportService::parametres(QStringLiteral("M1"), QStringLiteral("%"), unJour);
        // Named values only around each co_await: GCC drops loop temporaries of a coroutine early.
        for (int passe = 0; passe < 2; ++passe) {
          const bool journee = passe == 1;
          const ContexteRapportVentes ctx{
              false, journee ? JourneeCommerciale::axe({}) : QStringLiteral("date_operation")};
          const RequeteRapportVentes requete;
          const QString sql =
              SalesReportService::_requeteVentes(ctx.axe, QStringLiteral("tous"), false, false);
          std::vector<double> v;
          for (int i = 0; i < 5; ++i) {
            t = std::chrono::steady_clock::now();
            const Rows lignesJour = co_await SalesReportService::_q(ctx, requete, sql, params);
            v.push_back(msDepuisBench(t));
          }
          std::sort(v.begin(), v.end());
          (journee ? jourOn : jourOff) = v[v.size() / 2];
        }
        const QVariantList pMois =
            SalesReportService::parametres(QStringLiteral("M1"), QStringLiteral("%"), mois);
        const double nuMois =
            requeteNueRV(chemin,
                         SalesReportService::_requeteVentes(QStringLiteral("date_operation"),
                                                            QStringLiteral("tous"), false, false),
                         pMois);
        const double nuJour =
            requeteNueRV(chemin,
                         SalesReportService::_requeteVentes(QStringLiteral("date_operation"),
                                                            QStringLiteral("tous"), false, false),
                         params);
        const double nuJourAxe =
            requeteNueRV(chemin,
                         SalesReportService::_requeteVentes(JourneeCommerciale::axe({}),
                                                            QStringLiteral("tous"), false, false),
                         params);

        std::printf(
            "rapport détaillé d'un mois (%d lignes, %.1f Mo) : %.0f ms (objectif < %.0f), %.0f ms de "
            "processeur\n",
            lignes, double(taille) / 1e6, detail, kObjectifDetailMs, detailCpu);
        std::printf("  plus long arrêt du fil de l'écran pendant ce rapport : %.0f ms (objectif < %.0f)\n",
                    arret, kObjectifArretMs);
        std::printf(
            "  rassemblement seul : %.0f ms ; mise en page et document seuls : %.0f ms, %.0f ms de "
            "processeur (%.1f Mo)\n",
            rassemblement, miseEnPage, miseEnPageCpu, double(octets) / 1e6);
        std::printf("  requête nue des lignes du mois : %.0f ms\n", nuMois);
        std::printf("rapport de synthèse du même mois : %.0f ms (objectif < %.0f), %.0f ms de processeur\n",
                    synthese, kObjectifSyntheseMs, syntheseCpu);
        std::printf("  rassemblement seul : %.0f ms (%d lignes) ; mise en page et document seuls : %.0f ms\n",
                    rassemblementResume, lignesResume, miseEnPageResume);
        std::printf("requête d'un jour, date d'opération : médiane %.1f ms (objectif < %.0f) ; nue %.1f ms\n",
                    jourOff, kObjectifJourMs, nuJour);
        std::printf(
            "requête d'un jour, journée commerciale : médiane %.1f ms (objectif < %.0f) ; nue %.1f ms\n",
            jourOn, kObjectifJourMs, nuJourAxe);
        const bool ok = detail < kObjectifDetailMs && arret < kObjectifArretMs &&
                        synthese < kObjectifSyntheseMs && jourOff < kObjectifJourMs &&
                        jourOn < kObjectifJourMs;
        if (!ok) std::printf("ÉCHEC : objectif manqué\n");
        code = ok ? 0 : 1;
      },
      QStringLiteral("bench_rapport_ventes"));
}
