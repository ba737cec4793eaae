#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// French number formats: decimal comma, digits grouped by three with the narrow no-break
// space U+202F ("#,##0.00" in fr_FR).
namespace montants {
// Whole cents, halves away from zero, decided on the decimal the amount was typed as (29.995 is
// 3000). Every money comparison is made on these: enough paid, enough balance, zero left, equal.
qint64 centimes(double montant);
// The amount rounded to the cent, as it is stored.
double arrondi(double montant);
// `decimales` digits after the comma, halves rounded away from zero.
QString formatFr(double valeur, int decimales = 2);
// "#,##0.##": at most two decimals, no trailing zero ("1 500,5", "100").
QString formatCourt(double valeur);
// "#,##0" when the value is whole, else "#,##0.00".
QString formatSouple(double valeur);
// The amount in "#,##0.00" then the suffix, joined by `separateur`: "1 234,50$", "1 234,50 FC".
QString formatMontant(double valeur, const QString& suffixe, const QString& separateur = {});
// Sums kept per currency, each "1 234,50 FC" (`formatMontant` after a space), in the order given and
// joined by `separateur`; `vide` when there is none. Two currencies are never added.
QString parDevise(const QList<QPair<QString, double>>& sommes, const QString& separateur,
                  const QString& vide = {});
// Between the sums of two currencies on one line: each keeps its own, none is added to another.
inline const QString kEntreDevises = QStringLiteral(" · ");
// "$" for dollars, "FC" for anything else.
QString suffixeDevise(const QString& devise);
// Amount of a lines table: "0" when whole, else "0.00", decimal comma, no grouping.
QString formatTableau(double valeur);
// Quantity: digits when whole, else a decimal point with three decimals when the shortest writing
// needs more than two, else two (1.50, 0.125, 0.333).
QString formatQuantite(double valeur);
// A quantity or a rate as a screen shows it: the French writing, at most three decimals, no useless
// zero ("2,5", "2,125", "1 500", "3").
QString formatQuantiteFr(double valeur);
// A stored plain number (a salary) in its shortest writing with a decimal point and at least one
// digit after it: 1500.0, 1500.5, 0.125.
QString formatSimple(double valeur);
// An amount in that plain writing, from its value rounded to the cent: 15000.0, 0.3, 40.25.
QString formatPlain(double montant);
// Exactly `decimales` digits after a decimal point, no grouping: 1.50, 1500.00.
QString formatFixe(double valeur, int decimales = 2);
// Two decimals, a point, a plain space between groups of three: 1 234 567.89, -1 500.00.
QString formatEspaces(double valeur);
}  // namespace montants
