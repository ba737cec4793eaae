// Times the ceiling check of a credit invoice's payment with 1,000 part-payments on it, among 100,000
// payments of 20,000 other invoices: on the stand-in server, the push's judgement of one more payment
// row; on the device, the same declaration's state read from its own base.
//   ./build-bench/bench/bench_plafond_dette
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

#include "clients/credit_service.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "serveur_essai/endpoint_plafonds.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Builds the same debt in two bases and times how each one weighs it: the server keeps its rows as
// JSON lines, the device as plain table columns. The device's base is migrated and filled before
// the database service opens it, and is read first; the server then starts on a temporary folder
// of its own, is filled and is timed. Both sides share the sizes set here, so the two medians
// concern an invoice of equal weight. The exit code starts from whether the device's sums are
// exact, then passes through the two goal checks.
constexpr int kParts = 1000;
constexpr int kAutresFactures = 20000;
constexpr int kAutresPaiements = 100000;
constexpr int kTours = 200;
constexpr double kObjectifMs = 5;

// The bytes judged and the bytes stored both come from here, so the check and the table see the
// same compact form.
QByteArray ligne(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonObject vente(const QString& iu, const QString& facture, double total) {
  return {{"iu", iu},       {"facture", facture}, {"tot_pv", total},     {"tva", 0},          {"remise", 0},
          {"devise", "FC"}, {"status", "5"},      {"delete_time", "no"}, {"client", "Client"}};
}
QJsonObject paiement(const QString& iu, const QString& facture, double montant) {
  return {{"iu", iu},      {"facture", facture}, {"montant", montant},  {"devise", "FC"},
          {"status", "0"}, {"client", "Client"}, {"user", "Caissier 1"}};
}

// The push's judgement of one more part-payment, median and 95th percentile of kTours.
StatsBench mesurerServeur(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    // The sale lines as the push keeps them, the payments as it judges them.
    b.commencer();
    const QString table = QStringLiteral("journaliers");
    const auto garder = [&](const char* tbl, const QJsonObject& o) {
      b.rawUpdate(
          QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, donnees) VALUES (?, ?, 'M1', "
                         "'S1', ?)"),
          {QString::fromLatin1(tbl), o.value("iu").toString(), QString::fromUtf8(ligne(o))});
    };
    // F0 is worth 10,000,000 FC and its 1,000 parts of 500 take 500,000, so a further payment of 1
    // stays far below the ceiling and a refusal means a wrong judgement.
    garder("ventes", vente("V0", "F0", 1e7));
    for (int f = 1; f <= kAutresFactures; ++f)
      garder("ventes", vente(QStringLiteral("V%1").arg(f), QStringLiteral("F%1").arg(f), 1e6));
    // Judges before storing, so the new row is not yet in the table when the invoice's payments
    // are weighed.
    const auto pousser = [&](const QJsonObject& o) {
      if (!plafonds_essai::controlerPoussee(b, table, "M1", ligne(o)).isEmpty())
        std::printf("ÉCHEC : paiement refusé\n");
      garder("journaliers", o);
    };
    for (int i = 0; i < kParts; ++i) pousser(paiement(QStringLiteral("P%1").arg(i), "F0", 500));
    // Five payments of 10 fall on each other invoice: i = 0 and i = 20,000 both give F1. The added
    // 1 keeps F0 out.
    for (int i = 0; i < kAutresPaiements; ++i)
      pousser(paiement(QStringLiteral("Q%1").arg(i), QStringLiteral("F%1").arg(1 + i % kAutresFactures), 10));
    // Closes the one transaction that held all 121,001 rows (20,001 sales, 101,000 payments); each
    // timed round opens its own.
    b.valider();
    std::vector<double> ms;
    for (int t = 0; t < kTours; ++t) {
      // Built before the clock starts, which leaves the JSON writing out of the figure. The row is
      // never handed to garder, so the rounds do not pile up payments on F0.
      const QByteArray l = ligne(paiement(QStringLiteral("N%1").arg(t), "F0", 1));
      const auto t0 = std::chrono::steady_clock::now();
      b.commencer();
      const QString non = plafonds_essai::controlerPoussee(b, table, "M1", l);
      b.valider();
      ms.push_back(msDepuisBench(t0));
      if (!non.isEmpty()) std::printf("ÉCHEC : paiement refusé : %s\n", qUtf8Printable(non));
    }
    return statsBench(ms);
  });
}

void remplirPoste(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  // ?1 fills both pv and tot_pv, since a quantity of 1 makes the unit price the line's total.
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (produit, qte, pv, tot_pv, tva, remise, devise, facture, client, idm, "
      "id_suc, status, delete_time) VALUES ('Article', 1, ?1, ?1, 0, 0, 'FC', ?2, 'Client', 'M1', "
      "'S1', '5', 'no')",
      -1, &st, nullptr);
  for (int f = 0; f <= kAutresFactures; ++f) {
    const std::string facture = texteNumeroBench("F", f);
    sqlite3_bind_double(st, 1, f == 0 ? 1e7 : 1e6);
    lierTexteBench(st, 2, facture);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(
      db,
      "INSERT INTO journaliers (client, facture, mode_paiement, idm, id_suc, montant, status, iu, "
      "devise, date_operation) VALUES ('Client', ?1, 'Cash', 'M1', 'S1', ?2, '0', ?3, 'FC', "
      "'2026-01-01')",
      -1, &st, nullptr);
  // One counter serves both groups: below 1,000 it pays F0, and the next 100,000 consecutive
  // values again give five payments to each other invoice. P0 to P100999 keeps every iu distinct.
  for (int i = 0; i < kParts + kAutresPaiements; ++i) {
    const bool part = i < kParts;
    lierTexteBench(st, 1, part ? std::string("F0") : texteNumeroBench("F", 1 + i % kAutresFactures));
    sqlite3_bind_double(st, 2, part ? 500 : 10);
    lierTexteBench(st, 3, texteNumeroBench("P", i));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

QCoro::Task<> mesurer(int& code, QString) {
  co_await DatabaseService::instance().init();
  Executor& db = *co_await DatabaseService::instance().database();
  const plafonds::Plafond& dette = *plafonds::parNom(QString::fromLatin1(CreditService::kPlafondDette));
  std::vector<double> ms;
  plafonds::Etat e;
  for (int t = 0; t < kTours; ++t) {
    const auto t0 = std::chrono::steady_clock::now();
    e = plafonds::etatLocal(db, dette, QStringLiteral("M1"), QStringLiteral("F0"));
    ms.push_back(msDepuisBench(t0));
  }
  const StatsBench poste = statsBench(ms);
  // Sums are held in hundredths: 1,000 parts of 500 FC give 50,000,000, and the ceiling of
  // 10,000,000 FC gives 1,000,000,000. Being integers, they can be compared exactly.
  const bool juste = e.tire.value(QStringLiteral("FC")) == qint64(kParts) * 50000 &&
                     e.plafond.value(QStringLiteral("FC")) == qint64(1e9);

  QTemporaryDir dossierServeur;
  ServeurEssai serveur(dossierServeur.path());
  const StatsBench s = mesurerServeur(serveur);
  std::printf(
      "contrôle du serveur à l'envoi, facture de %d paiements partiels parmi %d : médiane %.3f ms, "
      "95e centile %.3f ms (objectif < %.0f ms)\n",
      kParts, kAutresPaiements, s.mediane, s.p95, kObjectifMs);
  std::printf(
      "état de la même facture sur le poste : médiane %.3f ms, 95e centile %.3f ms (objectif < %.0f ms)%s\n",
      poste.mediane, poste.p95, kObjectifMs, juste ? "" : " — SOMMES FAUSSES");
  code = juste ? 0 : 1;
  // Only the medians are held to the goal; the 95th percentiles are printed for information.
  horsObjectifBench(s.mediane >= kObjectifMs, "contrôle du serveur", kObjectifMs, code);
  horsObjectifBench(poste.mediane >= kObjectifMs, "état sur le poste", kObjectifMs, code);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  const QString chemin = baseMigreeBench();
  remplirPoste(chemin);
  // The same idm and id_suc as in the filled rows.
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
  });
  return executerMesureBench(app, mesurer, chemin, QStringLiteral("bench_plafond_dette"));
}
