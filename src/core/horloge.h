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
}  // namespace horloge
