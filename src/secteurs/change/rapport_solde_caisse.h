#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/types.h"

struct DonneesRapportCaisse;

// The landscape cash report of a period: opening balances, the movements, the period's entries and
// exits and the closing balances per currency.
namespace rapportSoldeCaisse {
struct Chiffres {
  QStringList devises;  // opening currencies first, then those the movements bring
  QMap<QString, double> entrees, sorties, cloture;
};
Chiffres chiffres(const DonneesRapportCaisse& d);
// Each currency's amount (0 when absent) and code, joined by "   |   "; "0" when none.
QString soldesLigne(const QMap<QString, double>& montants, const QStringList& devises);

struct Entete {
  QString entreprise, adresse, telephone;
  QString caissier, debut, fin, portee;
};
QByteArray pdf(const DonneesRapportCaisse& d, const Entete& e);
}  // namespace rapportSoldeCaisse
