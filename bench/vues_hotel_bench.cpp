// The hotel's views over a large hotel: 300 rooms, 1,000 pending reservations and 20,000 stays (250 of them
// in progress). The occupation planning of 14 days, the room status report with its A4 landscape PDF, and
// a month of the clients' history, each worst of five beside the bare sqlite3 reads of the same rows.
// With 500 monthly tenants of 24 rent rows and 2,000 invoices, the occupancy board's refresh too.
// Exits non-zero when the planning takes 300 ms or more, the room report 300 ms, its PDF 2 s, the
// history 300 ms or the board 1 s.
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_rapport_chambres_screen.h"
#include "secteurs/hotel/hotel_service.h"

namespace {
constexpr int kChambresVH = 300;
constexpr int kReservationsVH = 1000;
constexpr int kSejoursVH = 20000;
constexpr int kEnCoursVH = 250;
constexpr int kPassesVH = 5;
constexpr double kObjectifPlanningVH = 300;
constexpr double kObjectifRapportVH = 300;
constexpr double kObjectifPdfVH = 2000;
constexpr double kObjectifHistoriqueVH = 300;
constexpr int kLocatairesVH = 500;
constexpr int kMoisVH = 24;
constexpr int kFacturesVH = 2000;
constexpr double kObjectifTableauBordVH = 1000;

std::string dateVH(const QDateTime& d) { return hotelCalculs::ecrireDate(d).toStdString(); }

void remplirVH(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  const QDateTime maintenant = QDateTime::currentDateTime();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO hotel_chambres (iu, numero, type, capacite, statut, idm, id_suc, status) "
                     "VALUES (?, ?, 'Double', 2, ?, 'M1', 'S1', '0')",
                     -1, &st, nullptr);
  for (int i = 0; i < kChambresVH; ++i) {
    lierTexteBench(st, 1, "HCH" + std::to_string(i));
    lierTexteBench(st, 2, (i % 3 ? "" : "A") + std::to_string(100 + i));
    lierTexteBench(st, 3, i % 40 == 0 ? "maintenance" : "libre");
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_reservations (iu, chambre_numero, client_nom, date_debut, date_fin, statut, "
      "idm, id_suc, status) VALUES (?, ?, ?, ?, ?, 'reservee', 'M1', 'S1', '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kReservationsVH; ++i) {
    const QDateTime d = maintenant.addDays(-3 + i % 40);
    lierTexteBench(st, 1, "HRE" + std::to_string(i));
    lierTexteBench(st, 2, (i % 3 ? "" : "A") + std::to_string(100 + i % kChambresVH));
    lierTexteBench(st, 3, "Client R" + std::to_string(i));
    lierTexteBench(st, 4, dateVH(d));
    lierTexteBench(st, 5, dateVH(d.addDays(2)));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_sejours (iu, chambre_numero, client_nom, client_tel, societe, date_entree, "
      "date_sortie_prevue, mode_tarif, prix_unitaire, nb_unites, devise, statut, idm, id_suc) VALUES "
      "(?, ?, ?, '0990', ?, ?, ?, 'nuitee', 40, 2, 'FC', ?, 'M1', 'S1')",
      -1, &st, nullptr);
  for (int i = 0; i < kSejoursVH; ++i) {
    const bool enCours = i < kEnCoursVH;
    const QDateTime e =
        enCours ? maintenant.addSecs(-3600LL * (1 + i % 90)) : maintenant.addDays(-1 - i % 700);
    lierTexteBench(st, 1, "HSE" + std::to_string(i));
    lierTexteBench(st, 2, (i % 3 ? "" : "A") + std::to_string(100 + i % kChambresVH));
    lierTexteBench(st, 3, "Client " + std::to_string(i));
    lierTexteBench(st, 4, "Societe " + std::to_string(i % 90));
    lierTexteBench(st, 5, dateVH(e));
    lierTexteBench(st, 6, dateVH(e.addDays(2)));
    lierTexteBench(st, 7, enCours ? "en_cours" : "cloture");
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_locataires (id, iu, nom, loyer_mensuel, devise, date_debut_bail, idm, "
      "id_suc) VALUES (?, ?, ?, 100, 'USD', '2023-01-01', 'M1', 'S1')",
      -1, &st, nullptr);
  sqlite3_stmt* loy = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_loyers (iu, id_locataire, periode, montant_du, montant_paye, devise, "
      "statut, paiements_json, idm, id_suc) VALUES (?, ?, ?, 100, ?, 'USD', 'paye', '[]', 'M1', "
      "'S1')",
      -1, &loy, nullptr);
  for (int i = 0; i < kLocatairesVH; ++i) {
    sqlite3_bind_int(st, 1, i + 1);
    lierTexteBench(st, 2, "HLC" + std::to_string(i));
    lierTexteBench(st, 3, "Locataire " + std::to_string(i));
    sqlite3_step(st);
    sqlite3_reset(st);
    for (int m = 0; m < kMoisVH; ++m) {
      lierTexteBench(loy, 1, "HLY" + std::to_string(i) + "_" + std::to_string(m));
      sqlite3_bind_int(loy, 2, i + 1);
      lierTexteBench(loy, 3,
                     maintenant.date().addMonths(1 - m).toString(QStringLiteral("yyyy-MM")).toStdString());
      sqlite3_bind_double(loy, 4, (i + m) % 7 == 0 ? 40 : 100);
      sqlite3_step(loy);
      sqlite3_reset(loy);
    }
  }
  sqlite3_finalize(loy);
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO hotel_factures (iu, numero, client_nom, devise, statut, montant_total, solde, "
      "idm, id_suc, status) VALUES (?, ?, ?, ?, ?, 200, ?, 'M1', 'S1', '0')",
      -1, &st, nullptr);
  for (int i = 0; i < kFacturesVH; ++i) {
    lierTexteBench(st, 1, "HFA" + std::to_string(i));
    lierTexteBench(st, 2, "FH" + std::to_string(10000000 + i));
    lierTexteBench(st, 3, "Client " + std::to_string(i));
    lierTexteBench(st, 4, i % 3 ? "FC" : "USD");
    lierTexteBench(st, 5, i % 11 == 0 ? "annulee" : "emise");
    sqlite3_bind_double(st, 6, i % 4 ? 0 : 120);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// What the planning and the room report read: rooms, stays in progress, pending reservations.
double plancherTroisListesVH(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t o =
      octetsLusBench(db,
                     "SELECT * FROM hotel_chambres WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' "
                     "ORDER BY numero COLLATE NOCASE");
  o += octetsLusBench(
      db,
      "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
      "'en_cours' ORDER BY date_entree DESC");
  o += octetsLusBench(
      db,
      "SELECT * FROM hotel_reservations WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut "
      "= 'reservee' ORDER BY date_debut DESC");
  const double ms = msDepuisBench(t0);
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// What the history reads: the stays of both states whose arrival the period can keep.
double plancherHistoriqueVH(sqlite3* db, const std::string& debut, const std::string& fin) {
  const auto t0 = std::chrono::steady_clock::now();
  const std::string sql =
      "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut IN "
      "('en_cours', "
      "'cloture') AND (substr(date_entree, 1, 10) BETWEEN '" +
      debut + "' AND '" + fin + "' OR date(substr(date_entree, 1, 10)) IS NOT substr(date_entree, 1, 10))";
  const std::size_t o = octetsLusBench(db, sql.c_str());
  const double ms = msDepuisBench(t0);
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

// What a board refresh reads: the three lists and the invoices once, the stays and reservations a second
// time for the alerts, and the tenants with each one's rent rows twice (the one branch named, so that
// the index finds them).
double plancherTableauBordVH(sqlite3* db) {
  const auto t0 = std::chrono::steady_clock::now();
  std::size_t o = 0;
  const char* const sejours =
      "SELECT * FROM hotel_sejours WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
      "'en_cours' ORDER BY date_entree DESC";
  const char* const reservations =
      "SELECT * FROM hotel_reservations WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND statut = "
      "'reservee' ORDER BY date_debut DESC";
  o += octetsLusBench(db,
                      "SELECT * FROM hotel_chambres WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' "
                      "ORDER BY numero COLLATE NOCASE");
  o += octetsLusBench(db, sejours) + octetsLusBench(db, reservations);
  o += octetsLusBench(
      db,
      "SELECT * FROM hotel_factures WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' ORDER BY id DESC");
  o += octetsLusBench(db, sejours) + octetsLusBench(db, reservations);
  for (int fois = 0; fois < 2; ++fois) {
    std::vector<int> ids;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM hotel_locataires WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' "
                       "ORDER BY nom COLLATE NOCASE ASC",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ids.push_back(sqlite3_column_int(st, 0));
      for (int c = 0; c < sqlite3_column_count(st); ++c) o += std::size_t(sqlite3_column_bytes(st, c));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "SELECT * FROM hotel_loyers WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
                       "id_locataire = ? ORDER BY periode DESC",
                       -1, &st, nullptr);
    for (int id : ids) {
      sqlite3_bind_int(st, 1, id);
      o += octetsLusBench(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  const double ms = msDepuisBench(t0);
  if (o == std::size_t(-1)) std::fputs("", stderr);
  return ms;
}

double pireVH(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
QCoro::Task<> mesurerVH(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  HotelService service;
  std::vector<double> planning, rapport, pdf, historique, p3, ph, tableau, pt;
  int chambresPlanning = 0, etats = 0, lignesHistorique = 0, impayes = 0, retards = 0;
  const QDateTime maintenant = QDateTime::currentDateTime();
  for (int i = 0; i < kPassesVH; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    chambresPlanning = int((co_await service.planning(maintenant)).size());
    planning.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    etats = int((co_await service.etatChambres()).size());
    rapport.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    lignesHistorique =
        int((co_await service.historiqueClients(maintenant.addDays(-30), maintenant, QString())).size());
    historique.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    const StatistiquesHotel stats = co_await service.statistiques();
    const AlertesHotel alertes = co_await service.alertes();
    tableau.push_back(msDepuisBench(t0));
    impayes = stats.impayesN;
    retards = int(alertes.loyersRetard.size());
    pt.push_back(plancherTableauBordVH(nu));
    p3.push_back(plancherTroisListesVH(nu));
    ph.push_back(plancherHistoriqueVH(nu, maintenant.addDays(-30).date().toString(Qt::ISODate).toStdString(),
                                      maintenant.date().toString(Qt::ISODate).toStdString()));
  }
  auto* ecran = new HotelRapportChambresScreen;
  ecran->resize(1000, 700);
  while (ecran->enChargement()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  qsizetype octets = 0;
  for (int i = 0; i < kPassesVH; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    octets = ecran->_construirePdf().size();
    pdf.push_back(msDepuisBench(t0));
  }
  delete ecran;
  sqlite3_close(nu);
  std::printf(
      "planning de %d chambres sur 14 jours : médiane %.1f ms, pire %.1f ms (plancher sqlite3 nu %.1f ms), "
      "objectif %.0f ms\n",
      chambresPlanning, medianeBench(planning), pireVH(planning), medianeBench(p3), kObjectifPlanningVH);
  std::printf(
      "état de %d chambres : médiane %.1f ms, pire %.1f ms (plancher sqlite3 nu %.1f ms), objectif %.0f ms\n",
      etats, medianeBench(rapport), pireVH(rapport), medianeBench(p3), kObjectifRapportVH);
  std::printf("PDF de l'état des chambres (%lld Ko) : médiane %.1f ms, pire %.1f ms, objectif %.0f ms\n",
              static_cast<long long>(octets / 1024), medianeBench(pdf), pireVH(pdf), kObjectifPdfVH);
  std::printf(
      "historique d'un mois sur %d séjours (%d gardés) : médiane %.1f ms, pire %.1f ms (plancher sqlite3 nu "
      "%.1f ms), objectif %.0f ms\n",
      kSejoursVH, lignesHistorique, medianeBench(historique), pireVH(historique), medianeBench(ph),
      kObjectifHistoriqueVH);
  std::printf(
      "tableau de bord (%d locataires, %d factures impayées, %d loyers en retard) : médiane %.1f ms, pire "
      "%.1f "
      "ms (plancher sqlite3 nu %.1f ms), objectif %.0f ms\n",
      kLocatairesVH, impayes, retards, medianeBench(tableau), pireVH(tableau), medianeBench(pt),
      kObjectifTableauBordVH);
  code = 0;
  horsObjectifBench(pireVH(planning) >= kObjectifPlanningVH, "planning", code);
  horsObjectifBench(pireVH(rapport) >= kObjectifRapportVH, "état des chambres", code);
  horsObjectifBench(pireVH(pdf) >= kObjectifPdfVH, "PDF de l'état des chambres", code);
  horsObjectifBench(pireVH(historique) >= kObjectifHistoriqueVH, "historique", code);
  horsObjectifBench(pireVH(tableau) >= kObjectifTableauBordVH, "tableau de bord", code);
}
}  // namespace

int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}},
      {.remplir = remplirVH, .sansIndex = true}, mesurerVH, QStringLiteral("bench_vues_hotel"));
}
