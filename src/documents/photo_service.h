#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

// Photos for the record forms, once chosen or taken by the screen: turned upright, shrunk and
// re-encoded as JPEG off the UI thread.
class PhotoService {
 public:
  // A new "apr_" JPEG in the application's temporary folder, or the file itself when it cannot be
  // converted.
  static QCoro::Task<QString> compressFile(QString fichier, int maxSize = 600, int quality = 70);
  // The work itself, on the calling thread.
  static QString compresser(const QString& fichier, int maxSize, int quality);
  // A holder's published photo: only a web address (http or https with a host), 15 s at most, the
  // server client's size cap; empty on anything but an answer 200.
  static QCoro::Task<QByteArray> telechargerPhoto(QString adresse);
};
