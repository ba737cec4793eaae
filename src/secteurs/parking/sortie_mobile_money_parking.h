#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <optional>

#include "paiements/action_paiement_mobile.h"

class QWidget;

// A car's exit paid by mobile money: what the payment screen was opened with.
struct SortieMobileParking {
  QString reseau;                  // the network, as the payment mode
  std::optional<qint64> ticketId;  // the ticket row's id; none: nothing to close
  QString codeTicket;
  QString plaque;
  QString devise;  // the exit's currency; empty: the service's
  int dureeMinutes = 0;
  QString heureSortie;            // the instant the duration was taken at
  std::optional<double> du = {};  // the fee owed, when the amount paid differs from it
  QString iuTicket = {};          // the ticket row's key, which the firm lets out once
};

namespace sortieMobileParking {
// Once the gateway confirmed: closes the ticket and records the takings (one transaction on this
// device, once the server, when it answers, gave it the exit), then offers the receipt. Failures of the
// recording reach the caller; a receipt that cannot be made is skipped, the exit being recorded.
QCoro::Task<bool> finaliser(QPointer<QWidget> ecran, SortieMobileParking sortie, double montant,
                            QString devise);
// The finisher the payment screen runs, for its "onFinalize" argument.
ActionPaiementMobile action(QPointer<QWidget> ecran, SortieMobileParking sortie);
}  // namespace sortieMobileParking
