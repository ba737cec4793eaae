#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

class QWidget;

// Opens the reprint screen on top of `ecran` and ends when it is closed. The receipts domain,
// which owns that screen, registers it at start-up.
using OuvrirReimpression =
    std::function<QCoro::Task<>(QWidget* ecran, QString numero, QString date, QString client)>;
void definirOuvertureReimpression(OuvrirReimpression ouvrir);

// Asked by the main dashboard once it is shown: offers once per run to reprint a receipt that
// was printing when the application closed.
QCoro::Task<> proposerTicketEnAttente(QWidget* ecran);

// The text of the offer for an invoice and its client.
QString messageTicketNonImprime(const QString& numero, const QString& client);

namespace ticket_en_attente_essais {
// Tests only: forget that the offer was already made in this run.
void oublierPropositionFaite();
}  // namespace ticket_en_attente_essais
