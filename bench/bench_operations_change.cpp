// The exchange operations of a large desk: 50,000 operations over a year, 4,000 of them in the
// current month. Times the month's load, the load of every date, the report of the month and an
// import of 20,000 server rows, each beside a floor measured in the same run (the same rows read
// or written through the bare database service). Exits non-zero when the month takes 150 ms or
// more, every date 1 s or more, the report 5 s or more or the import 3 s or more.
#include <sqlite3.h>

#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/change/rapport_operations_change.h"
#include "secteurs/change/services_change.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kOperationsBOC = 50000;
constexpr int kMoisBOC = 4000;
constexpr int kImportBOC = 20000;

// The date comes from the caller, so that the rows fall in the month that moisCourant will ask
// for.
void remplirBOC(const QString& chemin, const QDate& aujourdhui) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_changes (date_operation, provenance, restituer, montant_recu, "
      "montant_remis, taux_applique, profit, devise_profit, user, nom_user, idm, id_suc, status, "
      "iu, client, tel_client) VALUES (?, ?, 'FC', ?, ?, 2800, ?, 'FC', 'awa@exemple.cd', 'Awa', "
      "'M1', 'S1', '0', ?, 'Client', '099')",
      -1, &st, nullptr);
  const QDate debutMois(aujourdhui.year(), aujourdhui.month(), 1);
  // The remainder by today's day number keeps the month's rows from the 1st to today, never later:
  // on the 19th, i = 18 gives the 19th and i = 19 the 1st again. The others go back 1 to 330 days
  // from the 1st.
  for (int i = 0; i < kOperationsBOC; ++i) {
    // The first 4,000 in the current month, the others spread over the months before it.
    const QDate jour =
        i < kMoisBOC ? debutMois.addDays(i % aujourdhui.day()) : debutMois.addDays(-1 - (i % 330));
    const QByteArray date = jour.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 10:00:00";
    const QByteArray iu = "OP" + QByteArray::number(i);
    // Amounts cycle from 1 to 500; for i = 499, 500 received gives 1,400,000 FC handed over and
    // 25,000 FC of profit.
    const double recu = 1 + i % 500;
    sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 3 ? "USD" : "EUR", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, recu);
    sqlite3_bind_double(st, 4, recu * 2800);
    sqlite3_bind_double(st, 5, recu * 50);
    sqlite3_bind_text(st, 6, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Ends a transaction that ouvrirPourRemplir must have left open, as no BEGIN is issued here.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Runs f fois times and returns the middle duration. fois must be at least 1, since an empty list
// has no middle; with an even count it is the upper of the two middle values.
template <class F>
double medianeBOC(int fois, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < fois; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t.push_back(msDepuisBench(t0));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The comparison is strict: 150.0 ms against a goal of 150 is a miss. The floor is shown for
// comparison and does not affect the result.
bool ligneBOC(const char* nom, double ms, double plancher, double but) {
  std::printf("%-40s %9.1f ms   plancher %9.1f ms   but < %.0f ms   %s\n", nom, ms, plancher, but,
              ms < but ? "ok" : "MANQUÉ");
  return ms < but;
}

QCoro::Task<> mesurerBOC(ServeurEssai& serveur, int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  const auto [debut, fin] = ServicesChange::moisCourant();
  // Results are gathered with &=, which always evaluates its right side, so a miss does not keep
  // the later lines from being measured and printed.
  bool ok = true;
  QList<QVariantMap> mois;
  std::vector<double> t;
  // Timed by hand because co_await cannot stand in the plain lambda that medianeBOC takes. The
  // rows of the last turn also feed the report.
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    mois = co_await ServicesChange::chargerOperations(debut, fin, false);
    t.push_back(msDepuisBench(t0));
  }
  std::sort(t.begin(), t.end());
  // The upper bound is the day after fin, excluded. Dates carry a time and compare as text, so
  // 2026-12-31 10:00:00 would sort after 2026-12-31 and be lost with an inclusive bound on the day
  // itself.
  const QVariantList argsMois{debut.toString(QStringLiteral("yyyy-MM-dd")),
                              fin.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
  const double plancherMois = medianeBOC(5, [&] {
    db->rawQuery(
        QStringLiteral("SELECT * FROM operations_changes WHERE date_operation >= ? AND date_operation < ?"),
        argsMois);
  });
  std::printf("Mois courant : %lld opérations\n", qlonglong(mois.size()));
  ok &= ligneBOC("Chargement du mois", t[t.size() / 2], plancherMois, 150);

  t.clear();
  QList<QVariantMap> tout;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // Two null dates ask for the whole table, which the floor reads with no WHERE.
    tout = co_await ServicesChange::chargerOperations({}, {}, false);
    t.push_back(msDepuisBench(t0));
  }
  std::sort(t.begin(), t.end());
  const double plancherTout =
      medianeBOC(3, [&] { db->rawQuery(QStringLiteral("SELECT * FROM operations_changes")); });
  std::printf("Toutes les dates : %lld opérations\n", qlonglong(tout.size()));
  ok &= ligneBOC("Chargement de toutes les dates", t[t.size() / 2], plancherTout, 1000);

  const rapportOperationsChange::Entete e{"Change Express", "Goma", "Av. 1", "099", "Awa", true};
  QByteArray pdf;
  // A single run on rows already in memory, so loading them is not part of the report's time. The
  // floor is the summary of these same rows, without the PDF.
  const double rapport =
      medianeBOC(1, [&] { pdf = rapportOperationsChange::pdf(mois, e, debut, fin, horloge::maintenant()); });
  const double plancherRapport = medianeBOC(1, [&] { (void)rapportOperationsChange::synthese(mois); });
  std::printf("Rapport : %lld octets\n", qlonglong(pdf.size()));
  ok &= ligneBOC("Rapport du mois (PDF)", rapport, plancherRapport, 5000);

  // The server's rows are written in one transaction before the clock starts. Their SRV keys
  // differ from the OP keys of remplirBOC, so the import should find each of them new.
  serveur.avecBase([](ConnexionSqlite& b) {
    b.commencer();
    for (int i = 0; i < kImportBOC; ++i)
      b.rawUpdate(QStringLiteral(
                      "INSERT INTO operations_changes_essai (iu, date_operation, provenance, restituer, "
                      "montant_recu, montant_remis, idm, id_suc, status) VALUES (?, '2023-01-15 10:00:00', "
                      "'USD', 'FC', 10, 28000, 'M1', 'S1', '0')"),
                  {QStringLiteral("SRV%1").arg(i)});
    b.valider();
    return 0;
  });
  const auto t0 = std::chrono::steady_clock::now();
  const ServicesChange::Transfert imp =
      co_await ServicesChange::importerOperations(QDate(2023, 1, 1), QDate(2023, 1, 31));
  const double import = msDepuisBench(t0);
  // As many inserts as the import, also in one transaction but with five columns and no server
  // exchange. The PL keys and the M2 value keep these rows apart from the imported ones.
  const double plancherImport = medianeBOC(1, [&] {
    DatabaseService::instance().transaction([](Executor& ex) {
      for (int i = 0; i < kImportBOC; ++i)
        ex.rawUpdate(
            QStringLiteral("INSERT INTO operations_changes (iu, date_operation, idm, id_suc, status) VALUES "
                           "(?, '2022-01-15 10:00:00', 'M2', 'S1', '0')"),
            {QStringLiteral("PL%1").arg(i)});
    });
  });
  std::printf("Import : %d ajout(s), %d mise(s) à jour\n", imp.ajouts, imp.misesAJour);
  // A quick import that skipped rows, or counted them as updates, fails here whatever its time.
  ok &= imp.ajouts == kImportBOC;
  ok &= ligneBOC("Import de 20 000 opérations", import, plancherImport, 3000);
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Comes before QGuiApplication, which settles the platform while it is being built.
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QGuiApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"internet_only", "non"}});
  const QString chemin = baseMigreeSansIndexBench();
  // Filled before the measure starts, with today's date from horloge, the clock the report also
  // uses.
  remplirBOC(chemin, horloge::maintenant().date());
  // The lambda holds banc by reference, so banc has to live until the measure returns, which its
  // place in main ensures.
  return executerMesureBench(
      app, [&banc](int& c) { return mesurerBOC(banc.serveur, c); },
      QStringLiteral("bench_operations_change"));
}
