#pragma once

#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include "impression/blocs_pdf.h"

enum class SymboleCode { code128, ean13, qr };

// A barcode as vector shapes in zint's own units, drawn by QPainter into any box.
struct DessinCode {
  QPainterPath formes;  // filled in the foreground colour
  QSizeF taille;
};

// Error-correction level of a QR code: from L (7 % of the symbol restorable) to H (30 %).
enum class CorrectionQr { L = 1, M = 2, Q = 3, H = 4 };

// Encodes with zint; the QR takes the smallest version that holds the data at the level. Throws
// ErreurMeruva (French message) when the data cannot be encoded.
DessinCode encoderCode(SymboleCode symbole, const QString& donnees,
                       CorrectionQr correction = CorrectionQr::M);

// Fills the code into a box, stretched (linear codes) or square (QR).
void dessinerCodePdf(QPainter& p, const DessinCode& code, const QRectF& boite, bool garderProportions);

// A code in the flow: a linear code `largeur` x `hauteur` points, a QR `largeur` points square,
// with its text under it when asked.
class CodeBarresPdf : public BlocPdf {
 public:
  CodeBarresPdf(SymboleCode symbole, QString donnees, double largeur, double hauteur = 40,
                AlignementPdf alignement = AlignementPdf::centre);
  CodeBarresPdf& avecTexte(StylePdf style = {8, false, false, Qt::black, AlignementPdf::centre});
  DecoupePdf decouper(double largeur) const override;

 private:
  SymboleCode _symbole;
  QString _donnees;
  double _largeur;
  double _hauteur;
  AlignementPdf _alignement;
  bool _texte = false;
  StylePdf _styleTexte;
  DessinCode _dessin;
};
