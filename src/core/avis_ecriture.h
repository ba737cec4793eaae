#pragma once

#include <QObject>
#include <QString>

// Where a domain tells that a change it committed wrote a table (a null table: any table may have
// changed). The push engine listens here and sends soon after, so no domain needs to know it; tests
// listen too, to check the tables and their order.
class AvisEcriture : public QObject {
  Q_OBJECT
 public:
  static AvisEcriture& instance();
  static void signaler(const QString& table = QString()) { Q_EMIT instance().ecriture(table); }

 Q_SIGNALS:
  void ecriture(const QString& table);

 private:
  AvisEcriture() = default;
};
