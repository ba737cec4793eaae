#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>

class QPushButton;

// The full-window page of a terminal its owner declared stolen. The anti-theft service shows it
// and takes it away; nothing else can close it.
class EcranBlocage : public QFrame {
  Q_OBJECT
 public:
  explicit EcranBlocage(QWidget* parent = nullptr);
  bool verification() const { return _verification; }

 private:
  QCoro::Task<> verifier();

  bool _verification = false;
  QPushButton* _bouton = nullptr;
};

QWidget* creerVueBlocage();
