/*
 * Shows a text as a QR code at a fixed size: it is encoded when set and kept, so painting only
 * redraws it.
 */
#include "secteurs/salle_sport/code_qr_salle.h"

#include <QPainter>

CodeQrSalle::CodeQrSalle(int cote, int marge, QWidget* parent) : QWidget(parent), _marge(marge) {
  // With a side of 200 and a margin of 10 the widget measures 220, and paintEvent gives the code
  // its 200 back.
  setFixedSize(cote + 2 * marge, cote + 2 * marge);
}

CodeQrSalle::CodeQrSalle(const QString& texte, int cote, int marge, QWidget* parent)
    : CodeQrSalle(cote, marge, parent) {
  _texte = texte;
  _code = encoderCode(SymboleCode::qr, texte);
}

void CodeQrSalle::setTexte(const QString& texte) {
  // An unchanged text costs no new encoding.
  if (texte == _texte) return;
  _texte = texte;
  _code = encoderCode(SymboleCode::qr, texte);
  update();
}

void CodeQrSalle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRoundedRect(rect(), 8, 8);
  p.setBrush(Qt::black);
  dessinerCodePdf(p, _code, QRectF(rect()).adjusted(_marge, _marge, -_marge, -_marge), true);
}
