#pragma once

//! ce qu'une ligne de vente du poste serveur ou d'un poste client prend des préférences
//! (`ContexteVente::depuisPreferences`) ; ses colonnes communes, `LigneVente::baseLigne`
//! (`vente/ligne_vente.h`).

#include <QString>

#include "core/types.h"

// What a sale line written by the server terminal or one of its clients takes from the preferences,
// each "no" when missing, and the day it is written on.
struct ContexteVente {
  QString idUser;  // empty when missing: the prefix of iu
  QString facture, nom, email, idm, idSuc;
  bool vendreSansStock = false;        // vendre_sans_stock "oui"
  bool venteStockInsuffisant = false;  // vente_stock_insuffisant "oui"
  bool manquePermis = false;           // either of them
  QString date, mois, annee;
  static ContexteVente depuisPreferences();
};
