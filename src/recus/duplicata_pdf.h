#pragma once

#include <QByteArray>
#include <QString>

#include "core/taux_change.h"
#include "core/types.h"
#include "recus/totaux_facture.h"

// What a duplicate shows: the invoice as the reprint screen holds it, and the firm's identity as
// the preferences hold it at the time of the reprint.
struct EntreesDuplicata {
  QString facture;
  QString date;
  QString client;
  QString secteur;
  Rows lignes;
  TotauxFacture totaux;
  double taux = tauxChange::kDefaut;

  QString entreprise;
  QString nomSuccursale;
  QString info;
  QString adresse;
  QString telephone;
  QString agent;
  QString mention;

  // The firm's part read from the preference store.
  void lireEntreprise();
};

// The two pages of a reprinted invoice, both marked "DUPLICATA".
namespace DuplicataPdf {
inline constexpr double kLargeurDefaut = 226.77;  // 80 mm
inline constexpr double kHauteurPage = 5669.29;   // 2000 mm

// A4 portrait, 40 pt margins; a long invoice flows onto further pages.
QByteArray a4(const EntreesDuplicata& e);
// Pages one roll wide (the chosen width, else 80 mm) and 2000 mm high; one page of its own length
// when the height is 0 (read on screen).
QByteArray thermique(const EntreesDuplicata& e, double hauteurPage = kHauteurPage);

// A roll label: 20 characters at most, else the first 17 and "...".
QString libelleCourt(const QString& libelle);
}  // namespace DuplicataPdf
