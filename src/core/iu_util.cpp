#include "core/iu_util.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

#include "core/horloge.h"

QString queueIu() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One draw for the four characters (36^4 values), from the generator the system seeded: a bulk
  // write keys a hundred thousand rows, and a system call per character cost more than the insert.
  quint32 n = QRandomGenerator::global()->bounded(36u * 36u * 36u * 36u);
  char s[4];
  for (char& c : s) {
    c = kAlphabet[n % 36];
    n /= 36;
  }
  return QString::fromLatin1(s, 4);
}

namespace {
// Tails already given in the current millisecond: a burst of writes within one millisecond
// must not draw the same identifier twice on this device.
QMutex iuMutex;
qint64 iuDernierMs = -1;
QSet<QString> iuQueuesDuMs;
}  // namespace

QString newIu(const QString& prefix) {
  const qint64 ms = horloge::epochMs();
  QString queue;
  {
    QMutexLocker verrou(&iuMutex);
    if (ms != iuDernierMs) {
      iuDernierMs = ms;
      iuQueuesDuMs.clear();
    }
    do {
      queue = queueIu();
    } while (iuQueuesDuMs.contains(queue));
    iuQueuesDuMs.insert(queue);
  }
  return QStringLiteral("ZEV") + prefix + QString::number(ms) + queue;
}

qint64 microUnique() {
  static QMutex verrou;
  static qint64 dernier = 0;
  QMutexLocker l(&verrou);
  dernier = std::max(horloge::epochMs() * 1000, dernier + 1);
  return dernier;
}

QString iuMicro12() { return QString::number(microUnique()).right(12); }
