#pragma once

#include <QtGlobal>

namespace fraisEleve {
// The balance of several fees of one currency, fee by fee: what they still owe and what was paid
// above a fee's due. An excess on one fee never hides what another still owes.
struct SoldeCumule {
  qint64 resteCentimes = 0, excesCentimes = 0;
  void ajouter(double du, double paye);
  double solde() const;  // what is still owed, else minus the excess
};
}  // namespace fraisEleve
