#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

class Executor;
namespace pull {
struct Rejets;
}

// Brings in the sales, stock movements and products the branch's other devices sent to the server,
// a few pages at a time, and completes or aligns the local journal for the stock reconciliation.
// Pulled rows are written with their state "ok": never sent back, never reported to the push engine.
class JournalPullService {
 public:
  static JournalPullService& instance();

  // The distinct barcodes of the sale and movement rows applied, in first-applied order. Never
  // fails. signalerStock: the engine's own pull (tick, reception), which raises the stock signal when it
  // applied rows and, coming at its period, asks the sentinel whatever the back-off says.
  // `periodique`: the engine's reception at its own period, which another caller's pull just before
  // never makes skip (see RefsPullService::pull).
  QCoro::Task<QStringList> pullDelta(bool force = false, bool signalerStock = false, bool periodique = false);

  // Rows added (journal and products), or nothing when the walk did not end.
  QCoro::Task<std::optional<int>> completerJournalLocal();
  // The server's live products of the branch by barcode.
  QCoro::Task<std::optional<QHash<QString, QJsonObject>>> fichesServeur();
  QCoro::Task<int> alignerSurServeur(QStringList barcodes, QHash<QString, QJsonObject> fiches);

  const QString& status() const { return _status; }
  int vides() const { return _vides; }
  const QDateTime& prochaineSonde() const { return _prochaineSonde; }

  static QString _cle(const QString& idm, const QString& idsuc);
  static QString _cleComplet(const QString& idm, const QString& idsuc);
  int _recul() const;

  // Inside the caller's transaction. A row with a value its numeric column cannot hold is not
  // applied and goes to `rejets` when given.
  // `depuis`: the push's acknowledgements when the page was asked for (pull::copieAEcrire).
  static QStringList _appliquerJournal(Executor& tx, const QString& table, const QJsonArray& lignes,
                                       const QString& idm, const QString& idsuc,
                                       pull::Rejets* rejets = nullptr,
                                       std::optional<quint64> depuis = std::nullopt);
  static QStringList _appliquerProduits(Executor& tx, const QJsonArray& lignes, const QString& idm,
                                        const QString& idsuc, bool seulementManquants = false,
                                        pull::Rejets* rejets = nullptr,
                                        std::optional<quint64> depuis = std::nullopt);
  static int _completerTable(Executor& tx, const QString& table, const QJsonArray& lignes, const QString& idm,
                             const QString& idsuc, pull::Rejets* rejets = nullptr);

  // Tests: forgets the run's state held in memory.
  void reinitialiser();

 private:
  JournalPullService() = default;
  QCoro::Task<bool> _doitInterroger(QString curseur, QString idm, QString idsuc, bool aSaPeriode);
  QCoro::Task<bool> _sentinelleDitRien(QString curseur, QString idm, QString idsuc);
  QCoro::Task<QStringList> executerPull(bool force, bool signalerStock, QString idm, QString idsuc);

  bool _occupe = false;
  QDateTime _derniereTentative;
  int _vides = 0;
  QDateTime _prochaineSonde;
  QDateTime _dernierPullReel;
  QDateTime _echecSentinelle;
  QString _status;
};
