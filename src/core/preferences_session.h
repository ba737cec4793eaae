#pragma once

//! qui vend où (`PreferencesSession::lire` : id, entreprise, succursale, nom, devise), lu d'une seule façon
//! par tous les écrans de vente.

#include <QString>

// Who is selling where: the signed-in user's keys, as every sale screen reads them when it starts.
struct PreferencesSession {
  QString id;  // also the key of the user's open basket (facture)
  QString idm;
  QString idSuc;
  QString nom;
  QString devise;

  // `idmAbsent` stands for a firm never stored, as opposed to one stored empty.
  static PreferencesSession lire(const QString& idmAbsent = {});
};
