/*
 * Admits or refuses callers under one mutex that guards both counts; each caller that entrer()
 * admits must leave by exactly one sortir().
 */
#include "core/guichet.h"

#include <algorithm>

Guichet::Guichet(int simultanes, int attenteMax)
    : _simultanes(std::max(1, simultanes)), _attenteMax(std::max(0, attenteMax)) {}

bool Guichet::entrer() {
  std::unique_lock verrou(_mutex);
  if (_actifs >= _simultanes) {
    if (_attente >= _attenteMax) return false;
    ++_attente;
    // wait releases the mutex, so sortir() can lower the count; the condition is tested again on
    // waking.
    _tour.wait(verrou, [this] { return _actifs < _simultanes; });
    --_attente;
  }
  ++_actifs;
  return true;
}

void Guichet::sortir() {
  {
    std::lock_guard verrou(_mutex);
    --_actifs;
  }
  _tour.notify_one();
}

int Guichet::enAttente() const {
  std::lock_guard verrou(_mutex);
  return _attente;
}

int Guichet::actifs() const {
  std::lock_guard verrou(_mutex);
  return _actifs;
}
