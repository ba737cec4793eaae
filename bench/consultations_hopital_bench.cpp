// The consultation form and sheet on a clinic of 50,000 consultations. Goals: the worst keystroke
// of a clinical note's suggestions under 150 ms (read alone, then typed in the form's note until its
// list shows, the UI thread's longest pause under 100 ms), a consultation saved (with its sale line and the
// patient's history) under 30 ms, the sheet's PDF under 100 ms; each beside bare SQLite or a bare
// QPdfWriter page doing the same work.
//   ./build-bench/bench/bench_consultations_hopital
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/travailleur_base.h"
#include "impression/format_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/fiche_consultation.h"
#include "secteurs/hopital/soins_patient.h"

namespace {
// Rows in the filled clinic. The timings are compared with fixed goals, so changing this count
// changes what those goals mean.
constexpr int kConsultationsCB = 50000;
// The fill cycles through these eight with i % 8 and appends the row number, so each heads 6,250
// rows and no two diagnostics are equal: row 41 gives "Paludisme grave 41". The bench's full typed
// text, "Paludisme grave 4", thus matches the rows where i % 8 is 1 and i begins with 4, 1,390 in
// all.
const char* const kDiagnosticsCB[] = {
    "Paludisme simple",       "Paludisme grave",         "Fièvre typhoïde", "Gastro-entérite",
    "Infection respiratoire", "Hypertension artérielle", "Anémie",          "Diabète"};

// Writes one patient, P1, and every consultation under it. The COMMIT at the end needs a
// transaction already open on the connection that ouvrirPourRemplir returns, as none is begun
// here.
void remplirCB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(
      db,
      "INSERT INTO patients (nom, prenom, idm, id_suc, historique, iu, telephone) VALUES ('Kabila', 'Marie', "
      "'M1', 'S1', '', 'P1', '0990')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO consultations (iu, id_patient, idm, id_suc, motif_consultation, diagnostic, "
      "traitement, observations, cout_consultation) VALUES (?, 'P1', 'M1', 'S1', ?, ?, 'Coartem', "
      "'RAS', 15000)",
      -1, &st, nullptr);
  for (int i = 0; i < kConsultationsCB; ++i) {
    const std::string iu = "2025" + std::to_string(10000000 + i);
    const std::string motif = "Fièvre depuis " + std::to_string(i % 30) + " jours";
    const std::string diag = std::string(kDiagnosticsCB[i % 8]) + " " + std::to_string(i);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, motif.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, diag.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A statement that has been stepped must be reset before it can be bound again. The reset
    // keeps the old bindings, which is harmless as all three are replaced on each turn.
    sqlite3_reset(st);
  }
  // The statement goes before the connection: sqlite3_close refuses to close while one is still
  // prepared.
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same LIKE read on bare SQLite, each value converted to a QString as the service does.
double likeNuCB(sqlite3* db, const QString& texte) {
  // The clock covers the preparation, the scan and the conversion to QString. A pattern that
  // starts with % cannot be narrowed by an ordinary index, so each call looks at every diagnostic,
  // however long the text.
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT diagnostic FROM consultations WHERE diagnostic LIKE ?", -1, &st, nullptr);
  const QByteArray motif = ("%" + texte + "%").toUtf8();
  sqlite3_bind_text(st, 1, motif.constData(), -1, SQLITE_TRANSIENT);
  QStringList l;
  while (sqlite3_step(st) == SQLITE_ROW)
    l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// The save's four statements on bare SQLite in one transaction.
double sauvegardeNueCB(sqlite3* db, int n) {
  // The number n keeps identifiers apart: n = 3 writes consultation NU3 and invoice FSNU3. The
  // history goes to patient P2, so these rounds do not lengthen the one of P1, which the service's
  // saves use.
  const auto t0 = std::chrono::steady_clock::now();
  // One transaction means one commit for the whole save. Left alone, each write would commit by
  // itself and the reference would be slower than it has to be.
  exec(db, "BEGIN");
  const std::string iu = "NU" + std::to_string(n);
  exec(db,
       ("INSERT INTO consultations (iu, id_patient, idm, id_suc, motif_consultation, diagnostic, traitement) "
        "VALUES ('" +
        iu + "', 'P2', 'M1', 'S1', 'Fièvre', 'Paludisme', 'Coartem')")
           .c_str());
  exec(db, "SELECT historique FROM patients WHERE iu = 'P2' AND idm = 'M1' AND id_suc = 'S1'");
  exec(db, ("UPDATE patients SET derniere_consultation = '" + iu +
            "', historique = historique || 'entrée' WHERE iu = 'P2' AND idm = 'M1' AND id_suc = 'S1'")
               .c_str());
  exec(db, ("INSERT INTO ventes (iu, id_produit, facture, pv, tot_pv, idm, id_suc) VALUES ('" + iu + "', '" +
            iu + "', 'FS" + iu + "', 40, 40, 'M1', 'S1')")
               .c_str());
  exec(db, "COMMIT");
  return msDepuisBench(t0);
}

// Draws the same texts as the sheet with plain painter calls, as a floor for the PDF's time. Five
// heading lines start at y = 20 and step by 18, so the table begins at y = 110, each row being two
// boxes 20 high.
double pdfNuCB(const FicheConsultation& f) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  // At 72 dots per inch one painter unit is one point, which is what the fixed coordinates below
  // count in. It is set before the painter starts on the device.
  w.setResolution(72);
  w.setPageSize(QPageSize(QPageSize::A4));
  QPainter p(&w);
  double y = 20;
  for (const QString& t :
       {f.entreprise, QStringLiteral("Fiche de Consultation"), f.info, f.adresse, f.date}) {
    p.drawText(QPointF(10, y), t);
    y += 18;
  }
  for (const auto& [l, v] : f.lignes) {
    p.drawRect(QRectF(10, y, 190, 20));
    p.drawRect(QRectF(200, y, 380, 20));
    p.drawText(QPointF(15, y + 14), l);
    p.drawText(QPointF(205, y + 14), v);
    y += 20;
  }
  // Ending the painter finishes the document in the buffer. Left to the destructor, that work
  // would come after the time is taken.
  p.end();
  return msDepuisBench(t0);
}

// Measures in turn the suggestions alone, the save, the sheet and the typed field, then prints and
// sets the code. The order matters: the sheet is made from the last consultation saved, and the
// bare save needs patient P2 inserted first.
QCoro::Task<> mesurerCB(int& code) {
  co_await DatabaseService::instance().init();
  sqlite3* nu = nullptr;
  // A second connection on the service's own file, so the bare figures come from the same rows and
  // the same growing tables.
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &nu);
  exec(nu, "PRAGMA synchronous = NORMAL");  // as the service's connection

  const QString saisie = QStringLiteral("Paludisme grave 4");
  double pire = 0, pireNu = 0;
  int trouves = 0;
  // Each turn adds one letter, from "P" to the full 17 characters. The worst time is kept over all
  // of them, while trouves ends with the count for the full text only.
  for (int n = 1; n <= saisie.size(); ++n) {
    const auto t0 = std::chrono::steady_clock::now();
    trouves = int(soinsPatient::searchInDatabase(QStringLiteral("diagnostic"), saisie.left(n)).size());
    pire = std::max(pire, msDepuisBench(t0));
    pireNu = std::max(pireNu, likeNuCB(nu, saisie.left(n)));
  }

  // Without this row the bare save's UPDATE would match nothing and cost less than a real one.
  DatabaseService::instance().insert(QStringLiteral("patients"),
                                     {{QStringLiteral("iu"), QStringLiteral("P2")},
                                      {QStringLiteral("historique"), QString()},
                                      {QStringLiteral("idm"), QStringLiteral("M1")},
                                      {QStringLiteral("id_suc"), QStringLiteral("S1")}});
  SaisieConsultation s;
  s.iuPatient = QStringLiteral("P1");
  s.nom = QStringLiteral("Kabila");
  s.prenom = QStringLiteral("Marie");
  s.motif = QStringLiteral("Fièvre");
  s.diagnostic = QStringLiteral("Paludisme");
  s.traitement = QStringLiteral("Coartem");
  s.cout = QStringLiteral("15000");
  s.paye = QStringLiteral("4000");
  std::vector<double> sauvegardes, sauvegardesNues;
  QString iu;
  // Service and bare saves alternate, so both meet the database at nearly the same size. waitFor
  // returns once the save's coroutine has ended, so the whole save is timed. The median of nine
  // keeps one slow disk write from deciding the result.
  for (int i = 0; i < 9; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    iu = QCoro::waitFor(soinsPatient::enregistrerConsultation(s)).iu;
    sauvegardes.push_back(msDepuisBench(t0));
    sauvegardesNues.push_back(sauvegardeNueCB(nu, i));
  }
  const double sauvegarde = medianeBench(sauvegardes), sauvegardeNue = medianeBench(sauvegardesNues);

  // The sheet's reader is given only the time, so the consultation is named through this
  // preference, set before the first read.
  PreferencesStore::instance().setString(QStringLiteral("facture"), iu);
  std::vector<double> pdfs, pdfsNus;
  std::optional<FicheConsultation> fiche;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // The time covers both reading the sheet and making its PDF. When no sheet is found the bare
    // page is skipped, and the empty optional fails the bench at the end.
    fiche = ficheConsultation::lire(horloge::maintenant());
    if (fiche) ficheConsultation::pdf(*fiche, FormatPdf::a4());
    pdfs.push_back(msDepuisBench(t0));
    if (fiche) pdfsNus.push_back(pdfNuCB(*fiche));
  }
  const double pdf = medianeBench(pdfs), pdfNu = pdfsNus.empty() ? 0 : medianeBench(pdfsNus);
  sqlite3_close(nu);

  // The same typing in the form's note: each keystroke until its list is shown, and the UI thread's
  // longest pause meanwhile.
  double pireChamp = 0;
  qint64 pauseChamp = 0;
  {
    ChampClinique champ(QStringLiteral("Diagnostic"), QStringLiteral("diagnostic"));
    champ.resize(400, 300);
    champ.show();
    QCoreApplication::processEvents();
    // Started once the field is shown and its first events are handled, so that building the
    // widget does not count as a pause.
    GuetteurPauseBench guetteur;
    for (int n = 1; n <= saisie.size(); ++n) {
      const auto t0 = std::chrono::steady_clock::now();
      champ.editeur()->setPlainText(saisie.left(n));
      // Events are processed once before the count is looked at, which gives the new text a chance
      // to queue its read. Testing first could see zero tasks and stop the clock before any work
      // began.
      do QCoreApplication::processEvents();
      while (TravailleurBase::tachesEnAttente() > 0);
      // A last pass delivers what the finished task may have posted to this thread, so the list's
      // display falls within the time.
      QCoreApplication::processEvents();
      pireChamp = std::max(pireChamp, msDepuisBench(t0));
    }
    pauseChamp = guetteur.max();
  }

  std::printf("Hôpital : %d consultations\n", kConsultationsCB);
  std::printf("%-40s %8.2f ms  SQL nu %8.2f ms  but < 150 ms  %s (%d trouvées)\n", "suggestions, pire frappe",
              pire, pireNu, pire < 150 ? "OK" : "MANQUÉ", trouves);
  std::printf("%-40s %8.2f ms  SQL nu %8.2f ms  but < 150 ms  %s\n",
              "  par le champ, frappe jusqu'à sa liste", pireChamp, pireNu,
              pireChamp < 150 ? "OK" : "MANQUÉ");
  std::printf("%-40s %8lld ms                    but < 100 ms  %s\n",
              "  plus longue pause du fil de l'interface", static_cast<long long>(pauseChamp),
              pauseChamp < 100 ? "OK" : "MANQUÉ");
  std::printf("%-40s %8.2f ms  SQL nu %8.2f ms  but <  30 ms  %s\n", "consultation enregistrée (médiane)",
              sauvegarde, sauvegardeNue, sauvegarde < 30 ? "OK" : "MANQUÉ");
  std::printf("%-40s %8.2f ms  QPdfWriter nu %5.2f ms  but < 100 ms  %s\n", "PDF de la fiche (médiane)", pdf,
              pdfNu, pdf < 100 && fiche ? "OK" : "MANQUÉ");
  // The goals are strict, so a value equal to its limit fails, and a missing sheet fails however
  // fast the reads were.
  code = pire < 150 && pireChamp < 150 && pauseChamp < 100 && sauvegarde < 30 && pdf < 100 && fiche ? 0 : 1;
}
}  // namespace

// The idm and idsuc given here are the M1 and S1 that the fill and the bare statements write in
// their rows.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}, {"entreprise", "Clinique Espoir"}},
      {.remplir = remplirCB, .sansIndex = true, .dureeDite = false}, mesurerCB,
      QStringLiteral("bench_consultations_hopital"));
}
