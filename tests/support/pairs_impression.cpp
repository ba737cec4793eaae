#include "support/pairs_impression.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/fixtures.h"

namespace {
const QString kBusSysteme = QStringLiteral("/run/dbus/system_bus_socket");

bool ecoute(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), port);
  return s.waitForConnected(200);
}

// The port answers as the printer of that name: another test's listener may have taken the port first
// (the printer then stops on "Address already in use"), and a bare connection would be taken for it.
bool repondCommeImprimante(quint16 port, const QString& nom) {
  QProcess p;
  p.start(QStringLiteral("ipptool"), {QStringLiteral("-T"), QStringLiteral("3"), QStringLiteral("-tv"),
                                      QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port),
                                      QStringLiteral("get-printer-attributes.test")});
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(2000);
    return false;
  }
  return QString::fromUtf8(p.readAllStandardOutput()).contains(nom);
}

quint16 portLibre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

bool busActif() {
  QLocalSocket s;
  s.connectToServer(kBusSysteme);
  return s.waitForConnected(500);
}

bool avahiActif() {
  QProcess p;
  p.start(QStringLiteral("avahi-daemon"), {QStringLiteral("--check")});
  return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The bus and avahi serve every test process that prints at once: one process may not stop them
// while another's printer still registers with them. Each user holds a shared lock for its life; who
// starts or stops them holds it alone, and the daemons that the tests started are named in a file,
// so that the last user stops those and never the machine's own.
const QString kVerrou = QDir::tempPath() + QStringLiteral("/meruva-pairs-impression.lock");
const QString kLances = QDir::tempPath() + QStringLiteral("/meruva-pairs-impression.pids");

void noterLance(const char* demon, qint64 pid) {
  QFile f(kLances);
  if (f.open(QIODevice::Append)) f.write(QByteArray(demon) + ' ' + QByteArray::number(pid) + '\n');
}

// Avahi before the bus it talks to. A daemon's silence is the proof it is gone: a detached child may
// stay a zombie where no init reaps it.
void arreterLances() {
  QFile f(kLances);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> lignes = f.readAll().split('\n');
  f.close();
  QFile::remove(kLances);
  for (const auto& [demon, actif] : {std::pair{QByteArray("avahi"), &avahiActif}, {"bus", &busActif}})
    for (const QByteArray& l : lignes)
      if (l.startsWith(demon + ' '))
        if (const auto pid = static_cast<pid_t>(l.mid(demon.size() + 1).toLongLong()); pid > 0) {
          ::kill(pid, SIGTERM);
          if (!attendreQue([actif] { return !actif(); }, 5000)) ::kill(pid, SIGKILL);
        }
}
}  // namespace

PairsImpression::Partage::Partage() : fd(::open(kVerrou.toLocal8Bit().constData(), O_RDWR | O_CREAT, 0666)) {
  if (fd >= 0) ::flock(fd, LOCK_EX);
}

void PairsImpression::Partage::partager() {
  if (fd >= 0) ::flock(fd, LOCK_SH);
}

PairsImpression::Partage::~Partage() {
  if (fd < 0) return;
  // Alone once every other user let go: stop what the tests started.
  ::flock(fd, LOCK_UN);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) arreterLances();
  ::close(fd);
}

// Detached, with no channel of ours: it outlives this process for the others, and holds no pipe
// of the test runner's open.
bool PairsImpression::lancerDemon(const char* demon, const QString& programme, const QStringList& arguments) {
  QProcess p;
  p.setProgram(programme);
  p.setArguments(arguments);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  qint64 pid = 0;
  if (!p.startDetached(&pid)) {
    _erreur = programme + QStringLiteral(" ne démarre pas.");
    return false;
  }
  noterLance(demon, pid);
  return true;
}

QProcess* PairsImpression::demarrer(const QString& programme, const QStringList& arguments) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(programme, arguments);
  if (!p->waitForStarted(10000)) {
    _erreur = programme + QStringLiteral(" ne démarre pas : ") + p->errorString();
    return nullptr;
  }
  _processus.push_back(std::move(p));
  return _processus.back().get();
}

QString PairsImpression::demarrerCups() {
  const QString d = _cups.path();
  for (const char* sous : {"spool", "cache", "state", "log", "tmp"})
    QDir(d).mkpath(QString::fromLatin1(sous));
  // Backends run as another user: the folders must be reachable.
  QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  const QString socket = d + QStringLiteral("/cups.sock");
  QFile conf(d + QStringLiteral("/cupsd.conf"));
  QFile fichiers(d + QStringLiteral("/cups-files.conf"));
  if (!conf.open(QIODevice::WriteOnly) || !fichiers.open(QIODevice::WriteOnly))
    return QStringLiteral("Configuration de CUPS impossible.");
  conf.write(QStringLiteral(
                 "Listen %1\nLogLevel warn\nDefaultAuthType None\nWebInterface No\nBrowsing No\n"
                 "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                 "<Policy default>\n <Limit All>\n  Order deny,allow\n  Allow all\n </Limit>\n</Policy>\n")
                 .arg(socket)
                 .toUtf8());
  fichiers.write(
      QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                     "TempDir %1/tmp\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                     "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n")
          .arg(d)
          .toUtf8());
  conf.close();
  fichiers.close();
  if (!demarrer(QStringLiteral("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), conf.fileName(),
                                          QStringLiteral("-s"), fichiers.fileName()}))
    return _erreur;
  qputenv("CUPS_SERVER", socket.toLocal8Bit());
  _avecCups = true;
  const bool pret = attendreQue(
      [] {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
        return p.waitForFinished(3000) && p.readAll().contains("is running");
      },
      15000);
  return pret ? QString() : QStringLiteral("cupsd ne démarre pas.");
}

QString PairsImpression::ajouterFile(const QString& file) {
  // Never the machine's own scheduler.
  if (!_avecCups) return QStringLiteral("Pas de CUPS propre à l'essai.");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), file, QStringLiteral("-E"), QStringLiteral("-v"),
                                      QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(_port),
                                      QStringLiteral("-m"), QStringLiteral("raw")});
  if (!p.waitForFinished(15000)) {
    p.kill();
    p.waitForFinished(5000);
    return QStringLiteral("lpadmin ne répond pas.");
  }
  return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAll());
}

bool PairsImpression::demarrerDemons() {
  if (!busActif()) {
    // Left by a bus that did not end cleanly: the daemon refuses to start over them.
    QFile::remove(kBusSysteme);
    QFile::remove(QStringLiteral("/run/dbus/pid"));
    QDir().mkpath(QStringLiteral("/run/dbus"));
    if (!lancerDemon("bus", QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--system"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile")}))
      return false;
    if (!attendreQue(busActif, 10000)) {
      _erreur = QStringLiteral("Le bus système ne répond pas.");
      return false;
    }
  }
  if (!avahiActif()) {
    if (!lancerDemon("avahi", QStringLiteral("avahi-daemon"),
                     {QStringLiteral("--no-chroot"), QStringLiteral("--no-drop-root")}))
      return false;
    if (!attendreQue(avahiActif, 10000)) {
      _erreur = QStringLiteral("avahi-daemon ne démarre pas.");
      return false;
    }
  }
  return true;
}

PairsImpression::PairsImpression(bool avecCups) {
  for (const char* programme : {"ippeveprinter", "avahi-daemon", "dbus-daemon", "cupsd", "lp", "lpadmin"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(programme)).isEmpty()) {
      _erreur =
          QStringLiteral("%1 absent : installez les paquets de cmake/paquets-debian.txt").arg(programme);
      _partage.partager();
      return;
    }
  const bool demons = demarrerDemons();
  _partage.partager();
  if (!demons) return;
  // The free port is released before the printer binds it: a test beside this one may take it in
  // between, and the printer then stops on "Address already in use". A new port, a few times.
  for (int essai = 0; essai < 5; ++essai) {
    _port = portLibre();
    QProcess* imprimante = demarrer(
        QStringLiteral("ippeveprinter"),
        // Each document handed to a command that ends at once: without one the printer "prints" for
        // seconds, and CUPS sends a queue's next job only once it is idle again.
        {QStringLiteral("-p"), QString::number(_port), QStringLiteral("-d"), _spool.path(),
         QStringLiteral("-c"), QStandardPaths::findExecutable(QStringLiteral("true")), QStringLiteral("-k"),
         QStringLiteral("-f"),
         QStringLiteral("application/pdf,image/pwg-raster,application/octet-stream,application/vnd.cups-raw"),
         QStringLiteral("-M"), QStringLiteral("Essai"), QStringLiteral("-m"), QStringLiteral("Essai Laser 3"),
         QStringLiteral("Imprimante Meruva %1").arg(_port)});
    if (!imprimante) return;
    const QString nom = QStringLiteral("Imprimante Meruva %1").arg(_port);
    const bool pret = attendreQue(
        [this, imprimante] { return ecoute(_port) || imprimante->state() == QProcess::NotRunning; }, 15000);
    if (pret && imprimante->state() != QProcess::NotRunning && repondCommeImprimante(_port, nom)) {
      _erreur = avecCups ? demarrerCups() : QString();
      return;
    }
    // Not ours on that port: ours ends on "Address already in use" once it tries to bind it.
    if (imprimante->state() != QProcess::NotRunning && !imprimante->waitForFinished(5000)) {
      imprimante->kill();
      imprimante->waitForFinished(2000);
    }
    const QString sortie = QString::fromLocal8Bit(imprimante->readAll());
    _erreur = QStringLiteral("ippeveprinter ne démarre pas : ") + sortie;
    if (!sortie.contains(QLatin1String("Address already in use"))) return;
  }
}

PairsImpression::~PairsImpression() {
  if (_avecCups) qunsetenv("CUPS_SERVER");
  // Last started, first stopped: the printer before CUPS; the shared daemons go with the last user.
  for (auto it = _processus.rbegin(); it != _processus.rend(); ++it) {
    QProcess& p = **it;
    if (p.state() == QProcess::NotRunning) continue;
    p.terminate();
    if (!p.waitForFinished(5000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }
}

std::vector<QString> PairsImpression::travaux() const {
  std::vector<QString> r;
  QDirIterator it(_spool.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    // "<job>-<name>.prn" holds what the printer's command wrote, not a document it was sent.
    if (!f.endsWith(QLatin1String(".prn"))) r.push_back(f);
  }
  // Job numbers first: "10-x" comes after "9-x".
  std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName().section('-', 0, 0).toInt() <
           QFileInfo(b).fileName().section('-', 0, 0).toInt();
  });
  return r;
}
