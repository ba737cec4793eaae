// The UI thread on a firm's real size: 100,000 products, 1,000,000 stock movements, 500,000 sale
// lines, 50,000 customers, 1,000,000 loyalty ledger rows, 50,000 expenses and 40,000 treasury
// movements, generated with a fixed seed. Drives the real screens offscreen while a timer that should
// fire every 5 ms records the longest gap between two of its ticks: the longest time the UI thread
// stayed away. Prints, per action, that pause, the action's total time and the bare SQL of its main
// read measured in the same run. Goals: no pause above 50 ms, and each report's total within twice
// its bare SQL (the treasury statement's reads as the median of the ratios of rounds where service and
// bare SQL run side by side on one core, each core of the run in turn). Exits non-zero when one is
// missed.
//   ./build-bench/bench/bench_pauses
#include <sqlite3.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "accueil/dashboard.h"
#include "accueil/dashboard_entry_hook.h"
#include "caisse/caisse_screen.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "depenses/depenses_screen.h"
#include "fidelite/fidelite_rapport_screen.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "produits/produits_screen.h"
#include "recus/historique_ventes.h"
#include "sql_nu_bench.h"
#include "stock/historique_entrees.h"
#include "tresorerie/releve_tresorerie.h"
#include "tresorerie/tresorerie_service.h"
#include "ui/navigateur.h"

namespace {
// Row counts for the generated base. They are not independent: the fill loops take products and
// customers modulo kProduitsBP and kClientsBP, so shrinking one also narrows which codes and names
// the sales, stock and loyalty rows can refer to.
constexpr int kProduitsBP = 100000;
constexpr int kMouvementsBP = 1000000;
constexpr int kLignesVenteBP = 500000;
constexpr int kClientsBP = 50000;
constexpr int kPointsBP = 1000000;
constexpr int kDepensesBP = 50000;
constexpr int kTresorerieBP = 40000;
// Shared by the fill, the service call and the bare reads, which build the same account keys from
// 0 to 3. The wording of one printed action also says 4.
constexpr int kComptesBP = 4;
constexpr int kJoursBP = 715;  // 2025-01-01 to 2026-12-15, "today"
constexpr double kPauseMaxBP = 50;
// Applies only to rows whose `rapport` is set, whereas the pause limit above applies to every row.
constexpr double kRapportSurNuMaxBP = 2;

// The fills index this table with % 16, so its length has to stay 16 or that modulo has to change
// with it. The next two tables are bound to % 8 in the same way.
const char* const kMotsBP[] = {"Savon", "Sucre", "Farine", "Huile", "Lait",   "Biscuit", "Riz",    "Sel",
                               "Eau",   "Jus",   "Bougie", "Pile",  "Cahier", "Stylo",   "Tomate", "Haricot"};
const char* const kPrenomsBP[] = {"Mbuyi", "Ilunga", "Kabila",  "Tshala",
                                  "Nkulu", "Mwamba", "Kasongo", "Lukusa"};
const char* const kNomsBP[] = {"Kabamba", "Mutombo", "Ngoy",      "Kalala",
                               "Banza",   "Kayembe", "Tshibangu", "Lunda"};

// ISO text sorts in date order, which lets the queries compare these columns as plain strings. Day
// 0 gives 2025-01-01 and day 365 gives 2026-01-01.
QByteArray jourBP(int i) {
  return QDate(2025, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
}
// A 13-digit code per product: 4242 gives 6100000004242. The base exceeds 32 bits, so the LL
// constant carries the sum into 64 bits.
QByteArray codeBP(int i) { return QByteArray::number(6100000000000LL + i); }
// The first name turns over every customer and the last name every eight, so 12 gives "Nkulu
// Mutombo 12". The 64 name pairs repeat; the trailing number is what keeps each name distinct.
QByteArray clientBP(int i) {
  return QByteArray(kPrenomsBP[i % 8]) + ' ' + kNomsBP[(i / 8) % 8] + ' ' + QByteArray::number(i);
}
QByteArray compteBP(int i) { return "CT20250101BP" + QByteArray::number(i); }

// Holds one insert statement at a time: preparer() replaces it, texte() and reel() bind its
// parameters from 1, pas() runs it and readies it for the next row. The connection is borrowed, so
// closing it is left to the caller.
struct RemplisseurBP {
  sqlite3* db;
  sqlite3_stmt* st = nullptr;
  // The previous statement is finalized first, so a fill can chain several inserts on one object.
  // A refused statement ends the process with 2, which keeps a failed generation apart from a
  // missed goal, which gives 1.
  void preparer(const char* sql) {
    if (st) sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sql);
      std::exit(2);
    }
  }
  // SQLite takes its own copy here, because callers pass temporaries that are gone before pas()
  // runs. The length -1 reads up to the terminating zero.
  void texte(int i, const QByteArray& v) { sqlite3_bind_text(st, i, v.constData(), -1, SQLITE_TRANSIENT); }
  // No copy is made: the pointer must stay valid until the row is inserted, which holds for the
  // literals and static tables passed here. Text built on the fly belongs in the QByteArray
  // overload.
  void texte(int i, const char* v) { sqlite3_bind_text(st, i, v, -1, SQLITE_STATIC); }
  void reel(int i, double v) { sqlite3_bind_double(st, i, v); }
  void pas() {
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "SQL: %s\n", sqlite3_errmsg(db));
      std::exit(2);
    }
    // A reset keeps the bound values. A loop that skipped a parameter would silently insert the
    // value of the row before, so each loop binds its whole set every time.
    sqlite3_reset(st);
  }
  ~RemplisseurBP() { sqlite3_finalize(st); }
};

// Products first, then their stock movements. Both this fill and the sales one use p + 1 as the
// product's id, counting on ids that follow insertion order from 1, while codeBP(p) gives the
// matching barcode.
void remplirProduitsBP(RemplisseurBP& r, std::mt19937& alea) {
  r.preparer(
      "INSERT INTO produits (produit, barcode, pa, pv, qte, tva, devise, idm, id_suc, nature, status) VALUES "
      "(?, ?, ?, ?, 1000000, 0, 'FC', 'M1', 'S1', 'Produit', 0)");
  for (int i = 0; i < kProduitsBP; ++i) {
    r.texte(1, QByteArray(kMotsBP[alea() % 16]) + ' ' + kMotsBP[alea() % 16] + ' ' + QByteArray::number(i));
    r.texte(2, codeBP(i));
    r.reel(3, 100 + i % 50);
    // The sales fill repeats this formula to price its lines, so the two must change together.
    // Product 4242 sells at 150 + 42 = 192.
    r.reel(4, 150 + i % 70);
    r.pas();
  }
  // "Entree" is listed three times to weight the draw: three movements in seven are entries, and
  // each other kind has one chance in seven.
  static const char* const ops[] = {"Entree", "Entree", "Entree", "Retour", "Sortie", "Perdu", "Avarie"};
  r.preparer(
      "INSERT INTO entre_sorties (produit, id_produit, operation, qte, pa, pv, date_operation, barcode, "
      "status, idm, id_suc, etat, user, num) VALUES (?, ?, ?, ?, 100, 150, ?, ?, '0', 'M1', 'S1', 'ok', "
      "'bench', ?)");
  for (int i = 0; i < kMouvementsBP; ++i) {
    const int p = int(alea() % kProduitsBP);
    r.texte(1, kMotsBP[p % 16]);
    r.reel(2, p + 1);
    r.texte(3, ops[alea() % 7]);
    r.reel(4, double(1 + alea() % 20));
    // Spreads the rows evenly in insertion order: multiplying before dividing maps i from 0 to
    // 999,999 onto days 0 to 714. Ids and dates therefore rise together.
    r.texte(5, jourBP(int(qint64(i) * kJoursBP / kMouvementsBP)));
    r.texte(6, codeBP(p));
    r.texte(7, "BP" + QByteArray::number(i));
    r.pas();
  }
}

// Customers, then sale lines. An invoice is five consecutive lines (i / 5), which makes 100,000
// invoices.
void remplirVentesBP(RemplisseurBP& r, std::mt19937& alea) {
  r.preparer(
      "INSERT INTO clients (client, tel, idm, id_suc, status, devise, iu) VALUES (?, ?, 'M1', 'S1', '0', "
      "'FC', ?)");
  for (int i = 0; i < kClientsBP; ++i) {
    r.texte(1, clientBP(i));
    r.texte(2, "08" + QByteArray::number(10000000 + i));
    r.texte(3, "CLBP" + QByteArray::number(i));
    r.pas();
  }
  r.preparer(
      "INSERT INTO ventes (produit, id_produit, barcode, qte, pv, pa, tot_pv, remise, tva, devise, facture, "
      "client, idm, id_suc, status, date_operation, heure, nature, etat, user) VALUES (?, ?, ?, ?, ?, 100, "
      "?, 0, 0, 'FC', ?, ?, 'M1', 'S1', '0', ?, '10:00:00', 'Produit', 'ok', 'bench')");
  for (int i = 0; i < kLignesVenteBP; ++i) {
    const int p = int(alea() % kProduitsBP);
    const int facture = i / 5;
    const double qte = double(1 + alea() % 5);
    r.texte(1, kMotsBP[p % 16]);
    r.reel(2, p + 1);
    r.texte(3, codeBP(p));
    r.reel(4, qte);
    r.reel(5, 150 + p % 70);
    // The line total has to agree with the quantity and price bound just above: 3 units at 192
    // give 576.
    r.reel(6, qte * (150 + p % 70));
    r.texte(7, "FBP" + QByteArray::number(facture));
    // One invoice in four (0, 4, 8...) carries no customer name. The others reuse the customers in
    // turn, so invoices 5 and 50,005 belong to the same one.
    r.texte(8, facture % 4 ? clientBP(facture % kClientsBP) : QByteArray());
    // The + 1 reaches one day further than the stock movements do: the last line falls on day 715,
    // theirs on day 714.
    r.texte(9, jourBP(int(qint64(i) * (kJoursBP + 1) / kLignesVenteBP)));
    r.pas();
  }
}

// The ledger finds its customer through two columns, the name and an account key built from the
// same number, so both must come from the one draw `c`.
void remplirFideliteBP(RemplisseurBP& r, std::mt19937& alea) {
  r.preparer(
      "INSERT INTO gestion_fidelite (iu, client, compte_iu, role, type, point, date_operation, facture, "
      "status, user, idm, id_suc, etat) VALUES (?, ?, ?, 'ACHETEUR', ?, ?, ?, ?, ?, 'bench', 'M1', 'S1', "
      "'ok')");
  for (int i = 0; i < kPointsBP; ++i) {
    const int c = int(alea() % kClientsBP);
    r.texte(1, "FBP_" + QByteArray::number(i));
    r.texte(2, clientBP(c));
    r.texte(3, "CPTBP_" + QByteArray::number(c));
    r.texte(4, alea() % 6 == 0 ? "Sortie" : "Entree");
    // Points run from 0.001 to 100 in thousandths, so the sums work on fractions and not on whole
    // numbers.
    r.reel(5, double(1 + alea() % 100000) / 1000);
    // Days are drawn at random here, unlike the other dated tables: a period's rows are scattered
    // over the whole ledger instead of lying together.
    r.texte(6, jourBP(int(alea() % kJoursBP)));
    r.texte(7, "FBP" + QByteArray::number(i / 3));
    r.texte(8, alea() % 10 == 0 ? "5" : "0");
    r.pas();
  }
}

// Expenses, treasury accounts and their movements, then the single branch and category row. The
// account keys must exist under compteBP(), the form the statement reads ask for.
void remplirCaisseBP(RemplisseurBP& r, std::mt19937& alea) {
  r.preparer(
      "INSERT INTO depenses (motif, categorie, montant, mois, annee, date_operation, beneficiaire, user, "
      "status, id_user, idm, etat, iu, devise, id_suc, type_depense, mode_paiement, journee, heure) VALUES "
      "('Carburant groupe électrogène', 'Energie - Courant', ?, ?, ?, ?, 'Station', 'bench', '0', 'b@x', "
      "'M1', 'ok', ?, 'USD', 'S1', 'Charge', 'Cash', ?, '10:00')");
  for (int i = 0; i < kDepensesBP; ++i) {
    // Month, year and both date columns are derived from this one date, so they cannot disagree
    // within a row.
    const QDate d = QDate(2025, 1, 1).addDays(qint64(i) * kJoursBP / kDepensesBP);
    const QByteArray jour = d.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    r.reel(1, double(1 + alea() % 50000) / 100);
    r.texte(2, QByteArray::number(d.month()));
    r.texte(3, QByteArray::number(d.year()));
    r.texte(4, jour);
    r.texte(5, "DBP" + QByteArray::number(i));
    r.texte(6, jour);
    r.pas();
  }
  r.preparer(
      "INSERT INTO comptes_tresorerie (iu, code, nom, genre, idm, id_suc, status, etat) VALUES (?, ?, ?, "
      "'Coffre', 'M1', 'S1', '0', 'ok')");
  for (int i = 0; i < kComptesBP; ++i) {
    r.texte(1, compteBP(i));
    r.texte(2, "CPT" + QByteArray::number(100 + i));
    r.texte(3, "Compte " + QByteArray::number(i));
    r.pas();
  }
  r.preparer(
      "INSERT INTO mouvements_tresorerie (iu, compte_iu, compte_nom, devise, sens, montant, type, reference, "
      "contrepartie_nom, libelle, date_operation, heure, user, idm, id_suc, status, etat) VALUES (?, ?, "
      "'Compte', ?, ?, ?, ?, '', 'Banque', 'Mouvement de caisse', ?, '10:00:00', 'bench', 'M1', 'S1', '0', "
      "'ok')");
  for (int i = 0; i < kTresorerieBP; ++i) {
    // Decides both the direction and the type below, so an "entree" is always an "APPORT". About
    // six movements in ten come in.
    const bool entree = alea() % 10 < 6;
    r.texte(1, "MTBP" + QByteArray::number(i));
    r.texte(2, compteBP(int(alea() % kComptesBP)));
    r.texte(3, alea() % 2 ? "USD" : "FC");
    r.texte(4, entree ? "entree" : "sortie");
    r.reel(5, double(1 + alea() % 50000) / 100);
    r.texte(6, entree ? "APPORT" : "RETRAIT");
    r.texte(7, jourBP(int(qint64(i) * kJoursBP / kTresorerieBP)));
    r.pas();
  }
  exec(r.db, "INSERT INTO succursal (id_suc, nom_succursal, idm) VALUES ('S1', 'Gombe', 'M1')");
  exec(r.db, "INSERT INTO categories (categorie, idm, status) VALUES ('Divers', 'M1', '0')");
}

// The four fills draw from one generator in a fixed order. An extra draw, or two fills swapped,
// changes the data that follows and makes figures incomparable with earlier runs.
void remplirBP(const QString& chemin) {
  RemplisseurBP r{ouvrirPourRemplir(chemin.toUtf8().constData())};
  std::mt19937 alea(82);
  remplirProduitsBP(r, alea);
  remplirVentesBP(r, alea);
  remplirFideliteBP(r, alea);
  remplirCaisseBP(r, alea);
  // SQLite refuses to close a connection that still has a live statement, so the last one is
  // finalized before the close. The null then turns the destructor's own finalize into a no-op.
  sqlite3_finalize(r.st);
  r.st = nullptr;
  exec(r.db, "COMMIT");
  sqlite3_close(r.db);
}

// One row of the printed table and of the final verdict. Times are in milliseconds; `surNu` left
// at 0 means the verdict divides `total` by `nu` itself.
struct LigneBP {
  QString action;
  double pause = 0;
  double total = 0;
  double nu = 0;
  bool rapport = false;  // its total is held to twice the bare SQL
  double surNu = 0;      // the ratio, when taken round by round rather than from the two figures
  bool ok = true;        // the action itself ended as it should
};

// The bare SQL: the statement stepped on a plain connection, every column read, no row built.
double nuBP(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "SQL: %s (%s)\n", sqlite3_errmsg(db), sql);
    return -1;
  }
  // The clock starts once the statement is prepared, so parsing and planning stay out of the
  // figure. nuReleveBP() does the opposite on purpose.
  const auto t0 = std::chrono::steady_clock::now();
  const int n = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < n; ++c) sqlite3_column_value(st, c);
  sqlite3_finalize(st);
  return msDepuisBench(t0);
}

// One turn of the event loop (2 ms); false once the action has waited two minutes.
QCoro::Task<bool> patienterBP(const QElapsedTimer& depuis) {
  // The clock belongs to the awaiting action and is started once, so the two minutes cover all its
  // waits together, not each loop afresh. The reference holds because the caller's frame stays
  // alive while it awaits.
  co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(2));
  co_return depuis.elapsed() < 120000;
}

// Gives the event loop time to lay out, paint and run timers. Inside an action the probe is still
// watching, so a late freeze is caught, and the rest also counts in the action's total.
QCoro::Task<> reposBP(int ms) {
  co_await attendreTantQueVit(QCoreApplication::instance(), std::chrono::milliseconds(ms));
}

// Types the text one key every 120 ms, as a hand does.
QCoro::Task<> taperBP(QLineEdit* champ, QString texte) {
  // Each step sets the whole prefix, "s", "sa", "sav" and so on, so the field reports one change
  // per key. "savon" takes at least 600 ms, the wait after its last key included.
  champ->setFocus();
  for (qsizetype i = 1; i <= texte.size(); ++i) {
    champ->setText(texte.left(i));
    co_await reposBP(120);
  }
}

// Each action opens its screen on the navigator, waits for its answer, and leaves it; true when it
// ended as it should.
using ActionBP = QCoro::Task<bool> (*)(Navigateur&);

// The pause covers building the screen, pushing it and filling its figures, since the constructor
// runs inside the action. `d` is not touched again after back().
QCoro::Task<bool> accueilBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* d = new Dashboard;
  nav.push(d);
  while (d->chiffresEnAttente())
    if (!co_await patienterBP(t)) co_return false;
  nav.back();
  co_return true;
}

QCoro::Task<bool> catalogueBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* e = new ProduitsScreen;
  nav.push(e);
  while (!e->ouvert() || e->isLoading())
    if (!co_await patienterBP(t)) co_return false;
  co_await taperBP(e->findChild<QLineEdit*>(QStringLiteral("recherche")), QStringLiteral("savon"));
  // isSearching() is tested as well as isLoading(): right after the last key the search may not
  // have begun, and a test on loading alone could end the wait on the old list.
  while (!e->isSearching() || e->isLoading())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(600);
  nav.back();
  co_return true;
}

// Shared by the two till actions. A null result means the two minutes ran out, which they must
// test before using the screen. It also waits for visibility, because they go on to send keys and
// move the focus.
QCoro::Task<CaisseScreen*> ouvrirCaisseBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* c = new CaisseScreen;
  nav.push(c);
  while (c->chargementVentes() || !c->isVisible())
    if (!co_await patienterBP(t)) co_return nullptr;
  co_return c;
}

QCoro::Task<bool> venteBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  CaisseScreen* c = co_await ouvrirCaisseBP(nav);
  if (!c) co_return false;
  auto* r = c->findChild<QLineEdit*>(QStringLiteral("rechercheCaisse"));
  r->setFocus();
  r->setText(QString::fromLatin1(codeBP(4242)));
  QTest::keyClick(r, Qt::Key_Return);
  // The article count closes the gap between the steps: the flags can all be down before the key's
  // work has begun, but the count is 1 only once the product is in the basket.
  while (c->rechercheEnCours() || c->ajoutEnCours() || c->chargementVentes() || c->nombreArticles() != 1)
    if (!co_await patienterBP(t)) co_return false;
  // Far above the price of 192, so the amount received covers the sale whatever the rounding.
  c->findChild<QLineEdit*>(QStringLiteral("montantCaisse"))->setText(QStringLiteral("100000"));
  QTest::keyClick(c, Qt::Key_Return, Qt::ShiftModifier);
  while (!c->confirmation())
    if (!co_await patienterBP(t)) co_return false;
  // The optional tells "not finished yet" from "finished without saving". It is shared because,
  // after a time-out, the connection could still fire once this coroutine's frame is gone; the
  // lambda keeps its own hold on it.
  auto fin = std::make_shared<std::optional<bool>>();
  QObject::connect(c, &CaisseScreen::finalisationTerminee, c, [fin](bool enregistre) { *fin = enregistre; });
  // Sent after the connection is made, so a signal emitted during the key press itself is not
  // missed.
  QTest::keyClick(c->confirmation(), Qt::Key_Return);
  while (!fin->has_value())
    if (!co_await patienterBP(t)) co_return false;
  // The first star goes through the shared pointer, the second through the optional: the action
  // succeeds only if the sale was recorded.
  co_return **fin;
}

// Overloads the name builder of the same name. `&clientBP` still resolves where it is passed,
// because the ActionBP parameter type picks the version taking a Navigateur.
QCoro::Task<bool> clientBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  CaisseScreen* c = co_await ouvrirCaisseBP(nav);
  if (!c) co_return false;
  co_await taperBP(c->findChild<QLineEdit*>(QStringLiteral("clientCaisse")), QStringLiteral("Kabam"));
  while (c->suggestionsClients().isEmpty())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(600);
  nav.back();
  co_return true;
}

QCoro::Task<bool> depensesBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* e = new DepensesScreen;
  // Read between construction and push so the two costs print apart: 30 ms here and 50 ms after
  // the push print as 30 and 20.
  const qint64 construit = t.elapsed();
  nav.push(e);
  // One block of the interface thread on its own: the pause cannot be shorter.
  std::printf("  dépenses : écran construit en %lld ms et poussé en %lld ms, d'un bloc\n",
              static_cast<long long>(construit), static_cast<long long>(t.elapsed() - construit));
  // Lets the load get under way first; chargement() read at once could still be false and end the
  // wait before it began.
  co_await reposBP(20);
  while (e->chargement())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(100);
  nav.back();
  co_return true;
}

QCoro::Task<bool> mouvementsBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* e = new HistoriqueEntrees;
  nav.push(e);
  // Counting finished loads needs no head start: until the first one is done the count is 0 and
  // the loop keeps waiting.
  while (e->chargements() < 1 || e->chargement())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(100);
  nav.back();
  co_return true;
}

QCoro::Task<bool> fideliteBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* e = new FideliteRapportScreen;
  nav.push(e);
  // The bare query timed against this report uses the same two dates. Changing one side alone
  // would make their ratio meaningless.
  e->poserPeriode(QDate(2026, 1, 1), QDate(2026, 12, 31));
  while (e->chargement())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(20);
  nav.back();
  co_return true;
}

// The statement sheet's own work: each account's figures, then, timed apart, the A4 document.
QList<SectionRapportTreso> gSectionsBP;

QCoro::Task<bool> tresorerieBP(Navigateur&) {
  // The sections outlive the call because the PDF action reads them later. As the reads run many
  // times, keeping the old ones would give 8 sections after the second call and fail the count
  // below.
  gSectionsBP.clear();
  QStringList comptes;
  for (int i = 0; i < kComptesBP; ++i) comptes << QString::fromLatin1(compteBP(i));
  const QList<RapportTresorerie> rapports = co_await TresorerieService::rapports(
      comptes, QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QString());
  // The second test guards against a shorter answer than asked for; the section count then stays
  // under 4 and the action is reported as unfinished.
  for (int i = 0; i < kComptesBP && i < rapports.size(); ++i) {
    SectionRapportTreso s;
    s.compteIu = comptes.at(i);
    s.nom = QStringLiteral("Compte %1").arg(i);
    s.rapport = rapports.at(i);
    gSectionsBP << s;
  }
  co_return gSectionsBP.size() == kComptesBP;
}

QCoro::Task<bool> relevePdfBP(Navigateur&) {
  EnteteReleveTreso entete;
  entete.entreprise = QStringLiteral("Quovane SARL");
  entete.debut = QStringLiteral("01/01/2026");
  entete.fin = QStringLiteral("31/12/2026");
  entete.portee = QStringLiteral("Toutes les succursales");
  // Works on the sections left by the last tresorerieBP() call, so the reads have to be measured
  // first. With none, the count check fails the action.
  const QByteArray pdf = co_await releveTreso::construireHorsFil(entete, gSectionsBP);
  co_return !pdf.isEmpty() && gSectionsBP.size() == kComptesBP;
}

// The statement's reads bare: the service's two statements for each account, prepared once, bound
// with the same values, every column of every row read, no value converted.
const char* const kOuvertureNuBP =
    "SELECT devise, COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant END), 0) - COALESCE(SUM(CASE WHEN "
    "sens = 'sortie' THEN montant END), 0) AS solde FROM mouvements_tresorerie WHERE status = '0' AND "
    "idm = ? AND compte_iu = ? AND +date_operation < ? GROUP BY devise";
// Both ends are included, while the opening balance stops strictly before the start: a movement of
// 2026-01-01 counts here and not there. The unary plus in the opening statement keeps SQLite from
// using an index on that date; the plain column here leaves it free to.
const char* const kPeriodeNuBP =
    "SELECT devise, sens, montant, type, libelle, contrepartie_nom, date_operation, heure FROM "
    "mouvements_tresorerie WHERE status = '0' AND idm = ? AND compte_iu = ? AND date_operation >= ? AND "
    "date_operation <= ? ORDER BY date_operation, heure, id";

// Keeps the two statements prepared from one pass to the next, so repeated passes time reading
// alone. It must be destroyed before its connection is closed.
class ReleveNuBP {
 public:
  explicit ReleveNuBP(sqlite3* db) {
    sqlite3_prepare_v2(db, kOuvertureNuBP, -1, &_ouverture, nullptr);
    sqlite3_prepare_v2(db, kPeriodeNuBP, -1, &_periode, nullptr);
  }
  ~ReleveNuBP() {
    sqlite3_finalize(_ouverture);
    sqlite3_finalize(_periode);
  }
  // A copy would finalize the same two statements a second time.
  ReleveNuBP(const ReleveNuBP&) = delete;
  ReleveNuBP& operator=(const ReleveNuBP&) = delete;

  // Milliseconds of one pass over the accounts.
  double passe() {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kComptesBP; ++i) {
      // Named so that its bytes live through both reads; a pointer taken from a temporary would
      // dangle by then.
      const QByteArray compte = compteBP(i);
      lire(_ouverture, {"M1", compte.constData(), "2026-01-01"});
      lire(_periode, {"M1", compte.constData(), "2026-01-01", "2026-12-31"});
    }
    return msDepuisBench(t0);
  }

 private:
  static void lire(sqlite3_stmt* st, std::initializer_list<const char*> valeurs) {
    int n = 0;
    // SQLite numbers parameters from 1, hence the increment before use. The list must follow the
    // order of the question marks: three values for the opening balance, four for the period.
    for (const char* v : valeurs) sqlite3_bind_text(st, ++n, v, -1, SQLITE_TRANSIENT);
    const int colonnes = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < colonnes; ++c) sqlite3_column_value(st, c);
    // Values cannot be bound to a statement that has been stepped and not reset, so without this
    // the next account's bindings would be refused.
    sqlite3_reset(st);
  }
  sqlite3_stmt* _ouverture = nullptr;
  sqlite3_stmt* _periode = nullptr;
};

// The first pass, statements prepared in it, as the service's first call prepares its own.
double nuReleveBP(sqlite3* nu) {
  // Started before the constructor, so preparing counts. The elapsed time is taken before
  // `premier` is destroyed, which leaves finalizing out.
  const auto t0 = std::chrono::steady_clock::now();
  ReleveNuBP premier(nu);
  premier.passe();
  return msDepuisBench(t0);
}

// The cores this run may use, and every thread of the process moved onto some of them. On a shared
// machine one core can carry the disk's interrupts and run the same work at half speed: the service
// (on its worker thread) and its bare SQL (on this one) are only compared on one same core.
#if defined(__linux__)
std::vector<int> coeursPermisBP() {
  cpu_set_t masque;
  CPU_ZERO(&masque);
  std::vector<int> coeurs;
  if (sched_getaffinity(0, sizeof masque, &masque) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &masque)) coeurs.push_back(c);
  // Never returns an empty list: the caller takes the first element and divides by the size. -1
  // stands for "unknown" and must not reach placerFilsBP().
  if (coeurs.empty()) coeurs.push_back(-1);
  return coeurs;
}
void placerFilsBP(const std::vector<int>& coeurs) {
  cpu_set_t masque;
  CPU_ZERO(&masque);
  for (int c : coeurs) CPU_SET(c, &masque);
  // Linux lists one directory per thread here, named by its thread id, and affinity is set thread
  // by thread. Moving the calling thread alone would leave the service's worker where it was.
  const QStringList fils =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& f : fils) sched_setaffinity(pid_t(f.toInt()), sizeof masque, &masque);
}
#else
// With -1 as its only core, the median measurement runs its five rounds without moving any thread.
std::vector<int> coeursPermisBP() { return {-1}; }
void placerFilsBP(const std::vector<int>&) {}
#endif

QCoro::Task<bool> ventesBP(Navigateur& nav) {
  QElapsedTimer t;
  t.start();
  auto* e = new HistoriqueVentes;
  nav.push(e);
  co_await reposBP(20);
  while (e->chargement())
    if (!co_await patienterBP(t)) co_return false;
  co_await reposBP(100);
  nav.back();
  co_return true;
}

// The name is taken by value because the coroutine suspends and keeps using it; the navigator is a
// reference and must outlive the wait.
QCoro::Task<LigneBP> mesurerBP(QString nom, ActionBP action, Navigateur& nav, double nu,
                               bool rapport = false) {
  // Whatever the previous action left behind settles first.
  co_await reposBP(300);
  QElapsedTimer t;
  t.start();
  // Created after the settling rest, so earlier work is not charged to this action. It counts raw
  // gaps, the 5 ms tick included: 47 ms of work starting 4 ms after a tick reads as 51.
  GuetteurPauseBench sonde;
  LigneBP l;
  l.ok = co_await action(nav);
  // Closes the last gap before it is read, so work still blocking when the action ended is
  // counted.
  sonde.arreter();
  l.pause = sonde.maxMs();
  l.total = double(t.nsecsElapsed()) / 1e6;
  l.action = nom;
  l.nu = nu;
  l.rapport = rapport;
  std::printf("%-58s %9.1f %10.1f %9.1f%s\n", nom.toUtf8().constData(), l.pause, l.total, nu,
              l.ok ? "" : "   (inachevée)");
  co_return l;
}

// The statement's reads, service and bare SQL side by side on one core, the core changed and the order
// reversed from round to round; the goal holds the median of the rounds' ratios. Per core the medians,
// which show a core slowed by the machine's other work apart.
QCoro::Task<LigneBP> medianeTresorerieBP(Navigateur& nav, sqlite3* nu) {
  constexpr int kToursParCoeur = 5;
  co_await reposBP(300);
  std::printf("  relevé, plans : %s | %s\n", planSqlBench(nu, kOuvertureNuBP).toUtf8().constData(),
              planSqlBench(nu, kPeriodeNuBP).toUtf8().constData());
  const std::vector<int> coeurs = coeursPermisBP();  // {-1}: the threads stay where they are
  const bool placer = coeurs.front() >= 0;
  // Prepared once, outside the rounds: both sides are compared warm, their first-call costs being
  // reported on a separate row.
  ReleveNuBP plancherNu(nu);
  GuetteurPauseBench sonde;
  std::vector<double> rapports;
  std::vector<std::vector<double>> service(coeurs.size()), plancher(coeurs.size());
  LigneBP l;
  const int tours = kToursParCoeur * int(coeurs.size());
  for (int tour = 0; tour < tours; ++tour) {
    // Cores take turns round by round instead of five rounds in a row, so a passing slowdown is
    // spread over them.
    const std::size_t k = std::size_t(tour) % coeurs.size();
    if (placer) placerFilsBP({coeurs[k]});
    double msNu = 0, msService = 0;
    for (int cote = 0; cote < 2; ++cote) {
      // The order flips once the cores have all had a turn. With two cores, rounds 0 and 1 run the
      // bare SQL first, 2 and 3 the service first, 4 and 5 the bare SQL again, so neither side
      // always benefits from the other's warm cache.
      if ((cote == 0) == ((tour / int(coeurs.size())) % 2 == 0)) {
        // The bare SQL runs on this thread too: the probe leaves it out.
        sonde.arreter();
        msNu = plancherNu.passe();
        // Restarts the gap from now, so the time spent in the bare pass does not show up as a
        // pause.
        sonde.reprendre();
      } else {
        QElapsedTimer t;
        t.start();
        // The call stands on the left of && so that it still runs after a failed round; the other
        // way round it would be skipped and the round timed at almost nothing. One failure keeps
        // `ok` false to the end.
        l.ok = co_await tresorerieBP(nav) && l.ok;
        msService = double(t.nsecsElapsed()) / 1e6;
      }
    }
    service[k].push_back(msService);
    plancher[k].push_back(msNu);
    // Paired within the round, when both sides ran on the same core moments apart.
    rapports.push_back(msService / msNu);
  }
  sonde.arreter();
  // Gives the threads back the full set of cores; otherwise the PDF and sales measurements that
  // follow would run on the last core alone.
  if (placer) placerFilsBP(coeurs);
  std::vector<double> tousService, tousPlancher;
  for (std::size_t k = 0; k < coeurs.size(); ++k) {
    std::vector<double> r;
    for (std::size_t i = 0; i < service[k].size(); ++i) r.push_back(service[k][i] / plancher[k][i]);
    std::printf("  relevé, cœur %d : service %.1f ms, SQL nu %.1f ms, rapport %.2f (médianes de %d)\n",
                coeurs[k], medianeBench(service[k]), medianeBench(plancher[k]), medianeBench(r),
                kToursParCoeur);
    tousService.insert(tousService.end(), service[k].begin(), service[k].end());
    tousPlancher.insert(tousPlancher.end(), plancher[k].begin(), plancher[k].end());
  }
  l.action = QStringLiteral("relevé de trésorerie : lectures, médianes de %1").arg(tours);
  l.pause = sonde.maxMs();
  l.total = medianeBench(tousService);
  l.nu = medianeBench(tousPlancher);
  // Not the quotient of the two medians above. Rounds of 10, 20 and 30 ms against 10, 10 and 30
  // give ratios 1, 2 and 1, median 1, while the medians 20 and 10 would give 2.
  l.surNu = medianeBench(rapports);
  l.rapport = true;
  std::printf("%-58s %9.1f %10.1f %9.1f   rapport %.2f%s\n", l.action.toUtf8().constData(), l.pause, l.total,
              l.nu, l.surNu, l.ok ? "" : "   (inachevée)");
  co_return l;
}

// Runs the actions one after the other on the UI thread and leaves the verdict in `code`: 0 when
// the goals are met, 1 otherwise.
QCoro::Task<> mesurerPauses(int& code) {
  Executor* db = co_await DatabaseService::instance().init();
  db->execute(QStringLiteral("ANALYZE"));
  sqlite3* nu = nullptr;
  // A second connection, opened once the service is initialised and on the file it names, so the
  // bare statements read the same data without going through the service.
  sqlite3_open(DatabaseService::instance().cheminFichier().toUtf8().constData(), &nu);
  // A negative size counts in KiB: 64 MiB of page cache for this connection.
  exec(nu, "PRAGMA cache_size = -65536");

  Navigateur nav;
  Navigateur::setRacine(&nav);
  nav.resize(1280, 800);
  nav.show();
  // A blank base page, so that back() from the first screen has something to return to.
  nav.push(new QWidget);
  co_await reposBP(100);
  std::printf("%-58s %9s %10s %9s\n", "action", "pause ms", "total ms", "SQL nu ms");
  QList<LigneBP> lignes;
  // The bare query is an argument, so it runs to its end before mesurerBP() starts its clock and
  // probe. It blocks the UI thread, and that block is not counted. The same holds for the rows
  // below.
  lignes << co_await mesurerBP(
      QStringLiteral("ouverture de l'accueil"), &accueilBP, nav,
      nuBP(nu,
           "SELECT devise, SUM(pv * qte - remise + tva) FROM ventes WHERE status = 0 AND idm = 'M1' AND "
           "date_operation = '2026-12-15' GROUP BY devise"));
  // Each product name has two words drawn from 16, so about 31 in 256 contain "savon". They must
  // be sorted by name before the limit keeps 100.
  lignes << co_await mesurerBP(
      QStringLiteral("catalogue : ouverture et recherche « savon »"), &catalogueBP, nav,
      nuBP(nu,
           "SELECT * FROM produits WHERE idm = 'M1' AND id_suc = 'S1' AND status = 0 AND "
           "(instr(lower(produit), "
           "'savon') > 0 OR instr(barcode, 'savon') > 0) ORDER BY produit LIMIT 100"));
  lignes << co_await mesurerBP(
      QStringLiteral("caisse : ajout d'un produit et vente au comptant"), &venteBP, nav,
      nuBP(nu,
           "SELECT COUNT(*) FROM (SELECT DISTINCT facture FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND "
           "date_operation = '2026-12-15')"));
  // "Kabam" is in one last name out of eight, so this matches 6,256 of the 50,000 customers.
  lignes << co_await mesurerBP(
      QStringLiteral("caisse : nom d'un client tapé « Kabam »"), &clientBP, nav,
      nuBP(nu,
           "SELECT * FROM clients WHERE (client LIKE '%Kabam%' OR tel LIKE '%Kabam%') AND "
           "idm = 'M1' AND status = '0'"));
  lignes << co_await mesurerBP(
      QStringLiteral("dépenses : liste du mois"), &depensesBP, nav,
      nuBP(nu,
           "SELECT * FROM depenses WHERE status = '0' AND idm = 'M1' AND id_suc = 'S1' AND "
           "date(date_operation) BETWEEN date('2026-12-01') AND date('2026-12-31') ORDER BY id DESC"));
  lignes << co_await mesurerBP(
      QStringLiteral("historique des mouvements de stock du mois"), &mouvementsBP, nav,
      nuBP(
          nu,
          "SELECT * FROM entre_sorties WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' AND "
          "date_operation >= '2026-12-01' AND date_operation < '2027-01-01' ORDER BY date_operation DESC, id "
          "DESC"));
  // The closing `true` holds this row to twice its bare SQL. Apart from the treasury medians, it
  // is the only one.
  lignes << co_await mesurerBP(
      QStringLiteral("rapport des points de fidélité de l'année"), &fideliteBP, nav,
      nuBP(nu,
           "SELECT CASE WHEN COALESCE(compte_iu,'') <> '' THEN compte_iu ELSE 'NOM::' || COALESCE(client,'') "
           "END "
           "AS cle, MAX(client), TOTAL(CASE WHEN type = 'Entree' AND date(date_operation) BETWEEN "
           "date('2026-01-01') AND date('2026-12-31') THEN point END) AS accumule, TOTAL(CASE WHEN type = "
           "'Sortie' AND date(date_operation) BETWEEN date('2026-01-01') AND date('2026-12-31') THEN point "
           "END) "
           "AS utilise, TOTAL(CASE WHEN status = '0' AND type = 'Entree' THEN point WHEN status = '0' AND "
           "type "
           "= 'Sortie' THEN -point END) AS restant FROM gestion_fidelite WHERE idm = 'M1' AND "
           "COALESCE(status,'') <> '1' AND COALESCE(role,'') <> 'ENTREPRISE' GROUP BY cle HAVING accumule <> "
           "0 "
           "OR utilise <> 0 OR restant <> 0 ORDER BY restant DESC"),
      true);
  // Shown for information on the ratio: the service's first call carries one-off costs, so only
  // its pause and its completion are judged.
  lignes << co_await mesurerBP(
      QStringLiteral("relevé de trésorerie de l'année (4 comptes) : lectures, 1er appel"), &tresorerieBP, nav,
      nuReleveBP(nu));
  lignes << co_await medianeTresorerieBP(nav, nu);
  // No SQL stands behind this step, hence 0. The verdict's division then gives infinity, which is
  // not tested because `rapport` stays false.
  lignes << co_await mesurerBP(QStringLiteral("relevé de trésorerie : son PDF A4"), &relevePdfBP, nav, 0);
  lignes << co_await mesurerBP(
      QStringLiteral("historique des ventes du mois"), &ventesBP, nav,
      nuBP(
          nu,
          "SELECT * FROM ventes WHERE idm = 'M1' AND status IN (0, '0') AND id_suc = 'S1' AND date_operation "
          ">= '2026-12-01' AND date_operation < '2027-01-01' ORDER BY id DESC"));
  // Possible only now that the statements prepared on it are finalized, those of the median rounds
  // included.
  sqlite3_close(nu);

  bool ok = true;
  for (const LigneBP& l : lignes) {
    QStringList manques;
    if (!l.ok) manques << QStringLiteral("inachevée");
    // The limits themselves pass: a pause of exactly 50 ms is not a miss. One row can gather
    // several misses, joined on a single printed line.
    if (l.pause > kPauseMaxBP) manques << QStringLiteral("pause > %1 ms").arg(kPauseMaxBP);
    const double surNu = l.surNu > 0 ? l.surNu : l.total / l.nu;
    if (l.rapport && surNu > kRapportSurNuMaxBP)
      manques << QStringLiteral("%1x le SQL nu").arg(surNu, 0, 'f', 2);
    if (!manques.isEmpty()) {
      ok = false;
      std::printf("MANQUÉ : %s (%s)\n", l.action.toUtf8().constData(),
                  manques.join(QStringLiteral(", ")).toUtf8().constData());
    }
  }
  std::printf("%s\n", ok ? "Objectifs atteints" : "Objectif manqué");
  code = ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform while being built. A value already set
  // wins, so the run can be watched on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir donnees;
  // The company and branch here are the 'M1' and 'S1' written in the generated rows. With other
  // values the screens would find nothing and look fast.
  donneesBench(donnees, {{"idm", "M1"},
                         {"idsuc", "S1"},
                         {"id", "U1"},
                         {"nom", "Awa"},
                         {"email", "awa@x.cd"},
                         {"role", "Admin"},
                         {"devise", "FC"},
                         {"entreprise", "Quovane SARL"},
                         {"nomsuccursale", "Gombe"},
                         {"secteur", "BOUTIQUE"},
                         {"vente_stock_insuffisant", "oui"},
                         {"fidelite_reseau_active", "oui"}});
  // The home's background steps talk to the server or open offers: not what is measured.
  DashboardEntryHook::setEtapes(
      {[] {}, [] {}, [](QPointer<QWidget>) {}, [] {}, [](QPointer<QWidget>) {}, [](QPointer<QWidget>) {}});
  // The bare queries spell out December 2026 and the day 2026-12-15, so the screens' "today" and
  // "this month" have to be pinned to match.
  horloge::fixer(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
  silencerJournalBench();
  const QString chemin = baseMigreeSansIndexBench();
  const auto t0 = std::chrono::steady_clock::now();
  // Filled through a plain connection, committed and closed before the service opens the base in
  // mesurerPauses().
  remplirBP(chemin);
  std::printf("Base générée en %.1f s\n", msDepuisBench(t0) / 1000);
  return executerMesureBench(app, mesurerPauses, QStringLiteral("bench_pauses"));
}
