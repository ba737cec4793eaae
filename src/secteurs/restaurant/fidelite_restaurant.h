#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "fidelite/fidelite_types.h"
#include "secteurs/restaurant/chiffres_restaurant.h"

// The desk's loyalty figures: what the table earns, the named client's balance with the rules of the
// network scheme, and the part of the table paid with points.
struct EtatFideliteTable {
  bool active = false;  // preference fidelite_client
  double pointsAGagner = 0;
  PointsParRole roles;
  double solde = 0;
  double valeurSolde = 0;  // in the points' currency
  QString compteIu;
  QString devisePoints;  // empty: the desk's currency
  bool reseau = false;
  double valeurPoint = 1;
  bool plafondActif = false;
  double plafondPourcent = 50;
  double seuilMinimum = 0;
  bool payeEnPoints = false;
  double montantPoints = 0;              // in the desk's currency
  double montantPointsDevisePoints = 0;  // the same, in the points' currency

  // "Retirer", and a change of the client's name or telephone.
  void retirerPaiement();
  // The points button takes room (network scheme, a balance that is worth something).
  bool boutonVisible() const;
};

// The table whose points are counted.
struct PanierTable {
  QString idm;
  QString idSuc;
  QString table;
  bool enLigne = false;
  QList<QPair<QString, MontantsDevise>> parDevise;  // the order's totals per currency
  QString deviseBureau;                             // preference devise as read at start
  double tauxUSD = 0;
};

struct PointsTable {
  double points = 0;
  std::optional<PointsParRole> roles;  // none: the roles stay as they are (points by amount)
};

struct SoldeTable {
  double solde = 0;
  double valeur = 0;
  QString compteIu;
  QString devise;
  bool reseau = false;
  double valeurPoint = 1;
  bool plafondActif = false;
  double plafondPourcent = 50;
  double seuilMinimum = 0;
};

// The points payment proposed for a table, before the secret code: applied, or why not.
struct PropositionPoints {
  bool applique = false;
  QString message;
  double montant = 0;        // A, in the desk's currency
  double montantPoints = 0;  // A in the points' currency
};

struct CreditFidelite {
  QString pointFacture = QStringLiteral("0");
  QString avisAmbigu;  // the 7-second message when the name matches several accounts
};

namespace fideliteRestaurant {
// Nothing on failure (a console line): the points to earn keep their value.
QCoro::Task<std::optional<PointsTable>> calculerPointsPanierTable(PanierTable p);
QCoro::Task<SoldeTable> calculerSoldeClient(QString nom, QString telephone);
void appliquer(EtatFideliteTable& e, const SoldeTable& s);

// Conversions between the desk's currency and the points' at `taux` (2300 when it is no rate above 1).
double tableVersPoint(const EtatFideliteTable& e, const QString& deviseBureau, double taux, double montant);
double pointVersTable(const EtatFideliteTable& e, const QString& deviseBureau, double taux, double montant);
// "Cette table n'a rien a encaisser." and the two refusals, or the amounts to apply.
PropositionPoints proposer(const EtatFideliteTable& e, double totalTTC, const QString& deviseBureau,
                           double taux);
// The amount line of a table paid with points.
QString texteRegle(double montant, const QString& deviseBureau);

// The closing's two ledger steps; they never throw (a console line).
QCoro::Task<CreditFidelite> insertionfidelite(EtatFideliteTable e, QString client, QString jour,
                                              QString facture, QString base, QString nomUtilisateur,
                                              QString telephone, bool enLigne);
// False when a payment was due and nothing was written.
QCoro::Task<bool> _ecrirePaiementPointsRired(EtatFideliteTable e, QString client, QString jour,
                                             QString facture, QString base, QString telephone,
                                             double totalTTC);
}  // namespace fideliteRestaurant
