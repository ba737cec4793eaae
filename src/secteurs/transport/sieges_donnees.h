#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

// The passenger seats register's reads and writes: the local table, or the server's through
// TransportApi when the device is online-only. Failures throw ErreurMeruva.
namespace siegesDonnees {
bool enLigne();  // preference internet_only = "oui", read at each call
// The four states offered, and a stored state none of them as one entry more, so that a save left
// untouched writes it back.
QStringList etats(const QString& etatStocke = {});
// Live seats of the firm and branch, newest first.
QCoro::Task<Rows> charger(bool enLigne);
// A live seat other than `sauf` with that name, case and blanks aside.
bool existe(const Rows& sieges, const QString& nom, std::optional<qint64> sauf);
// Seats whose nom, etat or occupant holds the query, any case.
Rows filtrer(const Rows& lignes, const QString& requete);
// Adds (no id) or modifies the seat with that id; every save empties the occupant; iu and sys stay.
QCoro::Task<> enregistrer(bool enLigne, QString nom, QString etat, std::optional<qint64> id);
// Soft delete, marked to send in the same statement.
QCoro::Task<> supprimer(bool enLigne, qint64 id);
}  // namespace siegesDonnees
