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

#include "support/fixtures.h"

namespace {
const QString kBusSysteme = QStringLiteral("/run/dbus/system_bus_socket");

bool ecoute(quint16 port) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), port);
  return s.waitForConnected(200);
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
}  // namespace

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

PairsImpression::PairsImpression() {
  for (const char* programme : {"ippeveprinter", "avahi-daemon", "dbus-daemon"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(programme)).isEmpty()) {
      _erreur =
          QStringLiteral("%1 absent : installez les paquets de cmake/paquets-debian.txt").arg(programme);
      return;
    }
  if (!busActif()) {
    // Left by a bus that did not end cleanly: the daemon refuses to start over them.
    QFile::remove(kBusSysteme);
    QFile::remove(QStringLiteral("/run/dbus/pid"));
    QDir().mkpath(QStringLiteral("/run/dbus"));
    if (!demarrer(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--system"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile")}))
      return;
    if (!attendreQue(busActif, 10000)) {
      _erreur = QStringLiteral("Le bus système ne répond pas.");
      return;
    }
  }
  if (!avahiActif()) {
    if (!demarrer(QStringLiteral("avahi-daemon"),
                  {QStringLiteral("--no-chroot"), QStringLiteral("--no-drop-root")}))
      return;
    if (!attendreQue(avahiActif, 10000)) {
      _erreur = QStringLiteral("avahi-daemon ne démarre pas : ") +
                QString::fromLocal8Bit(_processus.back()->readAll());
      return;
    }
  }
  _port = portLibre();
  QProcess* imprimante =
      demarrer(QStringLiteral("ippeveprinter"),
               {QStringLiteral("-p"), QString::number(_port), QStringLiteral("-d"), _spool.path(),
                QStringLiteral("-k"), QStringLiteral("-f"),
                QStringLiteral("application/pdf,image/pwg-raster,application/octet-stream"),
                QStringLiteral("-M"), QStringLiteral("Essai"), QStringLiteral("-m"),
                QStringLiteral("Essai Laser 3"), QStringLiteral("Imprimante Meruva %1").arg(_port)});
  if (!imprimante) return;
  if (!attendreQue(
          [this, imprimante] { return ecoute(_port) || imprimante->state() == QProcess::NotRunning; },
          15000) ||
      imprimante->state() == QProcess::NotRunning)
    _erreur =
        QStringLiteral("ippeveprinter ne démarre pas : ") + QString::fromLocal8Bit(imprimante->readAll());
}

PairsImpression::~PairsImpression() {
  // Last started, first stopped: the printer before avahi, avahi before the bus.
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
  while (it.hasNext()) r.push_back(it.next());
  std::sort(r.begin(), r.end());
  return r;
}
