/*
 * Builds the JSON body of a payment request and posts it, or posts a transaction id as a form,
 * through the shared ServeurClient, whose reply goes back to the caller unchanged. Both calls
 * exist in two variants: one passes kDelaiMs through horloge::delaiMs, the other hands on the
 * caller's own limit as it is.
 */
#include "paiements/passerelle_mobile_money.h"

#include "core/ecrivain_json.h"
#include "core/horloge.h"
#include "core/preferences_store.h"

namespace passerelleMobileMoney {

// The sum taken now is written twice, as Amount and montantPaye, while montantTotal carries the
// sum due: 40 paid on 100 gives 40, 40 and 100. The telephone must come without its prefix,
// because 243 is put in front unconditionally.
QByteArray corpsDemande(const DemandePaiement& d) {
  const auto& p = PreferencesStore::instance();
  EcrivainJson j;
  j.debutObjet();
  j.cle(u"Amount").reel(d.montant);
  j.cle(u"Telephone").chaine(QStringLiteral("243") + d.telephone);
  j.cle(u"PayType").chaine(u"1");
  j.cle(u"CurrencyCode").chaine(d.codeDevise);
  j.cle(u"email").chaine(p.texte(QStringLiteral("email")));
  j.cle(u"nom").chaine(d.nom);
  j.cle(u"adresse").chaine(u"");
  j.cle(u"modePaiement").chaine(d.modePaiement);
  j.cle(u"produit").chaine(d.reference);
  j.cle(u"montantTotal").reel(d.montantTotal);
  j.cle(u"montantPaye").reel(d.montant);
  j.cle(u"idm").chaine(p.texte(QStringLiteral("idm")));
  j.cle(u"idsuc").chaine(p.texte(QStringLiteral("idsuc")));
  j.cle(u"nomClient").chaine(d.nom);
  j.cle(u"user").chaine(p.texte(QStringLiteral("nom")));
  j.cle(u"soldeLivraison").entier(0);
  j.finObjet();
  return j.texte();
}

QCoro::Task<ReponseServeur> demander(DemandePaiement d) {
  co_return co_await ServeurClient::instance().postJsonEcrit(kCheminPaiement, corpsDemande(d),
                                                             horloge::delaiMs(kDelaiMs));
}

QCoro::Task<ReponseServeur> statut(QString transactionId) {
  const ChampsFormulaire champs{{QStringLiteral("transactionId"), transactionId}};
  co_return co_await ServeurClient::instance().postFormulaire(kCheminStatut, champs,
                                                              horloge::delaiMs(kDelaiMs));
}

// The body is posted exactly as received, so its members and their order are the caller's
// responsibility.
QCoro::Task<ReponseServeur> demanderCorps(QByteArray corps, int delaiMs) {
  co_return co_await ServeurClient::instance().postJsonEcrit(kCheminPaiement, corps, delaiMs);
}

QCoro::Task<ReponseServeur> statut(QString transactionId, int delaiMs) {
  const ChampsFormulaire champs{{QStringLiteral("transactionId"), transactionId}};
  co_return co_await ServeurClient::instance().postFormulaire(kCheminStatut, champs, delaiMs);
}

}  // namespace passerelleMobileMoney
