// A company invoice in a busy hotel: 10,000 stays, 200 of them the company's within the period with
// 2,000 consumptions between them. The invoice issued by the service (stays read, gathered, their
// consumptions read, lines written and stored), median and worst of five, beside the floor of the same
// reads by bare sqlite3; then its A4 PDF (about 2,200 lines over many pages) laid out and written,
// beside a bare QPdfWriter drawing the same texts one line after the other. Exits non-zero when the
// invoice takes 500 ms or more, or its PDF 1 s or more.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "impression/document_pdf.h"
#include "secteurs/hotel/facture_hotel_pdf.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
// 10,000 stays for 200 company ones means every fiftieth stay is the company's. Keep the first a
// multiple of the second, as both fill loops step by their quotient.
constexpr int kSejoursFH = 10000;
constexpr int kSocieteFH = 200;
constexpr int kConsosParSejourFH = 10;
constexpr int kPassesFH = 5;
constexpr double kObjectifFactureFH = 500;
constexpr double kObjectifPdfFH = 1000;

// Company stays entered within the last 20 days, the others over the past year.
void remplirFH(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, societe, date_entree, "
      "date_sortie_prevue, date_sortie_reelle, mode_tarif, prix_unitaire, nb_unites, acompte, devise, "
      "statut, idm, id_suc) VALUES (?, ?, ?, ?, ?, ?, ?, 'nuitee', 40, 2, ?, ?, ?, 'M1', 'S1')",
      -1, &st, nullptr);
  // Dates are computed back from the moment of the run, so the stays keep falling inside or
  // outside the invoiced period whenever the bench is started.
  const QDateTime maintenant = QDateTime::currentDateTime();
  int societe = 0;
  for (int i = 0; i < kSejoursFH; ++i) {
    // Picks i = 0, 50, 100 and so on up to 9,950. The second test caps the count at 200.
    const bool deLaSociete = i % (kSejoursFH / kSocieteFH) == 0 && societe < kSocieteFH;
    // Company stays began between 1 and 200 hours ago, inside the 30 days invoiced. The others
    // began 60 to 359 days ago, so the service has to leave them out by date as well as by name.
    const QDateTime entree =
        deLaSociete ? maintenant.addSecs(-3600LL * (1 + societe % 480)) : maintenant.addDays(-60 - i % 300);
    const std::string e = hotelCalculs::ecrireDate(entree).toStdString();
    // Departure is two days after arrival, in line with the two nights written in nb_unites.
    const std::string s = hotelCalculs::ecrireDate(entree.addDays(2)).toStdString();
    lierTexteBench(st, 1, "HSE" + std::to_string(i));
    lierTexteBench(st, 2, std::to_string(100 + i % 300));
    lierTexteBench(st, 3, "Client " + std::to_string(i));
    // The company's name alternates between two spellings that differ in case and outer spaces.
    // Both become "acme sarl" once trimmed and lowered, so an exact comparison would lose stays.
    lierTexteBench(
        st, 4, deLaSociete ? (societe % 2 ? "Acme Sarl" : " ACME SARL ") : "Autre " + std::to_string(i % 50));
    lierTexteBench(st, 5, e);
    lierTexteBench(st, 6, s);
    lierTexteBench(st, 7, s);
    sqlite3_bind_double(st, 8, i % 7 == 0 ? 10 : 0);
    // Twenty of the 200 company stays are in USD and, on the next line, fifty are still open, so
    // the invoice has to handle two currencies and both states.
    lierTexteBench(st, 9, deLaSociete && societe % 10 == 9 ? "USD" : "FC");
    lierTexteBench(st, 10, deLaSociete && societe % 4 == 0 ? "en_cours" : "cloture");
    sqlite3_step(st);
    sqlite3_reset(st);
    // Counted last, because the company's position is used for several columns of this row.
    if (deLaSociete) ++societe;
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  exec(db, "BEGIN");
  // The SELECT finds the stay by its iu and supplies the id SQLite gave it, so the fill does not
  // need to remember ids. If no stay matched, nothing would be inserted. The amount is 2 x 3.5 =
  // 7.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_consommations (iu, id_sejour, libelle, qte, pu, montant, devise, paye, "
      "date_conso, idm, id_suc, status) SELECT ?, id, ?, 2, 3.5, 7, ?, 0, "
      "'2025-03-06T20:00:00.000000', 'M1', 'S1', '0' FROM hotel_sejours WHERE iu = ?",
      -1, &st, nullptr);
  // The same step of 50 as in the first loop, so it lands on the company's stays only: 200 stays
  // with 10 consumptions each make 2,000.
  for (int i = 0; i < kSejoursFH; i += kSejoursFH / kSocieteFH)
    for (int c = 0; c < kConsosParSejourFH; ++c) {
      lierTexteBench(st, 1, "HCO" + std::to_string(i) + "_" + std::to_string(c));
      lierTexteBench(st, 2, "Boisson fraîche " + std::to_string(c));
      // Consumptions 0 and 5 of each stay are in USD and the other eight in FC, so a single stay
      // can mix currencies.
      lierTexteBench(st, 3, c % 5 ? "FC" : "USD");
      lierTexteBench(st, 4, "HSE" + std::to_string(i));
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// Reads all the rows of a bound statement, then resets it so that the caller can bind the next
// value.
std::size_t lireFH(sqlite3* db, sqlite3_stmt* st) {
  const std::size_t octets = octetsLusBench(st);
  sqlite3_reset(st);
  return octets;
}

// The stays of both states read whole, then the consumptions of the company's stays.
double plancherFactureFH(sqlite3* db, const std::vector<qint64>& idsSociete) {
  // Preparing the statements is inside the timed part, as are the sorts.
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t o = 0;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
                     "statut = ? ORDER BY date_entree DESC",
                     -1, &st, nullptr);
  for (const char* statut : {"en_cours", "cloture"}) {
    sqlite3_bind_text(st, 1, statut, -1, SQLITE_STATIC);
    o += lireFH(db, st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "SELECT * FROM hotel_consommations WHERE idm = 'M1' AND id_sejour = ? AND status = '0' "
                     "ORDER BY id DESC",
                     -1, &st, nullptr);
  for (qint64 id : idsSociete) {
    sqlite3_bind_int64(st, 1, id);
    o += lireFH(db, st);
  }
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  // Gives the byte count a use, so the reads cannot be dropped as work without effect.
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// The same texts drawn by a bare QPdfWriter: a line each, a new page when one is full.
double plancherPdfFH(const QStringList& textes) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dpi one drawing unit is one point, so the positions below are in points and text size
  // and line step share the same scale.
  w.setResolution(72);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSizeF(10);
  p.setFont(f);
  double y = 24;
  for (const QString& t : textes) {
    // Lines start at 24 and advance by 16, so a page takes 49 of them, the last at 792. Some 2,200
    // lines then need about 45 pages.
    if (y > 800) {
      w.newPage();
      y = 24;
    }
    p.drawText(QPointF(24, y), t);
    y += 16;
  }
  // Ending the painter completes the document in the buffer, so it has to come before the time is
  // read.
  p.end();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerFH(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  // The stays' ids, as the floor's read of the stays hands them over.
  std::vector<qint64> idsSociete;
  // The same trimming and lowering brings both spellings together. This lookup runs before the
  // timers, so the floor does not pay for finding the ids.
  for (const Row& r : DatabaseService::instance().rawQuery(QStringLiteral(
           "SELECT id FROM hotel_sejours WHERE TRIM(LOWER(societe)) = 'acme sarl' ORDER BY id")))
    idsSociete.push_back(r.value(QStringLiteral("id")).toLongLong());
  HotelService service;
  const QDateTime fin = QDateTime::currentDateTime();
  // Thirty days take in the company stays, at most 200 hours old, and exclude the others, at least
  // 60 days old.
  const QDateTime debut = fin.addDays(-30);
  std::vector<double> facture, plancherFacture;
  QString iu;
  // Each pass issues a new invoice, and iu keeps the last one for the PDF. A pass that returns no
  // invoice leaves iu empty.
  for (int i = 0; i < kPassesFH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    iu = (co_await service.genererFactureSociete(debut, fin, QStringLiteral("acme sarl"), 50))
             .value_or(QString());
    facture.push_back(msDepuisBench(t0));
    plancherFacture.push_back(plancherFactureFH(nu, idsSociete));
  }
  sqlite3_close(nu);
  // Reads back the last invoice. If none is found, value(0) gives an empty row, no lines follow,
  // and the count of gathered stays fails the run at the end.
  const Row f = DatabaseService::instance()
                    .rawQuery(QStringLiteral("SELECT * FROM hotel_factures WHERE iu = ?"), {iu})
                    .value(0);
  Rows lignes;
  for (const QJsonValue& v :
       QJsonDocument::fromJson(f.value(QStringLiteral("lignes_json")).toByteArray()).array())
    lignes << v.toObject().toVariantMap();
  // Counts the lines whose label carries the room mark, which stands for one gathered stay each,
  // so 200 are expected.
  int gathered = 0;
  for (const Row& l : lignes)
    if (l.value(QStringLiteral("libelle")).toString().contains(QStringLiteral(" · Ch. "))) ++gathered;
  // The balances are worked out once, before the PDF passes, so their cost is not part of the
  // layout time.
  SoldesFactureHotel figures = co_await service.soldesFacture(f);
  // The floor draws the same labels and amounts as the invoice lines, formatted beforehand so that
  // only drawing is timed.
  QStringList textes;
  for (const Row& l : lignes)
    textes << l.value(QStringLiteral("libelle")).toString() + QStringLiteral("   ") +
                  montants::formatFr(l.value(QStringLiteral("montant")).toDouble());
  std::vector<double> pdf, plancherPdf;
  int pages = 0;
  qsizetype octets = 0;
  for (int i = 0; i < kPassesFH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // A new document is built on each pass, so the time covers both composing and writing it. The
    // page count is read after produire, outside the timer.
    auto doc = factureHotelPdf::document({f, lignes, figures}, false);
    octets = doc->produire().size();
    pdf.push_back(msDepuisBench(t0));
    pages = doc->nombrePages();
    plancherPdf.push_back(plancherPdfFH(textes));
  }
  // Goals are judged on the slowest of the five passes, not the median, so one slow invoice is
  // enough to fail.
  const double pireFacture = *std::max_element(facture.begin(), facture.end());
  const double pirePdf = *std::max_element(pdf.begin(), pdf.end());
  std::printf(
      "facture société sur %d séjours (%d rassemblés, %lld lignes) : médiane %.1f ms, pire %.1f ms "
      "(plancher sqlite3 nu %.1f ms), objectif %.0f ms\n",
      kSejoursFH, gathered, static_cast<long long>(lignes.size()), medianeBench(facture), pireFacture,
      medianeBench(plancherFacture), kObjectifFactureFH);
  std::printf(
      "PDF A4 de la facture (%d pages, %lld Ko) : médiane %.1f ms, pire %.1f ms (plancher QPdfWriter nu %.1f "
      "ms), "
      "objectif %.0f ms\n",
      pages, static_cast<long long>(octets / 1024), medianeBench(pdf), pirePdf, medianeBench(plancherPdf),
      kObjectifPdfFH);
  code = 0;
  // A wrong number of gathered stays also counts as a failure, because a quick invoice that missed
  // stays would prove nothing.
  horsObjectifBench(pireFacture >= kObjectifFactureFH || gathered != kSocieteFH, "facture société", code);
  horsObjectifBench(pirePdf >= kObjectifPdfFH, "PDF A4", code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"entreprise", "Hôtel du Lac"}},
      {.remplir = remplirFH, .sansIndex = true}, mesurerFH, QStringLiteral("bench_factures_hotel"));
}
