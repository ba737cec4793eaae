// The end of a stay on a busy hospital: the nursing list of 3,000 running care lines read and laid
// out on A4 (goal 2 s), and a discharge, figures, balance row, archives and freed bed in one
// transaction, with 100,000 care lines in the table (goal 100 ms, worst of five). Floors: the same
// statements stepped by bare sqlite3, and a bare QPdfWriter drawing the list's cell texts.
//   ./build-bench/bench/bench_sortie_hopital
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <string>

#include "core/database_service.h"
#include "core/horloge.h"
#include "impression/format_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hopital/sortie_hopital.h"

namespace {
// The 3,000 running lines are counted exactly at the end. The five stays add 200 care lines to the
// 100,000, all ended before the bench's date so that they stay out of that count.
constexpr int kSoinsBSH = 100000;
constexpr int kEnCoursBSH = 3000;
constexpr int kSejoursBSH = 5;

void remplirBSH(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  // The hours hold real line breaks, so that cell has three lines of text.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO soins (description, idpatient, patient, medecin, codechambre, codelit, cout, "
      "prix_unitaire, "
      "quantite, duree, date_debut, date_fin, frequence, dosage, forme_pharmac, heures, etat, iu, type, idm, "
      "id_suc, status) VALUES (?, ?, 'Patient', 'Mbala Jean', ?, ?, 30, 10, 3, 5, '2025-03-01', ?, "
      "'3 fois par jour', '500 mg', 'Comprimé', '08:00\n14:00\n20:00', 'no', ?, 'Traitement', 'M1', 'S1', "
      "'no')",
      -1, &st, nullptr);
  // The step is 100000 / 3000 = 33 in whole numbers. Multiples of 33 below 100,000 number 3,031,
  // so the second condition is needed to stop at 3,000: the last running line is 2999 * 33 =
  // 98,967.
  for (int i = 0; i < kSoinsBSH; ++i) {
    // Every 33rd line still runs; the others ended in February.
    const bool court = i % (kSoinsBSH / kEnCoursBSH) == 0 && i / (kSoinsBSH / kEnCoursBSH) < kEnCoursBSH;
    const QByteArray desc = QStringLiteral("Médicament %1").arg(i).toUtf8();
    // Patients P1 to P2000 have 50 lines each. The stays discharged later use X0 to X4, so their
    // archiving leaves these lines and the list's count alone.
    const QByteArray patient = QByteArray("P") + QByteArray::number(i % 2000 + 1);
    const QByteArray chambre = QByteArray("C") + QByteArray::number(i % 60 + 1);
    const QByteArray lit = QByteArray("L") + QByteArray::number(i % 7 + 1);
    const QByteArray iu = QByteArray("S") + QByteArray::number(i);
    sqlite3_bind_text(st, 1, desc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, patient.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, chambre.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, lit.constData(), -1, SQLITE_TRANSIENT);
    // The two end dates fall on either side of 10 March 2025, the date main fixes. Moving that
    // date past 20 March would empty the list.
    sqlite3_bind_text(st, 5, court ? "2025-03-20" : "2025-02-20", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // Five stays to discharge, 40 care and bill lines each and a payment.
  const auto executer = [db](const QString& sql) { exec(db, sql.toUtf8().constData()); };
  // Each stay ties its rows by derived codes: stay 0 is patient 'X0' in bed 'B0' of room 'C1',
  // with iu_hospital 'UHX0'. mesurerBSH rebuilds the same codes, so both places must agree.
  for (int s = 0; s < kSejoursBSH; ++s) {
    const QString p = QStringLiteral("X%1").arg(s), lit = QStringLiteral("B%1").arg(s);
    executer(QStringLiteral(
                 "INSERT INTO patients (iu, nom, prenom, telephone, date_debut, iu_hospital, "
                 "code_chambre, code_lit, idm, id_suc, status) VALUES ('%1', 'Kabila', 'Marie', '0990', "
                 "'2025-03-07', 'UH%1', 'C1', '%2', 'M1', 'S1', '0')")
                 .arg(p, lit));
    executer(QStringLiteral(
                 "INSERT INTO admissionHopital (code, codechambre, codepatient, nompatient, iu_hospital, "
                 "idm, id_suc, status) VALUES ('%2', 'C1', '%1', 'Kabila Marie', 'UH%1', 'M1', 'S1', '0')")
                 .arg(p, lit));
    // Forty bill lines of 15 make 600 per stay, against the single payment of 100 below, which is
    // found through id_produit = 'UHX0' and not through the patient's iu.
    for (int k = 0; k < 40; ++k) {
      executer(
          QStringLiteral("INSERT INTO soins (description, idpatient, codechambre, codelit, date_fin, etat, "
                         "status, idm, id_suc) VALUES ('Soin', '%1', 'C1', '%2', '2025-02-01', 'no', 'no', "
                         "'M1', 'S1')")
              .arg(p, lit));
      executer(QStringLiteral(
                   "INSERT INTO facturepatient (idpatient, designation, prix, status, etat, idm, id_suc) "
                   "VALUES ('%1', 'Soin', 15, '0', '0', 'M1', 'S1')")
                   .arg(p));
    }
    executer(
        QStringLiteral("INSERT INTO ventes (produit, id_produit, pv, status, idm, id_suc) VALUES ('Paiement "
                       "frais hospitalisation', 'UH%1', 100, '0', 'M1', 'S1')")
            .arg(p));
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Runs one statement from prepare to finalize and returns its time in milliseconds. The arguments
// are bound as text in order, from index 1. An UPDATE or INSERT does its whole work in the first
// step and returns no row, so the same loop serves reads and writes.
double pasBSH(sqlite3* db, const std::string& sql, const std::vector<std::string>& args) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (size_t i = 0; i < args.size(); ++i)
    sqlite3_bind_text(st, int(i) + 1, args[i].c_str(), -1, SQLITE_TRANSIENT);
  // Each column is fetched as text and dropped, so the floor includes reading the values and not
  // just finding the rows.
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// The discharge's statements, stepped bare inside one transaction.
double sortieNueBSH(sqlite3* db, const std::string& p) {
  // The clock covers BEGIN to ROLLBACK, so this floor holds no commit.
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  pasBSH(db,
         "SELECT telephone, date_debut FROM patients WHERE iu = ? AND idm = 'M1' AND id_suc = 'S1' LIMIT 1",
         {p});
  // The bill is totalled before the updates below: once etat is 'archive' this filter would leave
  // nothing to add up.
  pasBSH(db,
         "SELECT TOTAL(prix) FROM facturepatient WHERE status = '0' AND idpatient = ? AND idm = 'M1' AND "
         "id_suc = "
         "'S1' AND IFNULL(etat, '') <> 'archive'",
         {p});
  pasBSH(
      db,
      "SELECT TOTAL(pv) FROM ventes WHERE id_produit = ? AND status = '0' AND idm = 'M1' AND id_suc = 'S1'",
      {std::string("UH").append(p)});
  pasBSH(db,
         "INSERT INTO litigeHopital (idpatient, iu, montant, paye, idm, id_suc) VALUES (?, 'BS', 1, 1, 'M1', "
         "'S1')",
         {p});
  pasBSH(db, "UPDATE patients SET code_chambre = 'no', code_lit = 'no', iu_hospital = 'no' WHERE iu = ?",
         {p});
  pasBSH(db, "UPDATE facturepatient SET etat = 'archive' WHERE idpatient = ?", {p});
  pasBSH(db, "UPDATE soins SET etat = 'archive' WHERE idpatient = ?", {p});
  pasBSH(db, "UPDATE admissionHopital SET codepatient = 'no' WHERE codepatient = ? AND codechambre = 'C1'",
         {p});
  // The rollback leaves the stay open for the real discharge of the same patient that follows, and
  // frees SQLite's single write lock for the application's connection.
  exec(db, "ROLLBACK");
  return msDepuisBench(t0);
}

// Draws each care line as one joined string into a memory buffer, so no disk time enters the
// floor.
double pdfNuBSH(const Rows& soins) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one unit is one point, and an A4 page is about 842 units high; the limit
  // of 800 below relies on this.
  w.setResolution(72);
  QPainter p(&w);
  double y = 20;
  for (const Row& s : soins) {
    // Rows sit at y = 20, 60 and so on to 780, and 820 turns the page: 20 rows a page, so 150
    // pages for 3,000 rows.
    if (y > 800) {
      w.newPage();
      y = 20;
    }
    QStringList l;
    for (const char* c :
         {"patient", "codechambre", "codelit", "heures", "description", "medecin", "frequence"})
      l << s.value(QString::fromLatin1(c)).toString();
    p.drawText(QPointF(20, y), l.join(QStringLiteral("  ")));
    y += 40;  // the list's rows hold three lines
  }
  // Ending the painter finishes the document, so it must come before the clock is read.
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerBSH(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // A negative cache_size is in KiB: 64 MiB for the bare connection.
  exec(db, "PRAGMA cache_size = -65536");

  // Starts above any real time, so the first round replaces it. The list keeps its better round of
  // two, while the discharge below starts from 0 and keeps its worst.
  double liste = 1e9;
  int pages = 0, lignes = 0;
  for (int tour = 0; tour < 2; ++tour) {
    const auto t0 = std::chrono::steady_clock::now();
    const QByteArray pdf = co_await sortieHopital::construireListeSoins(FormatPdf::a5());
    liste = std::min(liste, msDepuisBench(t0));
    // "/Type /Page" is also the start of "/Type /Pages", the page tree's mark, so those are taken
    // off: 151 matches with one tree node make 150 pages.
    pages = int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
  }
  // Read outside the timed rounds. The rows give the count to check and feed the bare drawing, so
  // both layouts work from the same care lines.
  const Rows enCours = sortieHopital::soinsAAdministrer(horloge::maintenant().date());
  lignes = int(enCours.size());
  // The date bound here repeats the one fixed in main; if they differ, the floor reads another set
  // of lines than the list.
  const double plancherListe =
      pasBSH(db,
             "SELECT * FROM soins WHERE idm=? AND id_suc=? AND date_fin>=? AND IFNULL(status, '') <> '1' AND "
             "IFNULL(etat, '') <> 'archive' ORDER BY codechambre ASC",
             {"M1", "S1", "2025-03-10"}) +
      pdfNuBSH(enCours);

  double sortie = 0, plancherSortie = 0;
  // A discharge changes its stay for good, so each round takes a fresh one instead of repeating
  // the same patient.
  for (int s = 0; s < kSejoursBSH; ++s) {
    const QString p = QStringLiteral("X") + QString::number(s);
    const LitSejour lit{QStringLiteral("B") + QString::number(s), QStringLiteral("C1"),    50, p,
                        QStringLiteral("Kabila Marie"),           QStringLiteral("UH") + p};
    // Must run before the real discharge, while the patient's rows are still in their admitted
    // state, and before t0 so that it is not counted in it.
    plancherSortie = std::max(plancherSortie, sortieNueBSH(db, p.toStdString()));
    const auto t0 = std::chrono::steady_clock::now();
    sortieHopital::sortir(lit, horloge::maintenant());
    sortie = std::max(sortie, msDepuisBench(t0));
  }
  sqlite3_close(db);

  // A fast list is not enough: the number of running lines must also be exactly 3,000.
  const bool okL = liste < 2000 && lignes == kEnCoursBSH, okS = sortie < 100;
  std::printf("Fin de séjour : %d lignes de soins dont %d en cours, %d sorties\n", kSoinsBSH, lignes,
              kSejoursBSH);
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (sqlite3 + QPdfWriter nus)   but < 2 s  %s\n",
              "liste des soins à administrer en PDF", liste, plancherListe, okL ? "OK" : "MANQUÉ");
  std::printf("   %d pages A4\n", pages);
  lignePlancherBench(44, "sortie d'un patient (pire de cinq)", sortie, plancherSortie, 100, okS);
  code = okL && okS ? 0 : 1;
}
}  // namespace

// The idm and idsuc settings match the 'M1' and 'S1' written in the rows. The clock is fixed at 10
// March 2025 because the filled dates are constants: with the real date the running lines would
// have ended. QApplication is used because drawing text in Qt needs a GUI application.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"devise", "USD"},
                                    {"entreprise", "Clinique Espoir"},
                                    {"auto_sync_active", "non"}},
                                   {.remplir = remplirBSH, .sansIndex = true, .dureeDite = false}, mesurerBSH,
                                   QStringLiteral("bench_sortie_hopital"),
                                   [] { horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0))); });
}
