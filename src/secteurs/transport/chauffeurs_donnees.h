#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/types.h"

// The drivers register's reads and writes: the local table, or the server's drivers endpoint when
// the device is online-only. Failures throw ErreurMeruva.
namespace chauffeursDonnees {
inline constexpr const char* kChemin = "/meruva/mob/api_chauffeurs.php";
inline constexpr int kDelaiMs = 20000;

bool enLigne();  // preference internet_only = "oui", read at each call
// Live drivers of the firm and branch, newest first.
QCoro::Task<Rows> charger(bool enLigne);
// Drivers whose nom or iu holds the query, any case.
Rows filtrer(const Rows& lignes, const QString& requete);
// Adds (no id) or renames the driver with that id; iu and sys stay on a rename. An empty name is
// the caller's refusal ("Le nom du chauffeur est requis"); blanks are a name.
QCoro::Task<> enregistrer(bool enLigne, QString nom, std::optional<qint64> id);
// Soft delete, marked to send in the same statement.
QCoro::Task<> supprimer(bool enLigne, qint64 id);
}  // namespace chauffeursDonnees
