#pragma once

#include <condition_variable>
#include <mutex>

// Bounds a costly job that server threads share: `simultanes` callers run it at once, up to
// `attenteMax` more wait for their turn, and any further caller is turned away at once (its server
// answers "busy" rather than holding one more thread).
class Guichet {
 public:
  Guichet(int simultanes, int attenteMax);
  Guichet(const Guichet&) = delete;
  Guichet& operator=(const Guichet&) = delete;

  // True once the caller's turn has come (it then calls sortir()); false at once when the queue is
  // full.
  bool entrer();
  void sortir();
  int enAttente() const;
  int actifs() const;

 private:
  const int _simultanes;
  const int _attenteMax;
  mutable std::mutex _mutex;
  std::condition_variable _tour;
  int _actifs = 0;
  int _attente = 0;
};
