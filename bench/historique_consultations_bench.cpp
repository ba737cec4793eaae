// The consultation history on a clinic of 50,000 consultations and its period report. Goals: the
// screen opened (rows loaded and drawn) under 1 s, the worst search keystroke under 50 ms, a
// 10,000-row consultation report to PDF under 10 s; each beside bare SQLite, a bare loop over the
// same keys or a bare QPdfWriter drawing the same cells.
//   ./build-bench/bench/bench_historique_consultations
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "core/database_service.h"
#include "core/horloge.h"
#include "impression/format_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hopital/historique_consulations_screen.h"
#include "secteurs/hopital/rapports_consultations.h"

namespace {
// Both counts are also checked at the end of mesurerHB: remplirHB dates rows 40,000 to 49,999 in
// March 2025, and the exit code is 0 only if the screen lists all 50,000 and the report reads
// exactly 10,000.
constexpr int kConsultationsHB = 50000;
constexpr int kRapportHB = 10000;  // the rows dated in the report's period

void remplirHB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO consultations (iu, id_patient, nom, prenom, telephone, idm, id_suc, "
      "date_consultation, motif_consultation, diagnostic, medecin, id_medecin, cout_consultation, "
      "montant_paye, status) VALUES (?, 'P1', ?, 'Marie', '0990000000', 'M1', 'S1', ?, "
      "'Fièvre et maux de tête', 'Paludisme', 'Mbala Jean', 'D1', 15000, ?, '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kConsultationsHB; ++i) {
    // Ten digits after the prefix keep every identifier the same length and unique: i = 49990
    // gives 20241000049990.
    const std::string iu = "2024" + std::to_string(1000000000 + i);
    // Names repeat every 5,000 rows, so each is shared by ten consultations.
    const std::string nom = "Patient " + std::to_string(i % 5000);
    // The last kRapportHB rows fall in March 2025, the others before it.
    const std::string jour =
        i >= kConsultationsHB - kRapportHB
            ? "2025-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1)
            : "2024-0" + std::to_string(i % 9 + 1) + "-15";
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
    // For i = 40000, i % 28 is 16 and the day is 2025-03-17. The remainder stops at 27, so days
    // run from 01 to 28 and stay inside the month; earlier rows fall on the 15th, from January to
    // September 2024.
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    // Against the fixed cost of 15000 this cycles through 0, 5000, 10000 and 15000: unpaid, twice
    // partly paid, then paid in full.
    sqlite3_bind_double(st, 4, (i % 4) * 5000.0);
    sqlite3_step(st);
    // A reset keeps the old bindings, which is harmless here since all four parameters are bound
    // again on each pass.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The history's read on bare SQLite, every value turned into a QString.
double lectureNueHB(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT * FROM consultations WHERE status = '0' AND idm='M1' and id_suc='S1' ORDER BY id DESC", -1,
      &st, nullptr);
  QList<QStringList> lignes;
  // The column count comes from the prepared statement, so it is known before the first step.
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList l;
    for (int c = 0; c < n; ++c)
      l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    lignes.append(std::move(l));
  }
  sqlite3_finalize(st);
  // The time is read before lignes is destroyed: preparing, stepping and converting count, freeing
  // the strings does not.
  return msDepuisBench(t0);
}

// The same cells drawn with a bare QPdfWriter, 45 rows a page.
double pdfNuHB(const Rows& lignes) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  // At 72 dots per inch one drawing unit is one point, so the cell sizes below are in points.
  w.setResolution(72);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  double y = 10;
  int rang = 0;
  for (const Row& l : lignes) {
    // Rows start at y = 10 and advance by 17: the 47th is drawn at 792, and the next, at 809,
    // opens a new page.
    if (y > 800) {
      w.newPage();
      y = 10;
    }
    double x = 10;
    for (const char* c : {"date_consultation", "nom", "iu", "motif_consultation", "medecin",
                          "cout_consultation", "montant_paye"}) {
      p.drawRect(QRectF(x, y, 80, 17));
      p.drawText(QPointF(x + 2, y + 12), l.value(QString::fromLatin1(c)).toString());
      x += 80;
    }
    p.drawText(QPointF(2, y + 12), QString::number(++rang));
    y += 17;
  }
  // Ending the painter completes the document in tampon, so that work is inside the measured time.
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerHB(int& code) {
  co_await DatabaseService::instance().init();
  sqlite3* nu = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &nu);
  exec(nu, "PRAGMA synchronous = NORMAL");

  // Opening keeps the best of three passes, which sets aside one-off delays; the keystrokes
  // further down keep the worst instead.
  double ouverture = 1e9;
  HistoriqueConsulationsScreen* e = nullptr;
  for (int essai = 0; essai < 3; ++essai) {
    // The previous screen is destroyed before the clock starts. The one from the last pass stays
    // alive for the search test.
    delete e;
    const auto t0 = std::chrono::steady_clock::now();
    e = new HistoriqueConsulationsScreen;
    e->resize(430, 820);
    e->show();
    while (e->chargement()) QCoreApplication::processEvents();
    // repaint() draws at once, where update() would only queue the paint and leave it out of the
    // time.
    e->vue()->viewport()->repaint();
    ouverture = std::min(ouverture, msDepuisBench(t0));
  }
  double lectureNue = 1e9;
  for (int essai = 0; essai < 3; ++essai) lectureNue = std::min(lectureNue, lectureNueHB(nu));
  const int lignes = int(e->lignes().size());

  // Typing an identifier then a name: each keystroke filters, resets the list and draws it.
  auto* champ = e->findChild<QLineEdit*>(QStringLiteral("recherche"));
  double pire = 0, pireNu = 0;
  QStringList cles;
  // Keys are lowered once here, so the bare loop pays only for the comparison.
  for (const Row& l : e->lignes()) cles << l.value(QStringLiteral("iu")).toString().toLower();
  // As a substring of the identifiers, the full 2024100004999 matches ten rows, i = 49990 to
  // 49999. The name matches no identifier, so the bare loop then scans every key in vain.
  for (const QString& saisie : {QStringLiteral("2024100004999"), QStringLiteral("Patient 12")}) {
    for (int n = 1; n <= saisie.size(); ++n) {
      const auto t0 = std::chrono::steady_clock::now();
      champ->setText(saisie.left(n));
      e->vue()->viewport()->repaint();
      pire = std::max(pire, msDepuisBench(t0));
      const auto t1 = std::chrono::steady_clock::now();
      const QString t = saisie.left(n).toLower();
      int gardes = 0;
      for (const QString& c : cles) gardes += c.contains(t) ? 1 : 0;
      pireNu = std::max(pireNu, msDepuisBench(t1));
      // Never true, but it uses the count, so the compiler has no reason to drop the loop being
      // timed.
      if (gardes < 0) std::printf("?");
    }
    // Emptied outside the timed part, so the second text starts from an empty field.
    champ->clear();
  }
  delete e;

  const QDate debut(2025, 3, 1), fin(2025, 3, 31);
  // Covers the read, the header and the PDF, while pdfNuHB gets the rows already read and times
  // the drawing alone.
  const auto t0 = std::chrono::steady_clock::now();
  const Rows periode = rapportsConsultations::consultations(debut, fin);
  int pages = 0;
  const QByteArray pdf = rapportsConsultations::pdfConsultations(
      rapportsConsultations::entete(debut, fin, horloge::maintenant()), periode, FormatPdf::a4(), &pages);
  const double rapport = msDepuisBench(t0);
  const double rapportNu = pdfNuHB(periode);
  sqlite3_close(nu);

  std::printf("Historique des consultations : %d consultations (%d affichées)\n", kConsultationsHB, lignes);
  std::printf("%-36s %9.2f ms  SQL nu %9.2f ms  but <  1000 ms  %s\n", "écran ouvert (lignes dessinées)",
              ouverture, lectureNue, ouverture < 1000 ? "OK" : "MANQUÉ");
  std::printf("%-36s %9.2f ms  boucle nue %5.2f ms  but <    50 ms  %s\n", "recherche, pire frappe", pire,
              pireNu, pire < 50 ? "OK" : "MANQUÉ");
  std::printf(
      "%-36s %9.2f ms  QPdfWriter nu %6.2f ms  but < 10000 ms  %s (%d lignes, %d pages, %lld octets)\n",
      "rapport des consultations en PDF", rapport, rapportNu, rapport < 10000 ? "OK" : "MANQUÉ",
      int(periode.size()), pages, qint64(pdf.size()));
  // The counts matter as much as the times: an empty list or report would be fast and would
  // otherwise pass.
  code = ouverture < 1000 && pire < 50 && rapport < 10000 && lignes == kConsultationsHB &&
                 periode.size() == kRapportHB
             ? 0
             : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // M1 and S1 must match the values remplirHB writes and lectureNueHB filters on.
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"auto_sync_active", "non"},
                                    {"entreprise", "Clinique Espoir"},
                                    {"nomsuccursale", "Goma"}},
                                   {.remplir = remplirHB, .sansIndex = true, .dureeDite = false}, mesurerHB,
                                   QStringLiteral("bench_historique_consultations"),
                                   [] { horloge::fixer(QDateTime(QDate(2025, 3, 31), QTime(9, 5, 3))); });
}
