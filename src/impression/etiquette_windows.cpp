/*
 * Turns a label PDF into a raw ESC/POS stream and has the printer script send it from a temporary
 * file. The PDF is rasterised into pages, each page becomes bands of one-bit dots followed by a
 * paper feed, and the bytes are written to disk for the script. Lengths are in printer dots, 8 per
 * millimetre, which agrees with the 203 dpi used for rasterising. Nothing is kept from one job to
 * the next.
 */
#include "impression/etiquette_windows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "impression/printer_services.h"
#include "impression/service_impression.h"

namespace etiquetteWindows {
namespace {
// Height in dots of one raster band. A label 320 dots high goes out as 13 full bands and a last
// one of 8 rows.
constexpr int kBande = 24;

// Low byte first, the order GS v 0 expects: 320 is written as 0x40 0x01.
void ajouter16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}

qint64 microsecondes() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace
}  // namespace etiquetteWindows

// The name gives width then height, the result height then width: E-40x30mm yields (240, 320). The
// pattern may sit anywhere in the name; without it the result is empty.
std::optional<std::pair<int, int>> EtiquetteWindows::pointsDe(const QString& imprimante) {
  static const QRegularExpression motif(QStringLiteral("E-(\\d+)x(\\d+)mm"));
  const auto m = motif.match(imprimante);
  if (!m.hasMatch()) return std::nullopt;
  return std::make_pair(m.captured(2).toInt() * 8, m.captured(1).toInt() * 8);
}

QByteArray EtiquetteWindows::_escPos(const uchar* pixels, qsizetype taille, int largeurRaster,
                                     int hauteurRaster, int largeurEtiquette, int hauteurEtiquette) {
  // Rounded up to whole bytes: 320 dots take 40 bytes, 321 take 41.
  const int octetsLigne = (largeurEtiquette + 7) / 8;
  QByteArray b;
  // Room for 8 header bytes per band plus the rows: a label of 320 by 240 dots needs 10 * 8 + 40 *
  // 240 = 9680 bytes.
  b.reserve(((hauteurEtiquette + etiquetteWindows::kBande - 1) / etiquetteWindows::kBande) * 8 +
            octetsLigne * std::max(hauteurEtiquette, 0));
  for (int haut = 0; haut < hauteurEtiquette; haut += etiquetteWindows::kBande) {
    const int lignes = std::min(etiquetteWindows::kBande, hauteurEtiquette - haut);
    // The length is explicit because the command ends with a zero byte, which a plain string
    // append would leave out.
    b.append("\x1D\x76\x30\x00", 4);
    etiquetteWindows::ajouter16(b, octetsLigne);
    etiquetteWindows::ajouter16(b, lignes);
    const int largeur = std::min(largeurEtiquette, largeurRaster);
    for (int r = haut; r < haut + lignes; ++r) {
      const qsizetype debut = b.size();
      // The row starts blank at its full length, so rows and columns outside the raster stay white
      // and the band holds exactly the bytes its header announces.
      b.append(octetsLigne, '\0');
      if (r >= hauteurRaster) continue;
      // Taken after the append, which may have moved the buffer.
      auto* ligne = reinterpret_cast<uchar*>(b.data() + debut);
      for (int x = 0; x < largeur; ++x) {
        const qsizetype i = (static_cast<qsizetype>(r) * largeurRaster + x) * 4;
        if (i < 0 || i + 4 > taille) break;
        const uchar* px = pixels + i;
        // Mostly transparent pixels count as bare paper.
        if (px[3] < 128) continue;
        // Luminance below 128 prints a dot: pure red gives 76 and prints, yellow gives 225 and
        // does not. The leftmost dot is the highest bit, so x = 10 sets 0x20 in byte 1.
        if ((299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000 < 128)
          ligne[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
      }
    }
  }
  return b;
}

// ESC J takes its distance in one byte, so a long feed is split: 600 becomes 255, 255 and 90. A
// gap of zero or less adds nothing.
void EtiquetteWindows::ajouterAvance(QByteArray& flux, int ecart) {
  while (ecart > 0) {
    const int n = std::min(255, ecart);
    flux.append("\x1B\x4A", 2);
    flux.append(static_cast<char>(n));
    ecart -= n;
  }
}

QByteArray EtiquetteWindows::flux(const std::vector<QImage>& pages, int ecart, int hauteur, int largeur) {
  QByteArray f("\x1B\x40", 2);
  for (const QImage& page : pages) {
    const QImage rgba =
        page.format() == QImage::Format_RGBA8888 ? page : page.convertToFormat(QImage::Format_RGBA8888);
    // 32-bit pixels: a scan line never carries padding, rows lie one after the other.
    f += _escPos(rgba.constBits(), rgba.sizeInBytes(), rgba.width(), rgba.height(), largeur, hauteur);
    ajouterAvance(f, ecart);
  }
  return f;
}

QCoro::Task<bool> EtiquetteWindows::imprimer(int ecart, int hauteur, QString imprimante, int largeur,
                                             QByteArray pdf) {
  const std::vector<QImage> pages = ServiceImpression::instance().rasteriser(pdf, 203);
  if (pages.empty()) co_return false;
  const QByteArray octets = flux(pages, ecart, hauteur, largeur);
  // A private folder: nobody else can swap the file before the script sends it.
  QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/meruva-XXXXXX"));
  if (!dossier.isValid()) throw std::runtime_error(dossier.errorString().toStdString());
  const QString chemin =
      dossier.filePath(QStringLiteral("meruva_etiquettes_%1.bin").arg(etiquetteWindows::microsecondes()));
  QFile fichier(chemin);
  // NewOnly refuses a file that already exists, and a short write counts as a failure too.
  if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly) || fichier.write(octets) != octets.size())
    throw std::runtime_error(QStringLiteral("Écriture du fichier d'étiquettes impossible : %1")
                                 .arg(fichier.errorString())
                                 .toStdString());
  // Closing flushes the buffered bytes, so the script reads a complete file.
  fichier.close();
  bool ok = false;
  // The file goes away on success and on failure alike. The folder lives in the coroutine's frame,
  // so it is still there while the script runs.
  try {
    const QVariantMap r = co_await PrinterServices::envoyerBrut(imprimante, chemin);
    ok = PrinterServices::vrai(r.value(QStringLiteral("ok")));
  } catch (...) {
    QFile::remove(chemin);
    throw;
  }
  QFile::remove(chemin);
  co_return ok;
}
