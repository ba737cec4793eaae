#pragma once

#include <QObject>
#include <QStringList>

// Where the pulls tell, once a page is committed, the tables it brought rows into: a screen that
// shows one of them reads it again. Listeners only read; they never pull on it.
class AvisReception : public QObject {
  Q_OBJECT
 public:
  static AvisReception& instance();
  static void signaler(const QStringList& tables) { Q_EMIT instance().recues(tables); }

 Q_SIGNALS:
  void recues(const QStringList& tables);

 private:
  AvisReception() = default;
};
