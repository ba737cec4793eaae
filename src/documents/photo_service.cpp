#include "documents/photo_service.h"

#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/horloge.h"
#include "core/serveur_client.h"

#include "documents/fichiers_temporaires.h"

namespace {
// Outside the coroutine: a lambda in its frame has no linkage.
QFuture<QString> compresserAuLoinPhoto(const QString& fichier, int maxSize, int quality) {
  return QtConcurrent::run(
      [fichier, maxSize, quality] { return PhotoService::compresser(fichier, maxSize, quality); });
}
}  // namespace

QCoro::Task<QString> PhotoService::compressFile(QString fichier, int maxSize, int quality) {
  co_return co_await compresserAuLoinPhoto(fichier, maxSize, quality);
}

QString PhotoService::compresser(const QString& fichier, int maxSize, int quality) {
  try {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) return fichier;
    QByteArray octets = f.readAll();
    QBuffer tampon(&octets);
    QImageReader lecteur(&tampon);
    // Upright first, whatever the size: a small photo would otherwise come out on its side.
    lecteur.setAutoTransform(true);
    QImage image = lecteur.read();
    if (image.isNull()) return fichier;
    const int w = image.width(), h = image.height();
    if (w > maxSize || h > maxSize) {
      const QSize cible = w < h ? QSize(int(std::lround(double(w) * maxSize / h)), maxSize)
                                : QSize(maxSize, int(std::lround(double(h) * maxSize / w)));
      image = image.scaled(cible.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (image.hasAlphaChannel()) {
      // JPEG has no transparency: what was see-through comes out white, not black.
      QImage opaque(image.size(), QImage::Format_RGB32);
      opaque.fill(Qt::white);
      QPainter(&opaque).drawImage(0, 0, image);
      image = opaque;
    }
    QByteArray jpeg;
    QBuffer sortie(&jpeg);
    sortie.open(QIODevice::WriteOnly);
    QImageWriter ecrivain(&sortie, "jpeg");
    ecrivain.setQuality(quality);
    if (!ecrivain.write(image)) return fichier;
    return fichiersTemporaires::ecrire(QStringLiteral("apr_"), QStringLiteral(".jpg"), jpeg);
  } catch (...) {
    return fichier;
  }
}

QCoro::Task<QByteArray> PhotoService::telechargerPhoto(QString adresse) {
  const QUrl url(adresse.trimmed());
  const QString schema = url.scheme().toLower();
  // Anything else would read a local file (file:, qrc:) or reach the firm's server by a path.
  if (!url.isValid() || (schema != u"http" && schema != u"https") || url.host().isEmpty())
    co_return QByteArray();
  try {
    const ReponseServeur r =
        co_await ServeurClient::instance().get(url.toString(), {}, horloge::delaiMs(15000));
    co_return r.ok() && r.statutHttp == 200 ? r.corps : QByteArray();
  } catch (...) {
    co_return QByteArray();
  }
}
