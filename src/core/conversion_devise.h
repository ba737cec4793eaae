#pragma once

#include <QString>

// Conversions of invoice amounts between US dollars and Congolese francs. The rate is francs per
// dollar; one that is not a number or not above 1 counts as 2300. Nothing is rounded.
double convertirVersDeviseTotal(const QString& deviseMontant, const QString& deviseCible, double montant,
                                double taux);
// The sectors whose cashier picks the currency of the amount received (exact, case-sensitive names).
bool secteurAvecSelecteurDeviseMontant(const QString& secteur);
// The currency a typed amount counts in: the one chosen beside the field where the sector offers
// that choice, else the currency of the invoice total.
QString deviseSaisieEffective(const QString& deviseChoisie, const QString& deviseTotal,
                              const QString& secteur);
