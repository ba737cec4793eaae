/*
 * Gives the card faces a QR symbol kept between repaints and a round frame for the logo. The
 * symbol returned lives in a static, so a call with another code replaces what an earlier pointer
 * refers to.
 */
#include "cartes/dessins_carte.h"

#include <QPainter>
#include <QPainterPath>

#include "impression/codes_barres_pdf.h"

namespace dessinsCarte {
const DessinCode* qrDernier(const QString& code) {
  static QString precedent;
  static DessinCode dessin;
  static bool valide = false;
  // A code that failed is tried again at the next call, since only a success sets `valide`.
  if (code != precedent || !valide) {
    precedent = code;
    try {
      dessin = encoderCode(SymboleCode::qr, code, CorrectionQr::L);
      valide = true;
    } catch (...) {
      valide = false;
    }
  }
  return valide ? &dessin : nullptr;
}

void disqueLogo(QPainter& p, const QRectF& disque, const std::function<void()>& remplir) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(disque);
  QPainterPath rond;
  rond.addEllipse(disque);
  // Intersecting keeps a clip the caller had already set; the restore removes this one.
  p.setClipPath(rond, Qt::IntersectClip);
  remplir();
  p.restore();
}
}  // namespace dessinsCarte
