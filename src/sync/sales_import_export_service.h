#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QSet>
#include <QString>

class Executor;

// How one step of the exchange ended: the message for the bottom of the screen (a short toast for
// a missing identifier) and whether it went well.
struct IssueEchange {
  QString message;
  bool succes = false;
  bool toast = false;
};

// The hand exchange of one period of the branch's sale and payment lines with the firm's account
// server, without widgets: the four requests, the local writes and the marking of what was sent.
// Days are "yyyy-MM-dd", both included. No step raises: every failure ends in its message (and a
// console line).
class SalesImportExportService {
 public:
  static constexpr int kLotVentes = 400;
  static constexpr int kGroupePresence = 500;
  static constexpr int kGroupeStock = 400;
  static constexpr int kDelaiEnvoiVentesMs = 90000;
  static constexpr int kDelaiEnvoiJournaliersMs = 10000;
  static constexpr int kDelaiRecevoirVentesMs = 300000;
  static constexpr int kDelaiRecevoirJournaliersMs = 20000;

  static QCoro::Task<IssueEchange> envoiVentes(QString startDate, QString endDate);
  static QCoro::Task<IssueEchange> envoiJournaliers(QString startDate, QString endDate);
  static QCoro::Task<IssueEchange> recevoirVentes(QString startDate, QString endDate);
  static QCoro::Task<IssueEchange> recevoirJournaliers(QString startDate, QString endDate);

  // The received lines already on the device, whatever their firm or branch: "iu|barcode" pairs
  // for sales, identifiers for payments.
  static QSet<QString> ventesConnues(Executor& db, const QJsonArray& lignes);
  static QSet<QString> journaliersConnus(Executor& db, const QJsonArray& lignes);
  // The writes of one answer, in the caller's transaction; the sales rebuild the stock of the
  // barcodes received. Gives how many rows were inserted.
  static int ecrireVentes(Executor& tx, const QJsonArray& lignes, QSet<QString> connues);
  static int ecrireJournaliers(Executor& tx, const QJsonArray& lignes, const QSet<QString>& connus);
};
