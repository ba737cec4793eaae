/*
 * Builds the sale line of one transport service, under rules that key each line by itself; the
 * caller receives it unwritten and may still replace its rules and fields.
 */
#include "secteurs/transport/ligne_vente_transport.h"

ecritureVente::Regles ecritureVente::Prereglage<ligneVenteTransport::Billet>::regles() {
  Reglages r;
  r.ligneCleeParLaVente = true;
  return Regles(r);
}

namespace ligneVenteTransport {

Ligne service(const QString& idm, const QString& idSuc, const QString& nom, const QString& email,
              const QString& produit, double montant, const QString& devise, const QString& facture,
              const QString& cle, const QDateTime& quand) {
  Ligne l(ecritureVente::regles<Billet>());
  l.vendeur(nom, email, idm, idSuc);
  l.saisie.modePaiement = QStringLiteral("Cash");
  // The amount paid and the unit price below are the same figure, which holds because the quantity
  // is 1.
  l.payee(devise, montant);
  l.article.produit = produit;
  l.article.prix = montant;
  l.article.qte = 1;
  l.article.nature = QStringLiteral("Service");
  l.article.unite = QStringLiteral("detail");
  l.facture = facture;
  l.cle = cle;
  l.quand = quand;
  return l;
}

}  // namespace ligneVenteTransport
