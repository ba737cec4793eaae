// The inpatient file on a busy hospital: 100,000 care lines of which 500 on the bed, a stay of
// 1,000 bill lines and a catalogue of 20,000 products. The file opened until its list is drawn
// (goal 100 ms), the bill laid out as a PDF (1 s) and the worst keystroke of the medicine search,
// suggestion list drawn (100 ms). Floors: the same reads stepped by bare sqlite3, and a bare
// QPdfWriter drawing the bill's cell texts.
//   ./build-bench/bench/bench_traitement_patient
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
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
#include "secteurs/hopital/documents_sejour.h"
#include "secteurs/hopital/traitement_patient.h"

namespace {
// kSoinsBTP must stay at least as large as kSurLeLitBTP: their quotient, 200 here, is the step
// between two lines of the bed and is used as a modulus, so it may not be 0.
constexpr int kSoinsBTP = 100000;
constexpr int kSurLeLitBTP = 500;
constexpr int kFactureBTP = 1000;
constexpr int kProduitsBTP = 20000;

// Fills the base under the keys the measure later uses: bed L1 in room C1, patient P1, stay UH1,
// branch M1/S1. Changing one of them here means changing the screen's constructor arguments and
// the floor queries as well.
void remplirBTP(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO soins (description, idpatient, patient, medecin, codechambre, codelit, cout, "
      "prix_unitaire, quantite, duree, date_debut, date_fin, frequence, dosage, forme_pharmac, heures, etat, "
      "iu, type, idm, id_suc, status, date_admi) VALUES (?, ?, 'Patient', 'Mbala Jean', ?, ?, 30, 10, 3, 5, "
      "'2025-03-08', '2025-03-13', '3 fois par jour', '500 mg', 'Comprimé', '08:00\n14:00\n20:00', ?, ?, "
      "'Traitement', 'M1', 'S1', ?, ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kSoinsBTP; ++i) {
    const bool lit = i % (kSoinsBTP / kSurLeLitBTP) == 0;
    const std::string desc = std::string("Médicament ").append(std::to_string(i));
    const std::string patient =
        lit ? std::string("P1") : std::string("P").append(std::to_string(i % 900 + 2));
    const std::string chambre = lit ? std::string("C1") : std::string("C").append(std::to_string(i % 60 + 1));
    const std::string code = lit ? std::string("L1") : std::string("L").append(std::to_string(i % 7 + 2));
    const std::string iu = std::string("2025030810000").append(std::to_string(i));
    sqlite3_bind_text(st, 1, desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, patient.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, chambre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, i % 3 == 0 ? "ok" : (i % 11 == 0 ? "archive" : "no"), -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
    // Bed lines always keep status "no", which the floor query requires; elsewhere one line in
    // thirteen gets "1".
    sqlite3_bind_text(st, 7, i % 13 == 0 && !lit ? "1" : "no", -1, SQLITE_STATIC);
    // The bed's line numbers are multiples of 200, hence even, so all its lines get "no" here.
    sqlite3_bind_text(st, 8, i % 2 ? "2025-03-10" : "no", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO facturepatient (patient, idpatient, medecin, date_operation, designation, prix, "
      "paye, idm, id_suc, status, etat, iu) VALUES ('Kabila Marie', 'P1', 'Mbala Jean', "
      "'2025-03-09', ?, 15.5, 15.5, 'M1', 'S1', '0', '0', ?)",
      -1, &st, nullptr);
  // All the bill lines carry P1 and status '0', so the bill's floor query returns all 1,000 of
  // them.
  for (int i = 0; i < kFactureBTP; ++i) {
    const std::string desc = std::string("Administration du soin numéro ").append(std::to_string(i));
    const std::string iu = std::string("F").append(std::to_string(i));
    sqlite3_bind_text(st, 1, desc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db,
       "INSERT INTO patients (iu, nom, prenom, genre, date_naissance, telephone, date_debut, iu_hospital, "
       "idm, "
       "id_suc, status) VALUES ('P1', 'Kabila', 'Marie', 'Mme', '1990-05-04', '0990', '2025-03-07', 'UH1', "
       "'M1', 'S1', '0')");
  // Twenty payments of 50, tied to the stay by UH1 in id_produit rather than by the patient's
  // code.
  for (int i = 0; i < 20; ++i)
    exec(db,
         "INSERT INTO ventes (produit, id_produit, pv, status, date_operation, idm, id_suc) VALUES "
         "('Paiement frais hospitalisation', 'UH1', 50, '0', '2025-03-09', 'M1', 'S1')");
  sqlite3_prepare_v2(
      db,
      "INSERT INTO produits (produit, id_categorie, pv, idm, id_suc, status) VALUES (?, ?, 1500, "
      "'M1', 'S1', '0')",
      -1, &st, nullptr);
  // The 40 categories, "0" to "39", hold 500 products each. The names all start alike, so a short
  // search such as "pro" matches the whole catalogue.
  for (int i = 0; i < kProduitsBTP; ++i) {
    const std::string nom = std::string("Produit pharmaceutique ").append(std::to_string(i));
    const std::string cat = std::to_string(i % 40);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, cat.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Time to prepare, bind, read and finalize one query. args must hold one value for each question
// mark, in order: a parameter left unbound is NULL, and an equality with NULL keeps no row.
double parcourirBTP(sqlite3* db, const char* sql, std::initializer_list<std::string> args) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int i = 0;
  // Bind positions start at 1, hence the increment before use.
  for (const std::string& a : args) sqlite3_bind_text(st, ++i, a.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// The bill's cells written by a bare QPdfWriter, one line of text per row.
double pdfNuBTP(const FactureSejour& f) {
  // FactureSejour is only read here, so the time covers the drawing and the PDF writing, not the
  // queries.
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one unit is one point. Lines start at 20 and are 16 apart, so a page takes
  // 49 of them, the last at 788.
  w.setResolution(72);
  QPainter p(&w);
  double y = 20;
  for (const QList<QStringList>* t : {&f.soins, &f.paiements})
    for (const QStringList& l : *t) {
      // Tested before drawing, so a new page is opened only when a line is waiting for it.
      if (y > 800) {
        w.newPage();
        y = 20;
      }
      p.drawText(QPointF(20, y), l.join(QStringLiteral("  ")));
      y += 16;
    }
  // Ending the painter completes the document in the buffer, which must happen before the clock is
  // read.
  p.end();
  return msDepuisBench(t0);
}

// chemin is taken by value because the coroutine still needs it after its first suspension.
QCoro::Task<> mesurerBTP(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  // A negative cache_size is in KiB, so this is 64 MiB. It applies to this bare connection only,
  // not to the application's.
  exec(db, "PRAGMA cache_size = -65536");

  // The file, opened until its list is drawn; best of three after a warm-up.
  double ouverture = 1e9;
  int lignes = 0;
  for (int tour = 0; tour < 4; ++tour) {
    const auto t0 = std::chrono::steady_clock::now();
    auto* e = new Traitementpatient("L1", "C1", 50, "P1", "Kabila Marie", "UH1");
    e->resize(430, 820);
    e->show();
    QCoreApplication::processEvents();
    e->repaint();
    const double ms = msDepuisBench(t0);
    // Pass 0 pays for the first loads and is thrown away. The smallest of the other three is kept,
    // as anything else running on the machine can only add time.
    if (tour > 0) ouverture = std::min(ouverture, ms);
    lignes = int(e->soinsAffiches().size());
    delete e;
    QCoreApplication::processEvents();
  }
  double plancherOuverture = 1e9;
  for (int tour = 0; tour < 3; ++tour)
    plancherOuverture = std::min(
        plancherOuverture,
        parcourirBTP(db,
                     "SELECT * FROM soins WHERE codechambre = ? AND codelit = ? AND status = 'no' AND "
                     "IFNULL(etat, '') <> 'archive'",
                     {"C1", "L1"}));

  // The bill of 1,000 lines, read and laid out.
  const LitSejour lit{"L1", "C1", 50, "P1", "Kabila Marie", "UH1"};
  double facture = 1e9;
  int pages = 0;
  for (int tour = 0; tour < 3; ++tour) {
    const auto t0 = std::chrono::steady_clock::now();
    const QByteArray pdf = co_await documentsSejour::construireFacture(lit, FormatPdf::a4());
    facture = std::min(facture, msDepuisBench(t0));
    // "/Type /Page" is also found inside "/Type /Pages", so the page-tree nodes are taken off: 22
    // matches of which 1 is a tree node make 21 pages.
    pages = int(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
  }
  // Read outside the timing, only to give the bare writer the same cells. The result is
  // dereferenced unchecked, so the filled stay must be readable.
  const FactureSejour cellules = *documentsSejour::lireFacture(lit, horloge::maintenant());
  const double plancherFacture =
      parcourirBTP(db,
                   "SELECT designation, date_operation, prix FROM facturepatient WHERE status = '0' AND "
                   "idpatient = ? AND idm = ? AND id_suc = ? ORDER BY id",
                   {"P1", "M1", "S1"}) +
      pdfNuBTP(cellules);

  // The medicine search, dialog open, each keystroke until the suggestions are drawn.
  auto* e = new Traitementpatient("L1", "C1", 50, "P1", "Kabila Marie", "UH1");
  e->resize(430, 820);
  e->show();
  QCoreApplication::processEvents();
  QDialog* d = e->montrerFenetre();
  QCoreApplication::processEvents();
  // Found by object name: if the dialog's field were renamed, this would be null and the setText
  // below would crash.
  auto* champ = d->findChild<QLineEdit*>(QStringLiteral("description"));
  // Typing, then erasing back to an empty field. Neighbouring texts always differ, also from one
  // pass to the next, because setText with the text already shown signals no change and would time
  // nothing.
  const QStringList frappes = {"p",         "pr",   "pro", "prod", "produit 1", "produit 12",
                               "produit 1", "prod", "pr",  "p",    ""};
  double recherche = 0, plancherRecherche = 0;
  QString pireFrappe;
  int proposes = 0;
  for (int tour = 0; tour < 2; ++tour)
    for (const QString& f : frappes) {
      const auto t0 = std::chrono::steady_clock::now();
      champ->setText(f);
      QCoreApplication::processEvents();
      d->repaint();
      const double ms = msDepuisBench(t0);
      // The first pass only warms up. The worst keystroke, its text and its number of suggestions
      // are kept together so that the report describes a single event.
      if (tour == 1 && ms > recherche) {
        recherche = ms;
        pireFrappe = f;
        proposes = int(e->suggestions().size());
      }
      // The leading % rules out an index lookup on the name, so the floor examines the branch's
      // products even for "produit 12". An empty field gives "%%", which matches every non-null
      // name.
      const std::string motif = std::string("%").append(f.toStdString()).append("%");
      const double nu =
          parcourirBTP(db,
                       "SELECT produit, pv FROM produits WHERE (produit LIKE ? OR id_categorie LIKE "
                       "?) AND idm = ? AND id_suc = ? AND status = '0'",
                       {motif, motif, "M1", "S1"});
      // The floor is the slowest bare search, which need not be the one for the worst keystroke.
      if (tour == 1) plancherRecherche = std::max(plancherRecherche, nu);
    }
  d->reject();
  delete e;
  sqlite3_close(db);

  // lignes > 0 keeps a file opened quickly on an empty list from passing.
  const bool okO = ouverture < 100 && lignes > 0, okF = facture < 1000, okR = recherche < 100;
  std::printf(
      "Dossier d'hospitalisation : %d lignes de soins (%d sur le lit), facture de %d lignes, %d produits\n",
      kSoinsBTP, kSurLeLitBTP, kFactureBTP, kProduitsBTP);
  lignePlancherBench(44, "ouverture jusqu'à la liste dessinée", ouverture, plancherOuverture, 100, okO);
  std::printf("   %d lignes du séjour listées\n", lignes);
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (sqlite3 + QPdfWriter nus)   but < 1 s  %s\n",
              "facture de 1 000 lignes en PDF", facture, plancherFacture, okF ? "OK" : "MANQUÉ");
  std::printf("   %d pages\n", pages);
  lignePlancherBench(44, "frappe de la recherche de médicaments (pire)", recherche, plancherRecherche, 100,
                     okR);
  std::printf("   pire frappe « %s » : %d produits proposés\n", qPrintable(pireFrappe), proposes);
  code = okO && okF && okR ? 0 : 1;
}
}  // namespace

// The fixed day, 10 March 2025, falls inside the care lines' period of 8 to 13 March, so the
// treatments are under way whatever the real date.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::OffscreenParDefaut,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"devise", "USD"}, {"auto_sync_active", "non"}},
      {.remplir = remplirBTP, .sansIndex = true, .dureeDite = false}, mesurerBTP,
      QStringLiteral("bench_traitement_patient"),
      [] { horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0))); });
}
