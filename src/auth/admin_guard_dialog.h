#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>

class QLineEdit;

// The admin password prompt of the gate. "Valider" keeps it open on a wrong password (with a
// message); Enter in the field closes it at once with the comparison's result.
class DialogueAdminGuard : public QDialog {
  Q_OBJECT
 public:
  DialogueAdminGuard(QWidget* parent, const QString& raison, QString mdpAdmin, QString mdpPropre);
  QLineEdit* champ() const { return _champ; }

  static QCoro::Task<bool> demander(QWidget* parent, QString raison, QString mdpAdmin, QString mdpPropre);
  // The dialog currently open (tests drive it).
  static DialogueAdminGuard* ouvert();

 private:
  void valider();
  QLineEdit* _champ;
  QString _mdpAdmin;
  QString _mdpPropre;
};
