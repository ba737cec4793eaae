// The co-operative's member register on 100,000 members. Goals: a page under 50 ms, a three-letter
// search under 300 ms, 1,200 up-to-date photos checked under 5 s, and the photo export holding one
// batch at a time (its peak memory growth under four batches' size; the stand-in server runs in a
// child process so that only the client is measured).
//   ./build-bench/bench/bench_cooperative
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/cooperative/echange_membres.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/photos_membres.h"
#include "serveur_essai/serveur_essai.h"
#include "sql_nu_bench.h"

namespace {
constexpr int kMembresCB = 100000;
constexpr int kPhotosCB = 1200;
// In bytes, and a multiple of four because the photos are filled by 32-bit words.
constexpr int kTaillePhotoCB = 100 * 1024;

// The fill takes them in turn with i % 20 and appends the row number, as in Tshala1. Only Kabila
// contains "abi", so the search must find 5,000 of the 100,000 members.
const char* const kNomsCB[] = {"Kabila",   "Tshala", "Mwamba",  "Ilunga",  "Kasongo", "Mbuyi",   "Ngalula",
                               "Lukusa",   "Kalala", "Mukendi", "Banza",   "Nkulu",   "Kapinga", "Mulumba",
                               "Tshibola", "Kazadi", "Ngoy",    "Mutombo", "Kanku",   "Lumbala"};

// Needs the members' table to exist already, and a connection with a transaction open, which the
// COMMIT ends.
void remplirCB(const QString& chemin) {
  sqlite3* db = ouvrirPourRemplir(chemin.toUtf8().constData());
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO membres_epargne (nom, postnom, prenom, civilite, telephone, type_membre, "
                     "numero_piece, date_entree, idm, id_suc, iu, status, image_name) VALUES (?, 'Mwamba', "
                     "'Jean', 'Mr.', ?, 'Effectif', ?, '2026-01-02', 'M1', 'S1', ?, '0', ?)",
                     -1, &st, nullptr);
  for (int i = 0; i < kMembresCB; ++i) {
    const QByteArray nom = QByteArray(kNomsCB[i % 20]) + QByteArray::number(i);
    const QByteArray tel = "0990" + QByteArray::number(1000000 + i);
    const QByteArray piece = "PX" + QByteArray::number(500000 + i);
    // The added numbers keep a constant width, so identifiers are unique and equally long: member
    // 5 gets 2701011200100005.
    const QByteArray iu = "2701011200" + QByteArray::number(100000 + i);
    const QByteArray photo = "p" + QByteArray::number(i) + ".jpg";
    sqlite3_bind_text(st, 1, nom.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, tel.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, piece.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, iu.constData(), -1, SQLITE_TRANSIENT);
    // The first 1,200 members name the files that photosCB writes, p0.jpg to p1199.jpg. The null
    // has to be bound explicitly: a reset keeps earlier bindings, and every later member would
    // otherwise carry p1199.jpg.
    if (i < kPhotosCB)
      sqlite3_bind_text(st, 5, photo.constData(), -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(st, 5);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// Photos that do not compress: the archives are as large as the files.
void photosCB(const QString& dossier) {
  QByteArray octets(kTaillePhotoCB, Qt::Uninitialized);
  for (int i = 0; i < kPhotosCB; ++i) {
    // The buffer starts uninitialized and is refilled for each photo with 25,600 random words, so
    // no two files are alike.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(octets.data()), octets.size() / 4);
    QFile f(dossier + QStringLiteral("/p%1.jpg").arg(i));
    if (f.open(QIODevice::WriteOnly)) f.write(octets);
  }
}

// Reads one counter of this process, in kB: for "VmRSS:", a line such as "VmRSS:   12345 kB" gives
// 12345. Returns -1 when the file cannot be opened or has no such line.
long kioProcCB(const char* cle) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith(cle)) return l.mid(int(qstrlen(cle))).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The peak resident size starts again from the current one.
void remettrePicCB() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  // Writing 5 asks Linux to reset the peak. Without it, the peak could be one reached during the
  // fill or the searches, and the export would be charged for it.
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Times the pages and the search, then the export, then the import. The last two depend on each
// other: the export puts the photos on the server, so the import should find all of them up to
// date and download none.
QCoro::Task<> mesurerCB(int& code) {
  auto t0 = std::chrono::steady_clock::now();
  const MembresService::Page premiere = co_await MembresService::refreshMembres(1);
  const double page1 = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  // The first page also tells how many there are. At 20 lines a page, 100,000 members make 5,000
  // full pages, which is why the verdict expects exactly 20 lines on the last one.
  const MembresService::Page derniere = co_await MembresService::refreshMembres(premiere.pages);
  const double pageN = msDepuisBench(t0);
  t0 = std::chrono::steady_clock::now();
  const Rows trouves = MembresService::searchMembres(QStringLiteral("abi"));
  const double recherche = msDepuisBench(t0);
  double rechercheNue = 0;
  {
    sqlite3* nu = nullptr;
    sqlite3_open_v2(chemins::cheminBase().toUtf8().constData(), &nu, SQLITE_OPEN_READONLY, nullptr);
    // The eight values follow the order of the placeholders: the two identifiers, then the same
    // pattern once for each of the six searched columns.
    rechercheNue =
        nuSqlBench(nu,
                   "SELECT * FROM membres_epargne WHERE idm=? AND id_suc=? AND status='0' AND (nom "
                   "LIKE ? OR postnom LIKE ? OR prenom LIKE ? OR telephone LIKE ? OR numero_piece "
                   "LIKE ? OR iu LIKE ?) ORDER BY id DESC",
                   {"M1", "S1", "%abi%", "%abi%", "%abi%", "%abi%", "%abi%", "%abi%"});
    sqlite3_close(nu);
  }

  // The peak is reset before the current size is read, and both come just before the export, so
  // their difference is the export's own growth.
  remettrePicCB();
  const long avant = kioProcCB("VmRSS:");
  t0 = std::chrono::steady_clock::now();
  const int exportees = co_await echange_membres::exportImagesToServer();
  const double exportMs = msDepuisBench(t0);
  // Peak less starting size, from kB to MB: 250,000 against 200,000 gives 48.8.
  const double pic = (kioProcCB("VmHWM:") - avant) / 1024.0;
  const double lot = echange_membres::kLotExport * double(kTaillePhotoCB) / (1024 * 1024);
  // All the photos together, about 117.2 MB: what a client holding the whole export would need for
  // the files alone.
  const double tout = kPhotosCB * double(kTaillePhotoCB) / (1024 * 1024);

  t0 = std::chrono::steady_clock::now();
  const int telechargees = co_await echange_membres::importImagesFromServer();
  const double importMs = msDepuisBench(t0);

  const bool pageOk = page1 < 50 && pageN < 50;
  // One batch is held as its files' bytes, the packed archive and libzip's own copy: about three
  // times its size. Holding two batches, or the whole export, would pass four.
  const bool memoireOk = pic < 4 * lot;
  std::printf("Coopérative : %d membres, %d photos de %d Ko\n", kMembresCB, kPhotosCB, kTaillePhotoCB / 1024);
  std::printf("%-46s %9.2f ms   but <   50 ms  %s\n", "page 1 (compte et 20 lignes)", page1,
              page1 < 50 ? "OK" : "MANQUÉ");
  std::printf("%-46s %9.2f ms   but <   50 ms  %s (page %d)\n", "dernière page", pageN,
              pageN < 50 ? "OK" : "MANQUÉ", premiere.pages);
  std::printf("%-46s %9.2f ms   but <  300 ms  %s (%d trouvés, SQL nu %.2f ms)\n",
              "recherche de trois lettres", recherche, recherche < 300 ? "OK" : "MANQUÉ", int(trouves.size()),
              rechercheNue);
  std::printf("%-46s %9.2f ms   (%d photos)\n", "export des photos", exportMs, exportees);
  std::printf("%-46s %9.1f Mo   but < %.0f Mo (4 lots ; un lot %.1f Mo, tout %.1f Mo)  %s\n",
              "pic de mémoire de l'export", pic, 4 * lot, lot, tout, memoireOk ? "OK" : "MANQUÉ");
  std::printf("%-46s %9.2f ms   but < 5000 ms  %s (%d téléchargées)\n", "1 200 photos à jour vérifiées",
              importMs, importMs < 5000 && telechargees == 0 ? "OK" : "MANQUÉ", telechargees);
  // Speed is not enough: the last page must be full, every photo exported and none downloaded
  // again. An import that fetched files would be measuring something else than the check.
  code = pageOk && derniere.lignes.size() == 20 && recherche < 300 && memoireOk && exportees == kPhotosCB &&
                 importMs < 5000 && telechargees == 0
             ? 0
             : 1;
}
// The register makes its table when it opens; the rows go in past the service, as a fill.
QCoro::Task<> preparerEtMesurerCB(QString chemin, int& code) {
  // The first init creates the table, and the service is closed while the fill writes through its
  // own connection. The second init reopens the database on the filled rows. The path is taken by
  // value because the coroutine still needs it after suspending here.
  co_await DatabaseService::instance().init();
  DatabaseService::instance().close();
  remplirCB(chemin);
  photosCB(photos_membres::dossierPhotos());
  co_await DatabaseService::instance().init();
  co_await mesurerCB(code);
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  QCoreApplication app(argc, argv);
  // The stand-in server runs in a child process of this program: the export's peak memory is the
  // client's alone.
  if (argc == 3 && qstrcmp(argv[1], "--serveur") == 0) {
    ServeurEssai serveur(QString::fromLocal8Bit(argv[2]));
    serveur.demarrer();
    // The parent waits for this one line to learn the address. Standard output to a pipe is
    // buffered, so without the flush the line would stay here and the parent would give up after
    // 30 seconds.
    std::printf("%s\n", serveur.adresse().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
  }
  QTemporaryDir dossier;
  // Both folders are declared before the process, so they are destroyed after it, on the early
  // return too.
  QTemporaryDir dossierServeur;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  QProcess serveur;
  serveur.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--serveur"), dossierServeur.path()});
  if (!serveur.waitForReadyRead(30000)) return 2;
  // Set before any exchange takes place; the trim removes the line's end from the address.
  qputenv("MERUVA_SERVEUR", serveur.readLine().trimmed());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("auto_sync_active", "non");
  });
  // Comes before the measure, whose preparation writes the photos in the folder that
  // photos_membres gives.
  chemins::setDossierDocuments(QDir(dossier.path()).filePath(QStringLiteral("Documents")));
  const QString chemin = baseMigreeSansIndexBench();
  const int code = executerMesureBench(
      app, [chemin](int& c) { return preparerEtMesurerCB(chemin, c); }, QStringLiteral("bench_cooperative"));
  // The child stays in its event loop until it is killed. Waiting for its end lets its folder be
  // removed once nothing uses it.
  serveur.kill();
  serveur.waitForFinished();
  return code;
}
