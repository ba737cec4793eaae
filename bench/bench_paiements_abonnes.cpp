// The subscription services' figures over 3,000 subscribers and 150,000 service lines: the branch's
// pending totals (what the register shows beside each subscriber, goal 400 ms), the register opened
// until its cards with their totals are drawn (worst of three, goal 400 ms), one subscriber's history
// (goal 100 ms) and a payment settling 500 pending lines in two currencies, in its transaction
// (goal 200 ms). Floor: the same reads by bare sqlite3.
//   ./build-bench/bench/bench_paiements_abonnes
#include <qcoro/qcorosignal.h>
#include <sqlite3.h>

#include <QApplication>
#include <QScrollArea>
#include <QThread>
#include <algorithm>
#include <string>

#include "core/database_service.h"
#include "core/serveur_client_suivi.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/abonnements/abonnes_service_screen.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "ui/navigateur.h"

namespace {
constexpr int kAbonnesBPA = 3000;
constexpr int kLignesBPA = 150000;

// 50 lines per subscriber, half in USD, half in FC; the first subscriber has 500 pending lines.
void remplirBPA(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO prestation_abonnes (iu_client, nom_client, date_operation, heure_operation, montant, "
      "devise, idm, id_suc, status, iu, status_paie, etat) VALUES (?, 'Abonné', '2026-12-01', '10:00', "
      "10, ?, 'M1', 'S1', '0', ?, ?, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kLignesBPA; ++i) {
    const int abonne = i < 500 ? 0 : 1 + i % (kAbonnesBPA - 1);
    // Appended, not prefixed: GCC 12 warns falsely on a literal + std::string.
    const std::string client = std::string("A").append(std::to_string(abonne)),
                      iu = std::string("L").append(std::to_string(i));
    sqlite3_bind_text(st, 1, client.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, i % 2 ? "FC" : "USD", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, abonne == 0 || i % 3 ? "pending" : "paid", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO abonnes_service (nom, categorie, telephone, iu, idm, id_suc, status, devise, "
      "nombre_prestation, cout_unit_prestation, etat) VALUES (?, 'Société', '0810000000', ?, "
      "'M1', 'S1', '0', 'USD', 4, 10, 'ok')",
      -1, &st, nullptr);
  for (int i = 0; i < kAbonnesBPA; ++i) {
    const std::string nom = std::string("Abonné ").append(std::to_string((i * 7919) % kAbonnesBPA)),
                      iu = std::string("A").append(std::to_string(i));
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

constexpr const char* kSqlAbonnesBPA =
    "SELECT * FROM abonnes_service WHERE idm = 'M1' AND id_suc = 'S1' AND status = '0' ORDER BY nom COLLATE "
    "NOCASE";
constexpr const char* kSqlTotauxBPA =
    "SELECT iu_client, devise, SUM(montant) FROM prestation_abonnes WHERE idm = 'M1' AND id_suc = 'S1' AND "
    "status_paie = 'pending' AND status = '0' GROUP BY iu_client, devise";

// Built outside the coroutine: GCC 12 mishandles brace lists in a coroutine body.
QList<QPair<QString, double>> sommesBPA() {
  return {{QStringLiteral("USD"), 2500}, {QStringLiteral("FC"), 2500}};
}
Row abonneBPA() { return {{QStringLiteral("iu"), QStringLiteral("A0")}}; }

double plancherBPA(const QString& chemin, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  const auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  const double ms = msDepuisBench(t0);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerBPA(int& code, QString chemin) {
  co_await DatabaseService::instance().database();
  paiementsAbonnes::Contexte c;
  c.idm = QStringLiteral("M1");
  c.idSuc = QStringLiteral("S1");
  auto t0 = std::chrono::steady_clock::now();
  const auto totaux = co_await paiementsAbonnes::totauxEnAttente(c);
  const double msTotaux = msDepuisBench(t0);
  // The register: its subscribers, their totals and the cards drawn, worst of three.
  double msRegistre = 0;
  qsizetype cartes = 0;
  {
    Navigateur nav;
    nav.resize(1024, 700);
    nav.push(new QWidget);
    nav.show();
    for (int passe = 0; passe < 3; ++passe) {
      t0 = std::chrono::steady_clock::now();
      auto* e = new AbonnesServiceScreen;
      nav.push(e);
      co_await qCoro(e, &AbonnesServiceScreen::charge);
      e->findChild<QScrollArea*>(QStringLiteral("listeAbonnes"))->viewport()->repaint();
      msRegistre = std::max(msRegistre, msDepuisBench(t0));
      cartes = e->affiches().size();
      nav.back();
      QCoreApplication::processEvents();
    }
  }
  t0 = std::chrono::steady_clock::now();
  const Rows historique = co_await paiementsAbonnes::prestations(c, QStringLiteral("A17"), false);
  const double msHistorique = msDepuisBench(t0);
  const Rows dues = co_await paiementsAbonnes::prestations(c, QStringLiteral("A0"), true);
  t0 = std::chrono::steady_clock::now();
  const Rows recu = co_await paiementsAbonnes::payer(c, abonneBPA(), dues, sommesBPA());
  const double msPaiement = msDepuisBench(t0);
  const double plTotaux = plancherBPA(chemin, kSqlTotauxBPA);
  const double plRegistre = plancherBPA(chemin, kSqlAbonnesBPA) + plTotaux;
  const double plHistorique =
      plancherBPA(chemin,
                  "SELECT * FROM prestation_abonnes WHERE idm = 'M1' AND id_suc = 'S1' AND "
                  "iu_client = 'A17' AND status = '0' ORDER BY id DESC");
  std::printf("totaux en attente (%lld entrées) : %.1f ms (objectif 400 ms), plancher sqlite3 nu %.1f ms\n",
              static_cast<long long>(totaux.size()), msTotaux, plTotaux);
  std::printf(
      "registre ouvert sur %lld abonnés, totaux lus, premières cartes dessinées : %.1f ms (pire de trois, "
      "objectif 400 ms), "
      "plancher sqlite3 nu des deux lectures %.1f ms\n",
      static_cast<long long>(cartes), msRegistre, plRegistre);
  std::printf(
      "historique d'un abonné (%lld lignes) : %.1f ms (objectif 100 ms), plancher sqlite3 nu %.1f ms\n",
      static_cast<long long>(historique.size()), msHistorique, plHistorique);
  std::printf("paiement de %lld lignes en USD et FC (%lld lignes de reçu) : %.1f ms (objectif 200 ms)\n",
              static_cast<long long>(dues.size()), static_cast<long long>(recu.size()), msPaiement);
  code = msTotaux < 400 && msRegistre < 400 && cartes == kAbonnesBPA && msHistorique < 100 &&
                 msPaiement < 200 && recu.size() == 500
             ? 0
             : 1;
  // The payment's lines go to the absent server one by one, each refused at once: they end before
  // the process does, rather than be cut off under way (Qt then warns of a second error on the request
  // whose refusal was on its way). Events are run here: the register's window is gone, and the loop
  // would end at the first wait.
  auto calme = std::chrono::steady_clock::now();
  const auto tEnvoi = calme;
  while (msDepuisBench(tEnvoi) < 30000) {
    if (serveurClientSuivi::requetesEnCours() > 0)
      calme = std::chrono::steady_clock::now();
    else if (msDepuisBench(calme) > 200)
      break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  std::printf("(envoi des lignes au serveur absent fini en %.0f ms, %d requête(s) encore en cours)\n",
              msDepuisBench(tEnvoi), serveurClientSuivi::requetesEnCours());
}
}  // namespace

int main(int argc, char** argv) {
  // No server: the lines' pushes fail at once and change nothing measured.
  qputenv("MERUVA_SERVEUR", "http://127.0.0.1:9");
  return lancerBench<QApplication>(argc, argv, PlateformeBench::OffscreenParDefaut,
                                   {{"idm", "M1"}, {"idsuc", "S1"}, {"auto_sync_active", "non"}},
                                   {.remplir = remplirBPA, .sansIndex = true}, mesurerBPA,
                                   QStringLiteral("bench_paiements_abonnes"));
}
