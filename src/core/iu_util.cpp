#include "core/iu_util.h"

#include <QMutex>
#include <QRandomGenerator>
#include <algorithm>
#include <charconv>
#include <random>
#include <unordered_set>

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

namespace iu_util {
// Tails already given in the current millisecond, as their draws: a burst of writes within one
// millisecond must not draw the same identifier twice on this device. A bulk write keys a hundred
// thousand rows at a few hundred a millisecond: the set keeps its buckets from one to the next, and
// the draws come from a generator of this lock's own, seeded once by the system.
QMutex iuMutex;
qint64 iuDernierMs = -1;
std::unordered_set<quint32> iuQueuesDuMs;
std::mt19937 iuGenerateur;
bool iuGenerateurPret = false;
}  // namespace iu_util

QString newIu(const QString& prefix) {
  using namespace iu_util;
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const qint64 ms = horloge::epochMs();
  quint32 n = 0;
  {
    QMutexLocker verrou(&iuMutex);
    if (!iuGenerateurPret) {
      iuGenerateur.seed(QRandomGenerator::system()->generate());
      iuQueuesDuMs.reserve(1024);
      iuGenerateurPret = true;
    }
    if (ms != iuDernierMs) {
      iuDernierMs = ms;
      iuQueuesDuMs.clear();
    }
    std::uniform_int_distribution<quint32> tirage(0, 36u * 36u * 36u * 36u - 1);
    do {
      n = tirage(iuGenerateur);
    } while (!iuQueuesDuMs.insert(n).second);
  }
  // One allocation: "ZEV", the prefix, the milliseconds and the four characters of the draw.
  char chiffres[24];
  const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, ms).ptr;
  const qsizetype nChiffres = fin - chiffres;
  QString iu(3 + prefix.size() + nChiffres + 4, Qt::Uninitialized);
  QChar* c = iu.data();
  for (const char l : {'Z', 'E', 'V'}) *c++ = QLatin1Char(l);
  for (const QChar p : prefix) *c++ = p;
  for (qsizetype i = 0; i < nChiffres; ++i) *c++ = QLatin1Char(chiffres[i]);
  for (int i = 0; i < 4; ++i) {
    *c++ = QLatin1Char(kAlphabet[n % 36]);
    n /= 36;
  }
  return iu;
}

qint64 microUnique() {
  static QMutex verrou;
  static qint64 dernier = 0;
  QMutexLocker l(&verrou);
  dernier = std::max(horloge::epochMs() * 1000, dernier + 1);
  return dernier;
}

QString iuMicro12() { return QString::number(microUnique()).right(12); }
