#include "secteurs/transport/ligne_vente_transport.h"

#include "core/executor.h"

namespace ligneVenteTransport {

Row Ligne::colonnes() const {
  Row l;
  for (const auto& [nom, valeur] :
       ecritureVente::ligneVendue(regles, montants, saisie, preferences, facture, cle, quand, article))
    l.insert(nom, valeur);
  return l;
}

void Ligne::ecrire(Executor& t) const {
  const ecritureVente::Vente v{.t = t,
                               .p = preferences,
                               .s = saisie,
                               .m = montants,
                               .regles = regles,
                               .quand = quand,
                               .facture = facture,
                               .cleVente = cle,
                               .idPatient = {},
                               .idConsultation = {}};
  ecritureVente::ecrireLigneVendue(v, article);
}

Ligne service(const QString& idm, const QString& idSuc, const QString& nom, const QString& email,
              const QString& produit, double montant, const QString& devise, const QString& facture,
              const QString& cle, const QDateTime& quand) {
  Ligne l;
  // Each line has its own key, apart from the invoice a ticket's services share.
  l.regles.ligneCleeParLaVente = true;
  l.preferences.idm = idm;
  l.preferences.idSuc = idSuc;
  l.preferences.nom = nom;
  l.preferences.email = email;
  l.saisie.modePaiement = QStringLiteral("Cash");
  l.montants.devise = devise;
  l.montants.total = l.montants.net = l.montants.saisi = l.montants.recu = montant;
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
