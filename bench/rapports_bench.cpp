// Sales analytics and profit report on a large shop: 1,000,000 sale lines over three years in two
// branches and two currencies, 100,000 payment lines and 20,000 expenses. Times the panel's start
// (years, currencies and the three cards), a one-month profit report on the date column and on the
// business-day axis, and a 12-month chart repaint, beside the bare grouped query. Exits non-zero
// when the start or the month's report on the date column takes 1 s or more, or the repaint 16 ms
// or more (medians).
#include <sqlite3.h>

#include "boutique_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/journee_commerciale.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "rapports/analytics_service.h"
#include "rapports/profit_service.h"
#include "ui/graphiques/graphique_series.h"

namespace {
constexpr int kVentesRapports = 1000000;
// An odd count leaves one sample in the middle. The report loop and profitNu both use it, so their
// medians rest on the same number of samples.
constexpr int kPasses = 9;
constexpr double kObjectifDemarrageMs = 1000;
constexpr double kObjectifMoisMs = 1000;
constexpr double kObjectifDessinMs = 16;

// Needs the tables to exist already. COMMIT is issued at the end without a BEGIN here, so the
// connection from ouvrirPourRemplir has to arrive inside an open transaction.
void remplirRapports(const QString& chemin, const QDate& aujourdhui) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // A negative cache_size counts KiB, so this asks for 256 MiB.
  exec(db, "PRAGMA cache_size = -262144");  // the indexes of a million random dates stay in memory
  // The fixed seed repeats the same draws in each run, but dates are counted back from aujourdhui,
  // so the stored dates move with the day of the run.
  std::mt19937 alea(11);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, barcode, qte, pa, pv, tot_pa, tot_pv, remise, devise, id_categorie, "
      "date_operation, journee, idm, id_suc, status) VALUES (?, ?, ?, 1, 2, ?, ?, 0, ?, ?, ?, ?, 'M1', ?, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesRapports; ++i) {
    // One draw fixes name, barcode and category together, so a product stays in one category: p =
    // 65 gives B65 and category 1 + 65 % 30 = 6.
    const int p = int(alea() % 20000);
    const QByteArray code = "B" + QByteArray::number(p), nom = "Produit " + QByteArray::number(p);
    // The cast to int comes before the minus sign because alea() returns an unsigned value, which
    // would wrap to a huge number if negated. Offsets run from 0 to 1094 days, so today is
    // included and no sale lies in the future.
    const QByteArray date = aujourdhui.addDays(-int(alea() % 1095)).toString(Qt::ISODate).toUtf8();
    const double qte = 1 + alea() % 5;
    // SQLITE_TRANSIENT makes SQLite copy the text, since these arrays die with the iteration;
    // string literals last for the whole run and can be bound as SQLITE_STATIC.
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, qte);
    sqlite3_bind_double(st, 4, qte);
    // Unit prices of 1 and 2 make a line's profit equal to its quantity: qte 3 gives 3 bought, 6
    // sold, 3 earned.
    sqlite3_bind_double(st, 5, 2 * qte);
    sqlite3_bind_text(st, 6, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    const QByteArray cat = QByteArray::number(1 + p % 30);
    sqlite3_bind_text(st, 7, cat.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 8, date.constData(), -1, SQLITE_TRANSIENT);
    // journee receives the same date as date_operation, so the two axes timed in main cover the
    // same sales and differ in how SQLite reaches them.
    sqlite3_bind_text(st, 9, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 10, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    // Multiples of 50 are even, so the 20,000 lines with status 5 all belong to S1. profitNu reads
    // status 0 alone and leaves them out.
    sqlite3_bind_text(st, 11, i % 50 ? "0" : "5", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
    if ((i + 1) % 200000 == 0) std::printf("  %d lignes de vente\n", i + 1);
  }
  sqlite3_finalize(st);
  boutique_bench::journaliers(
      db, alea, aujourdhui,
      "INSERT INTO journaliers (montant, devise, date_operation, idm, id_suc, status) "
      "VALUES (5, ?, ?, 'M1', ?, '0')");
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (montant, devise, type_depense, date_operation, journee, idm, id_suc, "
      "status) VALUES (7, ?, ?, ?, ?, 'M1', ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < 20000; ++i) {
    const QByteArray date = aujourdhui.addDays(-int(alea() % 1095)).toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, i % 3 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, i % 4 ? "Charge" : "Investissement", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, i % 2 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // The identifiers 1 to 30 are the values the sales store through 1 + p % 30, so each sale has a
  // matching category.
  for (int c = 1; c <= 30; ++c)
    exec(db, QStringLiteral(
                 "INSERT INTO categories (categorie, id_enligne, idm, status) VALUES ('Famille %1', '%1', "
                 "'M1', '0')")
                 .arg(c)
                 .toUtf8()
                 .constData());
  // COMMIT has to come first, because a checkpoint cannot run inside a transaction. ANALYZE stores
  // statistics for the query planner, and the truncating checkpoint moves the write-ahead log into
  // the main file before anything is timed.
  exec(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The month's grouped profit query on the bare connection: the floor of the report.
double profitNu(const QString& chemin, const QByteArray& debut, const QByteArray& fin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  // Prepared once, outside the timed loop, so the samples leave this call out. The upper bound is
  // exclusive and ISO dates sort as text: with fin = 2024-07-01, a sale at 2024-06-30 18:00 still
  // counts.
  sqlite3_prepare_v2(
      db,
      "SELECT substr(date_operation, 1, 10) AS j, devise, SUM(tot_pv - tot_pa - remise) FROM ventes "
      "WHERE idm = 'M1' AND status = '0' AND date_operation >= ? AND date_operation < ? "
      "GROUP BY j, devise",
      -1, &st, nullptr);
  std::vector<double> t;
  for (int i = 0; i < kPasses; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(st, 1, debut.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, fin.constData(), -1, SQLITE_STATIC);
    // The rows are dropped, but the loop must run to the end: SQLite does the query's work inside
    // sqlite3_step.
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    t.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return medianeBench(t);
}
}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Qt picks its platform plugin while the application object is built, so the variable has to be
  // set before that; no display is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();

  const QString chemin = baseMigreeBench();
  ConnexionSqlite base;
  base.ouvrir(chemin);
  // Read once and shared by the filling and the report range, so both agree even if the run passes
  // midnight.
  const QDate auj = QDate::currentDate();
  std::printf("Schéma prêt ; remplissage…\n");
  auto t0 = std::chrono::steady_clock::now();
  remplirRapports(chemin, auj);
  std::printf("Base remplie en %.1f s\n", msDepuisBench(t0) / 1000);

  const QString idm = QStringLiteral("M1");
  std::vector<double> demarrage, mois, moisJournee, dessin;
  FiltreAnalytics f;
  f.annee = QString::number(auj.year());
  f.mois = auj.month();
  const QString debut = QDate(auj.year(), auj.month(), 1).toString(Qt::ISODate);
  // The range runs from the first of the month through today. On 15 June it is 2024-06-01 to
  // 2024-06-16 exclusive, about 15/1095 of the sales, so the month's figures depend on the day of
  // the run.
  const QString finExclue = auj.addDays(1).toString(Qt::ISODate);
  int lignes = 0;
  for (int i = 0; i < kPasses; ++i) {
    t0 = std::chrono::steady_clock::now();
    const QStringList annees = analytics::anneesLocales(base, idm);
    analytics::devisesLocales(base, idm);
    FiltreAnalytics tendance = f;
    tendance.idSuc = QStringLiteral("S1");
    lignes = int(analytics::tendanceLocale(base, idm, tendance).size());
    analytics::categoriesLocales(base, idm, f);
    analytics::topLocal(base, idm, f);
    demarrage.push_back(msDepuisBench(t0));

    t0 = std::chrono::steady_clock::now();
    profitService::lignesProfit(base, QStringLiteral("date_operation"), QStringLiteral("USD"), idm, {}, debut,
                                finExclue);
    profitService::lignesCharges(base, QStringLiteral("date_operation"), QStringLiteral("USD"), idm, {},
                                 debut, finExclue);
    mois.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    // Building the axis expression is part of the timed work. The same two functions serve both
    // axes, since the date expression is passed to them as text.
    const QString axe = JourneeCommerciale::axe({});
    profitService::lignesProfit(base, axe, QStringLiteral("USD"), idm, {}, debut, finExclue);
    profitService::lignesCharges(base, axe, QStringLiteral("USD"), idm, {}, debut, finExclue);
    moisJournee.push_back(msDepuisBench(t0));
    if (i == 0) std::printf("années : %s | lignes de tendance : %d\n", qPrintable(annees.join(' ')), lignes);
  }

  graphiques::DonneesSeries d;
  d.type = graphiques::TypeTrace::Aire;
  for (int m = 0; m < 12; ++m) d.etiquettesX << QStringLiteral("Septembre");
  for (int s = 0; s < 2; ++s) {
    graphiques::Serie serie{QString::number(s), graphiques::couleurPalette(s), {}};
    // The second series is twice the first: 1000 to 12000, then 2000 to 24000.
    for (int m = 0; m < 12; ++m) serie.valeurs << 1000.0 * (m + 1) * (s + 1);
    d.series << serie;
  }
  QImage image(900, 260, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 30; ++i) {
    image.fill(Qt::white);
    t0 = std::chrono::steady_clock::now();
    // Clearing the image stays out of the sample, while opening and closing the painter count.
    // Without the explicit end(), the painter would finish only in its destructor, after the
    // sample was taken.
    QPainter p(&image);
    graphiques::peindreSeries(p, QRectF(image.rect()), d, false);
    p.end();
    dessin.push_back(msDepuisBench(t0));
  }

  const double md = medianeBench(demarrage), mm = medianeBench(mois), mj = medianeBench(moisJournee),
               mg = medianeBench(dessin);
  // Both temporary byte arrays live until the call returns, which the SQLITE_STATIC bindings
  // inside profitNu rely on.
  const double nu = profitNu(chemin, debut.toUtf8(), finExclue.toUtf8());
  std::printf("départ du panneau (années, devises, 3 cartes) : médiane %.1f ms (objectif < %.0f)\n", md,
              kObjectifDemarrageMs);
  std::printf("bénéfices d'un mois, date d'opération        : médiane %.1f ms (objectif < %.0f)\n", mm,
              kObjectifMoisMs);
  std::printf("bénéfices d'un mois, journée commerciale     : médiane %.1f ms (objectif < %.0f)\n", mj,
              kObjectifMoisMs);
  if (mj >= kObjectifMoisMs)
    std::printf(
        "  l'axe COALESCE(NULLIF(journee, ''), date_operation) échappe aux index de dates ; un index sur "
        "ventes(idm, status, COALESCE(NULLIF(journee, ''), date_operation)), que le texte de la requête "
        "reprend déjà, le servirait\n");
  std::printf("  requête nue des bénéfices du mois          : médiane %.2f ms\n", nu);
  std::printf("dessin du graphique de 12 mois (900 x 260)   : médiane %.2f ms (objectif < %.0f)\n", mg,
              kObjectifDessinMs);
  // No schema step declares an index for the business-day axis: its figure is reported, not judged.
  if (md >= kObjectifDemarrageMs || mm >= kObjectifMoisMs || mg >= kObjectifDessinMs) {
    std::printf("ÉCHEC : objectif manqué\n");
    return 1;
  }
  return 0;
}
