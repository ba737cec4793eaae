// A ticket sold on a running trip of a large branch: the three lines (ticket and two services), the
// passenger and the seat recorded locally, then each line pushed to the loopback stand-in. Goal: the
// whole sale, up to the print screen built, under 500 ms over 500,000 branch sale lines.
// Floor: the same four writes by bare sqlite3 in one transaction.
//   ./build-bench/bench/bench_vente_billet
#include <sqlite3.h>

#include <QApplication>
#include <string>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/impression_transaction_transport.h"
#include "secteurs/transport/vente_billet.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kVentesBVB = 500000;
constexpr int kEssaisBVB = 5;

void remplirBVB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, devise, idm, id_suc, status, date_operation, "
      "iu, tableid, etat) VALUES ('Kananga', 1, 15, 15, 'FC', 'M1', 'S1', '0', '2026-12-01', ?, ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kVentesBVB; ++i) {
    // Appended, not added to a literal: GCC 12 warns wrongly on that at -O2.
    const std::string iu = std::string("V").append(std::to_string(i));
    const std::string course = std::string("202612").append(std::to_string(100000 + i / 1700));
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, course.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // A seat is sold once: each timed sale takes its own, and the floor one more.
  for (int s = 1; s <= kEssaisBVB + 1; ++s) {
    const std::string sql =
        std::string("INSERT INTO sieges_engins (nom, etat, occupant, idm, id_suc, status, iu) VALUES ('A")
            .append(std::to_string(s))
            .append("', 'Disponible', '', 'M1', 'S1', '0', 'S-A")
            .append(std::to_string(s))
            .append("')");
    exec(db, sql.c_str());
  }
  exec(db, "COMMIT");
  sqlite3_close(db);
}

double plancherBVB(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  exec(db, "INSERT INTO passagers (nom, idm, id_suc, iu, status) VALUES ('Nu', 'M1', 'S1', 'PNU', '0')");
  exec(db, "UPDATE sieges_engins SET etat = 'Occupé', occupant = 'Nu', etat_sync = 'no' WHERE nom = 'A6'");
  for (const char* iu : {"NU0", "NU0S1", "NU0S2"}) {
    const std::string sql = std::string(
                                "INSERT INTO ventes (produit, idm, id_suc, iu, tableid) VALUES ('Nu', 'M1', "
                                "'S1', '") +
                            iu + "', 'X')";
    exec(db, sql.c_str());
  }
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerBVB(int& code) {
  const QString chemin = DatabaseService::instance().cheminFichier();
  co_await DatabaseService::instance().database();
  const Rows sieges = DatabaseService::instance().rawQuery("SELECT * FROM sieges_engins ORDER BY id");
  const Rows services = {{{"iu", "SV1"}, {"libelle", "Bagage"}, {"montant", 2000}},
                         {{"iu", "SV2"}, {"libelle", "Colis"}, {"montant", QStringLiteral("1500,5")}}};
  {
    const auto t0 = std::chrono::steady_clock::now();
    const Rows plan = DatabaseService::instance().rawQuery(
        "EXPLAIN QUERY PLAN SELECT * FROM ventes WHERE idm = ? AND +id_suc = ? AND iu = ? ORDER BY id DESC "
        "LIMIT 1",
        {"M1", "S1", "V3"});
    for (const Row& r : plan) std::printf("plan : %s\n", r.value("detail").toString().toUtf8().constData());
    std::printf("plan lu en %.1f ms\n", msDepuisBench(t0));
  }
  double pire = 0;
  for (int essai = 0; essai < kEssaisBVB; ++essai) {
    const Row& siege = sieges.at(essai);
    const auto t0 = std::chrono::steady_clock::now();
    const venteBillet::Vente v = venteBillet::construire(
        {QStringLiteral("Passager %1").arg(essai), QStringLiteral("0990"), QString(), 17000, siege, services},
        horloge::maintenant(), horloge::maintenant());
    venteBillet::enregistrerLocal(v, siege);
    const double local = msDepuisBench(t0);
    bool pousse = co_await venteBillet::envoiVente(v.ligneBillet.value(QStringLiteral("iu")).toString());
    for (const Row& l : v.lignesServices)
      pousse = co_await venteBillet::envoiVente(l.value(QStringLiteral("iu")).toString()) && pousse;
    // The print screen as the sale opens it (its firm data and logo read), without its print.
    delete new ImpressionTransactionTransport(v.ticket);
    const double ms = msDepuisBench(t0);
    pire = std::max(pire, ms);
    std::printf("essai %d : %.1f ms, dont écritures locales %.1f ms\n", essai + 1, ms, local);
    if (!pousse) std::printf("poussée refusée à l'essai %d\n", essai);
  }
  const double plancher = plancherBVB(chemin);
  std::printf(
      "vente d'un billet et 2 services, poussées et écran du ticket compris (pire de 5) : %.1f ms (objectif "
      "500 ms)\n",
      pire);
  std::printf("plancher sqlite3 nu, mêmes écritures sans poussée : %.2f ms\n", plancher);
  code = pire < 500 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"},
                            {"idsuc", "S1"},
                            {"numero_course", "20261219080000"},
                            {"destination_libelle", "Kananga"},
                            {"destination_devise", "FC"}});
  remplirBVB(baseMigreeSansIndexBench());
  return executerMesureBench(app, mesurerBVB, QStringLiteral("bench_vente_billet"));
}
