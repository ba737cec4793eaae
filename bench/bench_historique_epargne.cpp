// A savings-card branch of 5,000 members, 15,000 cards (10,000 paid out) and 400,000 operations,
// about 30,000 a month. Times the history's read of a month with its search (it runs at each
// keystroke), the deposits report of about 10,000 rows read, laid out and written with the waiting
// dialog shown, and the listing of the 10,000 archived cards, each beside the bare SQL of its read.
// The history reads only the columns its list shows and filters in SQL; the read of every column of
// the month is printed beside it. Exits non-zero when a median reaches its goal: 150 ms, 10 s, 200 ms.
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
#include "impression/rapport_genere.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/feuille_historique_epargne.h"
#include "secteurs/epargne_cartes/membres_epargne_carte_screen.h"
#include "secteurs/epargne_cartes/rapports_epargne.h"

namespace {
// The check at the end of mesurerHE holds literal figures that follow from these counts, such as
// 10,000 archived cards out of 15,000; changing a count means revising that check.
constexpr int kMembresHE = 5000, kCartesHE = 15000, kOperationsHE = 400000, kPassesHE = 9,
              kPassesRapportHE = 3;
constexpr double kObjectifMoisHE = 150, kObjectifRapportHE = 10000, kObjectifArchivesHE = 200;
const char* const kSyllabesHE[] = {"ka", "bo", "mu", "ke", "zo", "la", "ngo", "ti", "sa", "lu"};

void remplirHE(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* m = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO membres_epargnes_cartes (nom, prenom, telephone, iu, idm, id_suc, status, "
                     "user) VALUES (?, 'Jean', ?, ?, 'M1', 'S1', '0', 'agent@exemple.cd')",
                     -1, &m, nullptr);
  for (int i = 0; i < kMembresHE; ++i) {
    // The digits of i, units first, pick the three syllables: i = 123 gives "ke" + "mu" + "bo".
    // That makes 1,000 distinct names, each borne by five members.
    const std::string nom =
        std::string(kSyllabesHE[i % 10]) + kSyllabesHE[(i / 10) % 10] + kSyllabesHE[(i / 100) % 10];
    const std::string iu = "M" + std::to_string(i), tel = "099" + std::to_string(1000000 + i);
    sqlite3_bind_text(m, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 2, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(m, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(m);
    sqlite3_reset(m);
  }
  sqlite3_finalize(m);
  sqlite3_stmt* c = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO cartes_membres (iu_membre, date_operation, mise, devise, numero, iu, idm, "
      "id_suc, mois, annee, status, status_retrait) VALUES (?, '2025-01-01', 500, ?, ?, ?, 'M1', "
      "'S1', 'Mars', '2025', '0', ?)",
      -1, &c, nullptr);
  for (int n = 0; n < kCartesHE; ++n) {
    const std::string iu = "C" + std::to_string(n), num = std::to_string(10000 + n);
    // Each member holds three cards: M7 has C7, C5007 and C10007.
    const std::string membre = "M" + std::to_string(n % kMembresHE);
    sqlite3_bind_text(c, 1, membre.c_str(), -1, SQLITE_TRANSIENT);
    // One card in four is in USD. The operations below apply the same rule to their card's index,
    // so an operation and its card agree on the currency.
    sqlite3_bind_text(c, 2, n % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(c, 3, num.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(c, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    // Two cards in three are paid out: of 15,000 indexes, 5,000 are multiples of 3, which leaves
    // the 10,000 that the archive listing must return.
    sqlite3_bind_text(c, 5, n % 3 != 0 ? "fait" : "en cours", -1, SQLITE_STATIC);
    sqlite3_step(c);
    sqlite3_reset(c);
  }
  sqlite3_finalize(c);
  sqlite3_stmt* o = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_epargne_carte (date_operation, montant, devise, mise, nombre_case, "
      "iu_carte, iu_membre, membre, operation, iu, idm, id_suc, user, status) VALUES (?, ?, ?, "
      "500, 1, ?, ?, ?, ?, ?, 'M1', 'S1', 'agent@exemple.cd', '0')",
      -1, &o, nullptr);
  // Seven entries in ten are deposits, which sets the size of the deposits report: 13 of March's
  // 28 filled days hold about 14,300 operations, of which about 10,000 are deposits.
  const char* const genres[] = {"frais", "carte", "retrait", "depot", "depot",
                                "depot", "depot", "depot",   "depot", "depot"};
  for (int i = 0; i < kOperationsHE; ++i) {
    const int carte = i % kCartesHE;
    // Thirteen months, December 2024 to December 2025: about 30,000 operations each.
    const int mois = i % 13;
    char date[16];
    // The day moves on once every 13 operations and stops at 28, so every month accepts it: i = 3
    // falls on 2025-03-01 and i = 16 on 2025-03-02. Month 0 stands for December 2024.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", mois == 0 ? 2024 : 2025, mois == 0 ? 12 : mois,
                  1 + (i / 13) % 28);
    const std::string iuc = "C" + std::to_string(carte), iu = "O" + std::to_string(i);
    const std::string membre = "M" + std::to_string(carte % kMembresHE);
    // Only the first syllable of the member's name is kept here. Cards whose index ends in 0 give
    // "ka Jean", so a search for "ka" matches about one operation in ten.
    const std::string nom = std::string(kSyllabesHE[carte % 10]) + " Jean";
    sqlite3_bind_text(o, 1, date, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(o, 2, 500.0 * (1 + i % 3));
    sqlite3_bind_text(o, 3, carte % 4 == 0 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(o, 4, iuc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 5, membre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 6, nom.c_str(), -1, SQLITE_TRANSIENT);
    // Adding i / kCartesHE shifts the kind at each turn over the cards. With i % 10 alone a card
    // would keep one kind for ever, as 15,000 is a multiple of 10; with the shift, C0 gets
    // "frais", then "carte", then "retrait".
    sqlite3_bind_text(o, 7, genres[(i / kCartesHE + i) % 10], -1, SQLITE_STATIC);
    sqlite3_bind_text(o, 8, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(o);
    sqlite3_reset(o);
  }
  sqlite3_finalize(o);
  // The COMMIT must come first, as the checkpoint cannot run inside the write transaction.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// The connection's lower case of a text, as the device's connections register it.
void minusculeHE(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL stays NULL, as for the card number when the LEFT JOIN finds no card. instr() then gives
  // NULL, and the row can still be kept by another branch of the OR.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Qt's toLower() also folds accented letters, "É" to "é", where SQLite's built-in lower()
  // handles only ASCII by default.
  const QByteArray bas = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                           sqlite3_value_bytes(argv[0]))
                             .toLower()
                             .toUtf8();
  // bas is destroyed on return, so SQLite has to take its own copy of the bytes.
  sqlite3_result_text(ctx, bas.constData(), int(bas.size()), SQLITE_TRANSIENT);
}

// The history's own read: the columns its list shows, the search in SQL.
std::string historiqueSqlHE(const char* du, const char* au, const char* recherche) {
  // The bare comparisons on date_operation can use an index, which date(o.date_operation) alone
  // would prevent. The upper bound is the day after au, excluded, so a time on the last day is
  // kept: '2025-03-31 18:00' sorts before '2025-04-01'. The unary + on idm and id_suc stops SQLite
  // from choosing an index through those two columns. recherche must already be in lower case,
  // since it is compared with lowered texts.
  return "SELECT o.id, o.iu, o.date_operation, o.operation, o.membre, o.montant, o.devise, cm.numero AS "
         "numero "
         "FROM operations_epargne_carte o LEFT JOIN cartes_membres cm ON cm.iu = o.iu_carte AND cm.idm = "
         "o.idm "
         "WHERE +o.idm = 'M1' AND +o.id_suc = 'S1' AND o.status = '0' AND date(o.date_operation) BETWEEN '" +
         std::string(du) + "' AND '" + au + "' AND o.date_operation >= '" + du +
         "' AND o.date_operation < date('" + au + "', '+1 day') AND (instr(minuscule_unicode(o.membre), '" +
         recherche + "') > 0 OR instr(minuscule_unicode(cm.numero), '" + recherche +
         "') > 0 OR instr(minuscule_unicode(o.operation), '" + recherche +
         "') > 0) ORDER BY o.date_operation, o.id";
}

// Reads every operation column over the same kind of date range. A null operation leaves out the
// filter on the kind, which gives the whole month; "depot" gives the rows of the report.
std::string periodeSqlHE(const char* du, const char* au, const char* operation) {
  std::string sql =
      "SELECT o.*, cm.numero AS numero FROM operations_epargne_carte o LEFT JOIN cartes_membres cm ON cm.iu "
      "= "
      "o.iu_carte AND cm.idm = o.idm WHERE o.idm = 'M1' AND o.id_suc = 'S1' AND o.status = '0' AND "
      "date(o.date_operation) BETWEEN '" +
      std::string(du) + "' AND '" + au + "' AND o.date_operation >= '" + du +
      "' AND o.date_operation < date('" + au + "', '+1 day')";
  if (operation) sql += std::string(" AND o.operation = '") + operation + "'";
  return sql + " ORDER BY o.date_operation, o.id";
}

// chemin is taken by value so that the coroutine's frame keeps its own copy across suspensions;
// code is a reference and must outlive the task.
QCoro::Task<> mesurerHE(int& code, QString chemin) {
  code = 0;  // each missed goal below sets it back
  co_await DatabaseService::instance().database();
  EpargneCarteService& s = EpargneCarteService::instance();
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  // historiqueSqlHE calls minuscule_unicode by this name. SQLite functions belong to a connection,
  // so without this registration the statement would not prepare on nu.
  sqlite3_create_function_v2(nu, "minuscule_unicode", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             &minusculeHE, nullptr, nullptr, nullptr);
  std::vector<double> mois, pMois, pMoisComplet, archives, pArchives, rapport, pRapport;
  qsizetype lus = 0, gardes = 0, cartes = 0, depots = 0;
  // The rows of the month, to check the search kept the same ones as a filter after the read.
  const Rows complet =
      co_await s.getOperationsPeriode(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
  lus = complet.size();
  // The expected count comes from filtering the full month in memory, a path that does not depend
  // on the search done in SQL.
  const qsizetype attendus = historiqueEpargne::filtrer(complet, QStringLiteral("ka")).size();
  for (int i = 0; i < kPassesHE; ++i) {
    // What the sheet runs at each keystroke: its read, then its filter over what the read gave.
    auto t0 = std::chrono::steady_clock::now();
    const Rows r = co_await s.getHistoriquePeriode(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"),
                                                   QStringLiteral("ka"));
    const Rows f = historiqueEpargne::filtrer(r, QStringLiteral("ka"));
    mois.push_back(msDepuisBench(t0));
    gardes = f.size();
    // The floors run in the same pass as the measure they stand beside, but after its time has
    // been taken, so both see a similar load and the floor is not counted in it.
    pMois.push_back(plancherOctetsBench(nu, historiqueSqlHE("2025-03-01", "2025-03-31", "ka")));
    pMoisComplet.push_back(plancherOctetsBench(nu, periodeSqlHE("2025-03-01", "2025-03-31", nullptr)));

    t0 = std::chrono::steady_clock::now();
    const Rows a = co_await s.getCartesArchivees({}, {}, {});
    archives.push_back(msDepuisBench(t0));
    cartes = a.size();
    // The + inside MAX makes its argument an expression, so SQLite does not answer the subquery by
    // walking an index on date_operation.
    pArchives.push_back(plancherOctetsBench(
        nu,
        "SELECT cm.*, m.nom, m.prenom, m.telephone, (SELECT MAX(+o.date_operation) FROM "
        "operations_epargne_carte o "
        "WHERE o.idm = cm.idm AND o.id_suc = cm.id_suc AND o.iu_carte = cm.iu AND o.operation = "
        "'retrait' AND o.status = '0') FROM "
        "cartes_membres cm LEFT JOIN membres_epargnes_cartes m ON m.iu = cm.iu_membre AND m.idm = "
        "cm.idm WHERE "
        "cm.idm = 'M1' AND cm.id_suc = 'S1' AND cm.status = '0' AND cm.status_retrait = 'fait'"));
  }

  // The report the way the screen runs it: the waiting dialog up during the read and the layout.
  MembresEpargneCarteScreen ecran;
  ecran.show();
  for (int i = 0; i < kPassesRapportHE; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    ecran._showLoader();
    // Lets the pending events run, so the waiting dialog can appear before the read and the layout
    // keep the thread busy.
    QCoreApplication::processEvents();
    const Rows r = co_await s.getOperationsPeriode(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-13"),
                                                   QStringLiteral("depot"));
    const QByteArray pdf =
        rapportsEpargne::documentOperations(ecran.contextePdf(), QStringLiteral("Rapport de dépôts"),
                                            QStringLiteral("2025-03-01"), QStringLiteral("2025-03-13"), r,
                                            QDateTime::currentDateTime())
            ->produire();
    const QString copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("depots"));
    // Closing the dialog is part of the measured time, as are the layout and the writing of the
    // file.
    ecran._closeLoader();
    rapport.push_back(msDepuisBench(t0));
    depots = r.size();
    // An empty path or fewer than 1,000 bytes counts as a report that was not written. The
    // remaining passes still run, so the medians are printed in either case.
    if (copie.isEmpty() || pdf.size() < 1000) {
      std::printf("ÉCHEC : rapport non écrit\n");
      code = 1;
    }
    pRapport.push_back(plancherOctetsBench(nu, periodeSqlHE("2025-03-01", "2025-03-13", "depot")));
  }
  sqlite3_close(nu);

  const double mm = medianeBench(mois), ma = medianeBench(archives), mr = medianeBench(rapport);
  std::printf(
      "Historique d'un mois (%lld opérations, %lld gardées par « ka ») : médiane %.1f ms (plancher SQL nu "
      "%.1f "
      "ms ; lecture de toutes les colonnes du mois %.1f ms)\n",
      static_cast<long long>(lus), static_cast<long long>(gardes), mm, medianeBench(pMois),
      medianeBench(pMoisComplet));
  std::printf(
      "Rapport de dépôts (%lld lignes, lu, mis en page, écrit) : médiane %.0f ms (plancher SQL nu %.1f ms)\n",
      static_cast<long long>(depots), mr, medianeBench(pRapport));
  std::printf("Cartes archivées (%lld) : médiane %.1f ms (plancher SQL nu %.1f ms)\n",
              static_cast<long long>(cartes), ma, medianeBench(pArchives));
  const struct {
    const char* nom;
    double mediane, objectif;
  } objectifs[] = {{"historique", mm, kObjectifMoisHE},
                   {"rapport de dépôts", mr, kObjectifRapportHE},
                   {"cartes archivées", ma, kObjectifArchivesHE}};
  // A median equal to its goal already counts as missed.
  for (const auto& o : objectifs) horsObjectifBench(o.mediane >= o.objectif, o.nom, o.objectif, code);
  // A read that returned too little would look fast, so the row counts are checked too. gardes ==
  // 0 is tested on its own because gardes and attendus would agree if both were zero. About 30,800
  // operations and 10,000 deposits are expected, so the lower bounds leave some room.
  if (lus < 25000 || gardes == 0 || gardes != attendus || cartes != 10000 || depots < 8000) {
    std::printf("ÉCHEC : chiffres inattendus\n");
    code = 1;
  }
}
}  // namespace

// The idm, idsuc and email values are the ones remplirHE writes into idm, id_suc and user.
int main(int argc, char** argv) {
  return lancerBench<QApplication>(
      argc, argv, PlateformeBench::Offscreen,
      {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"email", "agent@exemple.cd"}},
      {.remplir = remplirHE}, mesurerHE, QStringLiteral("bench_historique_epargne"));
}
