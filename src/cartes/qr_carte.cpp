/*
 * Keeps one QR symbol in static storage, so a pointer returned earlier shows the new symbol once
 * another code is asked; failed codes are retried.
 */
#include "cartes/qr_carte.h"

#include "impression/codes_barres_pdf.h"

namespace qrCarte {
const DessinCode* dernier(const QString& code) {
  static QString precedent;
  static DessinCode dessin;
  static bool valide = false;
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
}  // namespace qrCarte
