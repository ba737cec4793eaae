// The savings-card documents: a card's passbook of 40 operations read through the service from a branch
// of 100,000 operations, laid out and written to its working copy, beside the bare SQL read and a bare
// QPdfWriter page carrying the same texts; then the operation receipt built as an A4 page and as a
// 58 mm roll, beside a bare QPdfWriter page of the same lines.
// Exits non-zero when a median reaches its goal: 300 ms for the passbook, 50 ms for each receipt.
#include <sqlite3.h>

#include "core/montants.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_genere.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/imprimer_carte_epargne.h"

namespace {
// Card 0 is the passbook being measured, and the other 4,999 cards are there to give the read a
// table of realistic size to search.
constexpr int kCartesBCE = 5000;
constexpr int kOperationsBCE = 100000;
constexpr int kLignesCarnetBCE = 40;
constexpr int kPassesBCE = 15;
constexpr double kObjectifCarnetBCE = 300, kObjectifRecuBCE = 50;

// Card "S1C0" holds 40 operations (sale, a fee, deposits); the other cards share the rest.
void remplirBCE(sqlite3* db) {
  // Neither opens nor commits a transaction: main commits once this returns.
  sqlite3_stmt* o = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_epargne_carte (date_operation, montant, devise, mise, nombre_case, "
      "iu_carte, iu_membre, operation, iu, idm, id_suc, user, nom_user, status, sys) VALUES (?, ?, "
      "'FC', 500, ?, ?, 'S1M0', ?, ?, 'M1', 'S1', 'agent@exemple.cd', 'Agent Kabila', '0', ?)",
      -1, &o, nullptr);
  for (int i = 0; i < kOperationsBCE; ++i) {
    const bool carnet = i < kLignesCarnetBCE;
    // Rows 0 to 39 go to card 0. The others go to 1 + i % 4999, which is never 0, so the passbook
    // keeps exactly 40 rows.
    const int carte = carnet ? 0 : 1 + i % (kCartesBCE - 1);
    // The rank of an operation within its card drives its date, kind and amount. For card 0 it is
    // the row number, 0 to 39; for the rest it runs from 0 to 19.
    const int rang = carnet ? i : i / kCartesBCE;
    const std::string iuc = "S1C" + std::to_string(carte), iu = "S1O" + std::to_string(i);
    char date[16], sys[40];
    // Moves one day per rank and changes month after 28, so no month gets a day it lacks: rank 27
    // is 2025-01-28, rank 28 is 2025-02-01 and rank 39 is 2025-02-12. Dates grow with the rank,
    // which keeps the passbook in order when sorted by date.
    std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + rang / 28 % 12, 1 + rang % 28);
    std::snprintf(sys, sizeof sys, "%s 10:%02d:00", date, i % 60);
    const char* genre = rang == 0 ? "carte" : rang == 1 ? "frais" : "depot";
    sqlite3_bind_text(o, 1, date, -1, SQLITE_TRANSIENT);
    // The sale is 1000 and the fee 500. Deposits are 1500 times 1 to 3, the same factor as the
    // number of boxes bound next: row 2 gives 4500 for 3 boxes.
    sqlite3_bind_double(o, 2, rang == 0 ? 1000 : rang == 1 ? 500 : 1500.0 * (1 + i % 3));
    sqlite3_bind_int(o, 3, rang < 2 ? rang : 1 + i % 3);
    // Copied by SQLite, since the strings and the character buffers are rebuilt on each turn.
    sqlite3_bind_text(o, 4, iuc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 5, genre, -1, SQLITE_STATIC);
    sqlite3_bind_text(o, 6, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(o, 7, sys, -1, SQLITE_TRANSIENT);
    sqlite3_step(o);
    sqlite3_reset(o);
  }
  sqlite3_finalize(o);
}

// The floor of a read: the same rows on bare SQLite, each value touched once.
double lectureNueBCE(sqlite3* db) {
  // Reads the same 40 rows of card S1C0 in date order, without the service or its conversion into
  // rows of named values.
  return plancherOctetsBench(db,
                             "SELECT * FROM operations_epargne_carte WHERE idm = 'M1' AND id_suc = 'S1' AND "
                             "iu_carte = 'S1C0' AND status = '0' ORDER BY date_operation, id");
}

// The floor of a document: one bare QPdfWriter page with the same lines of text, written to a file.
double pageNueBCE(const QStringList& lignes, const QString& fichier, double largeurPt, double hauteurPt) {
  const auto t0 = std::chrono::steady_clock::now();
  {
    // Painter and writer live in this inner block so that both are destroyed before the time is
    // read. That is when the PDF is finished and written out, and the painter, declared last, goes
    // first, as it must.
    QPdfWriter w(fichier);
    // At 72 dots per inch one unit is one point, so positions and the 12 between lines are in
    // points.
    w.setResolution(72);
    w.setPageSize(QPageSize(QSizeF(largeurPt, hauteurPt), QPageSize::Point));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    p.setFont(polices_pdf::police(9));
    double y = 20;
    for (const QString& l : lignes) {
      p.drawText(QPointF(20, y), l);
      // There is no page break: 40 lines end at 488 points, well within the 841.89 of an A4 page.
      y += 12;
    }
  }
  return msDepuisBench(t0);
}

// Rebuilds the passbook's lines, running balance included, through the same calculation the
// document's namespace offers. It is called as an argument of pageNueBCE, hence before that
// function's clock starts, and costs the floor nothing.
QStringList textesCarnetBCE(const Rows& ops) {
  QStringList t;
  const carnetEpargne::Carnet c = carnetEpargne::calculer(ops);
  for (const carnetEpargne::LigneCarnet& l : c.lignes)
    t << QStringLiteral("%1  %2  48213  %3  %4  %5")
             .arg(l.numero)
             .arg(l.operation.value(QStringLiteral("date_operation")).toString(),
                  l.operation.value(QStringLiteral("operation")).toString(),
                  montants::formatMontant(l.montant, "FC"), montants::formatMontant(l.solde, "FC"));
  return t;
}

QCoro::Task<> mesurerBCE(int& code, QString chemin, QString dossier) {
  co_await DatabaseService::instance().database();
  EpargneCarteService& s = EpargneCarteService::instance();
  // Heading, member and card are given by hand. Only the operations are read from the database, so
  // the time holds no other lookup.
  const carnetEpargne::ContextePdf contexte{"Likelemba Plus", "Av. du Lac 12, Goma", "+243 990 000 111",
                                            "Goma Centre",    "Agent Kabila",        {}};
  const Row membre{
      {"nom", "Mukendi"}, {"prenom", "Jean"}, {"telephone", "0990001122"}, {"profession", "Commerçant(e)"}};
  // The iu must stay the one given to card 0 by remplirBCE, the only card with 40 operations.
  const Row carte{{"iu", "S1C0"},   {"numero", "48213"}, {"mise", 1500.0},
                  {"devise", "FC"}, {"mois", "Mars"},    {"annee", "2025"}};
  sqlite3* nu = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &nu);
  std::vector<double> carnet, plancherCarnet, a4, rouleau, plancherRecu;
  int lignes = 0, pages = 0;
  co_await s.getOperationsCarte(QStringLiteral("S1C0"));  // warms the page cache for both sides
  for (int i = 0; i < kPassesBCE; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    // Timed from here: the read through the service, the layout, the making of the PDF and the
    // writing of the working copy.
    const Rows ops = co_await s.getOperationsCarte(QStringLiteral("S1C0"));
    auto doc = carnetEpargne::documentCarnet(contexte, membre, carte, ops);
    const QString copie = rapportGenere::ecrireCopieTravail(doc->produire(), carnetEpargne::nomCarnet(carte));
    carnet.push_back(msDepuisBench(t0));
    lignes = int(ops.size());
    pages = doc->nombrePages();
    // Removed outside the clock, so that copies do not pile up over the 15 passes.
    QFile::remove(copie);
    // The floor is the sum of two separate times, the bare read and the bare page, taken in the
    // same pass as the real document. 595.28 by 841.89 points is A4.
    plancherCarnet.push_back(lectureNueBCE(nu) + pageNueBCE(textesCarnetBCE(ops),
                                                            dossier + QStringLiteral("/nu.pdf"), 595.28,
                                                            841.89));
  }
  sqlite3_close(nu);

  // One deposit receipt described in full, so building it needs no operation from the database.
  const QVariantMap recu{{"type", "depot"},          {"titre", "Dépôt"},
                         {"membre", "Mukendi Jean"}, {"telephone", "0990001122"},
                         {"numero", "48213"},        {"devise", "FC"},
                         {"mois", "Mars"},           {"annee", "2025"},
                         {"mise", 1500.0},           {"date_operation", "2025-03-07"},
                         {"montant", 3000.0},        {"nombre_case", 2},
                         {"solde", 1500.0},          {"user", "Agent Kabila"},
                         {"iu", "20250307110005"}};
  // Read once, ahead of the loop: the receipt times cover the building of the PDF, not the
  // gathering of its heading.
  const ImprimerCarteEpargne::Entete entete = ImprimerCarteEpargne::lireEntete(recu);
  QStringList textesRecu{QStringLiteral("Likelemba Plus"), QStringLiteral("REÇU - DÉPÔT")};
  // Takes the receipt's lines from the class that prints it, so that the bare page carries the
  // same texts.
  for (const auto& [l, v] : ImprimerCarteEpargne::_lignes(recu, entete.agent))
    textesRecu << l + QStringLiteral(" : ") + v;
  std::size_t tailleA4 = 0, tailleRouleau = 0;
  for (int i = 0; i < kPassesBCE; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    // The size of the result is kept for the report, which also shows that a document was really
    // produced.
    tailleA4 =
        std::size_t(ImprimerCarteEpargne::_createPdfA4(recu, entete, QDateTime::currentDateTime()).size());
    a4.push_back(msDepuisBench(t0));
    t0 = std::chrono::steady_clock::now();
    tailleRouleau = std::size_t(ImprimerCarteEpargne::_createPdfThermique(recu, entete).size());
    rouleau.push_back(msDepuisBench(t0));
    // This A4 page is the floor for both receipts, including the 58 mm roll.
    plancherRecu.push_back(pageNueBCE(textesRecu, dossier + QStringLiteral("/recu.pdf"), 595.28, 841.89));
  }
  const double mc = medianeBench(carnet), ma = medianeBench(a4), mr = medianeBench(rouleau);
  std::printf(
      "Carnet de %d opérations (%d page(s)) lu, mis en page et écrit : médiane %.1f ms "
      "(plancher SQL nu + QPdfWriter nu %.1f ms) ; objectif %.0f ms\n",
      lignes, pages, mc, medianeBench(plancherCarnet), kObjectifCarnetBCE);
  std::printf(
      "Reçu A4 (%zu octets) : médiane %.1f ms ; reçu rouleau 58 mm (%zu octets) : médiane %.1f ms "
      "(plancher page QPdfWriter nue %.1f ms) ; objectif %.0f ms chacun\n",
      tailleA4, ma, tailleRouleau, mr, medianeBench(plancherRecu), kObjectifRecuBCE);
  code = 0;
  // Reaching a goal counts as missing it: a passbook at exactly 300 ms fails. One miss among the
  // three is enough for a status of 1.
  if (mc >= kObjectifCarnetBCE || ma >= kObjectifRecuBCE || mr >= kObjectifRecuBCE) {
    std::printf("ÉCHEC : hors objectif\n");
    code = 1;
  }
  // A read that returned fewer or more than 40 operations would make the passbook's time
  // worthless, so it fails the run even when the goals are met.
  if (lignes != kLignesCarnetBCE) {
    std::printf("ÉCHEC : %d lignes au lieu de %d\n", lignes, kLignesCarnetBCE);
    code = 1;
  }
}
}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which chooses its platform when it is built. Offscreen lets the
  // program run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Holds the session data and the bare PDF pages. The directory is deleted with this object, so
  // it has to stay in main until the measurement is over.
  QTemporaryDir donnees;
  donneesBench(donnees, {{"idm", "M1"},
                         {"idsuc", "S1"},
                         {"role", "Admin"},
                         {"email", "agent@exemple.cd"},
                         {"entreprise", "Likelemba Plus"}});
  silencerJournalBench();
  const QString chemin = baseMigreeBench();
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  remplirBCE(db);
  // Ends the transaction the rows were written in, then empties the log into the database file, so
  // that the service and the bare connection both read from a settled file.
  exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  const QString dossier = donnees.path();
  // Both strings are captured by copy and passed by value, so the coroutine owns them across its
  // suspensions. Only code is shared with the caller.
  return executerMesureBench(
      app, [chemin, dossier](int& code) { return mesurerBCE(code, chemin, dossier); },
      QStringLiteral("bench_carnet_epargne"));
}
