#pragma once

#include <functional>

// Background services that start work on their own timers (a sync pass after writes, say) register
// here how to stop doing so. Before the process ends, `arreter` runs them once, so that no new work
// starts while what is under way finishes.
namespace finProcessus {
void surArret(std::function<void()> arret);
void arreter();
}  // namespace finProcessus
