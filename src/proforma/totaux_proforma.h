#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The amounts of one pro-forma line that its totals add, with the currency it was priced in.
struct MontantsLigneProforma {
  QString devise;  // as stored; empty takes the firm's currency
  double total = 0;
  double remise = 0;
  double tva = 0;
};

struct SommesProforma {
  double ht = 0;
  double remise = 0;
  double tva = 0;
  double apresRemise() const { return ht - remise; }
  double ttc() const { return ht - remise + tva; }
};

// A pro-forma's totals: in the client's currency when every line converts into it at the firm's
// rate, else one set per currency of its lines. Two currencies are never added as they stand.
struct TotauxProforma {
  QString devise;  // the one currency of `sommes`; empty when the totals stay per currency
  SommesProforma sommes;
  QList<QPair<QString, SommesProforma>> parDevise;  // by currency code
  double taux = 0;                                  // francs per dollar, when a line was converted
  // What one amount of a line in `deviseLigne` is worth in `devise` (1 without conversion).
  double facteur(const QString& deviseLigne) const;
};

namespace totauxProforma {
// The currency a line counts in: its own, trimmed and upper-cased, else the firm's.
QString deviseLigne(const QString& devise, const QString& deviseFirme);
// Whether an amount in `de` can be written in `vers`: the same currency, or dollars and francs.
bool convertible(const QString& de, const QString& vers);
// The client currencies the validation offers, in their usual order: those every line converts into.
QStringList devisesOffertes(const QStringList& devisesLignes);
// The totals in `cible` at `taux` (francs per dollar), or per currency when a line cannot convert.
// Sums kept only as the stored totals (an older pro-forma) count when the lines are of one currency.
TotauxProforma calculer(const QList<MontantsLigneProforma>& lignes, const QString& cible,
                        const QString& deviseFirme, double taux, double remiseStockee = 0,
                        double tvaStockee = 0);
// The TTC as a screen writes it: "1 234,50 USD", or each currency's beside the others (a total
// received without its currency as a bare amount).
QString ttcTexte(const TotauxProforma& t);
}  // namespace totauxProforma
