// A tax payment and the receipt search on a collecting body of 1,000,000 payments. Goals: from
// "Enregistrer le paiement" to the receipt screen shown with its A4 page printed under 300 ms (worst
// of five), and a receipt found by its iu under 20 ms (worst of twenty), each beside its floor: the
// same row inserted and one page of the same texts written by bare QPdfWriter, and the same lookup
// prepared once in bare sqlite3.
//   ./build-bench/bench/bench_paiement_taxes
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/chemins.h"
#include "core/database_service.h"
#include "impression/imprimantes_choisies.h"
#include "impression/service_impression.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/taxes/imprimer_recu_taxes_screen.h"
#include "secteurs/taxes/libelles_taxes_screen.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "secteurs/taxes/raccordement_taxes.h"
#include "ui/navigateur.h"

namespace {
// Fills a table of tax payments, then times receipt searches through paiementTaxes and full
// payments made by clicking the real button in the real screens. main installs a silent printer
// that both ServiceImpression and mesurerBPT hold; its job counter is how the measurement knows
// that a receipt has been printed. Receipt ids are computed from the row number, so a search can
// name an existing row without reading the table first. The searches come first, then the
// payments, and the bare payment floor comes last because it adds a row of its own to the same
// database.
constexpr int kPaiementsBPT = 1000000;

void remplirBPT(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  exec(db,
       "INSERT INTO services_taxes (nom_service, iu, idm) VALUES ('Voirie', 'SV1', 'M1');"
       "INSERT INTO libelles_taxes (libelle, iu_service_taxe, montant, devise, iu, idm, id_suc) VALUES "
       "('Taxe de marché', 'SV1', 5000, 'FC', 'LB1', 'M1', 'S1')");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO operations_paiement_taxes (date_operation, heure, libelle_taxes, "
      "iu_libelle_taxes, iu_service_taxes, nom_service, idm, id_suc, montant, devise, user, "
      "nom_user, mode_paiement, iu, status, etat) VALUES (?, '10:15', 'Taxe de marché', 'LB1', "
      "'SV1', 'Voirie', 'M1', 'S1', 5000, 'FC', 'agent@taxes.cd', 'Kasongo', 'Cash', ?, '0', 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kPaiementsBPT; ++i) {
    // Dates spread over days 10 to 19 of months 10 to 12: row 5 gives 5 % 3 = 2 and 5 % 10 = 5,
    // hence 2026-12-15.
    const std::string jour = "2026-" + std::to_string(10 + i % 3) + "-1" + std::to_string(i % 10);
    // The literal 10000000000 does not fit in 32 bits, so the sum is done in a 64-bit type and
    // cannot overflow. The fixed eleven digits make each id unique; the suffix after QX merely
    // varies.
    const std::string iu = "2026" + std::to_string(10000000000 + i) + "QX" + std::to_string(i % 97);
    sqlite3_bind_text(st, 1, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Must stay the same formula as in remplirBPT, or the searches would ask for ids that do not
// exist. Row 777777 gives 202610000777777QX31, as 777777 % 97 = 31.
std::string iuBPT(int i) { return "2026" + std::to_string(10000000000 + i) + "QX" + std::to_string(i % 97); }

// A receipt printer that takes every job at once and keeps the last one.
class ImprimanteMuetteBPT : public ServiceImpression {
 public:
  // Raised by both printing routes, so the count holds whether the receipt goes through the
  // dialogue or straight to the printer.
  int travaux = 0;
  qsizetype octets = 0;
  // Awaits the builder itself, so producing the PDF is part of the measured payment although
  // nothing reaches a printer.
  QCoro::Task<bool> dialogue(ConstructeurPdf c, QString, FormatPdf f) override {
    const QByteArray pdf = co_await c(f);
    octets = pdf.size();
    ++travaux;
    co_return true;
  }
  QCoro::Task<bool> imprimerSilencieux(QString, QByteArray pdf, QString, FormatPdf) override {
    octets = pdf.size();
    ++travaux;
    co_return true;
  }
};

// Keeps the event loop turning while it waits, which lets the screens and their pending work
// advance. The condition is tested before the time, so one that already holds returns true at
// once; after msMax the answer is false.
bool attendreBPT(const std::function<bool()>& condition, int msMax = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > msMax) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The vector must not be empty, as the result of max_element is dereferenced. The payment figures
// are checked for that before the call.
double pireBPT(std::vector<double> v) { return *std::max_element(v.begin(), v.end()); }
// The floor of a payment: the row inserted by bare sqlite3 and one page of its texts.
double plancherPaiementBPT(const QString& chemin, const QString& pdfTemp) {
  // The clock starts before the connection is opened, so opening, the insert with its own commit,
  // closing and the PDF are all counted.
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  exec(db,
       "INSERT INTO operations_paiement_taxes (date_operation, heure, libelle_taxes, iu_libelle_taxes, "
       "iu_service_taxes, nom_service, idm, id_suc, montant, devise, user, nom_user, mode_paiement, iu, "
       "status) VALUES ('2026-03-04', '09:08', 'Taxe de marché', 'LB1', 'SV1', 'Voirie', 'M1', 'S1', 5000, "
       "'FC', "
       "'agent@taxes.cd', 'Kasongo', 'Cash', 'PLANCHER', '0')");
  sqlite3_close(db);
  {
    // The inner block matters: leaving it destroys the painter, then the writer, so the PDF is
    // finished before the time is read.
    QPdfWriter w(pdfTemp);
    w.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&w);
    int y = 200;
    for (const char* t :
         {"MAIRIE DE KOLWEZI", "RECU DE PAIEMENT DE TAXE", "Date: 04/03/2026 09:08",
          "N° Operation: 20260304090807ABCD", "Agent: Kasongo", "Service Voirie", "Libelle Taxe de marché",
          "Mode de paiement Cash", "TOTAL PAYE", "5 000,00 FC", "Scannez pour verifier"}) {
      p.drawText(200, y, QString::fromUtf8(t));
      y += 300;
    }
  }
  return msDepuisBench(t0);
}

// Runs the statement text given by paiementTaxes::sqlRecu(), with the iu as first parameter and
// the owner as second. Preparation stays outside the timings, and the worst of the 20 passes is
// returned, to compare with the worst search of the application.
double rechercheNueBPT(const QString& chemin, const std::string& iu) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = paiementTaxes::sqlRecu().toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  std::vector<double> essais;
  for (int k = 0; k < 20; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_bind_text(st, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, "M1", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
      // Reading each column as text makes sqlite fetch and convert the values, which stepping
      // alone would not do.
      for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
    }
    sqlite3_reset(st);
    essais.push_back(msDepuisBench(t0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return pireBPT(essais);
}

QCoro::Task<> mesurerBPT(int& code, std::shared_ptr<ImprimanteMuetteBPT> imprimante, QString temp) {
  co_await DatabaseService::instance().init();
  const ContexteTaxes c = ContexteTaxes::lire();

  // The search by iu.
  std::vector<double> recherches;
  bool trouve = true;
  for (int k = 0; k < 20; ++k) {
    // Steps of 49,999 spread the 20 searches over the table, from row 0 to row 949,981, so
    // neighbouring rows are not read in turn.
    const QString iu = QString::fromStdString(iuBPT((k * 49999) % kPaiementsBPT));
    const auto t0 = std::chrono::steady_clock::now();
    const std::optional<Row> r = co_await paiementTaxes::chercherRecu(c, iu);
    recherches.push_back(msDepuisBench(t0));
    // Checked after the clock is read. An empty result or a wrong service name makes trouve false
    // for good, and the goal is then missed however fast the searches were.
    trouve = trouve && r && r->value(QStringLiteral("nom_service")).toString() == QLatin1String("Voirie");
  }
  const double pireRecherche = pireBPT(recherches);
  // Row 777,777 is not a multiple of 49,999, so it is not one of the receipts searched above.
  const double nueRecherche = rechercheNueBPT(chemins::cheminBase(), iuBPT(777777));

  // The payment, from the button to the receipt shown with its A4 printed.
  Navigateur nav;
  nav.resize(430, 820);
  nav.show();
  auto* ecran = new LibellesTaxesScreen;
  nav.push(ecran);
  attendreBPT([ecran] { return !ecran->chargement(); });
  std::vector<double> paiements;
  bool imprime = true;
  for (int k = 0; k < 5; ++k) {
    ecran->_showPaymentSheet(ecran->affichees().value(0));
    QPushButton* bouton = nullptr;
    // The payment sheet is looked for among the top-level windows by its object name. The
    // visibility test passes over a sheet that is hidden but still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("feuillePaiement") && w->isVisible())
        bouton = w->findChild<QPushButton*>(QStringLiteral("enregistrerPaiement"));
    if (!bouton) break;
    // Read before the click, so that a job printed during click() itself is still seen as one
    // more.
    const int avant = imprimante->travaux;
    const auto t0 = std::chrono::steady_clock::now();
    bouton->click();
    // The wait stands on the left of && on purpose: with imprime first, one failure would skip the
    // later waits and leave meaningless times. Success needs both the receipt screen in front and
    // exactly one new job.
    imprime =
        attendreBPT([&] {
          return qobject_cast<ImprimerRecuTaxesScreen*>(nav.courant()) && imprimante->travaux == avant + 1;
        }) &&
        imprime;
    paiements.push_back(msDepuisBench(t0));
    // Leaves the receipt screen, outside the measured time, before the next turn opens a payment
    // sheet again.
    nav.back();
  }
  // With no payment measured, 1e9 stands in as the worst time and makes the goal fail.
  const double pirePaiement = paiements.empty() ? 1e9 : pireBPT(paiements);
  const double plancher = plancherPaiementBPT(chemins::cheminBase(), temp + QStringLiteral("/plancher.pdf"));

  std::printf("Taxes : %d paiements\n", kPaiementsBPT);
  std::printf("%-50s %9.2f ms   but <  300 ms  %s (médiane %.2f ms, A4 de %lld octets)\n",
              "paiement jusqu'au reçu et son A4, pire de 5", pirePaiement,
              pirePaiement < 300 && imprime ? "OK" : "MANQUÉ",
              paiements.empty() ? 0.0 : medianeBench(paiements), static_cast<long long>(imprimante->octets));
  std::printf("%-50s %9.2f ms\n", "  plancher : ligne en sqlite3 nu et page QPdfWriter nue", plancher);
  std::printf("%-50s %9.2f ms   but <   20 ms  %s (médiane %.2f ms)\n", "reçu cherché par son iu, pire de 20",
              pireRecherche, pireRecherche < 20 && trouve ? "OK" : "MANQUÉ", medianeBench(recherches));
  std::printf("%-50s %9.2f ms\n", "  plancher : la même requête préparée en sqlite3 nu", nueRecherche);
  code = pirePaiement < 300 && imprime && pireRecherche < 20 && trouve ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"},
                         {"idsuc", "S1"},
                         {"email", "agent@taxes.cd"},
                         {"nom", "Kasongo"},
                         {"entreprise", "Mairie de Kolwezi"},
                         {"auto_sync_active", "non"}});
  // Documents go under the temporary folder, which is removed when main returns.
  chemins::setDossierDocuments(dossier.path() + QStringLiteral("/docs"));
  auto imprimante = std::make_shared<ImprimanteMuetteBPT>();
  // The printer is put in place before the measurement starts, and the same object is handed to
  // mesurerBPT, so the jobs counted there are the ones the screens send.
  ServiceImpression::definir(imprimante);
  ImprimantesChoisies::choisirRecu(QStringLiteral("Ticket 58"));
  raccorderTaxes();
  remplirBPT(baseMigreeSansIndexBench());
  const QString temp = dossier.path();
  return executerMesureBench(
      app, [imprimante, temp](int& code) { return mesurerBPT(code, imprimante, temp); },
      QStringLiteral("bench_paiement_taxes"));
}
