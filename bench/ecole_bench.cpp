// The school data service on a large school: 20,000 pupils and 300,000 fee payment lines, 2,000
// enrolments of the year. Goals: a searched page of 30 pupils under 50 ms, one pupil's paid amounts
// per fee under 20 ms, one scale applied to the 2,000 enrolments under 0.5 s; each beside the same
// statement on a bare SQLite connection.
//   ./build-bench/bench/bench_ecole
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"

namespace {
// Fills a fresh database with pupils, payments and enrolments, then times three calls of the
// school services against it and compares each median with a goal. lancerBench receives remplirEB
// as the fill and mesurerEB as the measure. mesurerEB runs the service calls first, then
// plancherEB times hand-written SQL on a second connection to the same file. The two halves depend
// on each other through the data: the name searched, the pupil codes, the school year and the firm
// M1/S1 must match what remplirEB writes.
constexpr int kEleves = 20000;
constexpr int kLignesVente = 300000;
constexpr int kInscriptions = 2000;
// Turns of the two reads and, by default, of their floors; the scale runs 5 times instead, on both
// sides.
constexpr int kTours = 15;
const char* const kNomsEB[] = {"Kabila",  "Mbala",  "Tshisekedi", "Lumumba", "Kasongo",
                               "Mukendi", "Ilunga", "Kalala",     "Mwamba",  "Ngoy"};
const char* const kFraisEB[] = {"FRSC", "UNIF", "LAB", "ASSU", "REI"};

// Writes the three tables in one transaction. The pupil code links them: payments carry it in
// barcode and enrolments in matricule, both built as MAT followed by 100000 plus the pupil's
// index.
void remplirEB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, optiona, tel_tutaire, "
      "idm, id_suc, status, tot_frais) VALUES (?, ?, 'Jean', ?, ?, 'SEC', 'BIO', ?, 'M1', 'S1', 0, 250)",
      -1, &st, nullptr);
  for (int i = 0; i < kEleves; ++i) {
    // Names cycle through the ten surnames and the number rises every ten pupils: i = 15 gives
    // "Mukendi 1". The search for "Mukendi 1" therefore also finds Mukendi 10 to 19, 100 to 199
    // and 1000 to 1999, 1,111 pupils in all, far more than the page of 30.
    const std::string nom = texteNumeroBench((std::string(kNomsEB[i % 10]) += ' ').c_str(), i / 10);
    const std::string postnom = kNomsEB[(i / 7) % 10];
    const std::string code = texteNumeroBench("MAT", 100000 + i);
    const std::string classe = texteNumeroBench("C", i % 12);
    const std::string tel = texteNumeroBench("0990", 100000 + i);
    // SQLITE_TRANSIENT makes SQLite copy the text, since these strings die at the end of the turn
    // while the statement keeps its bindings after the reset.
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, postnom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, classe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (facture, produit, barcode, id_categorie, id_produit, operation, pv, tot_pv, "
      "qte, devise, nature, date_operation, idm, id_suc, status) VALUES (?, 'Frais', ?, ?, ?, ?, ?, ?, "
      "1, 'USD', 'PAIEMENT FRAIS', ?, 'M1', 'S1', '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesVente; ++i) {
    const std::string facture = texteNumeroBench("F", i);
    // 300,000 lines over 20,000 pupils make 15 payments each, one per block of 20,000 lines.
    const std::string code = texteNumeroBench("MAT", 100000 + i % kEleves);
    const char* frais = kFraisEB[(i / kEleves) % 5];
    // The block number picks both fee and year. Over blocks 0 to 14 each fee comes three times,
    // once in 2025-2026 and twice in 2026-2027: FRSC falls in blocks 0, 5 and 10, and only block 0
    // is a multiple of 3. A pupil thus has 10 of the 15 lines in the year asked for.
    const char* annee = (i / kEleves) % 3 == 0 ? "2025-2026" : "2026-2027";
    char date[16];
    // Months run from 10 to 12 and days from 10 to 27, so both parts have two digits without
    // padding and the dates sort correctly as text.
    std::snprintf(date, sizeof date, "2026-%d-%d", 10 + i % 3, 10 + i % 18);
    sqlite3_bind_text(st, 1, facture.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    // Parameters 3 and 4 put the same fee code in id_categorie and id_produit, and parameter 5
    // puts the school year in operation. The literals live as long as the program, so
    // SQLITE_STATIC avoids a copy.
    sqlite3_bind_text(st, 3, frais, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, frais, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, annee, -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 6, 10 + i % 40);
    sqlite3_bind_double(st, 7, 10 + i % 40);
    sqlite3_bind_text(st, 8, date, -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO inscriptions_ecole (iu, matricule, nom_complet, annee_scolaire, classe, idm, id_suc, "
      "status, frais_detail) VALUES (?, ?, 'Élève', '2026-2027', ?, 'M1', 'S1', '0', '')",
      -1, &st, nullptr);
  for (int i = 0; i < kInscriptions; ++i) {
    // The LL suffix is needed because the number does not fit in 32 bits.
    const std::string iu = texteNumeroBench("INS", 100000000000LL + i);
    // Enrolment i belongs to pupil i and repeats the same class, i % 12.
    const std::string code = texteNumeroBench("MAT", 100000 + i);
    const std::string classe = texteNumeroBench("C", i % 12);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, classe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Ends the transaction that ouvrirPourRemplir leaves open; closing without it would roll back
  // all three fills.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same statement on a bare connection, rows stepped through.
double plancherEB(sqlite3* db, const char* sql, const std::vector<std::string>& args, int tours = kTours) {
  std::vector<double> ms;
  for (int t = 0; t < tours; ++t) {
    const auto t0 = std::chrono::steady_clock::now();
    parcourirNuBench(db, sql, args);
    ms.push_back(msDepuisBench(t0));
  }
  // The median keeps one slow turn, such as a first read from a cold cache, from deciding the
  // figure.
  return medianeBench(ms);
}

// Only ms < but decides the result; the floor is printed for comparison.
bool ligneEB(const char* nom, double ms, double plancher, double but) {
  return ecole_commun_bench::ligne(44, nom, ms, plancher, but);
}

// The path is taken by value so that the coroutine's frame owns it across suspensions; code is a
// reference and must outlive the task.
QCoro::Task<> mesurerEB(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  EcoleDataService ecole;
  InscriptionEcoleService ins;
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);

  std::vector<double> page, payes, bareme;
  int lignesPage = 0;
  for (int t = 0; t < kTours; ++t) {
    auto t0 = std::chrono::steady_clock::now();
    lignesPage = int((co_await ecole.getApprenants({}, {}, {}, QStringLiteral("Mukendi 1"), 30, 0)).size());
    page.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    // Each turn asks for another pupil, 97 codes further on: MAT100000, MAT100097, up to MAT101358
    // at t = 14.
    co_await ecole.getPayesParCategorie(QStringLiteral("MAT%1").arg(100000 + t * 97),
                                        QStringLiteral("2026-2027"), QStringLiteral("USD"));
    payes.push_back(msDepuisBench(t0));
  }
  const Rows lignes{{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 250.0}, {"devise", "USD"}},
                    {{"code", "UNIF"}, {"libelle", "Uniforme"}, {"montant", 30.0}, {"devise", "USD"}}};
  int touches = 0;
  for (int t = 0; t < 5; ++t) {
    const auto t0 = std::chrono::steady_clock::now();
    // The last turn's count is kept and must be 2,000, so enrolments that already hold the scale
    // from an earlier turn have to be counted again.
    touches = co_await ins.appliquerBareme(QStringLiteral("2026-2027"), {}, true, lignes);
    bareme.push_back(msDepuisBench(t0));
  }

  const std::string motif = "%Mukendi 1%";
  const double plancherPage = plancherEB(nu,
                                         "SELECT * FROM apprenants WHERE idm='M1' AND id_suc='S1' AND "
                                         "status=0 AND (nom LIKE ?1 OR postnom LIKE ?1 OR "
                                         "prenom LIKE ?1 OR code LIKE ?1 OR tel_tutaire LIKE ?1 OR tel_pere "
                                         "LIKE ?1 OR tel_mere LIKE ?1) ORDER BY nom "
                                         "COLLATE NOCASE, postnom COLLATE NOCASE LIMIT 30 OFFSET 0",
                                         {motif});
  // Reads all 15 lines of the pupil of turn 1, both years included. The unary plus on
  // date_operation keeps SQLite from using an index on that column for the sort.
  const double plancherPayes = plancherEB(nu,
                                          "SELECT * FROM ventes WHERE idm='M1' AND id_suc='S1' AND "
                                          "barcode=?1 AND status=0 ORDER BY +date_operation DESC, id DESC",
                                          {"MAT100097"});
  // Writes the text that encoderBareme gives for the same two fees, over the same 2,000 rows.
  const double plancherBareme = plancherEB(
      nu,
      "UPDATE inscriptions_ecole SET frais_detail=?1, etat='no' WHERE idm='M1' AND id_suc='S1' AND "
      "annee_scolaire='2026-2027' AND status='0'",
      {InscriptionEcoleService::encoderBareme(lignes).toStdString()}, 5);
  sqlite3_close(nu);

  std::printf("École : %d élèves, %d lignes de paiement, %d inscriptions (page : %d élèves, barème : %d)\n",
              kEleves, kLignesVente, kInscriptions, lignesPage, touches);
  bool ok = ligneEB("getApprenants recherche, page de 30", medianeBench(page), plancherPage, 50);
  // ok stands on the right of && so that ligneEB still runs and prints its figure after an earlier
  // goal is missed.
  ok = ligneEB("getPayesParCategorie (un élève, une année)", medianeBench(payes), plancherPayes, 20) && ok;
  ok = ligneEB("appliquerBareme sur 2 000 inscriptions", medianeBench(bareme), plancherBareme, 500) && ok;
  // && binds tighter than ?:, so 0 needs all three goals met and every enrolment touched.
  code = ok && touches == kInscriptions ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // idm, idsuc and annee repeat the values written by remplirEB; with others, the services would
  // look for rows that the fill does not hold.
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"},
                                        {"idsuc", "S1"},
                                        {"annee", "2026-2027"},
                                        {"internet_only", "non"},
                                        {"auto_sync_active", "non"}},
                                       {.remplir = remplirEB, .sansIndex = true, .dureeDite = false},
                                       mesurerEB, QStringLiteral("bench_ecole"));
}
