/*
 * Serves the real time or a date set by fixer(), which the mutex guards while the other settings
 * are atomics. Moving the clock forward also adds to a simulated total, passed to a single
 * subscriber.
 */
#include "core/horloge.h"

#include <QMutex>
#include <algorithm>
#include <atomic>

namespace {
QMutex horlogeMutex;
QDateTime horlogeFixe;
std::atomic<double> horlogeFacteur{1.0};
std::atomic<int> horlogeReponseAttendue{0};
std::atomic<bool> horlogeDelaisSimules{false};
std::atomic<qint64> horlogeEcouleSimule{0};
std::atomic<horloge::SuiviAvance> horlogeSuiviAvance{nullptr};
}  // namespace

namespace horloge {
QDateTime maintenant() {
  QMutexLocker v(&horlogeMutex);
  return horlogeFixe.isValid() ? horlogeFixe : QDateTime::currentDateTime();
}
// Without the local time a date needs: every merge key reads it.
qint64 epochMs() {
  QMutexLocker v(&horlogeMutex);
  return horlogeFixe.isValid() ? horlogeFixe.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}
void fixer(const QDateTime& moment) {
  QMutexLocker v(&horlogeMutex);
  horlogeFixe = moment;
}
void avancer(qint64 ms) {
  {
    QMutexLocker v(&horlogeMutex);
    // A running clock is first frozen at the present, so it stands still after the move.
    if (!horlogeFixe.isValid()) horlogeFixe = QDateTime::currentDateTime();
    horlogeFixe = horlogeFixe.addMSecs(ms);
  }
  // A step back moves the clock but not the total.
  if (ms <= 0) return;
  const qint64 ecoule = horlogeEcouleSimule += ms;
  // Called with the mutex released, so the subscriber can read maintenant() without a deadlock.
  if (const SuiviAvance suivi = horlogeSuiviAvance.load()) suivi(ecoule);
}
void reinitialiser() {
  // The simulated total and its subscriber outlive a reset.
  fixer(QDateTime());
  horlogeFacteur = 1.0;
  horlogeReponseAttendue = 0;
  horlogeDelaisSimules = false;
}
double facteurDelais() { return horlogeFacteur; }
void setFacteurDelais(double f) { horlogeFacteur = f; }
// 250 ms at a factor of 0.01 gives 2: the cast drops the fraction.
int delaiMs(int msReels) { return std::max(0, int(msReels * horlogeFacteur.load())); }
int reponseAttendueMs() { return horlogeReponseAttendue; }
void setReponseAttendueMs(int ms) { horlogeReponseAttendue = std::max(0, ms); }
void simulerDelais(bool oui) { horlogeDelaisSimules = oui; }
bool delaisSimules() { return horlogeDelaisSimules; }
qint64 ecouleSimuleMs() { return horlogeEcouleSimule; }
void setSuiviAvance(SuiviAvance suivi) { horlogeSuiviAvance = suivi; }
}  // namespace horloge
