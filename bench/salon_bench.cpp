// The salon on a large client file. Goals: a client suggestion over 50,000 clients under 100 ms per
// keystroke; a sale saved and its receipt shown (A4 built and sent to the receipt printer) under
// 300 ms. Beside them, the same LIKE on bare sqlite3.
//   ./build-bench/bench/bench_salon
#include <sqlite3.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "core/database_service.h"
#include "impression/imprimantes_choisies.h"
#include "impression/service_impression.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/salon/impression_vente_salon.h"
#include "secteurs/salon/ligne_vente_salon.h"
#include "secteurs/salon/vente_service_salon_screen.h"

namespace {
// The fill and the closing report both use this count, so the printed figure is the number of rows
// inserted.
constexpr int kClientsSB = 50000;
// Typed one character at a time, this gives 13 prefixes. "Ilunga 4999" fits eleven names (4999 and
// 49990 to 49999), enough to stop a LIMIT 10 early; "Ilunga 49999" fits one and the full text
// none, so those last two must go through the whole client list.
const QString kSaisieSB = QStringLiteral("Ilunga 49999x");  // the last keystroke matches nobody

// Rows carry idm 'M1' and id_suc 'S1', the same values main puts in the preferences; changing one
// side alone would leave the searches with nothing to find. One prepared statement serves all
// clients: reset makes it runnable again and the next binds replace the old values.
void remplirSB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO clients (client, tel, idm, id_suc, status, iu) VALUES (?, ?, 'M1', 'S1', '0', ?)", -1,
      &st, nullptr);
  for (int i = 0; i < kClientsSB; ++i) {
    const std::string nom = "Ilunga " + std::to_string(i), tel = "0990" + std::to_string(100000 + i),
                      iu = "C" + std::to_string(i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // A statement still alive would make sqlite3_close refuse to close the connection.
  sqlite3_finalize(st);
  // The trailing COMMIT makes the clients and these two rows permanent together; closing with the
  // transaction still open would roll them back.
  exec(
      db,
      "INSERT INTO services_salon (nom_service, categorie, prix, idm, id_suc, status, iu, devise) "
      "VALUES ('Coupe', 'Coupe', 15, 'M1', 'S1', '0', 'SV1', 'USD');"
      "INSERT INTO coiffeurs (nom, idm, id_suc, status, iu) VALUES ('Mado', 'M1', 'S1', '0', 'CF1'); COMMIT");
  sqlite3_close(db);
}

// The worst keystroke of the same query on bare sqlite3.
double likeNuSB(const QString& chemin) {
  // A connection of its own, so the figure holds only SQLite's work and none of the application's
  // query layer.
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "SELECT client, tel FROM clients WHERE client LIKE ? AND idm = 'M1' AND id_suc = 'S1' AND "
      "status = '0' LIMIT 10",
      -1, &st, nullptr);
  double pire = 0;
  for (int n = 1; n <= kSaisieSB.size(); ++n) {
    // The leading % rules out an index seek on the name, so the cost depends on how soon ten
    // matches turn up.
    const std::string motif = "%" + kSaisieSB.left(n).toStdString() + "%";
    std::vector<double> essais;
    for (int k = 0; k < 5; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      sqlite3_bind_text(st, 1, motif.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
      }
      sqlite3_reset(st);
      essais.push_back(msDepuisBench(t0));
    }
    // With five tries, index 2 is the median; nth_element puts it there without sorting the rest.
    // The function returns the largest of these medians.
    std::nth_element(essais.begin(), essais.begin() + 2, essais.end());
    pire = std::max(pire, essais[2]);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return pire;
}

// A receipt printer that takes every job at once.
class ImprimanteMuetteSB : public ServiceImpression {
 public:
  int travaux = 0;
  // Awaiting the builder makes the PDF really get built before the job is counted, so its cost
  // stays in the measured time. The silent path below receives finished bytes and has only to
  // count.
  QCoro::Task<bool> dialogue(ConstructeurPdf c, QString, FormatPdf f) override {
    co_await c(f);
    ++travaux;
    co_return true;
  }
  QCoro::Task<bool> imprimerSilencieux(QString, QByteArray, QString, FormatPdf) override {
    ++travaux;
    co_return true;
  }
};

// The printer is held by value, so the coroutine keeps it alive across its suspensions.
QCoro::Task<> mesurerSB(int& code, std::shared_ptr<ImprimanteMuetteSB> imprimante) {
  co_await DatabaseService::instance().init();
  // Each keystroke the median of five, so that a busy machine's pause does not pass for the search.
  std::vector<double> frappes;
  for (int n = 1; n <= kSaisieSB.size(); ++n) {
    std::vector<double> essais;
    for (int k = 0; k < 5; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      VenteServiceSalonScreen::_searchClients(kSaisieSB.left(n));
      essais.push_back(msDepuisBench(t0));
    }
    std::nth_element(essais.begin(), essais.begin() + 2, essais.end());
    frappes.push_back(essais[2]);
  }
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  const double nu = likeNuSB(chemins::cheminBase());

  const Row service = DatabaseService::instance().query(QStringLiteral("services_salon")).value(0);
  std::vector<double> ventes;
  double enregistrement = 0;
  for (int i = 0; i < 5; ++i) {
    // The amounts agree with the seeded service: 2 cuts at 15 less a discount of 5 make 25. The
    // client's name is none of the seeded "Ilunga n".
    ligneVenteSalon::Vente v;
    v.service = service;
    v.client = QStringLiteral("Nouveau client %1").arg(i);
    v.telClient = QStringLiteral("0810");
    v.coiffeurNom = QStringLiteral("Mado");
    v.coiffeurIu = QStringLiteral("CF1");
    v.modePaiement = QStringLiteral("Cash");
    v.qte = 2;
    v.remise = 5;
    v.total = 25;
    // The job counter is never set back, so it is noted before the sale; the wait below ends only
    // once it has moved and the receipt says it is no longer printing.
    const int avant = imprimante->travaux;
    const auto t0 = std::chrono::steady_clock::now();
    const Row ligne = ligneVenteSalon::_enregistrerVenteService(v);
    // Keeps the slowest of the five saves. The clock is not restarted, so the sale's time below
    // covers the save, the window and the print job.
    enregistrement = std::max(enregistrement, msDepuisBench(t0));
    auto* recu = new ImpressionVenteSalon(ligne);
    recu->resize(430, 820);
    recu->show();
    while (imprimante->travaux == avant || recu->impressionEnCours()) QCoreApplication::processEvents();
    ventes.push_back(msDepuisBench(t0));
    // Deleted after the time is taken, so tearing the window down is not counted.
    delete recu;
  }
  // The first receipt also loads the fonts once for the process: the goal is on the median of five.
  const double premiere = ventes.front();
  // This reorders the vector, which is why the first sale's time is read before it.
  std::nth_element(ventes.begin(), ventes.begin() + 2, ventes.end());
  const double vente = ventes[2];
  std::printf("Salon : %d clients\n", kClientsSB);
  std::printf("%-44s %9.2f ms   but <  100 ms  %s (SQL nu %.2f ms)\n", "suggestion de clients, pire frappe",
              pire, pire < 100 ? "OK" : "MANQUÉ", nu);
  std::printf("%-44s %9.2f ms   but <  300 ms  %s (première %.2f ms, enregistrement au pire %.2f ms)\n",
              "vente enregistrée et reçu affiché (médiane)", vente, vente < 300 ? "OK" : "MANQUÉ", premiere,
              enregistrement);
  // Both limits are strict: exactly 100 ms or 300 ms fails. The bare SQL time is only printed and
  // has no say in the result.
  code = pire < 100 && vente < 300 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, whose constructor picks the platform plugin.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  donneesBench(dossier, {{"idm", "M1"}, {"idsuc", "S1"}, {"role", "Admin"}, {"auto_sync_active", "non"}});
  auto imprimante = std::make_shared<ImprimanteMuetteSB>();
  // Installed before the measure starts, so the receipts reach the counting printer; the same
  // object is handed to mesurerSB, which watches its counter.
  ServiceImpression::definir(imprimante);
  ImprimantesChoisies::choisirRecu(QStringLiteral("Ticket 80"));
  remplirSB(baseMigreeSansIndexBench());
  // The lambda is not a coroutine itself: it copies its captured pointer into mesurerSB's
  // parameter, so the running task does not depend on the lambda's own lifetime.
  return executerMesureBench(
      app, [imprimante](int& code) { return mesurerSB(code, imprimante); }, QStringLiteral("bench_salon"));
}
