#include "caisse/finalisation_commune.h"

#include "core/lecteur_nombre.h"
#include "core/receipt_handover.h"

namespace finalisations {

double montantSaisi(const QString& texte, const QString& champ) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::exigerMontant(texte, champ, regles);
}

void remettreRecu(const QString& facture, const QString& client, const QString& telephone,
                  const QString& modePaiement, const QString& iup) {
  ReceiptHandover h;
  // The table and its server were handed over by the table screen that opened the sale; the
  // finalisation has nothing to say about them.
  const ReceiptHandover avant = ReceiptHandover::lire();
  h.serveur = avant.serveur;
  h.tab = avant.tab;
  h.facture = facture;
  h.client = client;
  h.telClient = telephone;
  h.modepai = modePaiement;
  h.iup = iup;
  h.pointFacture = QStringLiteral("0");
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
}

}  // namespace finalisations
