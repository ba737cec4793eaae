#pragma once

#include <QJsonValue>
#include <QString>

// The bounds every stored number keeps, whichever way its row came: sent to the firm's server, or
// pulled and imported on a device. One table, so that the server never acknowledges a value that a
// device then refuses to pull. Which columns hold numbers is the schema's to say (their declared type);
// the bounds below hold for all of them, and a few columns are never negative by their sense.
namespace bornesColonnes {
// Beyond any amount or quantity a firm records, as the money reader's ceiling.
inline constexpr double kPlafond = 1e12;

// Whether a column's declared SQLite type holds numbers.
bool typeNumerique(const QString& declare);

// Never below zero: a price, a tax or discount rate, an exchange rate, an amount paid or received (its
// direction is its row's kind), and what a sale line sells and its totals (a return is its own
// movement).
bool jamaisNegative(const QString& table, const QString& colonne);

// Why the value cannot stand in that numeric column, in French; empty when it can. Null, absent and
// blank values are no value.
QString refus(const QString& table, const QString& colonne, const QJsonValue& valeur);
}  // namespace bornesColonnes
