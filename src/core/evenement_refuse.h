#pragma once

#include <QString>
#include <QStringList>

class Executor;

// The rows one business event writes carry its key, so that they stand or fall together: when the
// server keeps another device's occurrence of a once-only event, every row of the losing event is
// refused. They stay in the file, marked, out of every figure that reads live rows only.
namespace evenementRefuse {

inline constexpr char kColonne[] = "cle_evenement";
// The status of a refused row: no reader of live rows ("0") takes it, and it is no deletion ("1").
inline constexpr char kStatut[] = "refuse";

// The tables whose rows an event may write together; each has the column from its schema step.
const QStringList& tables();

// Marks refused the rows of these events. A row that is the event's thing itself (a seat) is shared
// with the winner: it is left to take the winner's copy at the next reception. Gives the rows marked.
int marquer(Executor& ex, const QStringList& cles);

}  // namespace evenementRefuse
