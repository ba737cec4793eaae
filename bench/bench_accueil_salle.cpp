// The gym home on a busy gym. Goals over 5,000 members, 300,000 check-ins, 60,000 payments and 200,000
// sale lines: the local figures (nine reads) under 500 ms, each read's time shown beside the same
// statement in bare sqlite3, and one check-in (duplicate test and insert) under 30 ms.
//   ./build-bench/bench/bench_accueil_salle
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "secteurs/salle_sport/tableau_salle.h"

namespace {
// Fills a database with an invented gym, times the home's local figures and a member's check-in on
// it, and turns the outcome into a result code. main hands remplirBAS and mesurerBAS to
// lancerBench: the first writes and commits through its own sqlite3 connection, the second reads
// through DatabaseService, then through a bare connection. Both rely on the firm M1, the branch S1
// and the day 2025-12-15, so a change on one side must be made on the other. Row contents derive
// from the loop index, which makes the data repeatable.
constexpr int kAbonnesBAS = 5000;
constexpr int kPresencesBAS = 300000;
constexpr int kPaiementsBAS = 60000;
constexpr int kVentesBAS = 200000;

// A prefix and a number as one text (GCC 12 warns wrongly about `"A" + std::to_string(n)` at -O2).
std::string avecNombreBAS(const char* prefixe, long long n) {
  // snprintf cuts text past 47 characters, well above the longest value made here, such as "Membre
  // 4999". The return builds a std::string copy, so the local buffer may disappear.
  char tampon[48];
  std::snprintf(tampon, sizeof tampon, "%s%lld", prefixe, n);
  return tampon;
}

// Offset 0 gives 2025-12-15 and 30 gives 2025-11-15; a negative offset moves forward, so -20 gives
// 2026-01-04. The year-month-day form makes text order equal date order, which the comparisons on
// date_echeance depend on.
std::string jourBAS(int decalage) {
  // Days back from 2025-12-15 over about two years.
  const QDate d = QDate(2025, 12, 15).addDays(-decalage);
  return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void preparerBAS(sqlite3* db, const char* sql, sqlite3_stmt** st) {
  if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sql);
    // Status 2 separates a statement that cannot be prepared, for instance after a column was
    // renamed, from the 1 that mesurerBAS sets for a missed goal.
    std::exit(2);
  }
}

void remplirBAS(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  preparerBAS(db,
              "INSERT INTO abonnes_salle (nom, telephone, coaching, idm, id_suc, status, iu, qr_token, etat) "
              "VALUES (?, ?, ?, 'M1', 'S1', '0', ?, ?, 'ok')",
              &st);
  for (int i = 0; i < kAbonnesBAS; ++i) {
    // 1000000 + i has seven digits for the whole range, so the numbers run from 0811000000 to
    // 0811004999 without padding.
    const std::string nom = avecNombreBAS("Membre ", i), tel = avecNombreBAS("081", 1000000 + i),
                      iu = avecNombreBAS("A", i);
    // SQLITE_TRANSIENT makes SQLite copy the text, since these strings die at the end of the
    // round. The literals bound with SQLITE_STATIC live as long as the program and need no copy.
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, i % 4 == 0 ? "oui" : "non", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    // A stepped statement must be reset before it accepts new values. The reset keeps the old
    // bindings, so a parameter forgotten in the loop would silently repeat the previous row's
    // value.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  preparerBAS(
      db,
      "INSERT INTO presences_gym (iu_abonne, nom_abonne, date_presence, heure, jour_semaine, source, "
      "idm, id_suc, status, iu, etat) VALUES (?, ?, ?, ?, 'Lundi', 'manuel', 'M1', 'S1', '0', ?, 'ok')",
      &st);
  for (int i = 0; i < kPresencesBAS; ++i) {
    // The product reaches 299999 * 7919, about 2.38 billion, too large for a 32-bit int, hence
    // qint64. 7919 shares no factor with 4700, so the rows jump about but still reach all of A0 to
    // A4699. A4700 to A4999 get a NULL last visit in the dormant read.
    const int m = int((qint64(i) * 7919) % (kAbonnesBAS - 300));  // 300 members never came
    // The day cycle (700) and the member cycle (4700) are both multiples of 100, so a member's
    // visits fall on seven dates 100 days apart. The member of row 20 has offsets 20, 120 and so
    // on to 620: the last visit is 2025-11-25, before 2025-12-01, and the member is dormant.
    const std::string iu = avecNombreBAS("A", m), nom = avecNombreBAS("Membre ", m), jour = jourBAS(i % 700),
                      id = avecNombreBAS("P", i);
    char heure[6];
    // Hours run from 06 to 19. The zero padding matters because the peak-hours read groups by the
    // first two characters. Five characters and the terminator fill the buffer exactly.
    std::snprintf(heure, sizeof heure, "%02d:15", i % 14 + 6);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, heure, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  preparerBAS(db,
              "INSERT INTO abonnements_salle (iu_abonne, categorie, montant, devise, date_echeance, "
              "date_paiement, idm, id_suc, status, iu, etat) VALUES (?, ?, 20, 'USD', ?, ?, 'M1', 'S1', '0', "
              "?, 'ok')",
              &st);
  for (int i = 0; i < kPaiementsBAS; ++i) {
    // The payment date lies thirty days before the due date: i = 0 is paid on 2025-12-05 and due
    // on 2026-01-04. Remainders 14 to 20 fall due in the seven-day window, 83 rows for each, so
    // that read counts 581.
    const std::string iu = avecNombreBAS("A", i % kAbonnesBAS), echeance = jourBAS(i % 730 - 20),
                      paiement = jourBAS(i % 730 + 10), id = avecNombreBAS("E", i);
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 3 ? "ACCES" : "COACHING", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, echeance.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, paiement.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  preparerBAS(db,
              "INSERT INTO ventes (produit, categorie_rired, devise, tot_pv, date_operation, idm, id_suc, "
              "status, iu, etat) VALUES ('x', ?, ?, 20, ?, 'M1', 'S1', '0', ?, 'ok')",
              &st);
  for (int i = 0; i < kVentesBAS; ++i) {
    const std::string jour = jourBAS(i % 700), id = avecNombreBAS("V", i);
    // Most sale lines are the shop's; a fifth are the gym's.
    sqlite3_bind_text(st, 1, i % 5 == 0 ? "SALLE_ACCES" : (i % 5 == 1 ? "SALLE_COACHING" : "BOUTIQUE"), -1,
                      SQLITE_STATIC);
    // The currency alternates while the category repeats every five rows, so both gym categories
    // meet both currencies: row 0 is SALLE_ACCES in FC, row 5 SALLE_ACCES in USD. The revenue read
    // therefore returns four groups.
    sqlite3_bind_text(st, 2, i % 2 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // No BEGIN is issued in this function, so the COMMIT counts on the connection being handed over
  // with a transaction already open.
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerBAS(int& code) {
  Executor* db = co_await DatabaseService::instance().init();
  horloge::fixer(QDateTime(QDate(2025, 12, 15), QTime(10, 0)));
  // From debut to j is 31 days, both ends included. The dates written out in lectures repeat this
  // window, so the two must move together.
  const QDate j = QDate(2025, 12, 15), debut = j.addDays(-30);
  tableauSalle::chargerLocal(*db, "M1", "S1", debut, j, j, j);  // warms the caches as the first opening does
  std::vector<double> fois;
  ChiffresSalle c;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // c keeps the figures of the last run, which the final test on the member count uses.
    c = tableauSalle::chargerLocal(*db, "M1", "S1", debut, j, j, j);
    fois.push_back(msDepuisBench(t0));
  }
  const double local = *std::max_element(fois.begin(), fois.end());
  // Each read alone, through the service.
  const struct {
    // The values are written into the SQL, so one text serves rawQuery and bare sqlite3 with
    // nothing to bind. SQLite sorts NULL first, so the 50 rows of the dormant read are all members
    // who never came.
    const char* nom;
    const char* sql;
  } lectures[] = {
      {"abonnés", "SELECT COUNT(*) t FROM abonnes_salle WHERE idm='M1' AND status='0' AND id_suc='S1'"},
      {"coaching",
       "SELECT COUNT(*) t FROM abonnes_salle WHERE idm='M1' AND status='0' AND coaching='oui' AND "
       "id_suc='S1'"},
      {"présences du jour",
       "SELECT COUNT(*) t FROM presences_gym WHERE idm='M1' AND status='0' AND id_suc='S1' AND "
       "date_presence='2025-12-15'"},
      {"échéances à 7 jours",
       "SELECT COUNT(*) t FROM abonnements_salle WHERE idm='M1' AND status='0' AND id_suc='S1' "
       "AND date_echeance>='2025-12-15' AND date_echeance<'2025-12-22'"},
      {"coachs du jour",
       "SELECT COUNT(*) t FROM presences_coach WHERE idm='M1' AND status='0' AND id_suc='S1' AND "
       "date_presence='2025-12-15'"},
      {"heures de pointe",
       "SELECT substr(heure,1,2) h, COUNT(*) n FROM presences_gym WHERE idm='M1' AND status='0' AND "
       "id_suc='S1' AND date(date_presence) BETWEEN date('2025-11-15') AND date('2025-12-15') GROUP "
       "BY h ORDER BY h ASC"},
      {"assidus",
       "SELECT iu_abonne, nom_abonne, COUNT(*) visites FROM presences_gym WHERE idm='M1' AND status='0' AND "
       "id_suc='S1' AND date(date_presence) BETWEEN date('2025-11-15') AND date('2025-12-15') GROUP BY "
       "iu_abonne, nom_abonne ORDER BY visites DESC LIMIT 10"},
      {"dormants",
       "SELECT iu_abonne, nom_abonne, telephone, derniere_visite FROM (SELECT a.iu iu_abonne, a.nom "
       "nom_abonne, a.telephone, (SELECT MAX(p.date_presence) FROM presences_gym p WHERE "
       "p.iu_abonne=a.iu AND p.idm=a.idm AND p.status='0') derniere_visite FROM abonnes_salle a WHERE "
       "a.idm='M1' AND a.status='0' AND a.id_suc='S1' GROUP BY a.iu, a.nom, a.telephone) WHERE "
       "derniere_visite IS NULL OR date(derniere_visite) < date('2025-12-01') ORDER BY derniere_visite ASC "
       "LIMIT 50"},
      {"revenus",
       "SELECT categorie_rired categorie, devise, SUM(tot_pv) total FROM ventes WHERE idm='M1' AND "
       "status='0' AND id_suc='S1' AND categorie_rired IN ('SALLE_ACCES','SALLE_COACHING') AND "
       "date(date_operation) BETWEEN date('2025-11-15') AND date('2025-12-15') GROUP BY categorie_rired, "
       "devise"},
  };
  std::printf("Accueil salle : %d abonnés, %d présences, %d paiements, %d lignes de vente\n", kAbonnesBAS,
              kPresencesBAS, kPaiementsBAS, kVentesBAS);
  std::printf("%-44s %9.2f ms   but <  500 ms  %s\n", "chiffres locaux (neuf lectures, pire de trois)", local,
              local < 500 ? "OK" : "MANQUÉ");
  // The service's side is warm (it just ran the nine reads three times): each bare read is measured
  // on its second run, with the service's cache, the first having read the schema and the pages.
  sqlite3* nu = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &nu);
  // A negative cache_size is a size in KiB, so this asks for 64 MiB.
  exec(nu, "PRAGMA cache_size = -65536");
  for (const auto& l : lectures) {
    auto t0 = std::chrono::steady_clock::now();
    db->rawQuery(QString::fromUtf8(l.sql));
    const double service = msDepuisBench(t0);
    double nuMs = 0;
    for (int tour = 0; tour < 2; ++tour) {
      t0 = std::chrono::steady_clock::now();
      sqlite3_stmt* st = nullptr;
      // Preparation is inside the timed part, while the rows are stepped without reading a column:
      // the figure is a floor for running the statement, not for building result rows.
      sqlite3_prepare_v2(nu, l.sql, -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_finalize(st);
      nuMs = msDepuisBench(t0);
    }
    std::printf("  %-42s %9.2f ms   (sqlite3 nu %7.2f ms)\n", l.nom, service, nuMs);
  }
  sqlite3_close(nu);

  // One check-in of a member: the duplicate test over the firm and the insert.
  ContexteSalle ctx = ContexteSalle::lire();
  std::vector<double> pointages;
  for (int i = 0; i < 5; ++i) {
    // N0 to N4 occur nowhere in the fill and differ from one another, so the duplicate test finds
    // no earlier check-in to match.
    const Row membre{{QStringLiteral("iu"), QStringLiteral("N%1").arg(i)},
                     {QStringLiteral("nom"), QStringLiteral("Nouveau")}};
    const auto t0 = std::chrono::steady_clock::now();
    co_await SalleDonnees(ctx).ajouterPresence(membre, QStringLiteral("manuel"));
    pointages.push_back(msDepuisBench(t0));
  }
  const double pointage = *std::max_element(pointages.begin(), pointages.end());
  std::printf("%-44s %9.2f ms   but <   30 ms  %s\n", "un pointage (pire de cinq)", pointage,
              pointage < 30 ? "OK" : "MANQUÉ");
  std::printf("  (%d abonnés, %d dormants, %d heures, %d lignes de revenus)\n", c.abonnes,
              int(c.dormants.size()), int(c.parHeure.size()), int(c.revenus.size()));
  // The conditional binds last, so all three tests must hold to give 0. The member count stops a
  // load from passing because it was quick on the wrong rows.
  code = local < 500 && pointage < 30 && c.abonnes == kAbonnesBAS ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // idm and idsuc repeat the M1 and S1 that remplirBAS writes into the rows.
  return lancerBench<QCoreApplication>(argc, argv, PlateformeBench::Aucune,
                                       {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                       {.remplir = remplirBAS, .sansIndex = true, .dureeDite = false},
                                       mesurerBAS, QStringLiteral("bench_accueil_salle"));
}
