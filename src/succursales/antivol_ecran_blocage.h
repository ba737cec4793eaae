#pragma once

#include <qcoro/qcorotask.h>
#include <QFrame>

class QPushButton;

// The full-window page of a terminal its owner declared stolen. It comes and goes as the anti-theft
// service says; nothing else can close it.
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

// The page over the root window while the anti-theft service asks for it.
namespace blocageAntivol {
// Follows the service from now on; once is enough.
void raccorder();
// The page shown, or null.
QWidget* vue();
}  // namespace blocageAntivol
