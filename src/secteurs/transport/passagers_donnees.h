#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <optional>

#include "core/types.h"

// The passenger register's reads and writes: the local table, or the server's passengers endpoint
// when the device works online only. A passenger written here is no sale: nothing else is written.
// Failures throw ErreurMeruva.
namespace passagersDonnees {
inline constexpr const char* kChemin = "/meruva/mob/api_passagers.php";
inline constexpr int kDelaiMs = 20000;

const QStringList& modesPaiement();  // "Cash" first

// Live passengers of the firm and branch recorded between the two days, both included; newest first.
QCoro::Task<Rows> charger(bool enLigne, QDate debut, QDate fin);
// Rows whose nom, telephone, destination or siege holds the query, any case; the address, amount
// and dates are not searched.
Rows filtrer(const Rows& lignes, const QString& requete);

struct Saisie {
  QString nom, telephone, adresse, destination, siege, montant;
  QString modePaiement = QStringLiteral("Cash");
};
// The refusal of the first check that fails; none when the passenger may be saved. Only an empty
// field fails: blanks are text.
std::optional<QString> refus(const Saisie& s);
// The row written for the form, moment of the save included: a modified passenger moves to the day
// and time of its modification. `iu` is kept from the edited row when it has one.
Row ligne(const Saisie& s, const QString& iu);
// The merge key of the edited row among those loaded, else a new one.
QString iuPour(const Rows& chargees, std::optional<qint64> id);

// Adds (no id) or modifies the passenger with that id.
QCoro::Task<> enregistrer(bool enLigne, Saisie s, std::optional<qint64> id, Rows chargees);
// Soft delete; on the device the row is marked to send in the same statement.
QCoro::Task<> supprimer(bool enLigne, qint64 id);
}  // namespace passagersDonnees
