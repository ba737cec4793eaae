#pragma once

#include <QString>
#include <QWidget>

#include "impression/codes_barres_pdf.h"

// A QR code on screen, black on a white rounded square, `marge` pixels inside it; encoded again
// whenever its text changes.
class CodeQrSalle : public QWidget {
 public:
  // Blank until its text is set.
  CodeQrSalle(int cote, int marge, QWidget* parent);
  CodeQrSalle(const QString& texte, int cote, int marge, QWidget* parent);
  void setTexte(const QString& texte);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString _texte;
  DessinCode _code;
  int _marge;
};
