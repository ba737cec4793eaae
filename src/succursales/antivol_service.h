#pragma once

#include <QString>
#include <functional>

// Anti-theft of a registered terminal. Only the opening signal is built here: at most one per two
// minutes, and only once the device has a serial number.
class AntivolService {
 public:
  static constexpr qint64 kIntervalleOuvertureMs = 120'000;
  static AntivolService& instance();

  void demarrer();

  // Where the signal goes; tests record it. Without one nothing is sent.
  using Signal = std::function<void(const QString& type, const QString& serie)>;
  void setSignal(Signal signal);
  void oublier();  // tests: no signal sent yet

 private:
  AntivolService() = default;
  Signal _signal;
  qint64 _derniereOuvertureMs = -1;
};
