#include "caisse/finalisation_commune.h"

#include "core/lecteur_nombre.h"
#include "core/receipt_handover.h"

namespace finalisations {

const QStringList& secteursClientele() {
  static const QStringList l = {
      QStringLiteral("PRESSING"),
      QStringLiteral("IMPRIMERIE"),
      QStringLiteral("CYBERCAFE ET BUREAUTIQUE"),
      QStringLiteral("VENTE EN GROS ET DETAIL"),
      QStringLiteral("PHARMACIE"),
      QStringLiteral("BAR ET TERASSE"),
      QStringLiteral("HOTEL"),
      QStringLiteral("APPARTEMENTS"),
      QStringLiteral("LOCATION DES BIENS"),
      QStringLiteral("PHOTOGRAPHIE"),
      QStringLiteral("CENTRE DE FORMATION"),
      QStringLiteral("SALON DE BEAUTE"),
      QStringLiteral("AGENCE DE VOYAGE"),
      QStringLiteral("AGENCE DE FRET"),
  };
  return l;
}

const QStringList& secteursMedicaux() {
  static const QStringList l = {QStringLiteral("CENTRE DE SANTE"), QStringLiteral("HOPITAL"),
                                QStringLiteral("CLINIQUE"), QStringLiteral("CABINET MEDICAL")};
  return l;
}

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
