#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <optional>

// The receipt about to be printed, protected while it prints.
struct TicketAProteger {
  QString idm;
  QString numero;
  QString client;
  QString date;  // "yyyy-MM-dd HH:mm"
};

// A pending receipt read back from the store.
struct TicketEnAttente {
  QString numero;
  QString client;
  QString date;
  QDateTime poseLe;
  // Less than 12 hours since it was written (a record from the future still counts).
  bool encoreUtile() const;
};

QString cleTicketEnAttente(const QString& idm);
// These never fail: storage errors are swallowed so that a print never fails because of them.
QCoro::Task<> poserTicketEnAttente(QString idm, QString numero, QString client, QString date);
QCoro::Task<> retirerTicketEnAttente(QString idm);
// The firm's pending receipt while still relevant; a stale or malformed record is removed.
QCoro::Task<std::optional<TicketEnAttente>> ticketEnAttente(QString idm);
