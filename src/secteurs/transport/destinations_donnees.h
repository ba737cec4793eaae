#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/types.h"

// The destinations register's reads and writes: the local table, or the server's through
// TransportApi when the device is online-only. Failures throw ErreurMeruva.
namespace destinationsDonnees {
bool enLigne();  // preference internet_only = "oui", read at each call
// Live destinations of the firm and branch, newest first.
QCoro::Task<Rows> charger(bool enLigne);
// Rows whose libelle, devise or montant (as 15.0) holds the query, any case.
Rows filtrer(const Rows& lignes, const QString& requete);
// The refusal of the form, in the order checked; none when it may be saved.
std::optional<QString> refus(const QString& libelle, const QString& montant);
// Adds (no id) or modifies the row with that id; iu and sys stay on a modification.
QCoro::Task<> enregistrer(bool enLigne, QString libelle, double montant, QString devise,
                          std::optional<qint64> id);
// Soft delete, marked to send in the same statement so that the server hears of it.
QCoro::Task<> supprimer(bool enLigne, qint64 id);
}  // namespace destinationsDonnees
