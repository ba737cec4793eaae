#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include "produits/releve_stock_sheet.h"

// The one-product stock statement: an A4 document made from the lines of the stock sheet.
namespace releveStockPdf {

struct EnteteReleve {
  QString entreprise;
  QString succursale;
  QString agent;
  QDateTime genereLe;
};

// The document's bytes; `pages` receives the number of pages.
QByteArray construire(const ExportReleve& x, const EnteteReleve& entete, int* pages = nullptr);

// "Exporter PDF" of the stock sheet: writes the statement to the temporary folder and offers it
// in the catalogue's file-actions dialog while the screen is still shown.
QCoro::Task<> _exporterReleveStockPdf(QPointer<QWidget> ecran, ExportReleve x);

// Makes this the stock sheet's "Exporter PDF".
void installer();

}  // namespace releveStockPdf
