// The school's year end on the local database: a class of 60 promoted by the wizard with a re-enrolment
// fee (goal 2 s), the unpaid-fee search over 2,000 enrolments of the new year, cards drawn (goal 1 s),
// and its A4 report (goal 3 s); beside the same writes and reads in bare sqlite3 and the same cells
// painted by a bare QPdfWriter.
//   ./build-bench/bench/bench_fin_annee_ecole
#include <sqlite3.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>

#include "core/database_service.h"
#include "core/montants.h"
#include "core/taches.h"
#include "ecole_commun_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/passage_classe_ecole.h"
#include "secteurs/ecole/rapport_reinscriptions_ecole.h"
#include "secteurs/ecole/rapports_frais_ecole.h"

namespace {
// Pupils 0 to 59 sit in class C1 with only a 2026-2027 enrolment, so they are the ones left to
// promote. The exit code also demands exactly this many arrivals, so a run that promotes fewer
// pupils fails even when it is fast.
constexpr int kClasseFA = 60;
// One enrolment is seeded per pupil: 60 for 2026-2027 and 1,940 for 2027-2028. The search reaches
// 2,000 rows for the new year only once the wizard has added its 60, which ties the last check to
// the promotion having run first.
constexpr int kInscriptionsFA = 2000;
// Stored as it stands in frais_detail. The bare promotion also pastes it between single quotes in
// its SQL text, so a label holding an apostrophe would break that INSERT.
const char* const kBaremeFA =
    "[{\"code\":\"FRSC\",\"libelle\":\"Frais scolaire\",\"montant\":300,\"devise\":\"USD\"},"
    "{\"code\":\"REI\",\"libelle\":\"Réinscription\",\"montant\":25000,\"devise\":\"FC\"}]";

// Seeds the database through bare sqlite3, with one prepared statement per table run in a loop. No
// BEGIN appears here: the closing COMMIT relies on the transaction being open already when
// ouvrirPourRemplir returns.
void remplirFA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "INSERT INTO anneescolaire (code, nom, idm, id_suc, status) VALUES ('A26','2026-2027','M1','S1',0),"
       "('A27','2027-2028','M1','S1',0)");
  exec(db,
       "INSERT INTO fraisAutres (code, nom, montant, devise, idm, id_suc, status) VALUES "
       "('REI','Réinscription',25000,'FC','M1','S1',0)");
  sqlite3_stmt* a = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO apprenants (nom, postnom, prenom, code, classe, section, optiona, idm, id_suc, "
      "status, iu) VALUES ('Kabongo', ?, 'Esther', ?, ?, 'SEC', 'OPT', 'M1', 'S1', '0', ?)",
      -1, &a, nullptr);
  sqlite3_stmt* i = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO inscriptions_ecole (iu, matricule, nom_complet, annee_scolaire, classe, section, "
      "optiona, statut, type_inscription, frais_detail, idm, id_suc, status) VALUES (?, ?, ?, ?, ?, "
      "'SEC', 'OPT', 'inscrit', 'reinscription', ?, 'M1', 'S1', '0')",
      -1, &i, nullptr);
  // Adds one enrolment through the shared statement i, so it can be called only between its
  // prepare and its finalize. The year is part of iu, which keeps the keys of one pupil's
  // enrolments in two years apart.
  const auto inscrire = [&](const std::string& code, const char* annee, const char* classe,
                            const char* bareme) {
    const std::string iu = std::string("INS") + annee + code, nom = "Kabongo " + code;
    // SQLITE_TRANSIENT makes SQLite copy the text, as these strings are locals. The year, class
    // and fee schedule are literals or constants that outlive the step, so SQLITE_STATIC avoids
    // the copy.
    sqlite3_bind_text(i, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(i, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(i, 3, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(i, 4, annee, -1, SQLITE_STATIC);
    sqlite3_bind_text(i, 5, classe, -1, SQLITE_STATIC);
    sqlite3_bind_text(i, 6, bareme, -1, SQLITE_STATIC);
    sqlite3_step(i);
    // A statement that has been stepped refuses new bindings until it is reset, so without this
    // the next pupil's values would not be taken.
    sqlite3_reset(i);
  };
  for (int n = 0; n < kInscriptionsFA; ++n) {
    const std::string code = texteNumeroBench("EL", n), postnom = texteNumeroBench("Mwamba", n);
    const char* classe = n < kClasseFA ? "C1" : "C9";
    sqlite3_bind_text(a, 1, postnom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(a, 3, classe, -1, SQLITE_STATIC);
    sqlite3_bind_text(a, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(a);
    sqlite3_reset(a);
    // The class to promote has no arrival enrolment yet; the others already have theirs.
    if (n < kClasseFA)
      inscrire(code, "2026-2027", "C1", "");
    else
      inscrire(code, "2027-2028", "C2", kBaremeFA);
  }
  sqlite3_finalize(a);
  sqlite3_finalize(i);
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (iu, facture, produit, id_produit, id_categorie, barcode, pv, tot_pv, qte, "
      "devise, operation, date_operation, nature, idm, id_suc, status) VALUES (?, ?, 'REI', 'REI', "
      "'REI', ?, 10000, 10000, 1, 'FC', '2027-2028', '2027-09-02', 'PAIEMENT FRAIS', 'M1', 'S1', 0)",
      -1, &v, nullptr);
  // Every third pupil has paid 10,000 of the 25,000 FC fee for 2027-2028: n = 0, 3, ... 1998,
  // which makes 667 payments. Twenty of them (0 to 57) belong to the class that is still to be
  // promoted.
  for (int n = 0; n < kInscriptionsFA; n += 3) {
    const std::string iu = texteNumeroBench("V", n), code = texteNumeroBench("EL", n);
    sqlite3_bind_text(v, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(v);
    sqlite3_reset(v);
  }
  sqlite3_finalize(v);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The promotion's statements in bare sqlite3, pupil by pupil without a transaction, on a copy.
double promotionNueFA(const QString& chemin) {
  // The bare writes go to a copy because they promote the same 60 pupils as the wizard, which must
  // still find them in C1 in the real file.
  const QString copie = chemin + QStringLiteral(".nu");
  // QFile::copy refuses to overwrite an existing file, so a copy left by an interrupted run has to
  // go first.
  QFile::remove(copie);
  QFile::copy(chemin, copie);
  sqlite3* db = nullptr;
  sqlite3_open(copie.toUtf8().constData(), &db);
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "PRAGMA synchronous=NORMAL");  // as the service opens its file
  const auto t0 = std::chrono::steady_clock::now();
  for (int n = 0; n < kClasseFA; ++n) {
    const std::string code = texteNumeroBench("EL", n);
    // Five statements per pupil: the departure enrolment read, its update, the arrival enrolment
    // read twice, then the insert. For 60 pupils that makes 300, before the 60 class updates of
    // the second loop.
    const std::string sql[] = {
        "SELECT * FROM inscriptions_ecole WHERE idm='M1' AND id_suc='S1' AND status='0' AND "
        "annee_scolaire='2026-2027' AND matricule='" +
            code + "'",
        "UPDATE inscriptions_ecole SET statut='promu', etat='no' WHERE idm='M1' AND matricule='" + code +
            "' AND annee_scolaire='2026-2027'",
        "SELECT * FROM inscriptions_ecole WHERE idm='M1' AND id_suc='S1' AND status='0' AND "
        "annee_scolaire='2027-2028' AND matricule='" +
            code + "'",
        "SELECT * FROM inscriptions_ecole WHERE idm='M1' AND id_suc='S1' AND status='0' AND "
        "annee_scolaire='2027-2028' AND matricule='" +
            code + "'",
        "INSERT INTO inscriptions_ecole (iu, matricule, annee_scolaire, classe, section, optiona, statut, "
        "frais_detail, idm, id_suc, status, etat) VALUES ('N" +
            code + "', '" + code + "', '2027-2028', 'C2', 'SEC', 'OPT', 'inscrit', '" + kBaremeFA +
            "', 'M1', 'S1', '0', 'no')"};
    for (const std::string& s : sql) parcourirNuBench(db, s.c_str());
  }
  // The pupils' own rows follow in a second pass. The code is rebuilt here with to_string and must
  // equal what texteNumeroBench gave when the rows were seeded, or the update matches no row and
  // costs almost nothing.
  for (int n = 0; n < kClasseFA; ++n) {
    const std::string s =
        "UPDATE apprenants SET classe='C2', etat='no' WHERE idm='M1' AND id_suc='S1' AND code='EL" +
        std::to_string(n) + "'";
    exec(db, s.c_str());
  }
  // Read before the close, since closing the last connection may fold the write-ahead log back
  // into the file and would add that work to the figure.
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  QFile::remove(copie);
  return ms;
}

// Two reads stand for the search: the new year's enrolments in name order, and the fee payments
// summed per pupil. It is called after the promotion, so the first query covers the wizard's 60
// rows as well as the 1,940 seeded ones.
double lecturesNuesFA(const QString& chemin) {
  return secondTourNuBench(chemin, [](sqlite3* db) {
    for (const char* sql :
         {"SELECT * FROM inscriptions_ecole WHERE idm='M1' AND id_suc='S1' AND status='0' AND "
          "annee_scolaire='2027-2028' ORDER BY annee_scolaire DESC, nom_complet COLLATE NOCASE",
          "SELECT barcode, SUM(pv) FROM ventes WHERE idm='M1' AND id_suc='S1' AND id_categorie='REI' AND "
          "operation='2027-2028' AND status=0 GROUP BY barcode"})
      parcourirNuBench(db, sql);
  });
}

// The same cells on as many A4 pages, painted by a bare QPdfWriter.
double pdfNuFA(const Rows& lignes, int* pages) {
  const auto t0 = std::chrono::steady_clock::now();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch one painter unit is one point, so the positions below are in points on a
  // page about 595 by 842. Size and resolution are set before the painter opens so that the first
  // page already has them.
  w.setResolution(72);
  QPainter p(&w);
  QFont f = p.font();
  f.setPointSizeF(9);
  p.setFont(f);
  int y = 60, n = 0;
  *pages = 1;
  for (const Row& r : lignes) {
    // Rows start at 60 and advance by 18, and the last one that fits is at 798, so a page holds 42
    // rows. 2,000 rows therefore take 48 pages.
    if (y > 800) {
      w.newPage();
      ++*pages;
      y = 60;
    }
    // Eight columns 68 points apart, from x = 20 to x = 496. The text is neither clipped nor
    // measured.
    double x = 20;
    for (const QString& t :
         {QString::number(++n), r.value("matricule").toString(), r.value("nom_complet").toString(),
          r.value("classe").toString(), montants::formatFixe(r.value("du").toDouble()),
          montants::formatFixe(r.value("paye").toDouble()), montants::formatFixe(r.value("solde").toDouble()),
          r.value("devise").toString()}) {
      p.drawText(QPointF(x, y), t);
      x += 68;
    }
    y += 18;
  }
  // Ending the painter writes the rest of the document into the buffer, so it must come before the
  // time is read.
  p.end();
  return msDepuisBench(t0);
}

// Finds a visible top-level dialog by object name, or gives nullptr when there is none. It serves
// both as the condition to wait on and as the way to reach the dialog. The visibility test skips
// one that is hidden but not yet destroyed.
QDialog* dialogueFA(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == nom && d->isVisible()) return d;
  return nullptr;
}

// The steps depend on each other: the bare promotion copies the file while the class is still in
// C1, the wizard then promotes it for real, the search needs the enrolments this creates, and the
// report prints the rows the search left in the screen.
QCoro::Task<> mesurerToutFA(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // The copy for the bare writes must hold what the service's log still keeps.
  DatabaseService::instance().rawQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const double promotionNue = promotionNueFA(chemin);

  auto* e = new PassageClasseScreen;
  e->resize(900, 700);
  e->show();
  co_await ecole_commun_bench::attendre(e, [e] { return e->pret(); });
  e->choisirDepart(QStringLiteral("SEC"), QStringLiteral("OPT"), QStringLiteral("C1"));
  co_await e->_charger();
  e->choisirArrivee(QStringLiteral("SEC"), QStringLiteral("OPT"), QStringLiteral("C2"));
  // The controls are reached by object name, so renaming one in the wizard breaks these lines.
  e->findChild<QCheckBox*>(QStringLiteral("facturerReinscription"))->setChecked(true);
  e->findChild<QLineEdit*>(QStringLiteral("codeReinscription"))->setText(QStringLiteral("REI"));
  e->findChild<QLineEdit*>(QStringLiteral("montantReinscription"))->setText(QStringLiteral("25000"));
  // Counted before applying, because the wait below ends only when the pupil list is empty. It is
  // printed but takes no part in the exit code.
  const int eleves = int(e->coches().size());
  // Started without co_await: the task stops at its confirmation dialog, and awaiting it here
  // would hang, as the click that answers it comes from this same coroutine.
  lancerTache(e->_appliquer(), QStringLiteral("bench"));
  co_await ecole_commun_bench::attendre(
      e, [] { return dialogueFA(QStringLiteral("confirmerPassage")) != nullptr; });
  // The clock starts with the dialog already open, so the measure runs from the click on "oui"
  // until the screen is idle and its pupil list has emptied.
  auto t0 = std::chrono::steady_clock::now();
  dialogueFA(QStringLiteral("confirmerPassage"))->findChild<QPushButton*>(QStringLiteral("oui"))->click();
  co_await ecole_commun_bench::attendre(e, [e] { return !e->occupe() && e->eleves().isEmpty(); });
  const double promotion = msDepuisBench(t0);
  // The seeded enrolments leave source unset, so the filter on 'passage' keeps their 1,940 C2 rows
  // out of the count and leaves only what the wizard wrote, 60 when every pupil went through.
  const int arrivees =
      DatabaseService::instance()
          .rawQuery(QStringLiteral("SELECT COUNT(*) n FROM inscriptions_ecole WHERE "
                                   "annee_scolaire='2027-2028' AND classe='C2' AND source='passage'"))
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
  delete e;

  auto* r = new RapportReinscriptionsScreen;
  r->resize(900, 700);
  r->show();
  co_await ecole_commun_bench::attendre(r, [r] { return r->pret(); });
  r->choisirAnnee(QStringLiteral("2027-2028"));
  // With the filter off, pupils are listed whatever their balance, which the check for 2,000 rows
  // counts on. The report heading further down repeats the same choice by hand, as it does the
  // year.
  r->soldesSeuls()->setChecked(false);
  co_await r->_rechercher();  // warms the caches once
  t0 = std::chrono::steady_clock::now();
  co_await r->_rechercher();
  const double recherche = msDepuisBench(t0);
  const int lignes = int(r->resultats().size());
  const double rechercheNue = lecturesNuesFA(chemin);

  rapportsFraisEcole::EnteteImpayes entete;
  entete.annee = QStringLiteral("2027-2028");
  entete.frais = QStringLiteral("REI - Réinscription");
  entete.soldesSeuls = false;
  int pages = 0;
  t0 = std::chrono::steady_clock::now();
  const QByteArray pdf = rapportsFraisEcole::fraisNonPayesPdf(r->resultats(), entete, &pages);
  const double document = msDepuisBench(t0);
  int pagesNues = 0;
  const double documentNu = pdfNuFA(r->resultats(), &pagesNues);
  // The screen owns the rows that both documents are painted from, so it goes only after the
  // second one.
  delete r;

  std::printf("Fin d'année scolaire : classe de %d, %d inscriptions\n", kClasseFA, kInscriptionsFA);
  std::printf("%-46s %9.2f ms   but <  2000 ms  %s (%d élèves, %d arrivées)\n",
              "passage d'une classe (local)", promotion, promotion < 2000 ? "OK" : "MANQUÉ", eleves,
              arrivees);
  std::printf("%-46s %9.2f ms\n", "  mêmes écritures en sqlite3 nu", promotionNue);
  std::printf("%-46s %9.2f ms   but <  1000 ms  %s (%d lignes)\n", "recherche des frais non payés", recherche,
              recherche < 1000 ? "OK" : "MANQUÉ", lignes);
  std::printf("%-46s %9.2f ms\n", "  ses lectures en sqlite3 nu", rechercheNue);
  std::printf("%-46s %9.2f ms   but <  3000 ms  %s (%d pages, %lld Ko)\n", "rapport PDF des frais non payés",
              document, document < 3000 ? "OK" : "MANQUÉ", pages, static_cast<long long>(pdf.size() / 1024));
  std::printf("%-46s %9.2f ms   (%d pages)\n", "  mêmes cellules, QPdfWriter nu", documentNu, pagesNues);
  // Zero needs the three goals met and also 60 arrivals and 2,000 rows, so a run that is quick
  // because it found nothing to do still fails. The bare timings are only printed.
  code = promotion < 2000 && recherche < 1000 && document < 3000 && arrivees == kClasseFA &&
                 lignes == kInscriptionsFA
             ? 0
             : 1;
}

}  // namespace

// idm and idsuc must agree with the M1 and S1 written in the seeded rows and in the bare SQL. The
// year given is the departure year; the arrival year 2027-2028 is chosen by the measuring code.
int main(int argc, char** argv) {
  return ecole_commun_bench::lancer(argc, argv,
                                    {{"idm", "M1"},
                                     {"idsuc", "S1"},
                                     {"annee", "2026-2027"},
                                     {"devise", "USD"},
                                     {"nom", "Directrice"},
                                     {"auto_sync_active", "non"}},
                                    remplirFA, mesurerToutFA, QStringLiteral("bench_fin_annee_ecole"));
}
