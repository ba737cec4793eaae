#pragma once

#include <QColor>
#include <QString>

#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"

// Pieces the hotel's PDFs (invoice, receipts, client file, room report) lay out alike.
namespace pdfHotel {

// A style in points as given, without the receipt font's scale.
StylePdf style(double taille, bool gras = false, QColor couleur = Qt::black,
               AlignementPdf alignement = AlignementPdf::gauche);
// The width `texte` takes unwrapped (its widest line), rounded up, plus one point.
double largeurNaturelle(const QString& texte, const StylePdf& style);
// A row `largeur` wide: `gauche` at the left, wrapping within what the value leaves; `droite` at the right,
// right-aligned, at most `part` of the width; `ecart` between them and `marge` above and below.
TranchePdf rangee(const QString& gauche, const StylePdf& sg, const QString& droite, StylePdf sd,
                  double largeur, double part, double ecart, double marge);

// That row as a block of its own.
class RangeePdf : public BlocPdf {
 public:
  RangeePdf(QString gauche, QString droite, StylePdf sg, StylePdf sd, double part = 0.6, double ecart = 4,
            double marge = 1);
  DecoupePdf decouper(double largeur) const override;

 private:
  QString _gauche, _droite;
  StylePdf _sg, _sd;
  double _part, _ecart, _marge;
};

}  // namespace pdfHotel
