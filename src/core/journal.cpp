/*
 * Replaces Qt's message handler with one that gives each line to the observers, then writes it to
 * stdout for debug and info or to stderr for the rest.
 */
#include "core/journal.h"

#include <QMap>
#include <QMutex>
#include <cstdio>

namespace {
QMutex& journalMutex() {
  static QMutex m;
  return m;
}
QMap<int, std::function<void(const QString&)>>& journalObservateurs() {
  static QMap<int, std::function<void(const QString&)>> o;
  return o;
}
int journalProchainId = 1;
// Counted per thread, so Silence objects can nest and other threads keep writing.
thread_local int journalSilences = 0;

void journalHandler(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (journalSilences > 0) return;
  QList<std::function<void(const QString&)>> copie;
  {
    QMutexLocker verrou(&journalMutex());
    // Copied under the lock and called after it, so an observer can call observer() or retirer()
    // without a deadlock.
    copie = journalObservateurs().values();
  }
  for (auto& f : copie) f(msg);
  const QByteArray ligne = msg.toUtf8();
  FILE* sortie = (type == QtInfoMsg || type == QtDebugMsg) ? stdout : stderr;
  std::fwrite(ligne.constData(), 1, size_t(ligne.size()), sortie);
  std::fputc('\n', sortie);
  std::fflush(sortie);
}
}  // namespace

namespace journal {
void installer() { qInstallMessageHandler(journalHandler); }

int observer(std::function<void(const QString&)> f) {
  QMutexLocker verrou(&journalMutex());
  const int id = journalProchainId++;
  journalObservateurs().insert(id, std::move(f));
  return id;
}

void retirer(int id) {
  QMutexLocker verrou(&journalMutex());
  journalObservateurs().remove(id);
}

Silence::Silence() { ++journalSilences; }
Silence::~Silence() { --journalSilences; }
}  // namespace journal
