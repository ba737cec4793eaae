#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

class QWidget;

// Photos for the record forms: chosen or taken, then turned upright, shrunk and re-encoded as
// JPEG off the UI thread.
class PhotoService {
 public:
  // A picture chosen in the file dialog, compressed; nothing when none was chosen.
  static QCoro::Task<std::optional<QString>> pickAndCompress(QWidget* parent = nullptr);
  // A new "apr_" JPEG in the application's temporary folder, or the file itself when it cannot be
  // converted.
  static QCoro::Task<QString> compressFile(QString fichier, int maxSize = 600, int quality = 70);
  // The work itself, on the calling thread.
  static QString compresser(const QString& fichier, int maxSize, int quality);
  // A holder's published photo: only a web address (http or https with a host), 15 s at most, the
  // server client's size cap; empty on anything but an answer 200.
  static QCoro::Task<QByteArray> telechargerPhoto(QString adresse);
};
