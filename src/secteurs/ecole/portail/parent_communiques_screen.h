/*
 * Declares a widget that loads a school's announcements by coroutine and redraws itself from the
 * loading flag, the message and the list it holds.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

// The announcements of one school that reach the parent, in the server's order.
class ParentCommuniquesScreen : public QWidget {
  Q_OBJECT
 public:
  ParentCommuniquesScreen(const QString& telephone, const QString& idm, const QString& ecole,
                          QWidget* parent = nullptr);

  bool chargement() const { return _loading; }
  QString message() const { return _message; }
  const QList<QJsonObject>& communiques() const { return _communiques; }

  QCoro::Task<> _load();

 private:
  void redessiner();
  QWidget* _card(const QJsonObject& c);

  QString _telephone, _idm, _ecole;
  bool _loading = true;
  QString _message;
  QList<QJsonObject> _communiques;
  // Raised by one at each load; an answer carrying an older number is ignored.
  quint64 _demande = 0;
  QWidget* _corps;
  QWidget* _rafraichir;
  // Replaced at each redraw.
  QPointer<QWidget> _vue;
};
