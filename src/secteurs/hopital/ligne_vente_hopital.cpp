#include "secteurs/hopital/ligne_vente_hopital.h"

#include "vente/ecriture_vente.h"
#include "core/preference.h"

namespace ligneVenteHopital {
namespace {
// Where the clinic's payment differs from the shop's sale: an account paid, not an article sold, on
// a line of its own key that no one served.
ecritureVente::Regles regles(bool telephone) {
  ecritureVente::Regles r;
  r.ligneSansAchat = true;
  r.ligneCleeParLaVente = true;
  r.ligneSansServeur = true;
  r.ligneSansTelephone = !telephone;
  return r;
}

// The clinic's session reads "no" for a missing firm, branch or seller, francs for a missing currency.
PreferencesVente preferences() {
  PreferencesVente p;
  p.idm = preference::texte(QStringLiteral("idm"), QStringLiteral("no"));
  p.idSuc = preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"));
  p.nom = preference::texte(QStringLiteral("nom"), QStringLiteral("no"));
  p.email = preference::texte(QStringLiteral("email"), QStringLiteral("no"));
  p.devise = preference::texte(QStringLiteral("devise"), QStringLiteral("FC"));
  return p;
}
}  // namespace

QString facture(const QString& iu) { return QStringLiteral("FS") + iu; }

Row ecrire(Executor& t, const Versement& v, const QDateTime& moment) {
  const PreferencesVente p = preferences();
  SaisieVente s;
  s.client = v.client;
  s.telephone = v.telephone.value_or(QString());
  s.modePaiement = v.modePaiement;
  MontantsVente m;
  m.devise = p.devise;
  m.total = m.net = m.saisi = m.recu = v.montant;
  ecritureVente::Article a;
  a.iu = v.compte;
  a.barcode = v.iu;  // the payment's own key, as the line's
  a.produit = v.produit;
  a.categorie = v.categorie;
  a.prix = v.montant;
  a.nature = v.nature;
  a.unite = QStringLiteral("detail");
  const ecritureVente::Regles r = regles(v.telephone.has_value());
  const ecritureVente::Vente ev{.t = t,
                                .p = p,
                                .s = s,
                                .m = m,
                                .regles = r,
                                .quand = moment,
                                .facture = facture(v.iu),
                                .cleVente = v.iu,
                                .idPatient = {},
                                .idConsultation = {}};
  return ecritureVente::ecrireLigneVendue(ev, a);
}
}  // namespace ligneVenteHopital
