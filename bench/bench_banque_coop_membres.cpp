// The bank's members on a large branch: 20,000 members and 40,000 savings balances pulled from the
// stand-in server over the loopback, beside 1,000,000 operations. Goals: each pull step (members,
// then balances), first into empty tables and again with a tenth of the rows changed, under 5 s with
// one batch each; a keystroke in the register (query and the cards shown) within 1.5 times the bare
// query of the same members; the home's
// figures under 100 ms. Each beside the bare SQL of the same writes or reads.
//   ./build-bench/bench/bench_banque_coop_membres
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "core/horloge.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/banque_coop/dashboard_coopec_screen.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "secteurs/banque_coop/recevoir_membres_coopec.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The counts are tied together. Balance i belongs to member i / 2, so 40,000 balances give two to
// each of the 20,000 members, and 1,000,000 operations over 1,000 days give 1,000 per date. The
// labels printed by mesurerBM spell out 20 000, 40 000, 2 000 and 4 000 as text, so they must
// follow any change made here.
constexpr int kMembresBM = 20000;
constexpr int kSoldesBM = 40000;
constexpr int kOperationsBM = 1000000;
constexpr int kJoursBM = 1000;
// Both the date the clock is set to in main and the newest date among the operations, so the
// home's figures always have a full day of rows to add up.
const QDate kJourBM(2026, 12, 15);

// membreBM indexes this with i % 14, so the modulus must follow the length. Four of the names
// contain "ka" whatever the case (Kabongo, Kalala, Kasongo, Kanku), which gives 5,715 of the
// 20,000 members to the bare search for that text.
const char* const kNomsBM[] = {"Kabongo", "Mukendi", "Ilunga", "Tshibanda", "Kalala", "Mbuyi",  "Ngoy",
                               "Kasongo", "Lukusa",  "Mwamba", "Banza",     "Kanku",  "Nsimba", "Makiese"};

// One member as the server sends it: numbers as text, every column the device keeps.
QString membreBM(int i, int version) {
  // Each arg call below fills the lowest marker still left, wherever it is repeated, so the calls
  // must stay in the order of the numbers. Member 42 becomes Kabongo, "Mr.", telephone 0990000042,
  // "Zone 2". Only nbre_parts depends on the version: 1 at first, 2 once changed, and mesurerBM
  // counts the changed rows by that 2.
  const QString nom = QString::fromUtf8(kNomsBM[i % 14]);
  return QStringLiteral(
             R"({"id":"%1","idm":"M1","idsuc":"S1","nom":"%2","postnom":"Postnom %1","prenom":"Prenom %3",)"
             R"("civilite":"%4","lieu_naissance":"Kinshasa","date_naissance":"1990-01-01","etat_civil":"Marié",)"
             R"("profession":"Commerçant","nationalite":"RDC","telephone":"0990%5","adresse":"Avenue %1",)"
             R"("email":"m%1@exemple.cd","compte":"C%1","categorie":"Effectif","nbre_parts":"%6","paye":"10.5",)"
             R"("date_entree":"2024-01-01","photo":"p%1.jpg","piece_identite":"Passeport","fichier_piece":"f.pdf",)"
             R"("numero_piece":"P%1","id_agent":"12","delete_status":"0","ville":"Kinshasa","commune":"Gombe",)"
             R"("zone":"Zone %7","province":"Kinshasa","type_compte":"Epargne","credit_accorde":"0",)"
             R"("taux_interet":"0","credit_devise":"USD","date_octroi_credit":null,"date_limite_credit":null,)"
             R"("devise":"USD","montant":"0","role":"Membre","fichier_pc_ident":"","signature_membre":"",)"
             R"("fiche_membre":"","exercice":"2026","compte_fc":"FC%1","compte_usd":"USD%1","type_membre":"A",)"
             R"("sys":"2026-01-01 00:00:00","mdp":"secret"})")
      .arg(i)
      .arg(nom)
      .arg(i % 97)
      .arg(i % 2 ? QStringLiteral("Mme") : QStringLiteral("Mr."))
      .arg(i, 6, 10, QLatin1Char('0'))
      .arg(1 + version)
      .arg(i % 40);
}

// Balance 5 gets id 6, member 2, currency FC and an amount of 105. Nothing is withdrawn or
// transferred, so the same marker fills both depot and solde, and a change of version moves the
// two together by 1.
QString soldeBM(int i, int version) {
  return QStringLiteral(
             R"({"id":"%1","idmemb":"%2","id_produit":"4","idm":"M1","idsuc":"S1","devise":"%3","depot":"%4",)"
             R"("retrait":"0","transfert":"0","montant_min":"10","solde":"%4","nbre_mois":"12",)"
             R"("interet_cumule":"0","delete_status":"0","id_agent":"12","categorie":"Epargne a vue",)"
             R"("type":"Epargne","date_operation":"2026-01-01","compta":"7001","compta_principal":"37001",)"
             R"("compta_secondaire":"317001","compta_indiv":"3117001","duree_interet":"12",)"
             R"("type_epargne":"ORDINAIRE","role":"Principal","typo":"A","mode_interet":"Simple",)"
             R"("type_interet":"Mensuel","sys":"2026-01-01 00:00:00"})")
      .arg(i + 1)
      .arg(i / 2)
      .arg(i % 2 ? QStringLiteral("FC") : QStringLiteral("USD"))
      .arg(100 + i % 500 + version);
}

// What the stand-in answers: `change` rows in every ten take their second version.
void servirBM(ServeurEssai& serveur, bool change) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    // The rows of the earlier pass go first, otherwise the second pass would serve 40,000 members
    // with every id twice.
    b.execute(QStringLiteral("DELETE FROM banque_coop_servies"));
    // One transaction around the 60,000 inserts spares a commit per row.
    b.execute(QStringLiteral("BEGIN"));
    // With change set, members 0, 10, 20 and so on take version 1, which makes 2,000 of them, and
    // the other rows keep exactly the text of the first pass.
    for (int i = 0; i < kMembresBM; ++i)
      b.rawUpdate(
          QStringLiteral("INSERT INTO banque_coop_servies (tab, idm, ligne) VALUES ('membres', 'M1', ?)"),
          {membreBM(i, change && i % 10 == 0 ? 1 : 0)});
    // The same rule gives 4,000 changed balances. Balance 10 belongs to member 5, so the changed
    // balances are not all held by changed members.
    for (int i = 0; i < kSoldesBM; ++i)
      b.rawUpdate(
          QStringLiteral("INSERT INTO banque_coop_servies (tab, idm, ligne) VALUES ('soldes', 'M1', ?)"),
          {soldeBM(i, change && i % 10 == 0 ? 1 : 0)});
    b.execute(QStringLiteral("COMMIT"));
  });
}

// Writes the operations straight through sqlite3, outside any measurement. The COMMIT at the end
// has no BEGIN here, so the function counts on ouvrirPourRemplir handing back a connection with a
// transaction already open.
void remplirOperationsBM(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* op = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO operationsCoopec (idmemb, devise, operation, montant, idm, idsuc, "
                     "date_operation, idtrans, delete_status) VALUES (?, ?, ?, ?, 'M1', ?, ?, ?, 0)",
                     -1, &op, nullptr);
  for (int i = 0; i < kOperationsBM; ++i) {
    const std::string membre = std::to_string(i % kMembresBM);
    // The division gives 1,000 rows per day going backwards: rows 0 to 999 fall on 2026-12-15 and
    // the last thousand on 2024-03-21.
    const std::string date =
        kJourBM.addDays(-(i / (kOperationsBM / kJoursBM))).toString(Qt::ISODate).toStdString();
    const std::string id = std::to_string(i) + "T";
    // The strings made in the loop die at the end of each turn, hence SQLITE_TRANSIENT, which
    // makes SQLite take its own copy. The literals live as long as the program and can be bound as
    // SQLITE_STATIC.
    sqlite3_bind_text(op, 1, membre.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 2, i % 3 == 0 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(op, 3, i % 4 == 0 ? "retrait" : "depot", -1, SQLITE_STATIC);
    sqlite3_bind_double(op, 4, 1 + (i % 99991) / 100.0);
    // One row in five goes to branch S2, so of the 1,000 operations of the last day 800 belong to
    // S1 and enter the home's sums.
    sqlite3_bind_text(op, 5, i % 5 == 0 ? "S2" : "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(op, 6, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(op, 7, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(op);
    sqlite3_reset(op);
  }
  sqlite3_finalize(op);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The floor of a step: its rows written by bare sqlite3 in one transaction, values already UTF-8,
// into a copy of the table, so that the step's own writes are untouched.
double ecritureNueBM(const QString& chemin, const char* table, int lignes, int colonnes) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const std::string copie = std::string("plancher_") + table;
  // CREATE TABLE AS with WHERE 0 takes over the columns but no rows, and neither keys nor indexes.
  // The floor is therefore the cost of plain appends, without index upkeep.
  exec(db, ("DROP TABLE IF EXISTS " + copie + "; CREATE TABLE " + copie + " AS SELECT * FROM " + table +
            " WHERE 0")
               .c_str());
  // Builds one marker per column, "(?,?,?)" for three. The count must equal the table's columns or
  // the prepare below fails and the program stops with status 2 instead of printing a meaningless
  // floor.
  std::string sql = "INSERT INTO " + copie + " VALUES (";
  for (int c = 0; c < colonnes; ++c) sql += c ? ",?" : "?";
  sql += ")";
  // The clock starts once the copy exists and stops before it is dropped, so only BEGIN, prepare,
  // inserts and COMMIT are counted.
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "plancher : %s\n", sqlite3_errmsg(db));
    std::exit(2);
  }
  // Declared outside the loop because SQLITE_STATIC makes SQLite read this buffer in place: it has
  // to stay alive and unchanged until the last step.
  const std::string valeur = "valeur pré-encodée";
  for (int i = 0; i < lignes; ++i) {
    for (int c = 1; c <= colonnes; ++c)
      sqlite3_bind_text(st, c, valeur.c_str(), int(valeur.size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  exec(db, ("DROP TABLE " + copie).c_str());
  sqlite3_close(db);
  return ms;
}

// table_info returns one row per column, so the number of rows is the width that ecritureNueBM
// needs. An unknown table returns no rows, hence 0.
int colonnesBM(const char* table) {
  return int(DatabaseService::instance()
                 .rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)))
                 .size());
}

// Times a query from its prepare to its last row. Opening the connection stays outside the clock.
double sqlNuBM(const QString& chemin, const QString& texte) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const QByteArray sql = texte.toUtf8();
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  // No value is read from the rows. SQLite still does all the filtering, grouping and sorting,
  // which is the part wanted as a floor.
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

// The goal itself counts as a miss, since the comparison is strict: 5000.00 ms against 5000 prints
// MANQUÉ. The floor is shown for reading and plays no part in the result.
bool ligneBM(const char* nom, double ms, double but, double plancher) {
  const bool ok = ms < but;
  std::printf("%-48s %9.2f ms   but < %6.0f ms  %s   (plancher %8.2f ms)\n", nom, ms, but,
              ok ? "OK" : "MANQUÉ", plancher);
  return ok;
}

// The table name is pasted into the text because SQL cannot bind an identifier. COUNT(*) gives one
// row even on an empty table, so row 0 is there to read.
qint64 compteBM(const char* table) {
  return DatabaseService::instance()
      .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
      .value(0)
      .value(QStringLiteral("n"))
      .toLongLong();
}

QCoro::Task<> mesurerBM(int& code, QString chemin, ServeurEssai* serveur) {
  co_await DatabaseService::instance().init();
  raccorderBanqueCoop();
  // Serves as the context of the pull steps and as the parent of the register, so it must outlive
  // both.
  auto ecran = std::make_unique<QWidget>();
  ecran->resize(430, 820);
  ecran->show();
  const QString soldes = QStringLiteral("/meruva/mob/recuperer_soldes_epargneCoopec.php");
  const int colMembres = colonnesBM("membres");
  const int colSoldes = colonnesBM("solde_epargne");
  bool ok = true;
  std::printf("Banque coopérative : %d membres, %d soldes, %d opérations\n", kMembresBM, kSoldesBM,
              kOperationsBM);
  // The order matters: the first turn fills empty tables, the second finds them full and meets
  // only a tenth of changed rows.
  for (const bool change : {false, true}) {
    servirBM(*serveur, change);
    // The members step alone: its balances step is answered at once with a refusal.
    serveur->setComportement(soldes, {.statut = 500, .corps = "{}"});
    auto t0 = std::chrono::steady_clock::now();
    co_await recevoirCoopec::recevoirMembresEpargne(ecran.get());
    const double membres = msDepuisBench(t0);
    // Lifts the refusal set for the members step. Left in place, it would also answer the balances
    // step timed next.
    serveur->effacerComportements();
    t0 = std::chrono::steady_clock::now();
    co_await recevoirCoopec::recevoirSoldesEpargne(ecran.get());
    const double soldesMs = msDepuisBench(t0);
    // The floor of the second pass writes only the rows that differ, 2,000 members, as the least a
    // pull has to store.
    const int ecrits = change ? kMembresBM / 10 : kMembresBM;
    // ligneBM stands before && so that its line is printed even when an earlier goal was missed.
    // The floor is an argument, worked out after the step's own time has been taken.
    ok = ligneBM(change ? "membres, 2e passe (2 000 modifiés)" : "membres, 1re passe (20 000 nouveaux)",
                 membres, 5000, ecritureNueBM(chemin, "membres", ecrits, colMembres)) &&
         ok;
    ok = ligneBM(change ? "soldes, 2e passe (4 000 modifiés)" : "soldes, 1re passe (40 000 nouveaux)",
                 soldesMs, 5000,
                 ecritureNueBM(chemin, "solde_epargne", change ? kSoldesBM / 10 : kSoldesBM, colSoldes)) &&
         ok;
  }
  // Taken after both passes: a second pass that added rows instead of replacing them would push
  // the counts above 20,000 and 40,000.
  const bool complet = compteBM("membres") == kMembresBM && compteBM("solde_epargne") == kSoldesBM;
  // Only version 1 carries 2 in nbre_parts, so this must find 2,000 rows. It shows that the
  // changes were stored and not just received.
  const qint64 modifies =
      DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM membres WHERE nbre_parts = 2"))
          .value(0)
          .value(QStringLiteral("n"))
          .toLongLong();

  // A keystroke in the register: the query, then the cards it shows.
  auto* registre = new MembresCoopecScreen(ecran.get());
  registre->resize(430, 820);
  registre->show();
  while (registre->enChargement()) QApplication::processEvents();
  QApplication::processEvents();
  double pire = 0;
  QString texte;
  // Types "k" then "ka" and keeps the slower of the two, from setting the text to the cards being
  // painted.
  for (const QChar c : QStringLiteral("ka")) {
    texte += c;
    const auto t0 = std::chrono::steady_clock::now();
    registre->champRecherche()->setText(texte);
    while (registre->enChargement()) QApplication::processEvents();
    QApplication::processEvents();
    // repaint draws at once, where update would only queue the drawing and leave it out of the
    // time.
    registre->repaint();
    pire = std::max(pire, msDepuisBench(t0));
  }
  const qint64 trouves = registre->membres().size();
  // The floor is the search for "ka", the text left in the field. If it takes 10 ms, the slowest
  // keystroke must stay under 15 ms.
  const double rechercheNue = sqlNuBM(
      chemin,
      QStringLiteral("SELECT id, nom, postnom, prenom, telephone, tmp, civilite FROM membres WHERE "
                     "delete_status = 0 AND "
                     "idm = 'M1' AND idsuc = 'S1' AND "
                     "(nom LIKE '%ka%' OR postnom LIKE '%ka%' OR prenom LIKE '%ka%' OR telephone LIKE "
                     "'%ka%') ORDER BY id DESC"));
  const bool okFrappe =
      ligneBM("frappe dans le registre (pire de 2)", pire, 1.5 * rechercheNue, rechercheNue);
  if (!okFrappe) std::printf("ÉCHEC : frappe dans le registre au-delà de 1,5 fois son plancher\n");
  ok = okFrappe && ok;
  // Deleted by hand ahead of its parent, which Qt allows since a child leaves its parent when
  // destroyed. The home's figures are then timed without the register alive.
  delete registre;

  // The home's figures of the day.
  auto t0 = std::chrono::steady_clock::now();
  const DashboardCoopecScreen::Chiffres ch =
      DashboardCoopecScreen::loadDashboardData(kJourBM.toString(Qt::ISODate));
  const double accueil = msDepuisBench(t0);
  // The floor adds up two bare reads, the count of members and the day's sums per currency, both
  // limited to the same establishment and branch.
  const double accueilNu =
      sqlNuBM(chemin, QStringLiteral("SELECT COUNT(*) FROM membres WHERE idm = 'M1' AND idsuc = 'S1' AND "
                                     "delete_status = 0")) +
      sqlNuBM(chemin, QStringLiteral("SELECT devise, SUM(montant) FROM operationsCoopec WHERE idm = 'M1' AND "
                                     "idsuc = 'S1' AND delete_status = 0 AND date_operation = '%1' AND "
                                     "operation IN ('depot', 'retrait') GROUP BY devise")
                          .arg(kJourBM.toString(Qt::ISODate)));
  ok = ligneBM("chiffres de l'accueil", accueil, 100, accueilNu) && ok;
  std::printf(
      "(%lld membres, %lld soldes, %lld modifiés relus ; %lld lus pour « ka » ; %lld hommes, %d "
      "devises du jour)\n",
      compteBM("membres"), compteBM("solde_epargne"), modifies, trouves, ch.hommes,
      int(ch.sommesParDevise.size()));
  // Being fast is not enough for a 0: the tables must be complete, the 2,000 changes stored, and
  // the home must count all 20,000 members, which are all served as undeleted rows of M1 and S1.
  code = ok && complet && modifies == kMembresBM / 10 && ch.totalMembres == kMembresBM ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  plateformeBench(PlateformeBench::Offscreen);
  QApplication app(argc, argv);
  horloge::fixer(QDateTime(kJourBM, QTime(10, 0)));
  // M1 and S1 are the values carried by the served rows and by the operations. With others the
  // queries on this establishment and branch would find nothing.
  DonneesServeurBench banc({{"idm", "M1"},
                            {"idsuc", "S1"},
                            {"id", "12"},
                            {"email", "caisse@banque.cd"},
                            {"auto_sync_active", "non"}},
                           true);
  const QString chemin = baseMigreeSansIndexBench();
  remplirOperationsBM(chemin);
  // The path is copied into the coroutine so that it survives each suspension. The server is
  // passed by address and belongs to banc, which lives in main until the run is over.
  return executerMesureBench(
      app, [chemin, &banc](int& code) { return mesurerBM(code, chemin, &banc.serveur); },
      QStringLiteral("bench_banque_coop_membres"));
}
