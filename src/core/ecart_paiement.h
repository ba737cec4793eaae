#pragma once

//! ce qu'un montant reçu laisse face à ce qui est dû, compté dans la devise choisie pour le montant
//! (`ecartPaiement::calculer` : l'écart en centimes, au-dessous de zéro ce qui reste dû, et `rendu`) ;
//! toute « Différence », tout « Rendu » et tout « Reste » qu'un écran calcule sur un montant tapé en vient,
//! si bien que 84 000 FC sur une facture de 30 USD ne laissent rien. `du` écrit ce qui est dû dans la
//! devise du montant : un champ rempli par l'écran suit un changement de devise au lieu d'être relu dans
//! une autre. Un panier en dollars et en francs est réglé dans la seule devise reçue, ses lignes ramenées à
//! elle : `panierCaisse::deviseReglement` pour la feuille de paiement (« Enregistrer » comme « Ignorer »,
//! sur l'appareil comme en ligne), qui demande la devise quand elle ne peut pas la savoir, et
//! `caissePanier::deviseRecue` pour la caisse.

#include <QString>
#include <QtGlobal>

// What an amount received leaves against what is owed, counted in the currency the amount was received in:
// every "Différence", "Rendu" and "Reste" a screen shows comes from here, so that 84 000 FC on a 30 USD bill
// is 0 whatever currency the bill is in.
namespace ecartPaiement {

struct Ecart {
  QString devise;       // the currency of the amount received
  qint64 centimes = 0;  // received − owed, in that currency's cents: above 0 change, below 0 still owed
  double montant() const { return double(centimes) / 100; }
  // What goes back to the client, 0 when nothing does.
  double rendu() const { return centimes > 0 ? montant() : 0; }
};

// `du` in `deviseDu` brought into `deviseRecu` at `taux` francs per dollar (USD and FC convert, any other
// pair keeps the amount), then taken from `recu`; both to the cent.
Ecart calculer(double recu, const QString& deviseRecu, double du, const QString& deviseDu, double taux);
// What is owed written in the currency of the amount received: the figure a field prefilled with the amount
// to pay takes when its currency is switched.
double du(double montant, const QString& deviseDu, const QString& deviseRecu, double taux);

}  // namespace ecartPaiement
