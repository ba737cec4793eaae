#pragma once

#include <QDialog>

#include "core/types.h"

class QLineEdit;

// "Scanner la carte d'un abonné": one field that a handheld scanner types into like a keyboard,
// ending the code with Enter, or where the operator types the subscriber's number.
class DialogueCodeAbonne : public QDialog {
  Q_OBJECT
 public:
  explicit DialogueCodeAbonne(QWidget* parent = nullptr);
  QString code() const;

  // The first live subscriber whose iu is the trimmed code exactly (case counts); none: empty.
  static Row trouver(const Rows& abonnes, const QString& code);

 private:
  QLineEdit* _champ = nullptr;
};
