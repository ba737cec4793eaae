#include "core/horloge.h"

#include <QMutex>
#include <algorithm>
#include <atomic>

namespace {
QMutex horlogeMutex;
QDateTime horlogeFixe;
std::atomic<double> horlogeFacteur{1.0};
}  // namespace

namespace horloge {
QDateTime maintenant() {
  QMutexLocker v(&horlogeMutex);
  return horlogeFixe.isValid() ? horlogeFixe : QDateTime::currentDateTime();
}
qint64 epochMs() { return maintenant().toMSecsSinceEpoch(); }
void fixer(const QDateTime& moment) {
  QMutexLocker v(&horlogeMutex);
  horlogeFixe = moment;
}
void avancer(qint64 ms) {
  QMutexLocker v(&horlogeMutex);
  if (!horlogeFixe.isValid()) horlogeFixe = QDateTime::currentDateTime();
  horlogeFixe = horlogeFixe.addMSecs(ms);
}
void reinitialiser() {
  fixer(QDateTime());
  horlogeFacteur = 1.0;
}
double facteurDelais() { return horlogeFacteur; }
void setFacteurDelais(double f) { horlogeFacteur = f; }
int delaiMs(int msReels) { return std::max(0, int(msReels * horlogeFacteur.load())); }
}  // namespace horloge
