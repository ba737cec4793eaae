#include "secteurs/hotel/ligne_vente_hotel.h"

#include "vente/ecriture_vente.h"
#include "core/executor.h"

namespace ligneVenteHotel {
namespace {

// Where the hotel's line differs from the shop's: money received on an account, keyed apart from the
// stay or tenant it pays for, at its hour, for nothing bought and no article, and without month columns.
ecritureVente::Regles regles() {
  ecritureVente::Regles r;
  r.ligneCleeParLaVente = true;
  r.ligneALHeure = true;
  r.ligneSansAchat = true;
  r.ligneSansArticle = true;
  r.ligneSansMois = true;
  return r;
}

// The payment as the writer takes it: one unit at the amount received, no discount.
struct Ecriture {
  PreferencesVente preferences;
  SaisieVente saisie;
  MontantsVente montants;
  ecritureVente::Article article;
  ecritureVente::Regles regles = ligneVenteHotel::regles();

  explicit Ecriture(const Paiement& p) {
    preferences.nom = p.vendeur;
    preferences.email = p.email;
    preferences.idm = p.idm;
    preferences.idSuc = p.idSuc;
    saisie.client = p.client;
    saisie.telephone = p.telephone;
    saisie.modePaiement = p.modePaiement;
    saisie.bordereau = p.bordereau;
    montants.devise = p.devise;
    montants.total = montants.net = montants.saisi = montants.recu = p.montant;
    article.produit = p.libelle;
    article.prix = p.montant;
    article.nature = p.nature;
    article.unite = QStringLiteral("detail");
  }
};

}  // namespace

Row Paiement::ligne() const {
  const Ecriture e(*this);
  Row l;
  for (const auto& [nom, valeur] : ecritureVente::ligneVendue(e.regles, e.montants, e.saisie, e.preferences,
                                                              reference, iu, quand, e.article))
    l.insert(nom, valeur);
  return l;
}

Row Paiement::ecrire(Executor& t) const {
  const Ecriture e(*this);
  const ecritureVente::Vente v{.t = t,
                               .p = e.preferences,
                               .s = e.saisie,
                               .m = e.montants,
                               .regles = e.regles,
                               .quand = quand,
                               .facture = reference,
                               .cleVente = iu,
                               .idPatient = {},
                               .idConsultation = {}};
  return ecritureVente::ecrireLigneVendue(v, e.article);
}

}  // namespace ligneVenteHotel
