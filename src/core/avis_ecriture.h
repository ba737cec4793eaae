#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Where a domain tells that a change it committed wrote a table (a null table: any table may have
// changed). The push engine listens here and sends soon after, so no domain needs to know it; tests
// listen too, to check the tables and their order.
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
