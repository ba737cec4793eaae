#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>

struct EntreesTicket;

// The receipt printed on the roll: pages one roll wide and 114 mm high.
class RecuThermique {
 public:
  RecuThermique() = delete;
  static constexpr double kLargeurDefaut = 229.60629921259846;  // 81 mm
  static constexpr double kHauteurPage = 323.1496062992126;     // 114 mm

  // Gathers the inputs then lays them out. Throws when the context, the order number or the
  // preferences cannot be read; an unreadable open credit only leaves its block out.
  static QCoro::Task<QByteArray> _generatePdf10(QByteArray logo);
  // The layout alone: reads nothing.
  static QByteArray miseEnPage(const EntreesTicket& e, double largeur);
};
