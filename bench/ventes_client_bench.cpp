// A client terminal of the shop's network: the serving terminal (this program started again with
// --serveur, over its own data folder) holds 10,000 products; the client's database holds 100,000
// sale lines, 3,000 of them open over five users. Times one product read as the screen does it
// (transfer, parse, list and visible tiles drawn), one keystroke in the search field, and the
// figure query of each visible tile. Exits non-zero when a median misses its goal: 300 ms, 16 ms
// and 1 ms.
#include <qcoro/qcorotimer.h>
#include <sqlite3.h>

#include "appairage_bench.h"
#include "mesure_bench.h"
#include "outils_bench.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "succursales/server_api.h"
#include "vente/ventes_client_screen.h"
#include "vente/ventes_client_service.h"

namespace {
constexpr int kProduitsPoste = 10000;
constexpr int kLignesClient = 100000;
constexpr int kOuvertesClient = 3000;
constexpr int kToursClient = 15;

void remplirPosteServeur(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO produits (produit, barcode, pa, pv, prix_gros, qte, tot_pa, tot_pv, tva, "
                     "remise, qte_par_gros, devise, idm, id_suc, nature, status, emplacement, id_categorie) "
                     "VALUES (?, ?, 100, 150, 1500, ?, 1200, 1800, 16, 0, 12, ?, 'M1', 'S1', ?, 0, "
                     "'Rayon A', '3')",
                     -1, &st, nullptr);
  for (int i = 0; i < kProduitsPoste; ++i) {
    const QByteArray nom = QStringLiteral("Produit numéro %1").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    const QByteArray bc = QByteArray::number(600000000 + i);
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, bc.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, double(i % 400));
    sqlite3_bind_text(st, 4, i % 3 ? "USD" : "FC", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, i % 50 == 0 ? "Service" : "Produit", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

void remplirClient(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  std::mt19937 alea(7);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO ventes (produit, id_produit, qte, pv, tot_pv, tva, remise, status, nature, "
                     "facture, date_operation, devise, idm, id_suc, etat) VALUES ('x', ?, ?, 150, ?, 24, 0, "
                     "?, 'Produit', ?, '2024-06-01', 'USD', 'M1', 'S1', 'ok')",
                     -1, &st, nullptr);
  for (int i = 0; i < kLignesClient; ++i) {
    const bool ouverte = i < kOuvertesClient;
    // Open lines first on the products the list shows first, over users U1 to U5.
    const int p = ouverte ? i % 200 + 1 : int(alea() % kProduitsPoste) + 1;
    const QByteArray id = QByteArray::number(p);
    const double q = double(alea() % 5 + 1);
    sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 2, q);
    sqlite3_bind_double(st, 3, q * 150);
    sqlite3_bind_text(st, 4, ouverte ? "3" : "0", -1, SQLITE_STATIC);
    const QByteArray u = ouverte ? QByteArray("U") + QByteArray::number(i % 5 + 1) : QByteArray("F") + id;
    sqlite3_bind_text(st, 5, u.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

int servir(QApplication& app) {
  PreferencesStore::instance().ouvrir();
  remplirPosteServeur(baseMigreeBench());
  return executerMesureBench(
      app,
      [](int&) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
        std::printf("PRET %d %s\n", serverApi::port(), qPrintable(appairageReseauLocal::code()));
        std::fflush(stdout);
        // Serves until the client kills it.
        co_await QCoro::sleepFor(std::chrono::hours(1));
      },
      QStringLiteral("poste serveur"));
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  if (argc > 1 && qstrcmp(argv[1], "--serveur") == 0) return servir(app);

  QProcess serveur;
  serveur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  serveur.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serveur")});
  serveur.waitForStarted();
  QByteArray ligne;
  while (!ligne.startsWith("PRET") && serveur.waitForReadyRead(120000)) ligne = serveur.readLine().trimmed();
  if (!ligne.startsWith("PRET")) {
    std::fprintf(stderr, "Le poste serveur n'a pas démarré\n");
    return 2;
  }
  const QString adresse =
      QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(ligne.split(' ').value(1));
  const QString codeAppairage = QString::fromLatin1(ligne.split(' ').value(2));

  auto& prefs = PreferencesStore::instance();
  prefs.ouvrir();
  for (const auto& [cle, valeur] : {std::pair{"idm", "M1"}, {"idsuc", "S1"}, {"id", "U1"}, {"nom", "Bench"}})
    prefs.setString(QLatin1String(cle), QLatin1String(valeur));
  prefs.setString(QStringLiteral("server_url"), adresse);
  remplirClient(baseMigreeBench());

  const int code = executerMesureBench(
      app,
      [codeAppairage](int& code) -> QCoro::Task<> {
        co_await DatabaseService::instance().init();
        appairerBench(PreferencesStore::instance().texte(QStringLiteral("server_url")), codeAppairage);
        QPointer<VentesClientScreen> e = new VentesClientScreen;
        e->resize(1000, 700);
        e->show();
        while (e && !e->initialise()) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        std::vector<double> lecture, transfert, touche, tuile;
        // The serving terminal's answer alone: its query, its JSON and the loopback transfer.
        const QString adresse = PreferencesStore::instance().texte(QStringLiteral("server_url"));
        for (int i = 0; i < kToursClient; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          const ReponseServeur r =
              co_await reseauLocalClient::get(adresse, reseauLocalClient::routeProduits("M1", "S1"));
          transfert.push_back(msDepuisBench(t0));
          if (!r.ok()) co_return;
        }
        for (int i = 0; i < kToursClient && e; ++i) {
          const auto t0 = std::chrono::steady_clock::now();
          co_await e->chargerProduitsDuServeur();
          lecture.push_back(msDepuisBench(t0));
        }
        if (!e || e->nombreProduits() != kProduitsPoste) {
          std::fprintf(stderr, "Liste incomplète : %lld produits\n",
                       e ? static_cast<long long>(e->nombreProduits()) : -1LL);
          co_return;
        }
        auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("rechercheVentesClient"));
        const QString saisie = QStringLiteral("produit numéro 0012");
        for (int tour = 0; tour < 3; ++tour) {
          for (int n = 1; n <= saisie.size(); ++n) {
            const auto t0 = std::chrono::steady_clock::now();
            recherche->setText(saisie.left(n));
            touche.push_back(msDepuisBench(t0));
          }
          const auto t0 = std::chrono::steady_clock::now();
          recherche->clear();
          touche.push_back(msDepuisBench(t0));
        }
        const QList<int> visibles = e->lignesFiltrees().mid(0, VentesClientScreen::kTuilesParLot);
        for (int tour = 0; tour < 20; ++tour)
          for (int index : visibles) {
            const qint64 id = e->produitA(index).value(QStringLiteral("id")).toLongLong();
            const auto t0 = std::chrono::steady_clock::now();
            e->lireMontantEtNombreVentes(id);
            tuile.push_back(msDepuisBench(t0));
          }
        const double ml = medianeBench(lecture), mt = medianeBench(touche), mq = medianeBench(tuile);
        std::printf(
            "Lecture des %d produits (transfert, analyse, liste et tuiles) : médiane %.1f ms, max %.1f ms, "
            "objectif < 300 ms\n",
            int(e->nombreProduits()), ml, *std::max_element(lecture.begin(), lecture.end()));
        std::printf("  dont la réponse du poste serveur seule (requête, JSON, transfert) : médiane %.1f ms\n",
                    medianeBench(transfert));
        std::printf("Frappe dans la recherche : médiane %.2f ms, max %.2f ms, objectif < 16 ms\n", mt,
                    *std::max_element(touche.begin(), touche.end()));
        std::printf(
            "Figures d'une tuile visible (%d lignes de vente) : médiane %.3f ms, max %.3f ms, "
            "objectif < 1 ms\n",
            kLignesClient, mq, *std::max_element(tuile.begin(), tuile.end()));
        delete e.data();
        code = 0;
        horsObjectifBench(ml >= 300, "lecture des produits du poste serveur", 300, code);
        horsObjectifBench(mt >= 16, "frappe dans la recherche", 16, code);
        horsObjectifBench(mq >= 1, "figures d'une tuile", 1, code);
      },
      QStringLiteral("bench_ventes_client"));
  serveur.kill();
  serveur.waitForFinished();
  return code;
}
