/*
 * Adapts the mobile-money payment screen to subscribers purely through its arguments: the map is
 * rewritten before the base constructor receives it, and no behaviour of the screen is overridden
 * here.
 */
#include "secteurs/abonnements/paiement_mobile_abonne.h"

#include "core/montants.h"
#include "ui/lecteur_son.h"

// Taken by value, so the caller's map keeps its entries; a value already passed under one of the
// inserted keys is overwritten.
QVariantMap PaiementMobileAbonne::argumentsAbonne(QVariantMap args) {
  // The full amount is asked: nothing was taken off before this screen.
  args.remove(QStringLiteral("remise"));
  args.insert(QStringLiteral("ouvrirRecu"), false);
  args.insert(QStringLiteral("son"), sons::kLivechat);
  args.insert(QStringLiteral("titreNonEnregistre"), QStringLiteral("Paiement non enregistré"));
  args.insert(QStringLiteral("texteNonEnregistre"),
              QStringLiteral("Le paiement de la transaction %1 est confirmé, mais il n'a pas été enregistré. "
                             "Le montant reste dû."));
  return args;
}

PaiementMobileAbonne::PaiementMobileAbonne(const QVariantMap& args, QWidget* parent)
    : PaiementMobileScreen(argumentsAbonne(args), parent) {
  setObjectName(QStringLiteral("PaiementMobileAbonne"));
}

QWidget* PaiementMobileAbonne::depuisArguments(const QVariantMap& args) {
  return new PaiementMobileAbonne(args);
}
