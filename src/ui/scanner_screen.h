#pragma once

#include "ui/attente_page.h"

class QLineEdit;

// Reads a barcode or QR code with a handheld scanner: the scanner types the code into the field
// and ends it with Enter. The page closes with the code read, or with nothing when the user leaves.
class ScannerScreen : public PageReponse {
  Q_OBJECT
 public:
  explicit ScannerScreen(QWidget* parent = nullptr);

 private:
  void valider();
  QLineEdit* _champ;
};
