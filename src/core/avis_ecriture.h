#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Where the committed writes of the worker connections are told, table by table in the order first
// written (the database service's own connection tells its notifier the same way): no domain signals
// by hand. A null table: any table may have changed. The push engine listens here and sends soon
// after; tests listen too.
class AvisEcriture : public QObject {
  Q_OBJECT
 public:
  static AvisEcriture& instance();
  static void signaler(const QString& table = QString()) { Q_EMIT instance().ecriture(table); }
  // The tables of one change, in the order given.
  static void signalerTables(const QStringList& tables) {
    for (const QString& t : tables) signaler(t);
  }

 Q_SIGNALS:
  void ecriture(const QString& table);

 private:
  AvisEcriture() = default;
};
