#pragma once

#include <QVariant>

// The firm's exchange rate, francs per dollar, as every conversion uses it. A kept rate is read as a
// typed number ("2650,5" is 2650.5); one that is no number or not above 1 cannot convert an amount and
// counts as the default.
namespace tauxChange {

inline constexpr double kDefaut = 2300;

double effectif(double taux, double defaut = kDefaut);
double effectif(const QVariant& valeur, double defaut = kDefaut);
// The "taux" preference read by the same rule.
double preference(double defaut = kDefaut);

}  // namespace tauxChange
