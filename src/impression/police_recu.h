#pragma once

#include <qcoro/qcorotask.h>

// Receipt font sizes scaled by the firm's header and body size settings.
class PoliceRecu {
 public:
  static double reglageEntete();  // 13 until loaded
  static double reglageCorps();   // 11 until loaded
  static QCoro::Task<> charger();
  // A size of 13 or more is a header size, a smaller one body text.
  static double auto_(double taille);
  static double corps(double taille);
  static double entete(double taille);
};
