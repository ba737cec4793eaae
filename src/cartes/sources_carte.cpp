/*
 * Finds a card's pictures on disk or over the network and returns them as raw bytes. octetsPhoto
 * chains the other helpers: fileOrNull turns an unusable path into an empty one, which
 * octetsFichier reads as no bytes, so a missing file needs no case of its own.
 */
#include "cartes/sources_carte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/chemins.h"
#include "documents/photo_service.h"

namespace cartes {
QString fileOrNull(const QString& chemin) {
  if (chemin.isEmpty() || chemin == QStringLiteral("no")) return {};
  return QFileInfo(chemin).isFile() ? chemin : QString();
}

QString fichierLogo() {
  const QString documents = chemins::dossierDocuments();
  if (documents.isEmpty()) return {};
  for (const char* ext : {"png", "jpg", "jpeg"}) {
    const QString c = QDir(documents).filePath(QStringLiteral("img/logo.") + QString::fromLatin1(ext));
    if (QFileInfo(c).isFile()) return c;
  }
  return {};
}

QByteArray octetsFichier(const QString& chemin) {
  if (chemin.isEmpty()) return {};
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Both arguments are taken by value, so the coroutine keeps its own copies while the download is
// awaited.
QCoro::Task<QByteArray> octetsPhoto(Row titulaire, QString photoChoisie) {
  if (const QByteArray choisie = octetsFichier(fileOrNull(photoChoisie)); !choisie.isEmpty())
    co_return choisie;
  const QString adresse = titulaire.value(QStringLiteral("photo_url")).toString().trimmed();
  if (!adresse.isEmpty()) co_return co_await PhotoService::telechargerPhoto(adresse);
  co_return octetsFichier(fileOrNull(titulaire.value(QStringLiteral("photo")).toString()));
}
}  // namespace cartes
