#pragma once

#include <QObject>

// Process-wide notice that stock figures may have changed outside the screen showing them: an
// integer that only grows. Screens showing stock listen while open and reload on each change.
class SignalStock : public QObject {
  Q_OBJECT
 public:
  static SignalStock& instance();
  int valeur() const { return _valeur; }
  void lever();

 Q_SIGNALS:
  void change(int valeur);

 private:
  SignalStock() = default;
  int _valeur = 0;
};
