#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

struct EtatCadreImpression;

// The passenger ticket's documents, rows and shared text, from the ticket data of a sale and the
// frame's firm data. Reads nothing.
namespace ticketTransport {
struct ServiceTicket {
  QString libelle;
  QVariant montant;
};
// The ticket's services: only the elements that are maps, in order.
QList<ServiceTicket> _servicesDe(const QVariantMap& ticket);
// Its currency for the totals ("USD" when absent).
QString deviseTotal(const QVariantMap& ticket);
// client|montant|destination|siege|dd/MM/yyyy HH:mm:ss, the amount in its plain writing.
QString contenuQr(const QVariantMap& ticket, const QDateTime& moment);
// The summary card's rows.
QList<std::pair<QString, QString>> rangees(const QVariantMap& ticket);

QByteArray _createPdfA4(const QVariantMap& ticket, const EtatCadreImpression& etat, const QDateTime& moment);
QByteArray _createPdfThermique(const QVariantMap& ticket, const EtatCadreImpression& etat,
                               const QDateTime& moment);
QString messagePartage(const QVariantMap& ticket, const QDateTime& moment);
}  // namespace ticketTransport
