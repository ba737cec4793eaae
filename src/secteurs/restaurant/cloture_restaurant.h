#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>

#include "secteurs/restaurant/fidelite_restaurant.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// The numbers of one closing, all from one reading of the clock.
struct NumerosCloture {
  QString facture;  // "FS" + yyyyMMddHHmmss, the first second free on the device
  QString base;     // "C" + user id + the same digits + a random tail
  QString heure;    // HH:mm
  QString mois;
  QString annee;
  QString jour;  // yyyy-MM-dd
};

// The money of a closing, in the desk's currency; nothing is rounded, the credit test is in cents.
struct MontantsCloture {
  double recu = 0;    // R
  double points = 0;  // P, paid with points
  double net = 0;     // N = Total TTC - P, never below 0
  double reste = 0;   // what a credit sale leaves owed
  bool credit = false;
  QString etatCommande() const { return credit ? QStringLiteral("encours") : QStringLiteral("clos"); }
};

struct DemandeCloture {
  QString client;     // as typed
  QString telephone;  // as typed
  double recu = 0;    // in the desk's currency
  double totalTTC = 0;
  QString table;
  QString nomTable;
  QString serveur;
  QString modePaiement = QStringLiteral("Cash");
  QDateTime quand;
  bool enLigne = false;
  PanierTable panier;  // for the points recomputed before crediting
};

struct IssueCloture {
  bool clos = false;
  bool connexion = false;  // no answer from the server
  QString message;         // why it did not close
  QString facture;
  CreditFidelite credit;
  bool echecPaiementPoints = false;  // the points payment was due and nothing was written
};

// Closing a table's order into one invoice, paid or on credit. Locally the register, points line,
// closed lines, payment line and freed table are one transaction; the loyalty credit and the points
// payment follow the commit and never undo it. No widgets: the desk shows the outcome.
namespace clotureRestaurant {
MontantsCloture calculer(double recu, double totalTTC, double pointsPayes);
// The amount received of the payment section in francs: dollars times the rate plus francs when
// the "USD" box is ticked, the typed amount times the rate on a dollar desk, else as typed.
double recuEnFrancs(double montant, double montantFc, bool payerEnUSD, double taux,
                    const QString& deviseBureau);
// The open order's total in francs: per currency, dollars times the rate when there is one.
double totalEnFrancs(const TotauxRestaurant& t, const QString& deviseBureau, double taux);
// An amount in francs in the desk's currency.
double versBureau(double francs, double taux, const QString& deviseBureau);
NumerosCloture numeros(Executor& db, const QString& userId, const QDateTime& quand);
// The register, points line, closed lines, payment line and freed table, through the sale writer, on
// the executor of the caller's transaction.
void ecrireLocal(Executor& t, const DemandeCloture& d, const NumerosCloture& n, const MontantsCloture& m);
// The hand-over keys of the receipt screen, every one of them.
void ecrireRemise(const DemandeCloture& d, const QString& facture, const QString& pointFacture);

QCoro::Task<IssueCloture> cloturer(DemandeCloture d, EtatFideliteTable fidelite);
}  // namespace clotureRestaurant

// Where the restaurant's closing differs from the shop's: the register is the firm's and takes the
// table's figures, the points line follows the sale and names its table.
template <>
struct ecritureVente::Prereglage<DemandeCloture> {
  static ecritureVente::Regles regles();
};
