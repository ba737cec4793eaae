#pragma once

#include <QVariantMap>

#include "paiements/paiement_mobile_screen.h"

// The desk's mobile-money fee payment: the payment screen of the mobile-money gateway in the
// school's words, which records the fee payment once the gateway confirms it.
//
// Page arguments, as the desk payment passes them: modePaiement, nomClient, telephone, montant,
// libelle, dateOperation, codeFrais, libelleFrais, mois, anneeCivile, iu, facture, idm, idsuc, nom,
// email, devise, anneeScolaire and apprenant (the pupil row).
class PaiementMobileEcoleScreen : public PaiementMobileScreen {
  Q_OBJECT
 public:
  explicit PaiementMobileEcoleScreen(const QVariantMap& args, QWidget* parent = nullptr);

  static QVariantMap argumentsEcole(QVariantMap args);
};

QWidget* creerPaiementMobileEcole(const QVariantMap& args);
