#pragma once

#include <QVariantMap>

#include "paiements/paiement_mobile_screen.h"

// A subscriber's or gym member's payment from a mobile-money wallet: the gateway's payment screen
// for the full amount in the currency passed, with no receipt screen after it; a confirmed
// payment plays the subscription sound and goes back to the opener once its recording (the page
// argument "onFinalize") succeeded.
//
// Page arguments: modePaiement, nomClient, telephone, montant, devise, libelle, onFinalize.
class PaiementMobileAbonne : public PaiementMobileScreen {
  Q_OBJECT
 public:
  explicit PaiementMobileAbonne(const QVariantMap& args, QWidget* parent = nullptr);

  static QVariantMap argumentsAbonne(QVariantMap args);
  static QWidget* depuisArguments(const QVariantMap& args);
};
