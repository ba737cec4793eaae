#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonValue>
#include <QStringList>

#include "caisse/api_appercu_ventes.h"
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"

class QWidget;

// What the payment panel reads and runs on the checkout that opens it. The checkout keeps what is
// typed and the client's loyalty, so that the panel opened again shows them.
class PanierPaiement {
 public:
  // The values typed in the payment dialog; they outlive the dialog.
  SaisieVente saisie;
  // The client's loyalty and this basket's points.
  EtatFidelite fid;

  // The checkout as a widget: the panel's parent, and what tells whether it is still there.
  virtual QWidget* vue() = 0;
  virtual const ContextePanier& contexte() const = 0;
  virtual const QStringList& modesPaiement() const = 0;
  virtual bool enLigne() const = 0;
  virtual QString ventesCreditActif() const = 0;
  virtual double montantAPayer() const = 0;
  // The basket's totals per currency: a basket of dollars and francs is booked in the one that came.
  virtual const TotauxPanier& totaux() const = 0;
  virtual QString deviseAffichageTotal() const = 0;
  // True when the sale was recorded; raises the error of a failed step after showing it.
  virtual QCoro::Task<bool> traiterEnregistrement(QString client, QString telephone) = 0;
  virtual QCoro::Task<> traiterIgnorer() = 0;
  // False when a later load replaced the answer.
  virtual QCoro::Task<bool> calculerSoldeClient(QString client) = 0;
  // The basket's points into `fid`; only the latest request's answer is kept.
  virtual QCoro::Task<> calculerSommePointsVentesOptimise() = 0;
  virtual QCoro::Task<QJsonValue> appelerLeServeur(QString action, ChampsAppercu champs) = 0;

 protected:
  ~PanierPaiement() = default;
};
