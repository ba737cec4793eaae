#pragma once

#include <QString>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/types.h"

// An expense of the day as the expenses form hands it to its service: in USD and cash, a charge of
// the firm M1, branch S1, to send.
inline Row depenseSaisie(const QString& iu, double montant, const QString& motif, const QString& categorie) {
  return {{QStringLiteral("motif"), motif},
          {QStringLiteral("categorie"), categorie},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("date_operation"), horloge::maintenant().date().toString(formatsDate::kJourStocke)},
          {QStringLiteral("beneficiaire"), QStringLiteral("Station Kivu")},
          {QStringLiteral("user"), QStringLiteral("Awa")},
          {QStringLiteral("idm"), QStringLiteral("M1")},
          {QStringLiteral("id_suc"), QStringLiteral("S1")},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("devise"), QStringLiteral("USD")},
          {QStringLiteral("type_depense"), QStringLiteral("Charge")},
          {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}
