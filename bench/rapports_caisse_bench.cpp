// Cash report and report by category on large shops.
// 1. A 31-day cash report over 50,000 sale lines and 5,000 till payments and expenses of that month
//    (gathering and the A4 document): goal under 3 s.
// 2. The one-month category query over 1,000,000 sale lines spread over a year: goal under 1 s.
// Exits non-zero when a goal is missed.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "rapports/rapport_categorie.h"
#include "tresorerie/rapport_caisse_screen.h"

namespace {
constexpr int kLignesCaisse = 50000;
constexpr int kMouvementsCaisse = 5000;
constexpr int kLignesCategorie = 1000000;
constexpr double kObjectifCaisseMs = 3000;
constexpr double kObjectifCategorieMs = 1000;

// Zero padding to two digits keeps the text in date order: a draw leaving remainder 4 gives
// 2024-03-05, not 2024-03-5.
QByteArray jourMars(std::mt19937& alea) {
  return QStringLiteral("2024-03-%1").arg(1 + alea() % 31, 2, 10, QLatin1Char('0')).toUtf8();
}

void remplirCaisseBench(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(11);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (idm, id_suc, status, date_operation, devise, tot_pv, remise, tva, produit, "
      "client, id_user, mode_paiement, qte, pv, pa) VALUES ('M1', 'S1', '0', ?, ?, ?, 0, 0, ?, ?, "
      "'a@x', 'Cash', 1, 0, 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesCaisse; ++i) {
    // The three draws happen in the order of the declarations. Reordering them, or adding one,
    // changes all later data under the same seed.
    const QByteArray date = jourMars(alea), produit = "Produit " + QByteArray::number(alea() % 400),
                     client = "Client " + QByteArray::number(alea() % 25);
    sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, alea() % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    // Amounts run from 1.00 to 1000.99: a remainder of 2550 gives 2650 / 100 = 26.50.
    sqlite3_bind_double(st, 3, double(100 + alea() % 100000) / 100);
    sqlite3_bind_text(st, 4, produit.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, client.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The three statements take date, currency and amount in the same placeholder order, which lets
  // one loop bind them all. A further source has to keep that order and also raise the bound of
  // the loop over s.
  const char* const sources[] = {
      "INSERT INTO approvisionner_caisse (idm, id_suc, status, date_operation, devise, montant, libelle, "
      "caisse, "
      "mode_paiement) VALUES ('M1', 'S1', '0', ?, ?, ?, 'Apport', 'a@x', 'Cash')",
      "INSERT INTO depenses (idm, id_suc, status, date_operation, devise, montant, motif, user, "
      "mode_paiement) "
      "VALUES ('M1', 'S1', '0', ?, ?, ?, 'Transport', 'Awa', 'Cash')",
      "INSERT INTO journaliers (idm, id_suc, status, date_operation, devise, montant, facture, iduser, "
      "mode_paiement) VALUES ('M1', 'S1', '0', ?, ?, ?, 'F1', 'a@x', 'Cash')"};
  for (int s = 0; s < 3; ++s) {
    sqlite3_prepare_v2(db, sources[s], -1, &st, nullptr);
    // The first source takes the remainder of the division, so the total stays exact: 1668 + 1666
    // + 1666 = 5000.
    for (int i = 0; i < kMouvementsCaisse / 3 + (s == 0 ? kMouvementsCaisse % 3 : 0); ++i) {
      const QByteArray date = jourMars(alea);
      sqlite3_bind_text(st, 1, date.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, alea() % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 3, double(100 + alea() % 100000) / 100);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  // The only balance row is dated on the first day of the reported month and is in FC; USD gets
  // none.
  exec(db,
       "INSERT INTO solde_caisse (idm, id_suc, status, date_operation, devise, montant, caisse, "
       "mode_paiement) "
       "VALUES ('M1', 'S1', '0', '2024-03-01', 'FC', 100000, 'a@x', 'Cash')");
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Another firm: the cash report of M1 keeps its own 50,000 lines.
void remplirCategoriesBench(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db, "PRAGMA cache_size = -1000000");
  // Identifiers run from 100 to 159 while the sales draw 100 to 163, so about one line in sixteen
  // has no match and exercises that side of the join.
  for (int c = 0; c < 60; ++c)
    exec(db, QStringLiteral(
                 "INSERT INTO categories (categorie, id_enligne, idm) VALUES ('Catégorie %1', '%2', 'M2')")
                 .arg(c)
                 .arg(100 + c)
                 .toUtf8()
                 .constData());
  std::mt19937 alea(5);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (idm, id_suc, status, date_operation, devise, tot_pv, id_categorie, qte, "
      "pv, pa) VALUES ('M2', ?, ?, ?, ?, ?, ?, 1, 0, 0)",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesCategorie; ++i) {
    // Days stop at 28, so any month drawn gives a valid date. June receives about 1/12 of the
    // lines, near 83,000, with none on the 29th or 30th.
    const QByteArray date = QStringLiteral("2024-%1-%2")
                                .arg(1 + alea() % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + alea() % 28, 2, 10, QLatin1Char('0'))
                                .toUtf8();
    const QByteArray categorie = QByteArray::number(100 + alea() % 64);  // some match no category
    // About three quarters of the lines go to S1, and 19 in 20 have status 0. Of June's 83,000
    // lines, some 79,000 then have status 0 across both branches, and 59,000 of those are in S1.
    sqlite3_bind_text(st, 1, alea() % 4 ? "S1" : "S2", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, alea() % 20 ? "0" : "1", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, alea() % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 5, double(100 + alea() % 100000) / 100);
    sqlite3_bind_text(st, 6, categorie.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Takes the path from chemins::cheminBase(), so the data directory must be set up first. The plan
// is held in a QString before the connection closes.
QString planBench(const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(chemins::cheminBase().toUtf8().constData(), &db);
  const QString plan = planSqlBench(db, sql.toUtf8().constData());
  sqlite3_close(db);
  return plan;
}

// code is a reference kept across the suspensions of this coroutine, so the caller's variable must
// outlive the task. It starts at 0, and a missed goal sets it to 1 for good.
QCoro::Task<> mesurerCaisse(int& code) {
  code = 0;
  const auto t = std::chrono::steady_clock::now();
  // The first opening is awaited and timed apart, so its cost stays out of both report figures.
  co_await DatabaseService::instance().database();
  std::printf("Ouverture de la base (index de lecture construits) : %.1f s\n", msDepuisBench(t) / 1000);
  RapportCaisseScreen ecran;
  co_await ecran.chargement();
  // rassembler() takes no arguments and works from the screen's choices, so they are made before
  // it, once the screen's own loading has been awaited. The dates cover the 31 days that jourMars
  // can produce.
  ecran.choisirDebut(QDate(2024, 3, 1));
  ecran.choisirFin(QDate(2024, 3, 31));
  ecran.choisirUtilisateur(QStringLiteral("Tous"));
  auto t0 = std::chrono::steady_clock::now();
  const RapportCaisseScreen::Rapport r = co_await ecran.rassembler();
  const double msDonnees = msDepuisBench(t0);
  const auto t1 = std::chrono::steady_clock::now();
  int pages = 0;
  const QByteArray pdf = ecran.pdf(r, &pages);
  const double msPdf = msDepuisBench(t1);
  // Measured from t0, so it covers gathering and document together, and this sum is what the goal
  // judges; msPdf starts at t1 and covers the document alone.
  const double msCaisse = msDepuisBench(t0);
  std::printf(
      "rapport de caisse, 31 jours (%d lignes de vente, %d paiements et dépenses) : %.0f ms "
      "(données %.0f ms, %lld lignes ; document %.0f ms, %d pages, %lld octets)\n",
      kLignesCaisse, kMouvementsCaisse, msCaisse, msDonnees, static_cast<long long>(r.donnees.lignes.size()),
      msPdf, pages, static_cast<long long>(pdf.size()));
  if (msCaisse >= kObjectifCaisseMs) {
    std::printf("ÉCHEC : rapport de caisse au-delà de %.0f ms\n", kObjectifCaisseMs);
    code = 1;
  }

  double controle = 0;
  for (const QString& suc : {QStringLiteral("S1"), QString()}) {
    std::vector<double> mesures;
    for (int passe = 0; passe < 3; ++passe) {
      t0 = std::chrono::steady_clock::now();
      // Both dates are given as days of the month, the last one being 30 June. The row counts are
      // added to controle, so each result is used and shows up in the output.
      const Rows lignes =
          ReportService::lireLocal(QDate(2024, 6, 1), QDate(2024, 6, 30), QStringLiteral("M2"), suc);
      mesures.push_back(msDepuisBench(t0));
      controle += double(lignes.size());
    }
    // Index 1 is the median only because there are three passes: 420, 390 and 610 ms sort to 390,
    // 420, 610. Changing the number of passes means changing the index here and in the goal test.
    std::sort(mesures.begin(), mesures.end());
    std::printf("rapport par catégorie, un mois sur %d lignes, %s : médiane %.0f ms (pire %.0f ms)\n",
                kLignesCategorie, suc.isEmpty() ? "toutes les succursales" : "une succursale", mesures[1],
                mesures.back());
    if (mesures[1] >= kObjectifCategorieMs) {
      std::printf("ÉCHEC : rapport par catégorie au-delà de %.0f ms\n", kObjectifCategorieMs);
      code = 1;
    }
  }
  // This SQL is written out by hand and does not follow changes made in ReportService. MIN with
  // GROUP BY leaves one row per id_enligne, so a duplicated category cannot double the sales. The
  // bounds on the bare date_operation can use an index on that column; the date(...) test, which
  // wraps it in a function, cannot.
  std::printf(
      "plan, toutes les succursales : %s\n(contrôle %.0f)\n",
      planBench(
          QStringLiteral(
              "SELECT COALESCE(c.categorie, 'x'), SUM(v.tot_pv) FROM ventes v LEFT JOIN (SELECT "
              "id_enligne, MIN(categorie) AS categorie FROM categories GROUP BY id_enligne) c ON "
              "v.id_categorie = c.id_enligne WHERE v.status = '0' AND v.idm = 'M2' AND v.date_operation >= "
              "'2024-06-01' AND v.date_operation < '2024-07-01' AND date(v.date_operation) BETWEEN "
              "date('2024-06-01') AND date('2024-06-30') GROUP BY 1"))
          .toUtf8()
          .constData(),
      controle);
}
}  // namespace

int main(int argc, char** argv) {
  // A platform already set in the environment is kept, so the bench can also be run on a real
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  // M1 and S1 are the firm and branch that remplirCaisseBench writes into its rows; changing one
  // side alone would leave the cash report without its data.
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"devise", "FC"}, {"entreprise", "Bench"}});
  silencerJournalBench();
  const QString chemin = baseMigreeSansIndexBench();
  const auto t0 = std::chrono::steady_clock::now();
  // Both fills finish before DatabaseService first opens the base in mesurerCaisse, so that
  // opening works on the full tables.
  remplirCaisseBench(chemin);
  remplirCategoriesBench(chemin);
  std::printf("Base remplie en %.1f s (%d lignes de vente de plus pour les catégories)\n",
              msDepuisBench(t0) / 1000, kLignesCategorie);
  return executerMesureBench(app, mesurerCaisse, QStringLiteral("bench_rapports_caisse"));
}
