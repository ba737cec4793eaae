// The exchange desk on a large firm: 300,000 exchange-till rows over 10 branches and 40 holders (and
// the bank), 500,000 sale lines, 30,000 cash entries, opening balances and expenses. Times a holder's
// balance in one currency, the three treasury levels and the capital check, and the exchange
// counter's till of the day, each beside its bare statements through sqlite3, with the plans SQLite
// chose. Exits non-zero when a balance takes 5 ms or more, a level 150 ms or more, or the till 50 ms
// or more (medians).
#include <sqlite3.h>

#include "mesure_bench.h"
#include "outils_bench.h"
#include "sql_nu_bench.h"

#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/change/bureau_change.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/niveaux_tresorerie_change.h"

namespace {
constexpr int kLignesCaisse = 300000;
constexpr int kSuccursales = 10;
// The fill finds a holder's branch as d / 4, which is kDetenteurs / kSuccursales written as a
// number. Changing either constant means changing that divisor wherever it appears.
constexpr int kDetenteurs = 40;
constexpr int kLignesVente = 500000;
constexpr int kLignesJournal = 30000;
constexpr int kJours = 365;

QByteArray succursaleBC(int i) { return "S" + QByteArray::number(i); }
// Holders 0 to 39, four to a branch.
QByteArray detenteurBC(int i) { return "caisse" + QByteArray::number(i) + "@exemple.cd"; }
// The day lying recul days before the given one, as yyyy-MM-dd text. The callers draw recul below
// kJours, so dates run from today (0) back to 364 days ago.
QByteArray jourBC(const QDate& aujourdhui, int recul) {
  return aujourdhui.addDays(-recul).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// Fills the five tables the measures read. Every date is counted back from aujourdhui, so rows
// exist for the current day whenever the bench is run; the counter's till depends on them.
void remplirChange(const QString& chemin, const QDate& aujourdhui) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  // The fixed seed gives the same draws on each run, so two runs compare like with like. Adding,
  // removing or reordering a draw shifts all the values that follow.
  std::mt19937 alea(42);
  static const char* const devises[] = {"USD", "FC", "EURO"};
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO caisse_change (iu, idm, id_suc, caissier_iu, caissier_nom, devise, sens, "
      "montant, type, reference, libelle, date_operation, heure, user, status) VALUES (?, 'M1', "
      "?, ?, ?, ?, ?, ?, ?, ?, 'Essai', ?, '10:00:00', 'bench', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesCaisse; ++i) {
    // One row in twenty is the bank's.
    const bool banque = i % 20 == 0;
    // Drawn for the bank's rows as well, although they do not use it. Of the 300,000 rows 15,000
    // are the bank's, and the rest give each holder about 7,100.
    const int d = int(alea() % kDetenteurs);
    const QByteArray iu = "CC" + QByteArray::number(i);
    // Integer division places holders 12 to 15 in branch S3. Holder 13, whose balance is measured,
    // is one of them.
    const QByteArray suc = banque ? QByteArray("__BANQUE__") : succursaleBC(d / 4);
    const QByteArray caissier = banque ? QByteArray("__BANQUE__") : detenteurBC(d);
    const QByteArray nom = banque ? QByteArray("Banque") : "Caissier " + QByteArray::number(d);
    const QByteArray jour = jourBC(aujourdhui, int(alea() % kJours));
    sqlite3_bind_text(st, 1, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, caissier.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, devises[alea() % 3], -1, SQLITE_STATIC);
    // One row in three is an outflow, so inflows clearly outweigh them and a holder's balance
    // stays away from 0, the value mesurerChange treats as an empty result.
    sqlite3_bind_text(st, 6, alea() % 3 == 0 ? "sortie" : "entree", -1, SQLITE_STATIC);
    // Amounts go from 0.01 to 1000.00 in steps of one hundredth.
    sqlite3_bind_double(st, 7, double(1 + alea() % 100000) / 100);
    // A single row has the type 'CAPITAL', the one looked for by the capital check. As 7 is not a
    // multiple of 20, it belongs to a holder and not to the bank.
    sqlite3_bind_text(st, 8, i == 7 ? "CAPITAL" : "CHANGE_IN", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 10, jour.constData(), -1, SQLITE_TRANSIENT);
    // About one row in 25 gets status '1', which the bare balance and level statements leave out,
    // so the filter has something to discard.
    sqlite3_bind_text(st, 11, alea() % 25 == 0 ? "1" : "0", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, id_produit, qte, tot_pv, remise, status, nature, facture, "
      "date_operation, barcode, devise, idm, id_suc, id_user, etat) VALUES ('Article', 1, 1, ?, 0, "
      "?, 'Produit', 'FAC', ?, '540', 'FC', 'M1', ?, ?, 'ok')",
      -1, &st, nullptr);
  // Four entries in six are '0', the status the till's statement keeps. A holder has about 500,000
  // / 40 / 365 = 34 lines a day, of which some 23 count.
  static const char* const statuts[] = {"0", "0", "0", "0", "1", "3"};
  for (int i = 0; i < kLignesVente; ++i) {
    const int d = int(alea() % kDetenteurs);
    const QByteArray jour = jourBC(aujourdhui, int(alea() % kJours));
    const QByteArray suc = succursaleBC(d / 4);
    const QByteArray caissier = detenteurBC(d);
    sqlite3_bind_double(st, 1, double(100 + alea() % 5000));
    sqlite3_bind_text(st, 2, statuts[alea() % 6], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, jour.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, caissier.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  // The two tables take the same columns, so one loop fills both. A table name cannot be a bound
  // parameter, hence the concatenation; the temporary string lives until the prepare call has
  // returned.
  for (const char* table : {"approvisionner_caisse", "solde_caisse"}) {
    sqlite3_prepare_v2(db,
                       (QByteArray("INSERT INTO ") + table +
                        " (date_operation, montant, devise, caisse, idm, id_suc, status) VALUES (?, ?, ?, ?, "
                        "'M1', ?, '0')")
                           .constData(),
                       -1, &st, nullptr);
    for (int i = 0; i < kLignesJournal; ++i) {
      const int d = int(alea() % kDetenteurs);
      const QByteArray jour = jourBC(aujourdhui, int(alea() % kJours));
      const QByteArray suc = succursaleBC(d / 4);
      const QByteArray caissier = detenteurBC(d);
      sqlite3_bind_text(st, 1, jour.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 2, double(1 + alea() % 1000));
      sqlite3_bind_text(st, 3, devises[alea() % 3], -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 4, caissier.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, suc.constData(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  sqlite3_prepare_v2(
      db,
      "INSERT INTO depenses (motif, montant, devise, user, id_user, date_operation, idm, id_suc, "
      "status, iu) VALUES ('Remise', ?, ?, ?, ?, ?, 'M1', ?, '0', ?)",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesJournal; ++i) {
    const int d = int(alea() % kDetenteurs);
    const QByteArray jour = jourBC(aujourdhui, int(alea() % kJours));
    const QByteArray suc = succursaleBC(d / 4);
    const QByteArray nom = "Caissier " + QByteArray::number(d);
    const QByteArray caissier = detenteurBC(d);
    const QByteArray iu = "D" + QByteArray::number(i);
    sqlite3_bind_double(st, 1, double(1 + alea() % 500));
    sqlite3_bind_text(st, 2, devises[alea() % 3], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, caissier.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, jour.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 6, suc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 7, iu.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  // Kept apart from the COMMIT and placed after it, since a checkpoint cannot run within the write
  // transaction. The measures then start with the rows in the main file and an emptied log.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
}

// One bare statement and the values for its marks, in order. sql is a borrowed pointer: text built
// at run time must stay in a variable that outlives the call to nuBC.
struct StatementBC {
  const char* sql;
  QList<QByteArray> args;
};

// The bare statements of one figure, run one after the other: their median, and their plans.
double nuBC(sqlite3* db, const std::vector<StatementBC>& instructions, int n, QStringList* plans) {
  // Each sample is the total of all the statements in one run, so the result is the median of the
  // totals and not the sum of separate medians.
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    double total = 0;
    for (const StatementBC& s : instructions) total += nuSqlBench(db, s.sql, s.args);
    t.push_back(total);
  }
  // Plans are asked for after the timing, so they do not weigh on it. They are appended to the
  // list, which is why the caller clears it between figures.
  if (plans)
    for (const StatementBC& s : instructions) plans->append(planSqlBench(db, s.sql));
  return medianeBench(t);
}

// Prints a figure with its plans. Reaching the goal exactly is already a failure, and echec is set
// but not cleared here, so one failure holds to the end.
void ligneBC(const char* nom, double ms, double nu, double seuil, const QStringList& plans, bool& echec) {
  std::printf("%-34s : médiane %8.3f ms (SQL nu %8.3f ms, objectif < %.0f ms)%s\n", nom, ms, nu, seuil,
              ms >= seuil ? "  ÉCHEC" : "");
  for (const QString& p : plans) std::printf("    plan : %s\n", p.toUtf8().constData());
  if (ms >= seuil) echec = true;
}

// Runs the measures one after the other, each followed by its bare equivalent. While it runs, code
// set to 3 marks a result that came back empty or with an unexpected size; the last line turns
// this mark, or a missed goal, into an exit code of 1.
QCoro::Task<> mesurerChange(int& code) {
  Executor* db = co_await DatabaseService::instance().database();
  // Gathers the statistics SQLite's planner uses to choose between indexes. It comes before the
  // bare connection is opened, so that connection finds them when it loads the schema.
  db->execute(QStringLiteral("ANALYZE"));
  const QString idm = QStringLiteral("M1");
  const QString suc = QStringLiteral("S3");
  bool echec = false;

  sqlite3* brut = nullptr;
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &brut);
  // Must be the holder stored as "email" in main: soldeDisponible receives a currency and a branch
  // but no holder, while the bare statement has to name him.
  const QByteArray caissier = detenteurBC(13);
  const QByteArray aujourdhui =
      horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();

  // A holder's balance, as every expense of the desk checks it.
  std::vector<double> soldes;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const double s = co_await CaisseChangeService::soldeDisponible(QStringLiteral("USD"), suc);
    soldes.push_back(msDepuisBench(t0));
    // With thousands of rows for this holder, a balance of exactly 0 is taken as a sign that
    // nothing was read, and a fast time would then mean nothing.
    if (s == 0) code = 3;
  }
  QStringList plans;
  const double soldeNu = nuBC(
      brut,
      {{"SELECT COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant ELSE 0 END), 0) - COALESCE(SUM(CASE WHEN "
        "sens = 'sortie' THEN montant ELSE 0 END), 0) FROM caisse_change WHERE idm = ? AND id_suc = ? AND "
        "caissier_iu = ? AND devise = ? AND status = '0'",
        {"M1", "S3", caissier, "USD"}}},
      200, &plans);
  ligneBC("soldeDisponible (un détenteur)", medianeBench(soldes), soldeNu, 5, plans, echec);

  // Shared beginning of two level statements. It ends on an open AND, so each use must add its own
  // condition and the GROUP BY.
  const char* const cumul =
      "SELECT devise, sens, SUM(montant) FROM caisse_change WHERE idm = ? AND (status IS NULL OR status <> "
      "'1') AND ";
  std::vector<double> t;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await NiveauxTresorerieChange::enBanque(db, idm);
    t.push_back(msDepuisBench(t0));
  }
  plans.clear();
  // Held in a variable because the statement keeps just a pointer to its text. The bank's level
  // covers the whole firm, so there is no condition on the branch.
  const QByteArray sqlBanque = QByteArray(cumul) + "caissier_iu = ? GROUP BY devise, sens";
  double nu = nuBC(brut, {{sqlBanque.constData(), {"M1", "__BANQUE__"}}}, 20, &plans);
  ligneBC("Niveau : en banque", medianeBench(t), nu, 150, plans, echec);

  t.clear();
  for (int i = 0; i < 20; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await NiveauxTresorerieChange::dansAgence(db, suc, idm);
    t.push_back(msDepuisBench(t0));
  }
  plans.clear();
  // IS NOT treats NULL as an ordinary value: a row without a caissier_iu is kept, whereas <> would
  // drop it.
  const QByteArray sqlAgence =
      QByteArray(cumul) + "id_suc = ? AND caissier_iu IS NOT ? GROUP BY devise, sens";
  nu = nuBC(brut, {{sqlAgence.constData(), {"M1", "S3", "__BANQUE__"}}}, 20, &plans);
  ligneBC("Niveau : dans l'agence", medianeBench(t), nu, 150, plans, echec);

  t.clear();
  int detenteurs = 0;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    detenteurs = int((co_await NiveauxTresorerieChange::parCaissier(db, suc, idm)).size());
    t.push_back(msDepuisBench(t0));
  }
  // The fill gives branch S3 the 40 / 10 = 4 holders 12 to 15. Any other number means the level
  // missed or added someone.
  if (detenteurs != kDetenteurs / kSuccursales) code = 3;
  plans.clear();
  // The name is not part of the grouping, so MAX picks one for each holder; the CASE turns empty
  // names into NULL, which MAX ignores.
  nu = nuBC(
      brut,
      {{"SELECT caissier_iu, MAX(CASE WHEN caissier_nom <> '' THEN caissier_nom END), devise, sens, "
        "SUM(montant) FROM caisse_change WHERE idm = ? AND id_suc = ? AND caissier_iu IS NOT ? AND (status "
        "IS NULL OR status <> '1') GROUP BY caissier_iu, devise, sens",
        {"M1", "S3", "__BANQUE__"}}},
      20, &plans);
  ligneBC("Niveau : par détenteur", medianeBench(t), nu, 150, plans, echec);

  t.clear();
  for (int i = 0; i < 20; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    co_await NiveauxTresorerieChange::capitalEnregistre(db, idm);
    t.push_back(msDepuisBench(t0));
  }
  plans.clear();
  nu = nuBC(brut,
            {{"SELECT COUNT(*) FROM caisse_change WHERE idm = ? AND type = 'CAPITAL' AND (status IS NULL OR "
              "status <> '1')",
              {"M1"}}},
            20, &plans);
  ligneBC("Capital enregistré", medianeBench(t), nu, 150, plans, echec);

  // The counter's till, as every keystroke of the amount recomputes it.
  SoldeParDevise caisse;
  // The lambda writes to caisse by reference, so the last of the 50 results is still there for the
  // emptiness check that follows.
  const double comptoir = medianeDeBench(50, [&] { caisse = bureauChange::getSoldeParDevise(); });
  if (caisse.raw.isEmpty()) code = 3;
  plans.clear();
  // Sales, cash entries, opening balances and expenses together make one figure, so their times
  // are added. The values follow the order of each statement's marks: the expenses take the day
  // first, the others the firm.
  nu = nuBC(
      brut,
      {{"SELECT SUM(tot_pv - remise) FROM ventes WHERE idm = ? AND id_suc = ? AND status = '0' AND "
        "date_operation = ? AND id_user = ?",
        {"M1", "S3", aujourdhui, caissier}},
       {"SELECT devise, SUM(montant) FROM approvisionner_caisse WHERE idm = ? AND id_suc = ? AND status = "
        "'0' AND caisse = ? AND date_operation = ? GROUP BY devise",
        {"M1", "S3", caissier, aujourdhui}},
       {"SELECT devise, SUM(montant) FROM solde_caisse WHERE idm = ? AND id_suc = ? AND status = '0' AND "
        "caisse = ? AND date_operation = ? GROUP BY devise",
        {"M1", "S3", caissier, aujourdhui}},
       {"SELECT devise, SUM(montant) FROM depenses WHERE status = '0' AND date_operation = ? AND idm = ? AND "
        "id_suc = ? AND id_user = ? GROUP BY devise",
        {aujourdhui, "M1", "S3", caissier}}},
      50, &plans);
  ligneBC("Caisse du jour du comptoir", comptoir, nu, 50, plans, echec);
  sqlite3_close(brut);

  if (code == 3) std::printf("ÉCHEC : un résultat est vide\n");
  code = echec || code == 3 ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dossier;
  // Set before the preferences are opened, so that the bench's data goes to the temporary folder.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  // Signs in as holder 13 of branch S3, the pair the bare statements use. With another pair, the
  // two sides of a comparison would be reading different rows.
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("idm"), QStringLiteral("M1"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("S3"));
    p.setString(QStringLiteral("email"), QString::fromLatin1(detenteurBC(13)));
    p.setString(QStringLiteral("nom"), QStringLiteral("Caissier 13"));
    p.setString(QStringLiteral("devise"), QStringLiteral("FC"));
  });
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  const auto t0 = std::chrono::steady_clock::now();
  // The fill and mesurerChange both take the day from horloge::maintenant, so the rows written
  // with recul 0 are the ones the till finds as today's.
  remplirChange(chemin, horloge::maintenant().date());
  std::printf(
      "Base remplie en %.1f s : %d lignes de caisse de change (%d succursales, %d détenteurs), %d lignes "
      "de vente, %d entrées, soldes d'ouverture et dépenses chacun\n",
      msDepuisBench(t0) / 1000, kLignesCaisse, kSuccursales, kDetenteurs, kLignesVente, kLignesJournal);
  return executerMesureBench(app, mesurerChange, QStringLiteral("bench_change"));
}
