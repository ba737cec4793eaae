// The members' situation report on 10,000 members and 500,000 operations. Goals: the local
// gathering off the UI thread under 2 s, shown beside the bare aggregate statement, and the
// 10,000-line PDF under 10 s.
//   ./build-bench/bench/bench_recouvrement
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/rapport_recouvrement.h"
#include "secteurs/cooperative/rapport_recouvrement_pdf.h"
#include "sql_nu_bench.h"

namespace {
// Serves as the row count, the modulus that spreads the names and the number of lines the report
// must return, so changing it moves the three together.
constexpr int kMembresBR = 10000;
constexpr int kOperationsBR = 500000;

void remplirBR(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO membres_epargne (nom, postnom, prenom, civilite, telephone, type_membre, "
                     "date_entree, idm, id_suc, iu, status) VALUES (?, 'Mwamba', 'Jean', 'Mr.', '0990', "
                     "'Effectif', '2026-01-02', 'M1', 'S1', ?, '0')",
                     -1, &st, nullptr);
  for (int i = 0; i < kMembresBR; ++i) {
    // 7919 shares no factor with 10,000, so (i * 7919) % 10000 visits each value once in a jumbled
    // order: 0 gives Membre100000, 1 gives Membre107919, 2 gives Membre105838. The names are
    // distinct and of equal length, and ORDER BY nom has real sorting to do instead of meeting
    // rows already in order.
    const QByteArray nom = "Membre" + QByteArray::number(100000 + (i * 7919) % kMembresBR);
    const QByteArray iu = "IU" + QByteArray::number(i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations (iu_membre, iu_produit, devise, operation, montant, idm, id_suc, "
      "status) VALUES (?, 'P1', 'FC', ?, ?, 'M1', 'S1', '0')",
      -1, &st, nullptr);
  const char* const genres[] = {"depot", "retrait", "depot", "interet"};
  for (int i = 0; i < kOperationsBR; ++i) {
    // Operations go round the members, 50 each. As 10,000 is a multiple of 4, a member meets the
    // same entry of genres every time: IU0 has 50 deposits, IU1 50 withdrawals, IU3 50 interest
    // rows that neither total of the bare statement counts.
    const QByteArray iu = "IU" + QByteArray::number(i % kMembresBR);
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, genres[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 3, (i % 997) * 1.25 + 0.05);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Committed before the close, since closing a connection with a transaction still open rolls it
  // back.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerBR(QString chemin, int& code) {
  // Opened once and closed again so that the service holds no connection while remplirBR writes
  // through its own; the second init serves the report.
  co_await DatabaseService::instance().init();
  DatabaseService::instance().close();
  remplirBR(chemin);
  co_await DatabaseService::instance().init();

  double nu = 0;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(chemin.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The conditions on o stand in the ON clause, so a member without a matching operation keeps
    // its line, with COALESCE turning the missing sums into 0; moved to WHERE they would drop it.
    // The ten values follow the order of the question marks, the product being bound twice.
    nu = nuSqlBench(
        db,
        "SELECT m.iu, m.nom, m.postnom, m.prenom, m.civilite, m.telephone, ? AS montant_cotisation, "
        "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS total_depot, "
        "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS total_retrait, "
        "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) - "
        "COALESCE(SUM(CASE WHEN o.operation = ? THEN o.montant END), 0) AS solde "
        "FROM membres_epargne m LEFT JOIN operations o ON o.iu_membre = m.iu AND o.devise = ? "
        "AND o.status != '1' AND (? = '' OR o.iu_produit = ?) "
        "WHERE m.idm = ? AND m.id_suc = ? AND m.status != '1' GROUP BY m.iu ORDER BY m.nom",
        {"0", "depot", "retrait", "depot", "retrait", "FC", "", "", "M1", "S1"});
    sqlite3_close(db);
  }
  auto t0 = std::chrono::steady_clock::now();
  const rapportRecouvrement::Donnees d =
      co_await rapportRecouvrement::donneesLocales(rapportRecouvrement::kEpargne, "FC", {}, "M1", "S1");
  const double local = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  const QString f = rapportRecouvrement::_generatePdf(d, rapportRecouvrement::kEpargne, {}, "FC", {},
                                                      rapportRecouvrement::Entreprise{});
  const double pdf = msDepuisBench(t0);

  std::printf("Situation des membres : %d membres, %d opérations\n", kMembresBR, kOperationsBR);
  std::printf("%-40s %9.1f ms   but < 2000 ms  %s (SQL nu %.1f ms, %d lignes)\n",
              "rapport local (fil de travail)", local, local < 2000 ? "OK" : "MANQUÉ", nu,
              int(d.membres.size()));
  std::printf("%-40s %9.1f ms   but < 10000 ms  %s (%lld Ko)\n", "PDF de 10 000 lignes", pdf,
              pdf < 10000 ? "OK" : "MANQUÉ", QFileInfo(f).size() / 1024);
  // The line count is part of the verdict, so a fast but incomplete report still exits with 1. The
  // PDF's size is printed and not judged.
  code = local < 2000 && pdf < 10000 && d.membres.size() == kMembresBR ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dossier;
  // Both variables are set before the preferences are opened and the base is made, so the run's
  // files go to the temporary directory, which is deleted with dossier when main ends.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  qputenv("TMPDIR", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("auto_sync_active", "non");
  });
  const QString chemin = baseMigreeSansIndexBench();
  return executerMesureBench(
      app, [chemin](int& c) { return mesurerBR(chemin, c); }, QStringLiteral("bench_recouvrement"));
}
