#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>

struct EntreesTicket;

// The full-page receipt: A4 portrait, 15 pt margins, one flow over as many pages as it needs.
class RecuA4 {
 public:
  RecuA4() = delete;
  static QCoro::Task<QByteArray> genererPdfA4(QByteArray logo);
  // The layout alone: reads nothing.
  static QByteArray miseEnPage(const EntreesTicket& e);
};
