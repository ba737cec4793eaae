#pragma once

#include <QByteArray>
#include <QString>

#include "core/types.h"

// What the points report prints: its heading, its scope and its rows as the report read them.
struct RapportPointsPdf {
  QString entreprise;
  QString succursale;  // the current branch's name
  QString portee;
  QString periode;
  bool uneSuccursale = false;
  Rows lignes;
};

// The A4 report; throws ErreurMeruva when it cannot be written.
QByteArray produireRapportPointsPdf(const RapportPointsPdf& r, int* pages = nullptr);
