#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "support/semis_essai.h"

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testPointDeControle {
namespace {
// The disk syncs SQLite asks for on one test's database: of the file itself (only a checkpoint
// syncs it in WAL mode) and of its journal, on the UI thread or on another.
struct Syncs {
  std::mutex mutex;
  std::condition_variable vu;
  std::string base;  // empty: nothing watched
  int baseInterface = 0, journalInterface = 0, baseAilleurs = 0;
  // The checkpoint (its sync of the file) that the last sync of the journal on another thread
  // followed: the restart of the journal after it.
  int journalAilleursApres = 0;
};

Syncs& syncs() {
  static Syncs s;
  return s;
}

int compter(int (*reelle)(int), int fd) {
  const int rc = reelle(fd);
  Syncs& s = syncs();
  {
    const std::lock_guard verrou(s.mutex);
    if (s.base.empty()) return rc;
  }
  char lien[64], cible[1024];
  std::snprintf(lien, sizeof lien, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(lien, cible, sizeof cible);
  if (n <= 0) return rc;
  const std::string_view fichier(cible, size_t(n));
  {
    const std::lock_guard verrou(s.mutex);
    const bool interface = syscall(SYS_gettid) == getpid();
    if (fichier == s.base)
      ++(interface ? s.baseInterface : s.baseAilleurs);
    else if (fichier == s.base + "-wal")
      interface ? void(++s.journalInterface) : void(s.journalAilleursApres = s.baseAilleurs);
  }
  s.vu.notify_all();
  return rc;
}

using Sync = int (*)(int);
Sync syncReelle(const char* nom) { return reinterpret_cast<Sync>(dlsym(RTLD_NEXT, nom)); }

void observer(const QString& chemin) {
  Syncs& s = syncs();
  const std::lock_guard verrou(s.mutex);
  s.base = QFile::encodeName(chemin).toStdString();
  s.baseInterface = s.journalInterface = s.baseAilleurs = s.journalAilleursApres = 0;
}

void cesser() {
  const std::lock_guard verrou(syncs().mutex);
  syncs().base.clear();
}

// Until `n` checkpoints were completed by another thread, and the journal restarted after the n-th
// when `redemarre`; false when none came within a minute.
bool attendreCheckpoints(int n, bool redemarre = false) {
  Syncs& s = syncs();
  std::unique_lock verrou(s.mutex);
  return s.vu.wait_for(verrou, std::chrono::minutes(1),
                       [&] { return s.baseAilleurs >= n && (!redemarre || s.journalAilleursApres >= n); });
}

// One commit of about 1 220 pages: past SQLite's threshold of 1 000.
void ecrireUnGrosCommit(ConnexionSqlite& c, const QString& nom) {
  c.execute(QStringLiteral("INSERT INTO t (nom, a) VALUES (?, zeroblob(5000000))"), {nom});
}

void ouvrirAvecJournal(ConnexionSqlite& c, const QString& chemin) {
  c.ouvrir(chemin);
  semis(c).execute(QStringLiteral("CREATE TABLE t (nom TEXT, a BLOB)"));
  // The journal exists from here: its first header is synced before the test watches.
  c.execute(QStringLiteral("INSERT INTO t (nom, a) VALUES ('petite', zeroblob(100))"));
}
}  // namespace
}  // namespace testPointDeControle

// SQLite's calls reach these before the C library's.
extern "C" int fdatasync(int fd) {
  static const testPointDeControle::Sync reelle = testPointDeControle::syncReelle("fdatasync");
  return testPointDeControle::compter(reelle, fd);
}
extern "C" int fsync(int fd) {
  static const testPointDeControle::Sync reelle = testPointDeControle::syncReelle("fsync");
  return testPointDeControle::compter(reelle, fd);
}

namespace {
using namespace testPointDeControle;

// The UI thread's commit that leaves the journal past the threshold syncs nothing for a checkpoint:
// another thread makes it, and keeps making it while the UI thread writes alone (the file holds each
// round), also once the process stopped those threads and a commit asks again. That thread also
// begins the journal again: the UI thread never syncs its new header.
TEST(PointDeControleTest, LeCommitDeLInterfaceLaisseSonCheckpointAUnAutreFil) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("t.db"));
  ConnexionSqlite c;
  ouvrirAvecJournal(c, chemin);
  observer(chemin);
  for (int tour = 1; tour <= 4; ++tour) {
    if (tour == 3) ConnexionSqlite::arreterPointsDeControle();
    ecrireUnGrosCommit(c, QStringLiteral("tour %1").arg(tour));
    {
      const std::lock_guard verrou(syncs().mutex);
      EXPECT_EQ(syncs().baseInterface, 0) << "tour " << tour;
      EXPECT_EQ(syncs().journalInterface, 0) << "tour " << tour;
    }
    ASSERT_TRUE(attendreCheckpoints(tour, true)) << "pas de point de contrôle au tour " << tour;
    EXPECT_GE(QFileInfo(chemin).size(), qint64(tour) * 5000000) << "tour " << tour;
  }
  cesser();
  c.fermer();
  ConnexionSqlite apres;
  apres.ouvrir(chemin);
  EXPECT_EQ(apres.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM t"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            5);
}

// Another thread's writer (the local network's) checkpoints in its own commit, and begins the journal
// again there: the cashier's next sale syncs nothing. Its own commit's notice of tables stays whole.
TEST(PointDeControleTest, LeCheckpointDUnAutreFilRecommenceLeJournalLaMeme) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("t.db"));
  ConnexionSqlite c;
  ouvrirAvecJournal(c, chemin);
  observer(chemin);
  for (int tour = 1; tour <= 2; ++tour) {
    QStringList notees;
    std::thread([&] {
      ConnexionSqlite reseau;
      reseau.ouvrir(chemin);
      reseau.setSurEcritures([&](const QStringList& tables) { notees = tables; });
      ecrireUnGrosCommit(reseau, QStringLiteral("poste %1").arg(tour));
    }).join();
    EXPECT_EQ(notees, QStringList{QStringLiteral("t")}) << "tour " << tour;
    {
      const std::lock_guard verrou(syncs().mutex);
      EXPECT_GE(syncs().baseAilleurs, tour) << "tour " << tour;
      EXPECT_EQ(syncs().journalAilleursApres, syncs().baseAilleurs) << "tour " << tour;
    }
    c.execute(QStringLiteral("INSERT INTO t (nom) VALUES ('caisse')"));
    const std::lock_guard verrou(syncs().mutex);
    EXPECT_EQ(syncs().journalInterface, 0) << "tour " << tour;
    EXPECT_EQ(syncs().baseInterface, 0) << "tour " << tour;
  }
  cesser();
  EXPECT_EQ(
      c.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM t")).first().value(QStringLiteral("n")).toInt(),
      5);
  EXPECT_EQ(c.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
}

// A file copied over the database once its checkpoints went to the other thread: the next write is
// refused, and neither connection folds the old journal into the new file.
TEST(PointDeControleTest, FichierCopieParDessusApresUnCheckpointAilleurs) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("t.db"));
  const QString autre = d.filePath(QStringLiteral("autre.db"));
  {
    ConnexionSqlite a;
    a.ouvrir(autre);
    semis(a).execute(QStringLiteral("CREATE TABLE t (nom TEXT, a BLOB)"));
    a.execute(QStringLiteral("INSERT INTO t (nom) VALUES ('nouvelle')"));
  }
  ConnexionSqlite c;
  ouvrirAvecJournal(c, chemin);
  observer(chemin);
  ecrireUnGrosCommit(c, QStringLiteral("ancienne"));
  // The journal begun again too: the writes below stay under the threshold, so no checkpoint runs
  // while the file is copied (one that did would write the old pages into the new file).
  ASSERT_TRUE(attendreCheckpoints(1, true));
  cesser();
  // Frames the file does not hold yet.
  for (int i = 0; i < 20; ++i) c.execute(QStringLiteral("INSERT INTO t (nom) VALUES ('journal')"));
  {
    QFile source(autre), cible(chemin);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cible.open(QIODevice::ReadWrite | QIODevice::Truncate));  // the same inode
    ASSERT_GT(cible.write(source.readAll()), 0);
  }
  EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO t (nom) VALUES ('refusée')")), ErreurMeruva);
  c.fermer();
  ConnexionSqlite apres;
  apres.ouvrir(chemin);
  EXPECT_EQ(apres.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
  QStringList noms;
  for (const Row& r : apres.rawQuery(QStringLiteral("SELECT nom FROM t")))
    noms << r.value(QStringLiteral("nom")).toString();
  EXPECT_EQ(noms, QStringList{QStringLiteral("nouvelle")});
}
}  // namespace
#endif
