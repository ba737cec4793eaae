// The tenants' situation documents of a large letting business: the situation report of 500 monthly
// tenants with 24 months each (every tenant's months read afresh, the unpaid months worked out, the
// table laid out over its pages and written as PDF) and one tenant's situation statement of 120
// months. Each beside its floor measured in the same run: the bare SQLite reads of the same rows and
// a bare QPdfWriter drawing the same cells. Exits non-zero when the report takes 3 s or more or the
// statement 300 ms or more (medians).
//   ./build-bench/bench/bench_situation_locataires_hotel
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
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
#include "hotel_commun_bench.h"
#include "impression/document_pdf.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/rapport_locataires.h"
#include "secteurs/hotel/releves_locataire.h"

namespace {
constexpr int kLocatairesSL = 500;
constexpr int kMoisSL = 24;
constexpr int kMoisReleveSL = 120;
constexpr int kPassesRapportSL = 5;
constexpr int kPassesReleveSL = 11;
constexpr double kObjectifRapportSL = 3000;
constexpr double kObjectifReleveSL = 300;

// Months counted back from March 2025: `m` months before it.
std::string periodeSL(int m) {
  const int total = 2025 * 12 + 2 - m;
  char p[16];
  std::snprintf(p, sizeof p, "%04d-%02d", total / 12, total % 12 + 1);
  return p;
}

void remplirSL(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* loc = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_locataires (id, iu, nom, bien, loyer_mensuel, devise, date_debut_bail, "
      "jour_echeance, idm, id_suc) VALUES (?, ?, ?, ?, 100, 'USD', ?, 5, 'M1', 'S1')",
      -1, &loc, nullptr);
  sqlite3_stmt* loy = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_loyers (iu, id_locataire, periode, montant_du, montant_paye, devise, statut, "
      "date_paiement, paiements_json, idm, id_suc) VALUES (?, ?, ?, 100, ?, 'USD', ?, "
      "'2025-01-05T10:00:00.000000', '[{\"montant\":100.0,\"deduit_garantie\":0.0,\"devise\":\"USD\","
      "\"mode\":\"Cash\",\"note\":\"\",\"date\":\"2025-01-05T10:00:00.000000\"}]', 'M1', 'S1')",
      -1, &loy, nullptr);
  sqlite3_stmt* gar = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_garanties (iu, id_locataire, type, montant, devise, motif, idm, id_suc) "
      "VALUES (?, ?, ?, ?, 'USD', 'Mouvement de garantie', 'M1', 'S1')",
      -1, &gar, nullptr);
  // 500 tenants of 24 months, then one of 120 months for the statement.
  for (int i = 1; i <= kLocatairesSL + 1; ++i) {
    const int mois = i > kLocatairesSL ? kMoisReleveSL : kMoisSL;
    const std::string iu = "HLC" + std::to_string(100000 + i), nom = "Locataire " + std::to_string(i);
    const std::string bien = "Appartement " + std::to_string(i), debut = periodeSL(mois - 1) + "-01";
    sqlite3_bind_int(loc, 1, i);
    sqlite3_bind_text(loc, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(loc, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(loc, 4, bien.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(loc, 5, debut.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(loc);
    sqlite3_reset(loc);
    for (int m = 0; m < mois; ++m) {
      hotel_commun_bench::loyer(loy, "HLY" + std::to_string(i * 1000 + m), i, periodeSL(m).c_str(),
                                m % 5 != 0);
    }
    hotel_commun_bench::garanties(gar, i);
  }
  sqlite3_finalize(loc);
  sqlite3_finalize(loy);
  sqlite3_finalize(gar);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The floor of the reads: each tenant's rent rows by bare SQLite, each value touched once.
double lectureNueSL(sqlite3* db, int de, int a, std::size_t& octets) {
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM hotel_loyers WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
                     "id_locataire = ? ORDER BY periode DESC",
                     -1, &st, nullptr);
  for (int id = de; id <= a; ++id) {
    sqlite3_bind_int(st, 1, id);
    octets += octetsLusBench(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// The floor of the layout: the same cells drawn by a bare QPdfWriter, boxed, 45 rows a page.
double pdfNuSL(const QList<QStringList>& lignes, std::size_t& octets) {
  const auto t0 = std::chrono::steady_clock::now();
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter w(&tampon);
    w.setResolution(72);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    double y = 20;
    for (const QStringList& l : lignes) {
      if (y > 800) {
        w.newPage();
        y = 20;
      }
      const double largeur = 555.0 / std::max<qsizetype>(1, l.size());
      for (int c = 0; c < l.size(); ++c) {
        const QRectF r(20 + c * largeur, y, largeur, 17);
        p.drawRect(r);
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, l[c]);
      }
      y += 17;
    }
  }
  octets += std::size_t(tampon.size());
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerSL(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::size_t octets = 0;
  HotelService service;
  Rows tous = co_await service.getLocataires();
  Rows locataires;
  Row releve;
  QHash<QString, double> soldes;
  for (const Row& l : tous) {
    if (l.value(QStringLiteral("id")).toInt() > kLocatairesSL) {
      releve = l;
      continue;
    }
    locataires << l;
    soldes.insert(l.value(QStringLiteral("iu")).toString(), 200);
  }
  std::vector<double> rapport, plancherRapport, etape, plancherReleve, releveMs;
  int pages = 0;
  int lignesRapport = 0;
  for (int i = 0; i < kPassesRapportSL; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const QList<QStringList> lignes = co_await rapportLocataires::lignes(locataires, soldes);
    std::unique_ptr<DocumentPdf> doc = rapportLocataires::document(
        QStringLiteral("Résidences du Lac"), QStringLiteral("2025-03-20 10:00"), lignes);
    octets += std::size_t(doc->produire().size());
    rapport.push_back(msDepuisBench(t0));
    pages = doc->nombrePages();
    lignesRapport = int(lignes.size());
    plancherRapport.push_back(lectureNueSL(nu, 1, kLocatairesSL, octets) + pdfNuSL(lignes, octets));
  }
  const QString iu = releve.value(QStringLiteral("iu")).toString();
  const Rows loyers = co_await service.getLoyers(iu);
  const Rows garanties = co_await service.getGaranties(iu);
  const double solde = co_await service.soldeGarantie(iu);
  QList<QStringList> cellules;
  for (const Row& m : loyers)
    cellules << QStringList{m.value(QStringLiteral("periode")).toString(), QStringLiteral("100,00"),
                            m.value(QStringLiteral("montant_paye")).toString(), QStringLiteral("0,00"),
                            m.value(QStringLiteral("statut")).toString()};
  int pagesReleve = 0;
  for (int i = 0; i < kPassesReleveSL; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<DocumentPdf> doc =
        relevesLocataire::documentSituation(releve, loyers, garanties, solde, QStringLiteral("≈ 1 mois"));
    octets += std::size_t(doc->produire().size());
    releveMs.push_back(msDepuisBench(t0));
    pagesReleve = doc->nombrePages();
    plancherReleve.push_back(pdfNuSL(cellules, octets));
  }
  sqlite3_close(nu);
  // Never true: keeps the work from being dropped by the optimiser.
  if (octets == std::size_t(-1)) std::fputs("", stderr);
  const double mr = medianeBench(rapport), ms = medianeBench(releveMs);
  std::printf(
      "rapport de situation (%d locataires, %d mois chacun, %d pages) : médiane %.0f ms (plancher SQL nu + "
      "QPdfWriter nu %.0f ms ; objectif %.0f ms)\n",
      lignesRapport, kMoisSL, pages, mr, medianeBench(plancherRapport), kObjectifRapportSL);
  std::printf(
      "situation d'un locataire (%lld mois, %lld mouvements, %d pages) : médiane %.1f ms (plancher "
      "QPdfWriter nu "
      "%.1f ms ; objectif %.0f ms)\n",
      static_cast<long long>(loyers.size()), static_cast<long long>(garanties.size()), pagesReleve, ms,
      medianeBench(plancherReleve), kObjectifReleveSL);
  code = 0;
  horsObjectifBench(mr >= kObjectifRapportSL || lignesRapport != kLocatairesSL, "rapport", kObjectifRapportSL,
                    code);
  horsObjectifBench(ms >= kObjectifReleveSL || loyers.size() != kMoisReleveSL, "situation", kObjectifReleveSL,
                    code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(argc, argv, PlateformeBench::Offscreen,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"entreprise", "Résidences du Lac"}},
                                   {.remplir = remplirSL}, mesurerSL,
                                   QStringLiteral("bench_situation_locataires_hotel"),
                                   [] { horloge::fixer(QDateTime(QDate(2025, 3, 20), QTime(10, 0))); });
}
