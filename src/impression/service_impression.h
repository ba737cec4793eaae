#pragma once
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "impression/format_pdf.h"

// Lays a document out for a page format and gives the bytes of the whole PDF.
using ConstructeurPdf = std::function<QCoro::Task<QByteArray>(FormatPdf)>;

// The system's printing: its print dialog, silent printing to a named printer and rasterising.
class ServiceImpression {
 public:
  virtual ~ServiceImpression() = default;
  // Whether the user printed; false when cancelled.
  virtual QCoro::Task<bool> dialogue(ConstructeurPdf constructeur, QString nomTache, FormatPdf format) = 0;
  // Whether the system accepted the job; the job takes `format`, not the printer's own paper.
  virtual QCoro::Task<bool> imprimerSilencieux(QString imprimante, QByteArray pdf, QString nomTache,
                                               FormatPdf format) = 0;
  // Every page as RGBA8888 pixels painted on white; throws on an unreadable PDF.
  virtual std::vector<QImage> rasteriser(const QByteArray& pdf, int dpi);
  // A document that no printer takes, opened in the PDF viewer of the current window as saved
  // documents are; false when it could not be written or no window shows it.
  virtual QCoro::Task<bool> montrer(QByteArray pdf, QString nomTache);

  static ServiceImpression& instance();
  // Tests put a spool or a scripted dialog in place; nullptr brings the system's back.
  static void definir(std::shared_ptr<ServiceImpression> service);
};

// The system's own back end.
class ServiceImpressionSysteme : public ServiceImpression {
 public:
  QCoro::Task<bool> dialogue(ConstructeurPdf constructeur, QString nomTache, FormatPdf format) override;
  QCoro::Task<bool> imprimerSilencieux(QString imprimante, QByteArray pdf, QString nomTache,
                                       FormatPdf format) override;
};

class QPrinter;
// The document on a printer the print dialog chose: a file gets the PDF itself (vector pages, text
// that can be searched); a printer gets each page at its own size, painted at the printer's
// resolution. False when the PDF is unreadable or the printer refused.
bool peindrePdfSurImprimante(QPrinter& printer, const QByteArray& pdf);

// CUPS forbids blanks, "/", "\", "#", "?" and quotes in queue names while installed names hold them: one
// mapping for every place that names a queue.
QString fileCupsDe(const QString& imprimante);
