#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/types.h"

namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// The salon sale line: the one `ventes` row written per service sold. The receipt, the dues and
// the revenue read it by these column names.
namespace ligneVenteSalon {
inline constexpr auto kIdProduit = "id_produit", kBarcode = "barcode", kProduit = "produit",
                      kCategorie = "id_categorie", kPa = "pa", kPv = "pv", kQte = "qte", kRemise = "remise",
                      kTva = "tva", kTotPv = "tot_pv", kTotPa = "tot_pa", kFacture = "facture", kIu = "iu",
                      kClient = "client", kTelClient = "tel_client", kServeur = "serveur",
                      kTableId = "tableid", kModePaiement = "mode_paiement", kDevise = "devise",
                      kDateOperation = "date_operation", kMois = "mois", kAnnee = "annee", kUser = "user",
                      kIdUser = "id_user", kIdm = "idm", kIdSuc = "id_suc", kStatus = "status",
                      kNature = "nature", kUniteVente = "unite_vente", kOperation = "operation";
// The thirty columns, in the order written.
const QStringList& colonnes();

// What the sale sheet hands over.
struct Vente {
  QString client;
  QString coiffeurIu;
  QString coiffeurNom;
  QString modePaiement;
  Row service;  // the services_salon row
  double qte = 1;
  double remise = 0;
  double total = 0;
  QString telClient;
};

// The sheet's total: price × quantity − discount, never below zero (compared in cents).
double total(double prix, double qte, double remise);
// The quantity field as the sheet reads it: 1 for text that is no number.
double quantiteSaisie(const QString& texte);

// The service sold as one paid line, its client registered on first sale, in one transaction, by the
// shop's sale writer; gives the line as written.
// Throws with the database's text when any of them fails, and then nothing is written.
Row _enregistrerVenteService(const Vente& v);
// Invoice number and new client key of a moment, each made unique on the device.
QString numeroFacture(const QDateTime& moment);
QString iuClient(const QString& idm, const QDateTime& moment);
}  // namespace ligneVenteSalon

// Where the salon's sale differs from the shop's: one service sold outright, its client only registered,
// known by name and phone together among the branch's live clients.
template <>
struct ecritureVente::Prereglage<ligneVenteSalon::Vente> {
  static ecritureVente::Regles regles();
};
