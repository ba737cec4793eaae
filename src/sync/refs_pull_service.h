#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class Executor;
struct PullSpec;

// Brings in the rows of the sector's other synchronised tables (customers, expenses, rooms...)
// that the firm's other devices sent, page by page from a cursor kept per branch.
class RefsPullService {
 public:
  static RefsPullService& instance();

  // Rows inserted or updated by the run.
  QCoro::Task<int> pull();

  static QString _cleCurseur(const QString& idm, const QString& idsuc);
  // Inside the page's transaction; a row the local schema refuses is skipped alone.
  static int _appliquer(Executor& tx, const PullSpec& regle, const QStringList& identite,
                        const QJsonArray& lignes, const QString& idm, const QString& idsuc);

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
