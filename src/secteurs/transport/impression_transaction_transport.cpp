/*
 * Supplies a print frame with a passenger ticket: the summary rows go in at construction, and the
 * stored map is rendered again by `ticketTransport` for each PDF or shared text.
 */
#include "secteurs/transport/impression_transaction_transport.h"

#include "secteurs/transport/ticket_transport.h"

ImpressionTransactionTransport::ImpressionTransactionTransport(QVariantMap ticket, QWidget* parent)
    : CadreImpression(QStringLiteral("ImpressionTransactionTransport"), QStringLiteral("Ticket de transport"),
                      QStringLiteral("Ticket_Transport_"), parent),
      _ticket(std::move(ticket)) {
  // Reads the member, since the parameter was emptied by the move above.
  construire(ticketTransport::rangees(_ticket));
}

QByteArray ImpressionTransactionTransport::_createPdfA4(const QDateTime& moment) const {
  return ticketTransport::_createPdfA4(_ticket, etat(), moment);
}

QByteArray ImpressionTransactionTransport::_createPdfThermique(const QDateTime& moment) const {
  return ticketTransport::_createPdfThermique(_ticket, etat(), moment);
}

// Given only the ticket and the moment, unlike the PDFs, which also take the frame's state.
QString ImpressionTransactionTransport::textePartage(const QDateTime& moment) const {
  return ticketTransport::messagePartage(_ticket, moment);
}
