#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include "rapports/profit_service.h"

// What the profit report PDF prints: the figures of one completed load and who made it.
struct DonneesRapportBenefices {
  QString entreprise;
  QString nomSuccursale;  // the device's own branch, for the title bar
  QString adresse;
  QString telephone;
  QString agent;
  QString genereLe;  // "yyyy-MM-dd HH:mm"
  QDate debut;
  QDate fin;
  QString succursale;  // the chosen branch's label, or "Toutes"
  ChiffresBenefices chiffres;
};

namespace rapportBenefices {
inline constexpr auto kPrefixe = "rapportBenefices";
// The A4 report; throws ErreurMeruva when the PDF cannot be written.
QByteArray generer(const DonneesRapportBenefices& d);
}  // namespace rapportBenefices
