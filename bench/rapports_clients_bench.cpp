// Times the customer reports on a large firm: 10,000 customers, 500,000 sale lines of this year.
//   ./build-bench/bench/bench_rapports_clients
// "Liste des clients" with its year turnover (one grouped read, then the A4 list), the year
// turnover alone beside the same sums asked customer by customer, and one customer's sales report.
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "clients/rapport_ventes_client.h"
#include "clients/rapports_clients.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"

namespace {
constexpr int kClientsRC = 10000;
// 500,000 lines over 10,000 customers make exactly 50 lines each.
constexpr int kLignesRC = 500000;

void remplirRapportsClients(const QString& chemin, int annee) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  // ?1 appears twice, so one bind fills both client and iu with the same name.
  sqlite3_prepare_v2(db,
                     "INSERT INTO clients (client, tel, email, adresse, idm, id_suc, iu, status) VALUES "
                     "(?1, '0810000000', 'client@exemple.cd', 'Avenue du Commerce', 'M1', 'S1', ?1, '0')",
                     -1, &st, nullptr);
  for (int c = 0; c < kClientsRC; ++c) {
    const QByteArray nom = "Client " + QByteArray::number(c);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, remise, tva, devise, client, idm, id_suc, "
      "status, date_operation) VALUES ('Article', 1, 1000, 1000, 0, 0, 'FC', ?1, 'M1', 'S1', ?2, ?3)",
      -1, &st, nullptr);
  const QDate debut(annee, 1, 1);
  for (int i = 0; i < kLignesRC; ++i) {
    const QByteArray client = "Client " + QByteArray::number(i % kClientsRC);
    const QByteArray date = debut.addDays((i / kClientsRC) % 300).toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, client.constData(), -1, SQLITE_TRANSIENT);
    // One line in seven has status 5. The customer-by-customer query accepts both 0 and 5, so all
    // 50 lines count and each customer totals 50 x 1000 = 50,000 FC.
    sqlite3_bind_text(st, 2, i % 7 == 0 ? "5" : "0", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, date.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurerRapportsClients(int& code) {
  co_await DatabaseService::instance().init();
  auto& db = DatabaseService::instance();
  // The year is asked of the database because the customer-by-customer query compares with
  // SQLite's 'now', which is in UTC; a local year could differ around New Year.
  const int annee = db.transaction([](Executor& e) { return rapportsClients::anneeUtcBase(e); });
  const Rows clients = db.rawQuery(QStringLiteral("SELECT * FROM clients WHERE idm = 'M1' AND status = '0'"));

  QElapsedTimer chrono;
  chrono.start();
  const auto ca = db.transaction([&](Executor& e) { return rapportsClients::caAnnee(e, "M1", annee); });
  const double msAnnee = double(chrono.nsecsElapsed()) / 1e6;

  // Floor: the same sums asked customer by customer, on a sample of 500, scaled up.
  chrono.restart();
  double totalEchantillon = 0;
  // SUM without GROUP BY returns one row even when nothing matches; its NULL then reads as 0.
  for (int c = 0; c < 500; ++c)
    totalEchantillon +=
        db.rawQuery(QStringLiteral(
                        "SELECT SUM(COALESCE(tot_pv, 0) - COALESCE(remise, 0) + COALESCE(tva, 0)) AS s "
                        "FROM ventes WHERE idm = 'M1' AND client = ? AND CAST(status AS TEXT) IN ('0', '5') "
                        "AND strftime('%Y', date_operation) = strftime('%Y', 'now')"),
                    {QStringLiteral("Client %1").arg(c)})
            .value(0)
            .value(QStringLiteral("s"))
            .toDouble();
  // Scales the sample by 10,000 / 500 = 20, so 80 ms becomes 1600 ms. The expression is a double
  // from the start, so no integer division cuts it.
  const double msParClient = double(chrono.nsecsElapsed()) / 1e6 * kClientsRC / 500;
  double totalGroupe = 0;
  // Adds up the same 500 customers from the grouped result, after the timing is taken. A name
  // missing there counts as 0 and makes the two totals differ.
  for (int c = 0; c < 500; ++c) totalGroupe += ca.value(QStringLiteral("Client %1").arg(c));

  rapportsClients::EnteteListe e;
  e.entreprise = QStringLiteral("Boutique Kivu");
  e.succursale = QStringLiteral("Gombe");
  e.maintenant = QDateTime::currentDateTime();
  e.avecCA = true;
  chrono.restart();
  // The turnover is read again so that the list's figure includes it; the customer rows were
  // fetched earlier and stay out of the timing.
  const auto caListe = db.transaction([&](Executor& x) { return rapportsClients::caAnnee(x, "M1", annee); });
  const rapportsClients::Liste liste = rapportsClients::listeClients(e, clients, caListe);
  const double msListe = double(chrono.nsecsElapsed()) / 1e6;

  // The first report builds its index once; the figure is the report itself.
  const auto rapportClient = [&db] {
    return db.transaction([](Executor& x) {
      return rapportVentesClient::lignes(x, "M1", "S1", "Client 4242",
                                         QDate(QDate::currentDate().year(), 1, 1),
                                         QDate(QDate::currentDate().year(), 12, 31));
    });
  };
  chrono.restart();
  rapportClient();
  const double msIndex = double(chrono.nsecsElapsed()) / 1e6;
  chrono.restart();
  const Rows lignes = rapportClient();
  const double msClient = double(chrono.nsecsElapsed()) / 1e6;

  std::printf(
      "Chiffre d'affaires de l'année, %d clients, %d lignes : %.1f ms (objectif < 2000 ; "
      "client par client : %.0f ms)\n",
      kClientsRC, kLignesRC, msAnnee, msParClient);
  // qFuzzyCompare works on relative difference and is unreliable next to zero, hence the 1 added
  // to both sides; against totals near 25,000,000 it has no real weight.
  const bool memes = qFuzzyCompare(totalGroupe + 1, totalEchantillon + 1);
  std::printf("Mêmes sommes groupées et client par client : %s\n", memes ? "oui" : "NON");
  std::printf("« Liste des clients » avec C.A., %d lignes, %d octets : %.1f ms (objectif < 10000)\n",
              liste.lignes, int(liste.pdf.size()), msListe);
  std::printf(
      "Rapport des ventes d'un client, %d lignes : %.1f ms (objectif < 200 ; premier, index compris : "
      "%.0f ms)\n",
      int(lignes.size()), msClient, msIndex);
  // The whole chain of && is the condition of the ?: operator, so 0 needs the three goals met and
  // the sums equal. The customer-by-customer time and the first report's time are printed without
  // being judged.
  code = msAnnee < 2000 && msListe < 10000 && msClient < 200 && memes ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  // Set before the preferences open and the base is created, so a path read from it then is
  // already the temporary one. QTemporaryDir removes the directory when main ends.
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  const QString chemin = baseMigreeBench();
  // The sales are dated in the current year because the turnover queries look at that year alone.
  remplirRapportsClients(chemin, QDate::currentDate().year());
  return executerMesureBench(app, mesurerRapportsClients, QStringLiteral("bench_rapports_clients"));
}
