#pragma once

//! un montant de dollars en francs ou l'inverse (`conversionDevise::usdFc`, codes exacts, rien d'arrondi ;
//! `paiementMobile`, au centime, pour ce qu'un paiement mobile règle).

#include <QString>

// Conversions of invoice amounts between US dollars and Congolese francs. The rate is francs per
// dollar; one that is not a number or not above 1 counts as 2300. Nothing is rounded.
double convertirVersDeviseTotal(const QString& deviseMontant, const QString& deviseCible, double montant,
                                double taux);
namespace conversionDevise {
// `montant` of currency `de` in currency `vers` at `taux` francs per dollar, codes compared exactly
// ("USD", "FC"): any other pair or the same currency keeps the amount, and so does a division by a rate
// not above 0. Nothing is rounded.
double usdFc(double montant, const QString& de, const QString& vers, double taux);
// A mobile payment's amount in the currency of what it pays (a fee, a tax, a bill): as `usdFc`, to the
// cent; a rate not above 0 changes nothing.
double paiementMobile(double montant, const QString& de, const QString& vers, double taux);
}  // namespace conversionDevise

// The sectors whose cashier picks the currency of the amount received (exact, case-sensitive names).
bool secteurAvecSelecteurDeviseMontant(const QString& secteur);
// The currency a typed amount counts in: the one chosen beside the field where the sector offers
// that choice, else the currency of the invoice total.
QString deviseSaisieEffective(const QString& deviseChoisie, const QString& deviseTotal,
                              const QString& secteur);
