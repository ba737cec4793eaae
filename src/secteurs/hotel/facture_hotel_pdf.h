#pragma once

#include <QString>
#include <memory>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class DocumentPdf;
class QWidget;

// A hotel invoice on a receipt roll or on A4 pages: the firm, the number and client, the stored
// lines, and the totals, collected amounts and balances per currency as the detail screen holds them.
namespace factureHotelPdf {
inline constexpr double kLargeurRouleau = 164.40944881889766;  // 58 mm
inline constexpr double kMargeRouleau = 6;
inline constexpr double kMargeA4 = 24;

struct Donnees {
  Row facture;
  Rows lignes;
  SoldesFactureHotel figures;
};

// "facture_thermique" or "facture_a4": the start of the file names.
QString prefixe(bool thermique);
// Built when asked: the export time is the moment of the call.
std::unique_ptr<DocumentPdf> document(const Donnees& d, bool thermique);
// Writes the PDF to the temporary folder and, while the screen is shown, offers to view, share or
// save it. Nothing is shown when the document or the temporary file cannot be made. Gives the
// temporary file's path ("" then).
QString exporter(QWidget* ecran, const Donnees& d, bool thermique);
}  // namespace factureHotelPdf
