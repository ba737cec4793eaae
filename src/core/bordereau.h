#pragma once

#include <QString>

#include "core/types.h"

// The deposit reference ("N° de bordereau") typed with a bank deposit, cheque or card payment,
// stored in `num_bordereau` of the money row and printed on the receipt.
class Bordereau {
 public:
  Bordereau() = delete;

  static constexpr int kLongueurMax = 60;

  // Trimmed, runs of white space as one blank, at most 60 characters.
  static QString propre(const QString& numero);
  // The payment mode lower case, trimmed, runs of white space as one blank.
  static QString _plat(const QString& mode);
  // A reference applies to every mode that is neither cash nor mobile money.
  static bool pertinent(const QString& mode);
  // Sets `num_bordereau` to the cleaned number; an empty number leaves the row as it is.
  static void poser(Row& row, const QString& numero);
  // "N° bordereau : <number>", or "" when there is no number.
  static QString ligneRecu(const QString& numero);
};
