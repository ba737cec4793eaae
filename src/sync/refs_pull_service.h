#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class Executor;
namespace pull {
struct Rejets;
}
struct PullSpec;

// Brings in the rows of the sector's other synchronised tables (customers, expenses, rooms...)
// that the firm's other devices sent, page by page from a cursor kept per branch.
class RefsPullService {
 public:
  static RefsPullService& instance();

  // Rows inserted or updated by the run. A caller is held back for 30 s after the last try, so that
  // bursts of callers share one; the engine's reception at its own period (`periodique`) is not: a pull
  // made just before by another caller (the tick, a screen) would otherwise skip the whole period.
  QCoro::Task<int> pull(bool periodique = false);

  // Only the firm's settings, for an all-online device that takes no rows: never fails.
  QCoro::Task<> reglagesSeuls();

  static QString _cleCurseur(const QString& idm, const QString& idsuc);
  // Inside the page's transaction; a row the local schema refuses is skipped alone, one with a value its
  // numeric column cannot hold goes to `rejets` when given.
  // A row the push acknowledged after `depuis` (pull::sequenceAcquittements when the page was asked
  // for) is newer than the page's copy: kept, and sent again.
  static int _appliquer(Executor& tx, const PullSpec& regle, const QStringList& identite,
                        const QJsonArray& lignes, const QString& idm, const QString& idsuc,
                        pull::Rejets* rejets = nullptr, std::optional<quint64> depuis = std::nullopt);

  const QString& status() const { return _status; }
  // Tests: forgets the times held in memory.
  void reinitialiser();

 private:
  RefsPullService() = default;
  QCoro::Task<int> executer(QString idm, QString idsuc, QString secteur);

  bool _occupe = false;
  QDateTime _derniereTentative;
  QDateTime _dernierEchec;
  QString _status;
};
