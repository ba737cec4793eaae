/*
 * Turns text into a vector barcode with zint and paints it in the PDF flow. encoderCode gathers
 * the symbol's rectangles into one path in zint's units, and dessinerCodePdf scales that path into
 * a box. CodeBarresPdf encodes while it is being constructed, so data that cannot be encoded
 * throws there, before layout begins. Its decouper then gives one slice whose callback paints the
 * stored path.
 */
#include "impression/codes_barres_pdf.h"

#include <zint.h>
#include <QPainter>
#include <memory>

#include "core/erreur.h"

namespace {
// Lets unique_ptr free the symbol through zint, also when encoderCode leaves by an exception.
struct SupprimeurZint {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

int symbologieZint(SymboleCode s) {
  switch (s) {
    case SymboleCode::ean13:
      return BARCODE_EANX;
    case SymboleCode::qr:
      return BARCODE_QRCODE;
    default:
      return BARCODE_CODE128;
  }
}

int encoderZint(zint_symbol* s, const QByteArray& utf8) {
  return ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char*>(utf8.constData()),
                                           int(utf8.size()), 0);
}
}  // namespace

DessinCode encoderCode(SymboleCode symbole, const QString& donnees, CorrectionQr correction) {
  if (donnees.isEmpty()) throw ErreurMeruva(QStringLiteral("Code vide : rien à encoder."));
  std::unique_ptr<zint_symbol, SupprimeurZint> s(ZBarcode_Create());
  if (!s) throw ErreurMeruva(QStringLiteral("Code non créé."));
  s->symbology = symbologieZint(symbole);
  s->input_mode = UNICODE_MODE;
  // Zint's own text and quiet zones are turned off, so the path holds the code alone and its size
  // is the code's size; CodeBarresPdf draws the text itself.
  s->show_hrt = 0;
  s->whitespace_width = 0;
  s->whitespace_height = 0;
  s->border_width = 0;
  // The enum value goes to zint as it is, so CorrectionQr must keep its numbering of 1 to 4.
  if (symbole == SymboleCode::qr) s->option_1 = int(correction);
  const QByteArray utf8 = donnees.toUtf8();
  int rc = encoderZint(s.get(), utf8);
  if (rc >= ZINT_ERROR && symbole == SymboleCode::qr) {
    // Text outside Latin-1 goes as UTF-8 announced by ECI 26.
    s->eci = 26;
    rc = encoderZint(s.get(), utf8);
  }
  // Results below ZINT_ERROR are warnings: the symbol was still produced and is used.
  if (rc >= ZINT_ERROR || !s->vector)
    throw ErreurMeruva(QStringLiteral("Code non encodé : %1").arg(QString::fromUtf8(s->errtxt)));

  DessinCode d;
  d.taille = QSizeF(s->vector->width, s->vector->height);
  // With the winding rule, rectangles that overlap stay filled; odd-even filling would punch holes
  // where they cross.
  d.formes.setFillRule(Qt::WindingFill);
  for (auto* r = s->vector->rectangles; r; r = r->next) {
    if (r->colour > 0 && r->colour != 7) continue;  // background-coloured shapes are left blank
    d.formes.addRect(QRectF(r->x, r->y, r->width, r->height));
  }
  return d;
}

void dessinerCodePdf(QPainter& p, const DessinCode& code, const QRectF& boite, bool garderProportions) {
  // An empty size would make the scales below divide by zero.
  if (code.taille.isEmpty()) return;
  double sx = boite.width() / code.taille.width();
  double sy = boite.height() / code.taille.height();
  QPointF origine = boite.topLeft();
  if (garderProportions) {
    // The smaller scale fits both ways and the rest is shared as margins: 25 x 25 in a box of 100
    // x 120 gives min(4, 4.8) = 4, shifted down by 10.
    sx = sy = std::min(sx, sy);
    origine += QPointF((boite.width() - code.taille.width() * sx) / 2,
                       (boite.height() - code.taille.height() * sy) / 2);
  }
  p.save();
  p.translate(origine);
  p.scale(sx, sy);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPath(code.formes);
  p.restore();
}

// The text is moved into _donnees first and encoded from there, which relies on _symbole and
// _donnees being declared before _dessin.
CodeBarresPdf::CodeBarresPdf(SymboleCode symbole, QString donnees, double largeur, double hauteur,
                             AlignementPdf alignement)
    : _symbole(symbole),
      _donnees(std::move(donnees)),
      _largeur(largeur),
      _hauteur(hauteur),
      _alignement(alignement),
      _dessin(encoderCode(_symbole, _donnees)) {}

CodeBarresPdf& CodeBarresPdf::avecTexte(StylePdf style) {
  _texte = true;
  _styleTexte = style;
  return *this;
}

DecoupePdf CodeBarresPdf::decouper(double largeur) const {
  const double w = std::min(_largeur, largeur);
  const bool carre = _symbole == SymboleCode::qr;
  const double h = carre ? w : _hauteur;
  std::shared_ptr<TexteMesurePdf> texte;
  if (_texte) texte = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_donnees, _styleTexte, w));
  TranchePdf t;
  t.hauteur = h + (texte ? texte->hauteur + 1 : 0);
  // The callback runs after decouper has returned, so it captures its values by copy. The measured
  // text sits behind a shared_ptr, which copies of the callback share.
  t.dessiner = [dessin = _dessin, w, h, carre, texte, a = _alignement](QPainter& p, double x, double y,
                                                                       double l) {
    // In a column of 200 with a code of 120, dx is 40 when centred, 80 on the right and 0
    // otherwise.
    double dx = 0;
    if (a == AlignementPdf::centre)
      dx = (l - w) / 2;
    else if (a == AlignementPdf::droite)
      dx = l - w;
    dessinerCodePdf(p, dessin, QRectF(x + dx, y, w, h), carre);
    if (texte) texte->dessiner(p, x + dx, y + h + 1);
  };
  DecoupePdf d;
  d.tranches.push_back(std::move(t));
  return d;
}
