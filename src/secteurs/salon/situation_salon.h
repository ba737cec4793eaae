#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/monnaie.h"
#include "core/types.h"

// What the salon owes its hairdressers and what it took in over a period, computed from the sale
// lines, the services' current percentages, the payments and the expense lines; no widget here.
namespace situationSalon {

// Both bounds included, as "yyyy-MM-dd".
struct Periode {
  QString debut;
  QString fin;
  static Periode de(const QDate& debut, const QDate& fin);
  // First day of the current month to today.
  static Periode moisCourant();
};

// The base of a sale line's shares: its total less its discount, never below zero.
double base(double totPv, double remise);
// One takings line split between the salon and the hairdressers: the hairdresser's share of the
// service (`pourcentages`: hairdresser %, owner %) when the line names a hairdresser, the rest to the
// salon, so that the two always make the line. A line of no live service is the salon's alone.
struct Parts {
  double proprietaire = 0, coiffeurs = 0;
};
Parts parts(double base, const std::pair<double, double>* pourcentages, bool avecCoiffeur);
monnaie::Sommes _aggregateByDevise(const Rows& lignes, const QString& colonne);
// The line shown for an empty map.
QString videFormate();

struct Situation {
  monnaie::Sommes aPayer;
  monnaie::Sommes paye;
  monnaie::Sommes reste;
};
struct Dues {
  Rows coiffeurs;                  // live hairdressers of the branch, in stored order
  QHash<qint64, Situation> parId;  // by the hairdresser's id
};
// Throws with the database's text.
Dues dues(const QString& idm, const QString& idSuc, const Periode& p);

struct Revenus {
  monnaie::Sommes recettes, partProprietaire, partCoiffeurs, depenses, du, paye, reste;
};
Revenus revenus(const QString& idm, const QString& idSuc, const Periode& p);

// The amount typed in the payment dialog; nothing when it is no number or not above 0.
std::optional<double> montantPaiement(const QString& texte);
QString iuPaiement(const QString& idm, const QDateTime& moment);
// The payment row and its expense line in one transaction; gives the payment's iu. Throws, and then
// nothing is written.
QString _enregistrerPaiement(const Row& coiffeur, const QString& devise, double montant);
// Cancels the payment and its expense line together. Throws, and then neither changes.
void _supprimerPaiement(const QString& iu);
// Live payments of one hairdresser in the period, newest payment date first.
Rows paiements(const QString& coiffeurIu, const Periode& p);
// A payment of the history as an amount with its currency: "12,50 USD".
QString montantHistorique(const Row& paiement);

}  // namespace situationSalon
