/*
 * Reads images and PDFs back for tests, as decoded codes, extracted text or mapped characters, and
 * saves copies for viewing. Text extraction hands a temporary file to the external pdftotext tool;
 * the two capture functions do nothing unless MERUVA_CAPTURES is set.
 */
#include "aide_pdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
// Must come before the include: it makes text() return a UTF-8 std::string, which fromStdString
// below expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QStringList lireCodes(const QImage& image) {
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  // The view borrows the pixels of gris, which must outlive it. QImage pads its lines to 4 bytes,
  // so a 10-pixel line takes 12, and the stride has to be passed.
  ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                       int(gris.bytesPerLine()));
  // One read per symbology: reading several codes at once trips an assertion of zxing-cpp 1.4.
  QStringList textes;
  for (const auto format :
       {ZXing::BarcodeFormat::Code128, ZXing::BarcodeFormat::EAN13, ZXing::BarcodeFormat::QRCode}) {
    ZXing::DecodeHints indices;
    indices.setTryHarder(true);
    indices.setFormats(format);
    const auto r = ZXing::ReadBarcode(vue, indices);
    if (r.isValid()) textes << QString::fromStdString(r.text());
  }
  return textes;
}

bool pdftotextDisponible() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QString texteDuPdf(const QByteArray& pdf) {
  if (!pdftotextDisponible()) return {};
  QTemporaryFile f(QDir::temp().filePath(QStringLiteral("meruva_XXXXXX.pdf")));
  if (!f.open()) return {};
  f.write(pdf);
  // pdftotext opens the file by name, so the buffered bytes must be written out first.
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdftotext"),
          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), f.fileName(), QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

void capturer(const QImage& image, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  image.save(QDir(dossier).filePath(nom + QStringLiteral(".png")));
}

void capturerPdf(const QByteArray& pdf, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  QFile f(QDir(dossier).filePath(nom + QStringLiteral(".pdf")));
  if (f.open(QIODevice::WriteOnly)) f.write(pdf);
}

// Takes each four-digit hex group between beginbfrange and endbfrange as one UTF-16 unit: 202F
// gives a narrow no-break space. The order is that of the maps, not of the page, so the result
// suits a search for a character.
QString caracteresCopiables(const QByteArray& pdf) {
  // Qt writes its ToUnicode maps uncompressed.
  static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
  QString r;
  for (qsizetype debut = pdf.indexOf("beginbfrange"); debut >= 0;
       debut = pdf.indexOf("beginbfrange", debut + 1)) {
    const qsizetype fin = pdf.indexOf("endbfrange", debut);
    if (fin < 0) break;
    const QString carte = QString::fromLatin1(pdf.mid(debut, fin - debut));
    for (auto c = code.globalMatch(carte); c.hasNext();)
      r += QChar(c.next().captured(1).toUShort(nullptr, 16));
  }
  return r;
}
