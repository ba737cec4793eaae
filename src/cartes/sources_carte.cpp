#include "cartes/sources_carte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/chemins.h"
#include "core/horloge.h"
#include "core/serveur_client.h"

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

QCoro::Task<QByteArray> octetsPhoto(Row titulaire, QString photoChoisie) {
  if (const QByteArray choisie = octetsFichier(fileOrNull(photoChoisie)); !choisie.isEmpty())
    co_return choisie;
  const QString adresse = titulaire.value(QStringLiteral("photo_url")).toString().trimmed();
  if (!adresse.isEmpty()) {
    const QUrl url(adresse);
    const QString schema = url.scheme().toLower();
    // Only a web address: anything else would read a local file or reach the firm's server by a path.
    if (!url.isValid() || (schema != u"http" && schema != u"https") || url.host().isEmpty())
      co_return QByteArray();
    try {
      const ReponseServeur r = co_await ServeurClient::instance().get(adresse, {}, horloge::delaiMs(15000));
      co_return r.ok() && r.statutHttp == 200 ? r.corps : QByteArray();
    } catch (...) {
      co_return QByteArray();
    }
  }
  co_return octetsFichier(fileOrNull(titulaire.value(QStringLiteral("photo")).toString()));
}
}  // namespace cartes
