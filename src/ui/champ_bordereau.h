#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The optional deposit-reference field that payment forms put under their payment-mode choice.
// It takes no space for cash and mobile-money modes, validates nothing, and an empty field means
// no reference. The form tells it the chosen mode each time that choice changes.
class ChampBordereau : public QWidget {
  Q_OBJECT
 public:
  static const QString kLibelle;
  static const QString kAide;

  explicit ChampBordereau(bool dense = false, bool afficherAide = true, QWidget* parent = nullptr);

  void setMode(const QString& mode);
  QString mode() const { return _mode; }
  // Whether the field applies to the current mode (and so is shown).
  bool pertinent() const;

  // The typed text, as the user left it.
  QLineEdit* champ() const { return _champ; }
  // What the form writes: the cleaned number when the field applies, else "" (a number typed
  // under an earlier mode is not written).
  QString numero() const;

 private:
  QString _mode;
  QLabel* _libelle;
  QLineEdit* _champ;
  QLabel* _aide = nullptr;
};
