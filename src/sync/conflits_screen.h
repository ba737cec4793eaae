#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The firm's conflicts over what may happen once: what a second device did (the thing, the amount,
// who and when) that the server refused because another one did it first, as every device of the
// firm sees them until someone marks one settled.
class ConflitsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ConflitsScreen(QWidget* parent = nullptr);

  const QList<QJsonObject>& conflits() const { return _conflits; }
  QCoro::Task<> _charger();
  QCoro::Task<> _regler(qint64 id);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void afficher();

  QList<QJsonObject> _conflits;
  bool _charge = false;
  int _demande = 0;
  QLabel* _notice = nullptr;
  QVBoxLayout* _liste = nullptr;
  QPushButton* _actualiser = nullptr;
};
