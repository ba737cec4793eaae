#pragma once

#include <QDateTime>

// The clock every service reads, so that tests can fix or move time.
namespace horloge {
QDateTime maintenant();
qint64 epochMs();
// Tests: freeze the clock at a moment (invalid date = real clock again) and move it.
void fixer(const QDateTime& moment);
void avancer(qint64 ms);
void reinitialiser();
// Tests shrink timer intervals: every service multiplies its delays by this factor (1 = real time).
double facteurDelais();
void setFacteurDelais(double f);
int delaiMs(int msReels);
// Tests: the least a call to the server waits in real time for its answer (0: what the caller asks), so
// that a slow answer on a loaded machine is not taken for a server that does not answer; tests of
// time-outs hold the request instead and set it back to 0, or simulate the delays.
int reponseAttendueMs();
void setReponseAttendueMs(int ms);
// Tests: while delays are simulated, every Minuterie (server time-outs, pauses after typing) waits
// for avancer instead of real time. reinitialiser turns it off; timers already waiting keep waiting.
void simulerDelais(bool oui);
bool delaisSimules();
// The simulated time avancer has added up since the program started.
qint64 ecouleSimuleMs();
// Told by avancer of the new simulated time, from its thread: the timers that wait on it (Minuterie)
// subscribe, so that the clock knows none of them.
using SuiviAvance = void (*)(qint64 ecouleMs);
void setSuiviAvance(SuiviAvance suivi);
}  // namespace horloge
