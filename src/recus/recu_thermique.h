#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>

#include "impression/format_pdf.h"

struct EntreesTicket;

// The receipt printed on the roll: pages one roll wide and 114 mm high, or one page of its own
// length (height 0) where it is read on screen.
class RecuThermique {
 public:
  RecuThermique() = delete;
  static constexpr double kLargeurDefaut = 229.60629921259846;  // 81 mm
  static constexpr double kHauteurPage = 323.1496062992126;     // 114 mm

  // Gathers the inputs then lays them out. Throws when the context, the order number or the
  // preferences cannot be read; an unreadable open credit only leaves its block out.
  static QCoro::Task<QByteArray> genererPdf10(QByteArray logo, double hauteurPage = kHauteurPage);
  // The layout alone: reads nothing.
  static QByteArray miseEnPage(const EntreesTicket& e, double largeur, double hauteurPage = kHauteurPage);
  // The page the roll printer and the print dialog are given.
  static FormatPdf formatRouleau();
};
