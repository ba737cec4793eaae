/*
 * Maps a hotel payment onto the shared sale writer's direct line. Both public methods go through
 * directe, one to get the columns and the other to write with the given executor, so the posted
 * row and the stored one come from a single mapping.
 */
#include "secteurs/hotel/ligne_vente_hotel.h"

#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "vente/ecriture_vente.h"

ecritureVente::Regles ecritureVente::Prereglage<ligneVenteHotel::Paiement>::regles() {
  Reglages r;
  r.ligneCleeParLaVente = true;
  r.ligneALHeure = true;
  r.ligneSansAchat = true;
  r.ligneSansArticle = true;
  r.ligneSansMois = true;
  return Regles(r);
}

namespace ligneVenteHotel {
namespace {

// The payment as the writer takes it: one unit at the amount received, no discount.
ecritureVente::LigneDirecte directe(const Paiement& p) {
  ecritureVente::LigneDirecte l(ecritureVente::regles<Paiement>());
  l.vendeur(p.vendeur, p.email, p.idm, p.idSuc);
  l.saisie.client = p.client;
  l.saisie.telephone = p.telephone;
  l.saisie.modePaiement = p.modePaiement;
  l.saisie.bordereau = p.bordereau;
  l.payee(p.devise, p.montant);
  l.article.produit = p.libelle;
  l.article.prix = p.montant;
  l.article.nature = p.nature;
  l.article.unite = QStringLiteral("detail");
  l.facture = p.reference;
  l.cle = p.iu;
  l.quand = p.quand;
  // The column is added only when there is an event key, so a payment without one does not carry
  // it with an empty value.
  if (!p.cleEvenement.isEmpty())
    l.article.propres.insert(QLatin1String(evenementRefuse::kColonne), p.cleEvenement);
  return l;
}

}  // namespace

Row Paiement::ligne() const { return directe(*this).colonnes(); }

Row Paiement::ecrire(Executor& t) const { return directe(*this).ecrire(t); }

}  // namespace ligneVenteHotel
