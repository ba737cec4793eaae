// The school register on the local network with 5,100 pupils. Goals: the worst search keystroke of the
// serving post's register, list redrawn (under 100 ms), beside the same LIKE over eleven columns in bare
// SQLite; and a client post's whole list read over loopback from the serving post's routes and shown
// (under 1 s), beside the bare read of the same rows; and the recovery report of a catalogue fee for a
// class of 100 pupils among 300,000 sale lines, gathered and laid out (under 2 s), beside its bare sums;
// then an import of 5,000 pupils from the stand-in server on loopback, the window repainting (under 15 s).
//   ./build-bench/bench/bench_registre_reseau
#include <sqlite3.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <string>

#include "appairage_bench.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/ecole/documents_registre_reseau.h"
#include "secteurs/ecole/registre_local_service.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/server_api.h"

namespace {
// The two groups of pupils, 5,000 for the search and 100 for the recovery class, share branch S1,
// so its lists hold 5,100 lines.
constexpr int kElevesRR = 5000;
constexpr int kRecouvrementRR = 100;
constexpr int kVentesRR = 300000;
constexpr int kImportRR = 5000;

// A prefix and a number, without the std::string additions GCC 12 mistakes for overlapping copies.
std::string avecRR(const char* prefixe, long long n) {
  // snprintf cuts what exceeds the buffer and still ends it with a zero. The longest prefix
  // passed, the start of the INSERT for the recovery class, takes about 120 characters, so there
  // is room; a prefix near 256 would lose its number without notice.
  char tampon[256];
  std::snprintf(tampon, sizeof tampon, "%s%lld", prefixe, n);
  return tampon;
}

// Fills branch S1 in three parts that share keys: the pupils searched, the REC pupils of class CR,
// and the sales whose barcode names a REC pupil. recouvrement() in mesurerToutRR asks for the same
// OR, SR, CR, UNI and 2026-2027, so the values have to change in both places.
void remplirRR(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  const char* noms[] = {"Kabongo", "Mwamba", "Ilunga", "Tshisekedi", "Kasongo", "Mbuyi", "Lukusa", "Ngoy"};
  sqlite3_stmt* e = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO apprenants (nom, postnom, prenom, sexe, code, classe, section, optiona, "
                     "tel_mere, tel_pere, tutaire, tel_tutaire, tot_frais, idm, id_suc, status) VALUES "
                     "(?, ?, 'Esther', ?, ?, ?, 'SEC', 'OPT', '0991234567', '0821234567', 'Mbuyi', ?, 300, "
                     "'M1', 'S1', '0')",
                     -1, &e, nullptr);
  for (int i = 0; i < kElevesRR; ++i) {
    // Pupil 7 becomes Mwamba7, code 260101000007, class 2A (1 + 7 % 6) and phone 0812000007. The
    // eight family names come round in turn, so Kabongo is found on 625 pupils.
    const std::string postnom = avecRR("Mwamba", i), code = avecRR("26010", 1000000 + i),
                      classe = avecRR("", 1 + i % 6).append("A"), tel = avecRR("081", 2000000 + i);
    sqlite3_bind_text(e, 1, noms[i % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(e, 2, postnom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 3, i % 2 ? "F" : "M", -1, SQLITE_STATIC);
    sqlite3_bind_text(e, 4, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 5, classe.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(e, 6, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(e);
    sqlite3_reset(e);
  }
  sqlite3_finalize(e);
  // The recovery class: 100 pupils, among 300,000 sale lines of which their fee payments are a few.
  exec(db,
       "INSERT INTO fraisAutres (code, nom, montant, devise, idm, id_suc, status) VALUES "
       "('UNI','Uniforme',50,'USD','M1','S1',0)");
  for (int i = 0; i < kRecouvrementRR; ++i) {
    // The text is pasted together from literals and an integer, so nothing needs quoting: for 7 it
    // gives 'Rec7' as nom and 'REC7' as code.
    std::string sql = avecRR(
        "INSERT INTO apprenants (nom, postnom, prenom, sexe, code, classe, section, optiona, "
        "idm, id_suc, status) VALUES ('Rec",
        i);
    sql.append(avecRR("', 'P', 'E', 'F', 'REC", i)).append("', 'CR', 'SR', 'OR', 'M1', 'S1', '0')");
    exec(db, sql.c_str());
  }
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO ventes (iu, facture, produit, id_produit, id_categorie, barcode, pv, tot_pv, qte, "
      "operation, nature, idm, id_suc, status) VALUES (?, ?, 'P', ?, ?, ?, 5, 5, 1, '2026-2027', "
      "'VENTE', 'M1', 'S1', 0)",
      -1, &v, nullptr);
  for (int i = 0; i < kVentesRR; ++i) {
    const std::string iu = avecRR("V", i);
    const bool frais = i % 1000 == 0;
    const std::string code = frais ? avecRR("REC", (i / 1000) % kRecouvrementRR) : avecRR("B", i % 5000);
    sqlite3_bind_text(v, 1, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 2, iu.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(v, 3, frais ? "UNI" : "PROD", -1, SQLITE_STATIC);
    sqlite3_bind_text(v, 4, frais ? "UNI" : "PROD", -1, SQLITE_STATIC);
    sqlite3_bind_text(v, 5, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(v);
    sqlite3_reset(v);
  }
  sqlite3_finalize(v);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// One bare sum per pupil, as a report asking pupil by pupil would.
double sommesNuesRR(const QString& chemin) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT barcode, SUM(pv) FROM ventes WHERE status = 0 AND id_categorie = 'UNI' AND "
                     "operation = '2026-2027' GROUP BY barcode",
                     -1, &st, nullptr);
  // Started after the preparation, so the time is that of the stepping; the empty loop is enough,
  // because SQLite computes a row's sum before it hands the row over.
  const auto t0 = std::chrono::steady_clock::now();
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}

// The same search in bare SQLite, prepared once, each text timed; gives the slowest.
double rechercheNueRR(const QString& chemin, const QStringList& textes) {
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  // ?3 is one numbered parameter used eleven times, so a single bind feeds every LIKE. A pattern
  // that opens with % can't be looked up in an ordinary index, and the rows of the branch are
  // tested one by one.
  sqlite3_prepare_v2(
      db,
      "SELECT * FROM apprenants WHERE idm = ?1 AND id_suc = ?2 AND status = 0 AND (sexe LIKE ?3 OR "
      "postnom LIKE ?3 OR prenom LIKE ?3 OR code LIKE ?3 OR tel_mere LIKE ?3 OR tel_pere LIKE ?3 "
      "OR nom LIKE ?3 OR tel_tutaire LIKE ?3 OR section LIKE ?3 OR classe LIKE ?3 OR optiona LIKE ?3)",
      -1, &st, nullptr);
  double pire = 0;
  // The first round warms the cache and the second is the one kept.
  for (int tour = 0; tour < 2; ++tour)
    for (const QString& t : textes) {
      // Kab becomes %Kab%; an empty text becomes %%, which matches any column that isn't NULL and
      // so lists the whole branch.
      std::string motif = t.toStdString();
      motif.insert(0, 1, '%');
      motif.push_back('%');
      const auto t0 = std::chrono::steady_clock::now();
      sqlite3_bind_text(st, 1, "M1", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, "S1", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, motif.c_str(), -1, SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        // Reads each column as text, so that the floor includes fetching the values and not just
        // finding the rows.
        for (int c = 0; c < sqlite3_column_count(st); ++c) sqlite3_column_text(st, c);
      }
      sqlite3_reset(st);
      if (tour == 1) pire = std::max(pire, msDepuisBench(t0));
    }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return pire;
}

// The firm's pupils of another branch, waiting on the stand-in server for an import.
void deposerRR(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // One transaction for the 5,000 inserts; without it each insert would be committed separately.
    b.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kImportRR; ++i)
      b.insert(QStringLiteral("ecole_apprenants"),
               {{QStringLiteral("nom"), QStringLiteral("Import%1").arg(i)},
                {QStringLiteral("postnom"), QStringLiteral("P")},
                {QStringLiteral("prenom"), QStringLiteral("E")},
                {QStringLiteral("code"), QStringLiteral("IMP%1").arg(i)},
                {QStringLiteral("iu"), QStringLiteral("APP%1").arg(i)},
                {QStringLiteral("idm"), QStringLiteral("M1")},
                {QStringLiteral("id_suc"), QStringLiteral("S2")},
                {QStringLiteral("status"), QStringLiteral("0")}});
    b.execute(QStringLiteral("COMMIT"));
  });
}

// The same 5,000 pupils written in bare SQLite in one transaction: the writing alone.
double importNuRR(const QString& chemin) {
  // Writes under S9, a branch used nowhere else here, with the code serving as iu too. The timer
  // spans BEGIN to COMMIT, so the cost of the commit is in the floor, and the preparation is not.
  sqlite3* db = nullptr;
  sqlite3_open(chemin.toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO apprenants (nom, postnom, prenom, code, iu, idm, id_suc, status) VALUES "
                     "(?, 'P', 'E', ?, ?, 'M1', 'S9', '0')",
                     -1, &st, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  exec(db, "BEGIN");
  for (int i = 0; i < kImportRR; ++i) {
    const std::string nom = avecRR("Nu", i), code = avecRR("NU", i);
    sqlite3_bind_text(st, 1, nom.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  exec(db, "COMMIT");
  const double ms = msDepuisBench(t0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}

QCoro::Task<> mesurerToutRR(int& code, QString chemin) {
  co_await DatabaseService::instance().init();
  // The name is typed and then erased letter by letter. Two neighbours are never equal, which
  // matters because QLineEdit emits textChanged just when the text differs.
  const QStringList frappes{"K",      "Ka",    "Kab",  "Kabo", "Kabon", "Kabong", "Kabongo",
                            "Kabong", "Kabon", "Kabo", "Kab",  "Ka",    "K",      ""};
  auto* serveur = new ApprenantsServeurScreen;
  serveur->resize(900, 700);
  serveur->show();
  co_await attendreTantQueVit(serveur, std::chrono::milliseconds(50));
  // Found by object name, which therefore has to stay the same here and in the screen.
  auto* recherche = serveur->findChild<QLineEdit*>(QStringLiteral("rechercheApprenantsReseau"));
  double pire = 0;
  int lignesPire = 0;
  for (const QString& t : frappes) {
    const auto t0 = std::chrono::steady_clock::now();
    // setText() emits its signal before returning and repaint() paints at once, so work connected
    // directly to the field and the redraw both fall between the two clock readings.
    recherche->setText(t);
    serveur->repaint();
    const double ms = msDepuisBench(t0);
    if (ms > pire) {
      pire = ms;
      lignesPire = int(serveur->rows().size());
    }
  }
  const double pireNu = rechercheNueRR(chemin, frappes);
  delete serveur;

  // The routes are registered before the server starts. Port 0 asks the system for a free port, so
  // the address can be stored and paired once port() can tell which one was given.
  routesRegistreReseau::enregistrer();
  serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
  PreferencesStore::instance().setString(QStringLiteral("server_url"),
                                         QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
  appairerBench(QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port()));
  auto* client = new ApprenantsClientScreen;
  client->resize(900, 700);
  client->show();
  // Its first list, which also warms the connection and the pages.
  while (client->rows().size() < kElevesRR) co_await attendreTantQueVit(client, std::chrono::milliseconds(1));
  // This second reading is the timed one. rows() is counted before the client is deleted, and the
  // final verdict asks for 5,100 lines, more than the 5,000 the waiting loop above is content
  // with.
  const auto t0 = std::chrono::steady_clock::now();
  co_await client->rafraichirDonnees();
  client->repaint();
  const double liste = msDepuisBench(t0);
  const int recues = int(client->rows().size());
  delete client;
  serverApi::stopServer();
  const double listeNue = rechercheNueRR(chemin, {QString()});

  auto t2 = std::chrono::steady_clock::now();
  const registreLocal::Recouvrement rec = registreLocal::recouvrement(
      QStringLiteral("M1"), QStringLiteral("S1"), QStringLiteral("OR"), QStringLiteral("SR"),
      QStringLiteral("CR"), QStringLiteral("0"), QStringLiteral("UNI"), QStringLiteral("2026-2027"));
  documentsRegistreReseau::EnteteClasse entete;
  const QByteArray pdf =
      documentsRegistreReseau::recouvrementPdf(rec.eleves, entete, QDateTime::currentDateTime());
  const double recouvrement = msDepuisBench(t2);
  const double sommesNues = sommesNuesRR(chemin);

  // The import into another branch: 5,000 pupils merged one by one, the window repainting between them.
  PreferencesStore::instance().setString(QStringLiteral("idsuc"), QStringLiteral("S2"));
  auto* importeur = new ApprenantsServeurScreen;
  importeur->resize(900, 700);
  importeur->show();
  co_await attendreTantQueVit(importeur, std::chrono::milliseconds(20));
  auto t3 = std::chrono::steady_clock::now();
  co_await importeur->recevoirApprenants();
  const double import = msDepuisBench(t3);
  const int importes = int(importeur->rows().size());
  delete importeur;
  // Run after importes has been read, since it adds 5,000 more pupils to the same table.
  const double importNu = importNuRR(chemin);

  std::printf("Registre en réseau local : %d apprenants\n", kElevesRR + kRecouvrementRR);
  std::printf("%-52s %9.2f ms   but <   100 ms  %s (%d lignes)\n",
              "pire frappe de la recherche du poste serveur", pire, pire < 100 ? "OK" : "MANQUÉ", lignesPire);
  std::printf("%-52s %9.2f ms\n", "  la même recherche en SQLite nu", pireNu);
  std::printf("%-52s %9.2f ms   but <  1000 ms  %s (%d lignes)\n", "liste du poste client en boucle locale",
              liste, liste < 1000 ? "OK" : "MANQUÉ", recues);
  std::printf("%-52s %9.2f ms\n", "  les mêmes lignes lues en SQLite nu", listeNue);
  std::printf("%-52s %9.2f ms   but <  2000 ms  %s (%lld lignes, %d octets)\n",
              "recouvrement d'un frais, 100 apprenants, 300 000 ventes", recouvrement,
              recouvrement < 2000 ? "OK" : "MANQUÉ", static_cast<long long>(rec.eleves.size()),
              int(pdf.size()));
  std::printf("%-52s %9.2f ms\n", "  les sommes de la classe en SQLite nu", sommesNues);
  std::printf("%-52s %9.2f ms   but < 15000 ms  %s (%d apprenants)\n",
              "import de 5 000 apprenants du serveur", import, import < 15000 ? "OK" : "MANQUÉ", importes);
  std::printf("%-52s %9.2f ms\n", "  les mêmes lignes écrites en SQLite nu", importNu);
  // Four times and three counts decide the exit code; the bare figures are printed for comparison
  // and judge nothing.
  code = import < 15000 && importes == kImportRR && pire < 100 && liste < 1000 &&
                 recues == kElevesRR + kRecouvrementRR && recouvrement < 2000 &&
                 rec.eleves.size() == kRecouvrementRR
             ? 0
             : 1;
}

QCoro::Task<> mesurerRR(int& code, QString chemin) {
  try {
    // mesurerToutRR writes code in its last statement, so after an exception the value set by the
    // caller stands.
    co_await mesurerToutRR(code, chemin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Échec : %s\n", e.what());
  }
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  plateformeBench(PlateformeBench::Offscreen);
  QApplication app(argc, argv);
  // The windows are deleted one after another between the phases, which Qt must not take as the
  // end of the application.
  app.setQuitOnLastWindowClosed(false);
  DonneesServeurBench banc(
      {{"idm", "M1"}, {"idsuc", "S1"}, {"annee", "2026-2027"}, {"auto_sync_active", "non"}}, true);
  // Placed on the server of banc, which lives until main returns and so outlasts the measure.
  deposerRR(banc.serveur);
  const QString chemin = baseMigreeSansIndexBench();
  remplirRR(chemin);
  return executerMesureBench(
      app, [chemin](int& code) { return mesurerRR(code, chemin); }, QStringLiteral("bench_registre_reseau"));
}
