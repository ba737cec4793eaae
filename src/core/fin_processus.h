#pragma once

//! `terminer()` en fin de programme (parties de tests, bancs d'essai) arrête les minuteries des services,
//! les requêtes en cours, et mène à leur fin les tâches qui les attendent.

#include <functional>

// Background services that start work on their own timers (a sync pass after writes, say) register
// here how to stop doing so. Before the process ends, `arreter` runs them once, so that no new work
// starts while what is under way finishes.
namespace finProcessus {
void surArret(std::function<void()> arret);
void arreter();
// `arreter`, then the requests under way are stopped and the tasks waiting on them, on a worker's
// job or in a manual send are run to their end (events processed, a few seconds at most): a program
// that ends sooner than its work leaves no task suspended (which the leak checker reports); last, the
// threads that checkpoint the interface's journal stop.
void terminer();
}  // namespace finProcessus
