// Treasury history and statement over a large ledger: 200,000 movements on 20 accounts, one of
// which has 10,000 movements in June 2024. Times the history (newest 300 of the firm, then one
// branch with a search) beside the same query run bare through sqlite3, and the statement of that
// account over June (figures and the A4 document). Exits non-zero when the history takes 100 ms or
// more (median) or the statement 2 s or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"
#include "tresorerie_commun_bench.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tresorerie/releve_tresorerie.h"
#include "tresorerie/tresorerie_service.h"

namespace {
// The first 10,000 go to account 0 and the other 190,000 are spread over the 19 remaining
// accounts, about 10,000 each, so the account measured is no larger than the others.
constexpr int kMouvementsReleve = 200000;
constexpr int kComptesReleve = 20;
constexpr int kDansLaPeriode = 10000;
constexpr int kPassesHisto = 20;
// Held against both history medians, that of the whole firm and that of the branch with a search.
constexpr double kObjectifHistoMs = 100;
constexpr double kObjectifReleveMs = 2000;

// Many movements share a date and a time, so id settles the ties; without it the 300 rows kept
// could vary with the plan chosen.
const char* const kSqlHistoNu =
    "SELECT * FROM mouvements_tresorerie WHERE status = '0' AND idm = ?1 ORDER BY date_operation DESC, heure "
    "DESC, id DESC LIMIT 300";

// The balance per currency before the period opens. The unary + keeps SQLite from using an index
// for the date condition, leaving it to be tested row by row. Account 0 holds only June movements
// here, so no group is formed and no row comes back.
const char* const kSqlOuvertureReleve =
    "SELECT devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - COALESCE(SUM(CASE WHEN "
    "sens = "
    "'sortie' THEN montant END), 0) AS solde FROM mouvements_tresorerie WHERE status = '0' AND idm = 'M1' "
    "AND "
    "compte_iu = 'CT20240101000000001000' AND +date_operation < '2024-06-01' GROUP BY devise";
// The account is the text that compte(0) builds, written out in full: the two must change
// together. Both bounds are included, and comparing them as text works because dates are stored as
// year, month and day with leading zeros.
const char* const kSqlPeriodeReleve =
    "SELECT * FROM mouvements_tresorerie WHERE status = '0' AND idm = 'M1' AND compte_iu = "
    "'CT20240101000000001000' AND date_operation >= '2024-06-01' AND date_operation <= '2024-06-30' ORDER BY "
    "date_operation, heure, id";

// Runs a statement to its end; gives the milliseconds it took.
double nuReleve(sqlite3* db, const char* sql, double& controle) {
  // Compiling the statement is part of this time, unlike the bare history below, which is prepared
  // once before its passes.
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 1);
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// The seed is fixed, so each run measures the same ledger. The row number decides the group a
// movement belongs to and the draws fill in the rest.
void remplirReleve(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  tresorerie_commun_bench::remplirComptes(db, kComptesReleve);
  sqlite3_stmt* st = nullptr;
  std::mt19937 alea(7);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO mouvements_tresorerie (iu, compte_iu, compte_nom, devise, sens, montant, type, reference, "
      "contrepartie_nom, libelle, date_operation, heure, user, idm, id_suc, status, etat) VALUES (?, ?, "
      "'Compte', ?, "
      "?, ?, ?, '', 'Banque', 'Mouvement de caisse', ?, ?, 'bench', 'M1', ?, ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kMouvementsReleve; ++i) {
    const bool periode = i < kDansLaPeriode;
    const QByteArray iu = "MT20240101000000000R" + QByteArray::number(i);
    // Account 0 receives the June rows and nothing else. The others get 1 plus a draw from 0 to
    // 18, that is accounts 1 to 19, so the size of the measured statement does not depend on
    // chance.
    const QByteArray compte =
        tresorerie_commun_bench::compte(periode ? 0 : 1 + int(alea() % (kComptesReleve - 1)));
    const bool entree = alea() % 10 < 6;
    // June has 30 days, all of them used. Elsewhere the year is 2023 or 2024 and the day stops at
    // 28, valid in every month.
    const QByteArray date =
        periode ? QStringLiteral("2024-06-%1").arg(1 + alea() % 30, 2, 10, QLatin1Char('0')).toUtf8()
                : QStringLiteral("%1-%2-%3")
                      .arg(2023 + alea() % 2)
                      .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                      .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                      .toUtf8();
    // Times run from 08:00:00 to 17:59:00, padded so that they sort as text, which the ORDER BY
    // clauses rely on.
    const QByteArray heure = QStringLiteral("%1:%2:00")
                                 .arg(8 + alea() % 10, 2, 10, QLatin1Char('0'))
                                 .arg(alea() % 60, 2, 10, QLatin1Char('0'))
                                 .toUtf8();
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, compte.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, alea() % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, entree ? "entree" : "sortie", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 5, double(1 + alea() % 50000) / 100);
    sqlite3_bind_text(st, 6, entree ? "APPORT" : "RETRAIT", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 7, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, heure.constData(), -1, SQLITE_TRANSIENT);
    // Three draws in four give S1, leaving about 50,000 movements to S2, the branch whose history
    // is timed.
    sqlite3_bind_text(st, 9, alea() % 4 ? "S1" : "S2", -1, SQLITE_STATIC);
    // Drops about 5 % of the movements from the queries on status '0', so some 9,500 of the 10,000
    // June rows remain for the bare period query.
    sqlite3_bind_text(st, 10, alea() % 20 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Committed first, since a checkpoint cannot run inside the write transaction; the log is then
  // empty when the measures begin.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

QCoro::Task<> mesurerReleve(int& code) {
  double controle = 0;
  // The first call (statements not yet prepared) is timed apart.
  auto t0 = std::chrono::steady_clock::now();
  // Printed as the first call and kept out of the medians.
  controle += double((co_await TresorerieService::historique({}, {}, {})).size());
  const double premier = msDepuisBench(t0);
  std::vector<double> histo, histoSuc;
  // The two forms alternate within a pass, so a slow moment of the machine weighs on both rather
  // than on one.
  for (int i = 0; i < kPassesHisto; ++i) {
    t0 = std::chrono::steady_clock::now();
    controle += double((co_await TresorerieService::historique({}, {}, {})).size());
    histo.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    // The libelle of every filled row contains "caisse", so the word alone removes nothing there:
    // it is the branch that narrows the rows.
    controle += double(
        (co_await TresorerieService::historique({}, QStringLiteral("S2"), QStringLiteral("caisse"))).size());
    histoSuc.push_back(msDepuisBench(t0));
  }
  sqlite3* brut = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &brut);
  sqlite3_stmt* st = nullptr;
  // Prepared once, outside the passes, so that each bare time covers binding, reading up to 300
  // rows and the reset.
  sqlite3_prepare_v2(brut, kSqlHistoNu, -1, &st, nullptr);
  std::vector<double> histoNu;
  for (int i = 0; i < kPassesHisto; ++i) {
    t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) controle += sqlite3_column_double(st, 6);
    sqlite3_reset(st);
    histoNu.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  // Each of the two runs once, so these are single readings for information, not medians, and no
  // goal applies to them.
  const double ouvertureNu = nuReleve(brut, kSqlOuvertureReleve, controle);
  const double periodeNu = nuReleve(brut, kSqlPeriodeReleve, controle);
  const QString planOuverture = planSqlBench(brut, kSqlOuvertureReleve);
  const QString planPeriode = planSqlBench(brut, kSqlPeriodeReleve);
  // Closed before the statement is timed, so the rest runs without this second connection.
  sqlite3_close(brut);

  // t0 runs on through the document while t1 starts at it, so msReleve covers both parts: 400 ms
  // of data and 600 ms of document would give about 1,000 ms.
  t0 = std::chrono::steady_clock::now();
  const RapportTresorerie r =
      co_await TresorerieService::rapport(QString::fromLatin1(tresorerie_commun_bench::compte(0)),
                                          QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), {});
  const double msDonnees = msDepuisBench(t0);
  const auto t1 = std::chrono::steady_clock::now();
  // The figures come from r as already read. The period is passed again as display text, so a
  // change to the dates given to rapport must be repeated here.
  const QByteArray pdf = releveTreso::construire(
      {QStringLiteral("Bench"),
       {},
       {},
       QStringLiteral("01/06/2024"),
       QStringLiteral("30/06/2024"),
       QStringLiteral("Toutes les succursales"),
       QStringLiteral("bench")},
      {{QString::fromLatin1(tresorerie_commun_bench::compte(0)), QStringLiteral("Compte 0"), r}});
  const double msPdf = msDepuisBench(t1);
  const double msReleve = msDepuisBench(t0);

  // The first two medians decide the exit code. The bare one serves only for the printed ratio,
  // which has no limit in this benchmark.
  const double mh = medianeBench(histo), ms = medianeBench(histoSuc), mn = medianeBench(histoNu);
  std::printf(
      "historique, toute l'entreprise (%d mouvements)        : médiane %.2f ms sur %d passes (premier appel "
      ": "
      "%.0f ms)\n",
      kMouvementsReleve, mh, kPassesHisto, premier);
  std::printf("  même requête SQL nue                                    : médiane %.2f ms (ratio %.2f)\n",
              mn, mh / mn);
  std::printf("historique, une succursale et une recherche            : médiane %.2f ms\n", ms);
  std::printf("relevé, requêtes SQL nues : ouverture %.1f ms (%s), période %.1f ms (%s)\n", ouvertureNu,
              planOuverture.toUtf8().constData(), periodeNu, planPeriode.toUtf8().constData());
  std::printf(
      "relevé d'un compte, %lld mouvements sur la période     : %.0f ms (données %.0f ms, document %.0f ms, "
      "%lld octets)\n(contrôle %.0f)\n",
      static_cast<long long>(r.mouvements.size()), msReleve, msDonnees, msPdf,
      static_cast<long long>(pdf.size()), controle);
  code = 0;
  // One slow form is enough to fail. The time of the first call is not tested.
  if (mh >= kObjectifHistoMs || ms >= kObjectifHistoMs) {
    std::printf("ÉCHEC : historique au-delà de %.0f ms\n", kObjectifHistoMs);
    code = 1;
  }
  // Judged on a single run, data and document together, so a passing slowdown of the machine
  // counts in full.
  if (msReleve >= kObjectifReleveMs) {
    std::printf("ÉCHEC : relevé au-delà de %.0f ms\n", kObjectifReleveMs);
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Firm M1 owns every filled row. The settings name branch S1, while the branch history asks for
  // S2 explicitly.
  return lancerBench<QGuiApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                      {{"idm", "M1"}, {"idsuc", "S1"}}, {.remplir = remplirReleve},
                                      mesurerReleve, QStringLiteral("bench_tresorerie_releve"));
}
