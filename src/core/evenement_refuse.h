#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// An event that stands on another one (an instalment on a month whose opening may still be refused)
// carries a key under that one's: refusing the first refuses it as well, refusing it alone leaves the
// first standing. One level only: an event under an event under a key stands under that key.
QString sousEvenement(const QString& parent, const QString& propre);
// The key an event stands under: its own when it stands on none.
QString racine(const QString& cle);
// Whether `cle` is the event `evenement`'s key or a key under it.
bool appartient(const QString& cle, const QString& evenement);
// SQL for "`expression` is the key bound at ?N, or a key under it".
QString sqlDeLaFamille(const QString& expression, int n = 1);

// How a row an event only updated, of which the firm holds no copy, is given back without the refused
// events while the event that made it stands (a tenant's month without its refused instalments): true
// when it was, the row then waiting to be sent again. Set by the module that writes the table.
using Reprise = std::function<bool(Executor& ex, qint64 id, const QStringList& cles)>;
void reprendreAvec(const QString& table, Reprise reprise);

// One row the server refused with its event, and the server's own copy of it when it holds one (the
// winner's, or the row as it was before the loser's event touched it).
struct LigneRefusee {
  QString table;
  qint64 id = 0;
  std::optional<QJsonObject> tenue;
};

// Marks refused the rows of these events. A row the server holds takes the server's copy instead: a
// row the event only updated (a bill line, an invoice, a seat) goes back to what the firm knows, not
// out of sight. A row of a thing's table not yet sent goes with the next push, whose refusal brings
// that copy. Gives the rows changed.
int marquer(Executor& ex, const QStringList& cles, const QList<LigneRefusee>& lignes = {});

}  // namespace evenementRefuse
