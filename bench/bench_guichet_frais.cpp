// The school fee desk of a large school: 3,000 pupils and 50,000 fee payment rows. Goals: the payment
// dialog opened up to its history (under 150 ms) and the fee chooser opened up to its due list (under
// 150 ms), each beside the bare SQL of the reads it makes.
//   ./build-bench/bench/bench_guichet_frais
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <string>

#include "core/database_service.h"
#include "core/taches.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/choix_frais_dialog.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/paiement_frais_dialog.h"

namespace {
// Codes run from EL0 to EL2999, all in class 6A and enrolled for 2026-2027. The measured pupil
// EL1500 is named literally in the queries, so this number must stay above 1500.
constexpr int kElevesGF = 3000;
// Payments go round the pupils in turn, 16 or 17 each. EL1500 receives rows 1500, 4500, ... 49500,
// which makes 17.
constexpr int kPaiementsGF = 50000;
// These codes must match the fraisAutres rows inserted below, and the payment loop picks one with
// i % 8, so the array has to keep at least eight entries.
const char* const kFraisGF[] = {"TEN", "BUS", "CAN", "INF", "BIB", "SPO", "LAB", "EXA"};

// Writes the fees, then the pupils with their enrolments, then the payments, through statements
// prepared once and reset after each row. The COMMIT at the end closes a transaction that must
// already be open when ouvrirPourRemplir returns.
void remplirGF(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "INSERT INTO fraisAutres (code, nom, montant, devise, idm, id_suc, status) VALUES "
       "('TEN','Tenue',50,'USD','M1','S1',0),('BUS','Bus',20000,'FC','M1','S1',0),"
       "('CAN','Cantine',30,'USD','M1','S1',0),('INF','Informatique',15,'USD','M1','S1',0),"
       "('BIB','Bibliothèque',5,'USD','M1','S1',0),('SPO','Sport',8,'USD','M1','S1',0),"
       "('LAB','Laboratoire',12,'USD','M1','S1',0),('EXA','Examens',25,'USD','M1','S1',0)");
  sqlite3_stmt* e = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, tot_frais, tutaire, "
      "tel_tutaire, idm, id_suc, status, iu) VALUES ('Kabongo', ?, 'Esther', ?, '6A', 'SEC', 300, "
      "'Mbuyi', '0812345678', 'M1', 'S1', '0', ?)",
      -1, &e, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO inscriptions_ecole (iu, matricule, annee_scolaire, classe, section, statut, "
      "type_inscription, idm, id_suc, status) VALUES (?, ?, '2026-2027', '6A', 'SEC', 'inscrit', "
      "'reinscription', 'M1', 'S1', '0')",
      -1, &ins, nullptr);
  for (int i = 0; i < kElevesGF; ++i) {
    const std::string code = "EL" + std::to_string(i), postnom = "Mwamba" + std::to_string(i);
    sqlite3_bind_text(e, 1, postnom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(e);
    sqlite3_reset(e);
    const std::string iu = "INS" + code;
    sqlite3_bind_text(ins, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(e);
  sqlite3_finalize(ins);
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (iu, facture, produit, id_produit, id_categorie, barcode, pv, tot_pv, qte, "
      "devise, operation, date_operation, nature, idm, id_suc, status) VALUES (?, ?, ?, ?, ?, ?, 5, 5, "
      "1, 'USD', ?, '2026-11-02', 'PAIEMENT FRAIS', 'M1', 'S1', 0)",
      -1, &v, nullptr);
  for (int i = 0; i < kPaiementsGF; ++i) {
    const std::string iu = "V" + std::to_string(i), code = "EL" + std::to_string(i % kElevesGF);
    // One row in three is a school fee (FRSC) and the others take a code from the list: i = 1
    // gives BUS, i = 3 gives FRSC, i = 8 gives TEN.
    const char* frais = i % 3 == 0 ? "FRSC" : kFraisGF[i % 8];
    sqlite3_bind_text(v, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 3, frais, -1, SQLITE_STATIC);
    sqlite3_bind_text(v, 4, frais, -1, SQLITE_STATIC);
    sqlite3_bind_text(v, 5, frais, -1, SQLITE_STATIC);
    sqlite3_bind_text(v, 6, code.c_str(), -1, SQLITE_TRANSIENT);
    // Every fourth row belongs to the previous year. The rows of EL1500 all have numbers divisible
    // by both 3 and 4, so its 17 payments are all FRSC for 2025-2026: its history is filled while
    // its FRSC total for 2026-2027 is 0.
    sqlite3_bind_text(v, 7, i % 4 ? "2026-2027" : "2025-2026", -1, SQLITE_STATIC);
    sqlite3_step(v);
    sqlite3_reset(v);
  }
  sqlite3_finalize(v);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Times a list of queries run one after the other on a bare connection, to set beside the dialog
// that makes the same reads.
double sqlNuGF(const QString& chemin, const QList<const char*>& requetes) {
  return secondTourNuBench(chemin, [&](sqlite3* db) {
    for (const char* sql : requetes) parcourirNuBench(db, sql);
  });
}

// Measures the payment dialog first, then the fee chooser on top of it. The dialog therefore stays
// alive until both measures are done.
QCoro::Task<> mesurerToutGF(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  const Row eleve = DatabaseService::instance()
                        .rawQuery(QStringLiteral("SELECT * FROM apprenants WHERE code = 'EL1500'"))
                        .value(0);
  // Warm the caches once, as the register has by the time a cashier opens the dialog.
  {
    // This first dialog is never shown; waiting until it is ready is enough to run its reads once,
    // and it is deleted so that the measured one starts anew.
    auto* d = new DialoguePaiementFrais({{QStringLiteral("apprenant"), eleve}});
    while (!d->pret()) co_await attendreTantQueVit(d, std::chrono::milliseconds(1));
    delete d;
  }
  // The clock covers construction, showing and the wait until the dialog is ready. That wait polls
  // every millisecond and gives the event loop its turn, so the figure can run slightly past the
  // real moment.
  auto t0 = std::chrono::steady_clock::now();
  auto* d = new DialoguePaiementFrais({{QStringLiteral("apprenant"), eleve}});
  d->resize(900, 700);
  d->show();
  while (!d->pret()) co_await attendreTantQueVit(d, std::chrono::milliseconds(1));
  const double dialogue = msDepuisBench(t0);
  const int lignesHistorique = int(d->historique().size());
  // The first query sums what the pupil paid of FRSC this year. COALESCE turns the NULL of an
  // empty sum into 0, which is the case for EL1500.
  const double dialogueNu = sqlNuGF(
      chemin,
      {"SELECT COALESCE(SUM(pv),0) FROM ventes WHERE idm='M1' AND id_suc='S1' AND barcode='EL1500' AND "
       "id_categorie='FRSC' AND operation='2026-2027' AND status=0",
       "SELECT * FROM ventes WHERE idm='M1' AND id_suc='S1' AND barcode='EL1500' AND status=0 ORDER BY "
       "date_operation DESC, id DESC",
       "SELECT compte FROM compte_tresorerie WHERE idm='M1' AND status='0'"});

  InscriptionEcoleService inscriptions;
  t0 = std::chrono::steady_clock::now();
  // Loading the data is part of opening the chooser, so it falls inside the timed span along with
  // construction and show().
  fraisEleve::Choix donnees = co_await fraisEleve::charger(inscriptions, eleve, QStringLiteral("2026-2027"));
  // Counted now, because donnees is moved into the dialog on the next line and its list can't be
  // relied on afterwards.
  const int dus = int(donnees.dus.size());
  auto* choix = new ChoixFraisDialog(std::move(donnees), eleve, true, {}, d);
  choix->show();
  // Read as soon as show() returns, without going back to the event loop, so painting that is left
  // for later is not in the figure.
  const double choisir = msDepuisBench(t0);
  const double choisirNu = sqlNuGF(
      chemin,
      {"SELECT * FROM fraisAutres WHERE idm='M1' AND id_suc='S1' AND status=0 ORDER BY nom COLLATE NOCASE",
       "SELECT * FROM inscriptions_ecole WHERE idm='M1' AND id_suc='S1' AND matricule='EL1500' AND "
       "annee_scolaire='2026-2027' AND status='0'",
       "SELECT * FROM ventes WHERE idm='M1' AND id_suc='S1' AND barcode='EL1500' AND status=0 ORDER BY "
       "date_operation DESC, id DESC",
       "SELECT code, nom FROM classes WHERE idm='M1'"});
  delete d;

  std::printf("Guichet des frais : %d apprenants, %d paiements\n", kElevesGF, kPaiementsGF);
  std::printf("%-46s %9.2f ms   but <   150 ms  %s (%d paiements)\n", "ouverture du dialogue de paiement",
              dialogue, dialogue < 150 ? "OK" : "MANQUÉ", lignesHistorique);
  std::printf("%-46s %9.2f ms\n", "  ses lectures en SQL nu", dialogueNu);
  std::printf("%-46s %9.2f ms   but <   150 ms  %s (%d frais dus)\n", "ouverture du choix des frais", choisir,
              choisir < 150 ? "OK" : "MANQUÉ", dus);
  std::printf("%-46s %9.2f ms\n", "  ses lectures en SQL nu", choisirNu);
  // Besides the two goals, the history and the due list must each hold at least one row, so a
  // dialog that opens fast on no data counts as a failure.
  code = dialogue < 150 && choisir < 150 && lignesHistorique > 0 && dus > 0 ? 0 : 1;
}

}  // namespace

// The identifiers and the year must match the seeded rows and the bare queries, which have M1, S1
// and 2026-2027 written into them.
int main(int argc, char** argv) {
  return ecole_commun_bench::lancer(argc, argv,
                                    {{"idm", "M1"},
                                     {"idsuc", "S1"},
                                     {"annee", "2026-2027"},
                                     {"devise", "USD"},
                                     {"auto_sync_active", "non"}},
                                    remplirGF, mesurerToutGF, QStringLiteral("bench_guichet_frais"));
}
