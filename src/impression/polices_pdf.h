#pragma once

#include <QFont>
#include <QString>

// The receipt font, compiled in and embedded in every PDF: it covers French accents, the
// narrow no-break space of French amounts and any customer name.
namespace polices_pdf {
// Registers the font once and gives its family.
QString famille();
// The font at a size in points.
QFont police(double taillePt, bool gras = false, bool italique = false);
}  // namespace polices_pdf
