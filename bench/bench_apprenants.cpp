// The pupil register of a large school. Goals over 20,000 pupils: the register's first page under
// 300 ms, a search answered under 100 ms once its delay has run, a local import of 5,000 workbook
// rows under 10 s and a 3,000-pupil list PDF under 3 s, each beside its floor measured here.
//   ./build-bench/bench/bench_apprenants
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <string>

#include "core/database_service.h"
#include "core/taches.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/apprenants.h"
#include "secteurs/ecole/apprenants_excel_service.h"
#include "secteurs/ecole/blocs_pdf_ecole.h"

namespace {
constexpr int kElevesBA = 20000;

// Seeds the register inside the transaction that ouvrirPourRemplir is expected to leave open:
// nothing here begins one, yet the function ends on COMMIT. One statement is prepared once and
// rebound for each pupil, since parsing the SQL 20,000 times would slow the filling for nothing.
void remplirBA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, sexe, code, classe, section, optiona, "
      "tel_tutaire, idm, id_suc, status, iu) VALUES (?, ?, ?, ?, ?, '6A', 'SEC', 'BIO', ?, 'M1', "
      "'S1', '0', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kElevesBA; ++i) {
    // nom repeats every 997 pupils, so 20 or 21 share each one and the sort has to fall back on
    // postnom, which is unique. The later search for Mwamba1999 finds 11 pupils: i = 1999 and i =
    // 19990 to 19999.
    const std::string nom = "Kabongo" + std::to_string(i % 997), postnom = "Mwamba" + std::to_string(i);
    const std::string code = std::to_string(260000000000LL + i), tel = "0990" + std::to_string(100000 + i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, postnom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, "Esther", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, i % 2 ? "F" : "M", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same statement on a bare connection, every row stepped.
double sqlNuBA(const QString& chemin, const char* sql, const char* motif) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // With no pattern nothing is bound, which suits a statement without parameters. Otherwise the
  // same pattern goes to ?1 to ?7, and it must outlive st because STATIC takes no copy.
  if (motif)
    for (int i = 1; i <= 7; ++i) sqlite3_bind_text(st, i, motif, -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerToutBA(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  auto t0 = std::chrono::steady_clock::now();
  auto* ecran = new ApprenantsScreen;
  ecran->resize(1000, 700);
  ecran->show();
  // Both tests are needed: a screen that is not loading may not have started yet, and the page
  // count tells the two apart. The 1 ms waits let the event loop run, and set the grain of the
  // figure.
  while (ecran->loading() || ecran->pagesLoaded() == 0)
    co_await attendreTantQueVit(ecran, std::chrono::milliseconds(1));
  const double premiere = msDepuisBench(t0);
  const double premiereNu =
      sqlNuBA(chemin,
              "SELECT * FROM apprenants WHERE idm='M1' AND id_suc='S1' AND status=0 ORDER BY nom "
              "COLLATE NOCASE, postnom COLLATE NOCASE LIMIT 30 OFFSET 0",
              nullptr);

  // The search once its 400 ms have run: the reload of the register with the typed text.
  t0 = std::chrono::steady_clock::now();
  // Calls the data service straight away, so neither the typing delay nor the drawing of the
  // results is in this time.
  co_await ecran->ecole().getApprenants({}, {}, {}, QStringLiteral("Mwamba1999"), 30, 0);
  const double recherche = msDepuisBench(t0);
  const double rechercheNu =
      sqlNuBA(chemin,
              "SELECT * FROM apprenants WHERE idm='M1' AND id_suc='S1' AND status=0 AND (nom LIKE ?1 "
              "OR postnom LIKE ?2 OR prenom LIKE ?3 OR code LIKE ?4 OR tel_tutaire LIKE ?5 OR "
              "tel_pere LIKE ?6 OR tel_mere LIKE ?7) ORDER BY nom COLLATE NOCASE, postnom COLLATE "
              "NOCASE LIMIT 30",
              "%Mwamba1999%");
  // Deleted after the last use of its ecole(), and before the import, so that no reload of the
  // screen can slip into that time.
  delete ecran;

  Rows lignes;
  for (int i = 0; i < 5000; ++i)
    lignes << Row{{QStringLiteral("nom"), QStringLiteral("Nouveau%1").arg(i)},
                  {QStringLiteral("postnom"), QStringLiteral("Import")},
                  {QStringLiteral("prenom"), QStringLiteral("Grâce")},
                  {QStringLiteral("sexe"), QStringLiteral("F")},
                  {QStringLiteral("annee_entree"), QStringLiteral("2026-2027")}};
  ApprenantsExcelService service;
  t0 = std::chrono::steady_clock::now();
  const auto res = co_await service.importer(lignes, QStringLiteral("6A"), {}, QStringLiteral("BIO"),
                                             QStringLiteral("SEC"));
  const double import = msDepuisBench(t0);
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // Floor of the import: five columns, one transaction, COMMIT included in the time. The rows go
  // under M9, so a read filtered on M1 does not meet them, but they join the table the import has
  // just enlarged.
  t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO apprenants (nom, postnom, prenom, code, idm) VALUES (?, 'Nu', 'x', ?, 'M9')", -1, &st,
      nullptr);
  for (int i = 0; i < 5000; ++i) {
    const std::string n = "Nu" + std::to_string(i);
    sqlite3_bind_text(st, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  const double importNu = msDepuisBench(t0);
  sqlite3_close(db);

  EcoleDataService ecole;
  ecole.refresh();
  Rows eleves = co_await ecole.getApprenants();
  // Reading the register is left out of the PDF time. mid() takes at most 3,000, so a shorter
  // register would give a lighter list rather than an error.
  eleves = eleves.mid(0, 3000);
  t0 = std::chrono::steady_clock::now();
  int pages = 0;
  const QByteArray pdf = blocsPdfEcole::listeApprenantsPdf(eleves, {}, &pages);
  const double liste = msDepuisBench(t0);
  // Floor: the same text on as many pages, drawn on a bare PDF writer.
  t0 = std::chrono::steady_clock::now();
  QByteArray nu;
  {
    // Declared in this order so that they end in reverse: the painter, then the writer, then the
    // buffer. The block closes before the clock is read, so finishing the PDF is counted.
    QBuffer b(&nu);
    b.open(QIODevice::WriteOnly);
    QPdfWriter w(&b);
    w.setResolution(72);
    QPainter p(&w);
    int y = 40;
    for (const Row& r : eleves) {
      // At 72 dpi a unit is a point. Lines fall at 40, 58 and so on up to 796, which makes 43 a
      // page and 70 pages for 3,000 pupils.
      if (y > 800) {
        w.newPage();
        y = 40;
      }
      p.drawText(20, y,
                 r.value(QStringLiteral("code")).toString() + QLatin1Char(' ') +
                     r.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                     r.value(QStringLiteral("postnom")).toString());
      y += 18;
    }
  }
  const double listeNu = msDepuisBench(t0);

  std::printf("Registre des apprenants : %d apprenants\n", kElevesBA);
  std::printf("%-46s %9.2f ms   but <   300 ms  %s\n", "première page du registre (écran)", premiere,
              premiere < 300 ? "OK" : "MANQUÉ");
  std::printf("%-46s %9.2f ms\n", "  le même SQL nu", premiereNu);
  std::printf("%-46s %9.2f ms   but <   100 ms  %s\n", "recherche après le délai", recherche,
              recherche < 100 ? "OK" : "MANQUÉ");
  std::printf("%-46s %9.2f ms\n", "  le même SQL nu", rechercheNu);
  std::printf("%-46s %9.2f ms   but < 10000 ms  %s (%d importés)\n", "import local de 5 000 lignes", import,
              import < 10000 ? "OK" : "MANQUÉ", res.imported);
  std::printf("%-46s %9.2f ms\n", "  5 000 insertions en sqlite3 nu", importNu);
  std::printf("%-46s %9.2f ms   but <  3000 ms  %s (%d pages, %lld Ko)\n", "liste PDF de 3 000 apprenants",
              liste, liste < 3000 ? "OK" : "MANQUÉ", pages, static_cast<long long>(pdf.size() / 1024));
  std::printf("%-46s %9.2f ms\n", "  le même texte sur un QPdfWriter nu", listeNu);
  // The floors are printed for comparison and do not weigh here. The import must also report all
  // 5,000 rows, since a fast import that skipped some would otherwise pass.
  code = premiere < 300 && recherche < 100 && import < 10000 && liste < 3000 && res.imported == 5000 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // idm and idsuc have to match the M1 and S1 of the seeded rows for the screen to find them.
  return ecole_commun_bench::lancer(
      argc, argv, {{"idm", "M1"}, {"idsuc", "S1"}, {"annee", "2026-2027"}, {"auto_sync_active", "non"}},
      remplirBA, mesurerToutBA, QStringLiteral("bench_apprenants"));
}
