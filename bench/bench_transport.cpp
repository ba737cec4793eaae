// The transport registers on a large branch. Goals: the manual fetch of 20,000 passengers into a
// table of 100,000 under 3 s with no pause of the UI thread over 100 ms; a search keystroke in the
// destinations register over 5,000 rows under 50 ms. Floors: the same rows written by bare sqlite3
// (prepared once, one transaction) and the same filter without the screen.
//   ./build-bench/bench/bench_transport
#include <sqlite3.h>

#include <qcoro/qcorotimer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database_service.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/transport/destinations_donnees.h"
#include "secteurs/transport/destinations_page.h"
#include "secteurs/transport/transfert_manuel.h"
#include "serveur_bench.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kLocauxBT = 100000;
constexpr int kRecusBT = 20000;
constexpr int kCommunsBT = 5000;  // received rows that match a local one
constexpr int kDestinationsBT = 5000;

std::string iuBT(int i) {
  std::string s = "P2026121";
  s += std::to_string(1000000 + i);
  return s;
}

void remplirBT(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO passagers (nom, telephone, adresse, destination, idm, id_suc, iu, status, siege, "
      "montant, heure, mode_paiement, date_operation, etat) VALUES (?, '0990000000', 'Gombe', "
      "'Matadi', 'M1', 'S1', ?, '0', 'A1', 15, '08:00', 'Cash', ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLocauxBT; ++i) {
    std::string nom = "Passager ";
    nom += std::to_string(i);
    const std::string iu = iuBT(i);
    std::string jour = i % 2 ? "2026-11-1" : "2026-12-1";
    jour += std::to_string(i % 8);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, jour.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db,
                     "INSERT INTO destination_libelle (libelle, montant, devise, idm, id_suc, iu, status) "
                     "VALUES (?, ?, ?, 'M1', 'S1', ?, '0')",
                     -1, &st, nullptr);
  const char* devises[] = {"USD", "FC", "EURO", "FCFA"};
  for (int i = 0; i < kDestinationsBT; ++i) {
    std::string libelle = "Destination ";
    libelle += std::to_string(i);
    std::string iu = "D";
    iu += std::to_string(i);
    sqlite3_bind_text(st, 1, libelle.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, 5 + i % 300);
    sqlite3_bind_text(st, 3, devises[i % 4], -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 4, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// What the server holds for the branch: the first rows known locally, the others new.
QJsonArray recusBT() {
  QJsonArray a;
  for (int i = 0; i < kRecusBT; ++i) {
    const int n = i < kCommunsBT ? i * 2 : kLocauxBT + i;
    a.append(QJsonObject{{"iu", QString::fromStdString(iuBT(n))},
                         {"idm", "M1"},
                         {"id_suc", "S1"},
                         {"id", n + 1},
                         {"nom", QStringLiteral("Reçu %1").arg(i)},
                         {"telephone", "0810000000"},
                         {"adresse", "Limete"},
                         {"destination", "Boma"},
                         {"siege", "B2"},
                         {"montant", 20.5},
                         {"heure", "09:30"},
                         {"mode_paiement", "Cash"},
                         {"date_operation", "2026-12-10"},
                         {"status", "0"}});
  }
  return a;
}

// The same writes by bare sqlite3: the branch's keys read once, one prepared update by id and one
// prepared insert, one transaction, rolled back so that the measure that follows finds the table as
// it was.
double plancherBT(const QString& chemin, const QJsonArray& recus) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  std::unordered_map<std::string, sqlite3_int64> ids;
  sqlite3_stmt* cles = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, iu FROM passagers WHERE idm = 'M1' AND id_suc = 'S1'", -1, &cles,
                     nullptr);
  while (sqlite3_step(cles) == SQLITE_ROW)
    ids.emplace(reinterpret_cast<const char*>(sqlite3_column_text(cles, 1)), sqlite3_column_int64(cles, 0));
  sqlite3_finalize(cles);
  sqlite3_stmt* maj = nullptr;
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db,
                     "UPDATE passagers SET nom = ?, telephone = ?, adresse = ?, destination = ?, siege = ?, "
                     "montant = ?, heure = ?, mode_paiement = ?, date_operation = ?, status = ?, etat = 'no' "
                     "WHERE id = ?",
                     -1, &maj, nullptr);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO passagers (nom, telephone, adresse, destination, siege, montant, heure, "
      "mode_paiement, date_operation, status, iu, idm, id_suc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, 'M1', 'S1')",
      -1, &ins, nullptr);
  for (const QJsonValue& v : recus) {
    const QJsonObject o = v.toObject();
    const auto trouve = ids.find(o.value("iu").toString().toStdString());
    sqlite3_stmt* st = trouve != ids.end() ? maj : ins;
    int k = 1;
    for (const char* c : {"nom", "telephone", "adresse", "destination", "siege"}) {
      const QByteArray t = o.value(c).toString().toUtf8();
      sqlite3_bind_text(st, k++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_double(st, k++, o.value("montant").toDouble());
    for (const char* c : {"heure", "mode_paiement", "date_operation", "status"}) {
      const QByteArray t = o.value(c).toString().toUtf8();
      sqlite3_bind_text(st, k++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    if (st == maj) {
      sqlite3_bind_int64(st, k, trouve->second);
    } else {
      const QByteArray t = o.value("iu").toString().toUtf8();
      sqlite3_bind_text(st, k, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(maj);
  sqlite3_finalize(ins);
  const double ms = msDepuisBench(t0);
  exec(db, "ROLLBACK");
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerBT(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  const QJsonArray recus = recusBT();
  const double plancher = plancherBT(chemin, recus);

  // The UI thread's longest pause while the fetch runs, seen by a timer that ticks every 5 ms.
  GuetteurPauseBench tic;
  auto t0 = std::chrono::steady_clock::now();
  const IssueTransfert issue = co_await transfertManuel::recevoir(
      transfertManuel::kPassagers, PeriodeTransfert{QDate(2026, 12, 1), QDate(2026, 12, 18)});
  const double recu = msDepuisBench(t0);
  tic.arreter();
  const qint64 pause = tic.max();
  const Rows n = DatabaseService::instance().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM passagers"));
  const int total = n.value(0).value(QStringLiteral("n")).toInt();

  // Each keystroke of "fcfa 12" filters the loaded list again, as the screen does, and draws.
  auto* ecran = new DestinationsPage;
  ecran->resize(430, 820);
  ecran->show();
  while (ecran->chargement()) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
  const Rows lignes = ecran->toutes();
  auto* champ = ecran->findChild<QLineEdit*>(QStringLiteral("recherche"));
  const QString saisie = QStringLiteral("fcfa 12");
  std::vector<double> frappes, nus;
  for (int passe = 0; passe < 2; ++passe)
    for (int k = 1; k <= saisie.size(); ++k) {
      const QString q = k == saisie.size() && passe == 1 ? QString() : saisie.left(k);
      t0 = std::chrono::steady_clock::now();
      champ->setText(q);
      ecran->vue()->viewport()->repaint();
      QCoreApplication::processEvents();
      frappes.push_back(msDepuisBench(t0));
      t0 = std::chrono::steady_clock::now();
      const Rows r = destinationsDonnees::filtrer(lignes, q);
      nus.push_back(msDepuisBench(t0));
      if (r.size() > lignes.size()) std::abort();
    }
  const double pire = *std::max_element(frappes.begin(), frappes.end());
  const double pireNu = *std::max_element(nus.begin(), nus.end());
  delete ecran;

  const bool okRecu = issue.genre == IssueTransfert::Genre::Succes && recu < 3000 && pause <= 100 &&
                      total == kLocauxBT + kRecusBT - kCommunsBT;
  std::printf("Transport : %d passagers locaux, %d reçus (%d connus), %d destinations\n", kLocauxBT, kRecusBT,
              kCommunsBT, kDestinationsBT);
  std::printf("%-46s %9.2f ms   plancher %8.2f ms (sqlite3 nu)   but < 3000 ms  %s\n", "import des passagers",
              recu, plancher, okRecu ? "OK" : "MANQUÉ");
  std::printf("%-46s %9lld ms   but <= 100 ms\n", "plus longue pause du fil de l'interface", pause);
  std::printf("%-46s %9.2f ms   plancher %8.2f ms (filtre seul)    but <   50 ms  %s\n",
              "recherche de destinations, pire frappe", pire, pireNu, pire < 50 ? "OK" : "MANQUÉ");
  if (!okRecu) std::printf("issue : %s ; lignes : %d\n", issue.texte.toUtf8().constData(), total);
  code = okRecu && pire < 50 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  DonneesServeurBench banc({{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}}, true);
  const QString chemin = baseMigreeSansIndexBench();
  remplirBT(chemin);
  transport_essai::deposer(banc.serveur, QStringLiteral("passagers"), recusBT(), QStringLiteral("M1"),
                           QStringLiteral("S1"));
  return executerMesureBench(
      app, [chemin](int& code) { return mesurerBT(code, chemin); }, QStringLiteral("bench_transport"));
}
