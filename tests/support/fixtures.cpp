#include "support/fixtures.h"

#include <signal.h>

#include <cstdio>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include "core/avis_ecriture.h"
#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/journal.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/auto_sync_service.h"

void laisserPasserTempsReel(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

namespace {
struct CompteurEvenements : QObject {
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    // A ticking real timer (a spinner, the caret) and the painting it asks for queue nothing else.
    const QEvent::Type t = e->type();
    if (t != QEvent::Timer && t != QEvent::UpdateRequest && t != QEvent::Paint) ++n;
    return false;
  }
};
}  // namespace

void epuiserEvenements() {
  CompteurEvenements compteur;
  QCoreApplication::instance()->installEventFilter(&compteur);
  // One quiet round may be a dispatcher source with no event for us while another waits: two in a row.
  int calmes = 0;
  for (int tour = 0; tour < 200 && calmes < 2; ++tour) {
    const int avant = compteur.n;
    QCoreApplication::processEvents();
    calmes = compteur.n == avant ? calmes + 1 : 0;
  }
  QCoreApplication::instance()->removeEventFilter(&compteur);
}

void lancerEnfant(QProcess& enfant, const char* variable, const QString& valeur, const QString& filtre,
                  const QString& dossier, const QString& serveur) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(variable), valeur);
  env.insert(QStringLiteral("MERUVA_DONNEES"), dossier);
  if (!serveur.isEmpty()) env.insert(QStringLiteral("MERUVA_SERVEUR"), serveur);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  enfant.setProcessEnvironment(env);
  enfant.setStandardErrorFile(QProcess::nullDevice());
  enfant.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + filtre, QStringLiteral("--gtest_brief=1")});
}

Executor* ouvrirEnfant() {
  PreferencesStore::instance().ouvrir();
  Executor* db = attendre(DatabaseService::instance().init());
  std::printf("PRET\n");
  std::fflush(stdout);
  return db;
}

bool attendreEnfantPret(QProcess& enfant, int msMax) {
  bool pret = false;
  attendreQue(
      [&] {
        while (!pret && enfant.canReadLine()) pret = enfant.readLine().contains("PRET");
        return pret || enfant.state() == QProcess::NotRunning;
      },
      msMax);
  return pret;
}

bool tuerEnfantA(QProcess& enfant, const std::function<bool()>& etape, int ms) {
  attendreQue([&] { return enfant.state() == QProcess::NotRunning || etape(); }, 120000);
  // Killed some way into the step: how far is the point, and only a time says it.
  laisserPasserTempsReel(ms);
  if (enfant.state() == QProcess::NotRunning) return false;
  ::kill(pid_t(enfant.processId()), SIGKILL);
  return true;
}

int lignesEnfant(QProcess& enfant, const QByteArray& marque) {
  int n = 0;
  while (enfant.canReadLine()) n += enfant.readLine().startsWith(marque) ? 1 : 0;
  return n;
}

bool enfantTermine(QProcess& enfant, int msMax) {
  return enfant.state() == QProcess::NotRunning || enfant.waitForFinished(msMax);
}

bool attendreQue(const std::function<bool()>& condition, int msMax, std::source_location lieu) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > msMax) {
      if (msMax == kAttenteQueMs)
        std::fprintf(stderr, "attendreQue : condition fausse après %d ms (%s:%u)\n", msMax, lieu.file_name(),
                     unsigned(lieu.line()));
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

bool animationsArretees(const QObject* racine) {
  for (const QAbstractAnimation* a : racine->findChildren<QAbstractAnimation*>())
    if (a->state() == QAbstractAnimation::Running) return false;
  return true;
}

void avancerHorloge(qint64 ms) {
  horloge::avancer(ms);
  // Ends are queued, and a coroutine awaiting one resumes from a further queued call.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

bool expirerRequetes(qint64 ms) {
  if (!attendreQue([] { return serveurClientSuivi::requetesEnCours() > 0; })) return false;
  // Under load the client may give up before the stand-in has read the request it was to delay.
  if (!attendreQue([] { return !ServeurEssai::requeteQuiAttendAVenir(); })) return false;
  horloge::avancer(ms);
  return true;
}

// Server threads log too: the lines are guarded.
struct CaptureJournal::Lignes {
  mutable QMutex mutex;
  QStringList lignes;
};

CaptureJournal::CaptureJournal() : _lignes(std::make_shared<Lignes>()) {
  auto l = _lignes;
  _id = journal::observer([l](const QString& s) {
    QMutexLocker v(&l->mutex);
    l->lignes.append(s);
  });
}
CaptureJournal::~CaptureJournal() { journal::retirer(_id); }
QStringList CaptureJournal::lignes() const {
  QMutexLocker v(&_lignes->mutex);
  return _lignes->lignes;
}
bool CaptureJournal::contient(const QString& m) const { return compte(m) > 0; }
int CaptureJournal::compte(const QString& m) const {
  int n = 0;
  for (const auto& l : lignes()) n += l.contains(m) ? 1 : 0;
  return n;
}

void TestDonnees::SetUp() {
  ASSERT_TRUE(_dossier.isValid());
  DatabaseService::instance().close();
  qputenv("MERUVA_DONNEES", _dossier.path().toUtf8());
  horloge::reinitialiser();
  MigrationService::setFabriqueEtapes(nullptr);
  PreferencesStore::instance().ouvrir();
}

void TestDonnees::TearDown() {
  // A sync pass the test set off ends against its own database, not the next test's; the engine then
  // forgets it, and its write notices are dropped below.
  AutoSyncService& moteur = AutoSyncService::instance();
  if (!attendreQue([&moteur] { return !moteur.passeEnCours(); }, 3000))
    std::fprintf(stderr, "Passe de synchronisation encore en cours à la fin du test : abandonnée\n");
  moteur.reinitialiser();
  DatabaseService::instance().close();
  // The write notices of the next tests reach only the engines that tests start again.
  DatabaseService::instance().setNotifieurEcriture(nullptr);
  QObject::disconnect(&AvisEcriture::instance(), &AvisEcriture::ecriture, nullptr, nullptr);
  MigrationService::setFabriqueEtapes(nullptr);
  horloge::reinitialiser();
}

void TestDonnees::ouvrirBase() { attendre(DatabaseService::instance().init()); }

Executor* TestDonnees::ouvrirBaseAu(const QDateTime& moment) {
  ouvrirBasePrete();
  Executor* db = attendre(DatabaseService::instance().database());
  horloge::fixer(moment);
  return db;
}

void TestDonnees::ouvrirBasePrete() {
  static QTemporaryDir modele;
  static bool pret = false;
  const QString fichierModele = QDir(modele.path()).filePath(QStringLiteral("produits.db"));
  if (!pret) {
    // Migrate once, in a folder of its own, then copy the file for every test.
    const QByteArray ancien = qgetenv("MERUVA_DONNEES");
    qputenv("MERUVA_DONNEES", QDir(modele.path()).filePath(QStringLiteral("donnees")).toUtf8());
    PreferencesStore::instance().ouvrir();
    attendre(DatabaseService::instance().init());
    const QString source = DatabaseService::instance().cheminFichier();
    DatabaseService::instance().close();
    // Fold the WAL into the file so that one file holds the whole schema.
    {
      QFile::remove(fichierModele);
      ASSERT_TRUE(QFile::copy(source, fichierModele));
      for (const char* ext : {"-wal", "-shm"})
        if (QFile::exists(source + QLatin1String(ext)))
          QFile::copy(source + QLatin1String(ext), fichierModele + QLatin1String(ext));
    }
    qputenv("MERUVA_DONNEES", ancien);
    PreferencesStore::instance().ouvrir();
    pret = true;
  }
  // A previous test's sync pass may still be opening its own, removed base (close then waits for
  // it): the copy is opened again until it is the base in use.
  const QString cible = chemins::cheminBase();
  for (int essai = 0; essai < 3; ++essai) {
    DatabaseService::instance().close();
    for (const char* ext : {"", "-wal", "-shm"}) {
      QFile::remove(cible + QLatin1String(ext));
      if (QFile::exists(fichierModele + QLatin1String(ext)))
        QFile::copy(fichierModele + QLatin1String(ext), cible + QLatin1String(ext));
    }
    // The race shows as a failed opening or as a disk I/O error on the first read: both retry.
    try {
      Executor* db = attendre(DatabaseService::instance().init());
      if (!db->rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'produits'")).isEmpty())
        return;
    } catch (const std::exception&) {
    }
  }
  FAIL() << "La base de test n'a pas pu être ouverte";
}
