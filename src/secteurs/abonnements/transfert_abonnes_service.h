#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <optional>

#include "core/envoi_manuel.h"

// The hand transfer of a branch's subscribers and service lines with the server: every subscriber
// and the lines of a period sent in slices, or fetched and merged by iu, firm and branch (the
// server's rows win over those already sent). Widget-free: the outcome comes back as the message to show.
namespace transfertAbonnes {

struct Issue {
  enum class Genre { Succes, Attention, Erreur };
  Genre genre = Genre::Succes;
  QString message;
};

// One table in slices of 400 (90 s each) to its page; rows marked sent once every slice was accepted,
// and only those unchanged meanwhile. Period: the lines' date_operation, both ends included.
QCoro::Task<ResultatEnvoiManuel> _exportTable(QString champ, QString idSuc, QString idm, QString table,
                                              QString page, QString startStr = {}, QString endStr = {});
// Subscribers, then lines; the first refused or failed slice stops it and is the red message.
QCoro::Task<Issue> exportAll(QString idm, QString idSuc, std::optional<QDate> debut,
                             std::optional<QDate> fin);

// Fetches one table and merges it in one transaction; throws the French failure (an HTTP error, a
// refusal, an unreadable answer, a received key that is no column of the table), nothing written.
// Gives how many received rows had no iu and were left out.
QCoro::Task<int> _importTable(QString idSuc, QString idm, QString cle, QString table, QString page,
                              QString startStr = {}, QString endStr = {});
// Subscribers, then lines; a failure of the first leaves the lines unasked. Rows left out for want of
// an iu make it a warning that counts them.
QCoro::Task<Issue> importAll(QString idm, QString idSuc, std::optional<QDate> debut,
                             std::optional<QDate> fin);
}  // namespace transfertAbonnes
