#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <functional>

class QLineEdit;

// The admin password prompt of the gate. "Valider" keeps it open on a wrong password (with a
// message); Enter in the field closes it at once with the comparison's result. The gate gives the
// comparison, so the prompt holds no password.
class DialogueAdminGuard : public QDialog {
  Q_OBJECT
 public:
  using Accepte = std::function<bool(const QString& saisi)>;
  DialogueAdminGuard(QWidget* parent, const QString& raison, Accepte accepte);
  QLineEdit* champ() const { return _champ; }

  static QCoro::Task<bool> demander(QWidget* parent, QString raison, Accepte accepte);
  // The dialog currently open (tests drive it).
  static DialogueAdminGuard* ouvert();

 private:
  void valider();
  QLineEdit* _champ;
  Accepte _accepte;
};
