#pragma once

#include <QString>
#include <QStringList>

#include "core/types.h"

// Months a tenant really owes: every month from the lease start up to the current one, whether a
// rent row was ever written for it or not. Months are "yyyy-MM" texts; only the money paid counts,
// not what was drawn from the deposit.
namespace loyersMois {
// The lease start's month, else the oldest well-formed month of the rows; "" when neither.
QString moisDebutLoc(const Row& locataire, const Rows& loyers);
// From the month the text begins with up to the current one, oldest first, at most 600.
QStringList moisJusquaCourant(const QString& debut);
// {periode, montant_du, montant_paye, devise} of each unpaid month, oldest first; without a month
// range, the rows themselves that still owe something.
Rows moisImpayesReels(const Row& locataire, const Rows& loyers);
// What the entries still owe, in whole cents.
qint64 arrieresCentimes(const Rows& impayes);

// The room's rate: its default rate when it names one that exists, else the first rate (in the
// order given) of its type; empty when none.
Row tarifDe(const Row& chambre, const Rows& tarifs);
// A ratio without decimals when whole, else with one and a point: "2", "2.5".
QString ratioTexte(double ratio);
}  // namespace loyersMois
