#pragma once

#include "ui/attente_page.h"

class QLineEdit;
class QStackedWidget;

// Where the form and search screens ask for a barcode or QR code. The desktop has no camera
// scanning: a handheld scanner types the code into the field and ends it with Enter, which
// answers the trimmed code; "Fermer" and back answer nothing.
class ScannerScreen : public PageReponse {
  Q_OBJECT
 public:
  enum class Etat { verification, indisponible };
  explicit ScannerScreen(QWidget* parent = nullptr);
  Etat etat() const { return _etat; }

 private:
  void preparer();
  void valider();
  Etat _etat = Etat::verification;
  QStackedWidget* _corps;
  QLineEdit* _champ;
};
