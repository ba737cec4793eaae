/*
 * Turns money received on a patient's account into a line for the shop's sale writer. The function
 * ligne() joins the payment, the session's preferences and the rules chosen for this payment type;
 * ecrire() writes the result through the caller's executor, while colonnes() gives its columns
 * without one. Both build their line the same way, so they agree as long as payment, moment and
 * preferences are unchanged.
 */
#include "secteurs/hopital/ligne_vente_hopital.h"

#include "core/preference.h"
#include "vente/ecriture_vente.h"

ecritureVente::Regles ecritureVente::Prereglage<ligneVenteHopital::Versement>::regles(bool telephone) {
  Reglages r;
  r.ligneSansAchat = true;
  r.ligneCleeParLaVente = true;
  r.ligneSansServeur = true;
  r.ligneSansTelephone = !telephone;
  return Regles(r);
}

namespace ligneVenteHopital {
namespace {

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

namespace {
ecritureVente::LigneDirecte ligne(const Versement& v, const QDateTime& moment) {
  // The rule follows the presence of a phone, not its content: an empty string that is set still
  // counts as a phone.
  ecritureVente::LigneDirecte l(ecritureVente::regles<Versement>(v.telephone.has_value()));
  l.preferences = preferences();
  l.saisie.client = v.client;
  l.saisie.telephone = v.telephone.value_or(QString());
  l.saisie.modePaiement = v.modePaiement;
  // Takes the currency from l.preferences, which must be filled first.
  l.payee(l.preferences.devise, v.montant);
  // The account paid goes here, while the payment's own key goes to the barcode, invoice and cle:
  // two payments on one stay share this value and differ in the others.
  l.article.iu = v.compte;
  l.article.barcode = v.iu;  // the payment's own key, as the line's
  l.article.produit = v.produit;
  l.article.categorie = v.categorie;
  l.article.prix = v.montant;
  l.article.nature = v.nature;
  l.article.unite = QStringLiteral("detail");
  l.facture = facture(v.iu);
  l.cle = v.iu;
  l.quand = moment;
  l.evenement = v.evenement;
  return l;
}
}  // namespace

Row ecrire(Executor& t, const Versement& v, const QDateTime& moment) { return ligne(v, moment).ecrire(t); }

Row colonnes(const Versement& v, const QDateTime& moment) { return ligne(v, moment).colonnes(); }
}  // namespace ligneVenteHopital
