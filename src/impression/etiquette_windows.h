#pragma once
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Labels sent to a label printer as raw ESC/POS raster bands, not through its driver.
class EtiquetteWindows {
 public:
  // Label height and width in dots (8 per mm) read from the printer's name ("E-40x30mm").
  static std::optional<std::pair<int, int>> pointsDe(const QString& imprimante);
  // Whether the printer script took the stream; a PDF without pages is false.
  static QCoro::Task<bool> imprimer(int ecartPoints, int hauteurPoints, QString imprimante, int largeurPoints,
                                    QByteArray pdf);
  // The GS v 0 bands of one page, cut or padded to the label.
  static QByteArray _escPos(const uchar* pixels, qsizetype taille, int largeurRaster, int hauteurRaster,
                            int largeurEtiquette, int hauteurEtiquette);
  // The whole job: ESC @ then, per page, its bands and the gap feed.
  static QByteArray flux(const std::vector<QImage>& pages, int ecartPoints, int hauteurPoints,
                         int largeurPoints);
  static void ajouterAvance(QByteArray& flux, int ecartPoints);
};
