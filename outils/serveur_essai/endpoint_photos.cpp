/*
 * Registers one GET route per photo folder, each reading the named file whole on every request and
 * answering 404 if the name is refused or the file cannot be opened.
 */
#include <QDir>
#include <QFile>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The holders' photos as the firm's server publishes them: the files of <dossier>/<folder>/<name>, by GET.
void enregistrerPhotos(ServeurEssai& serveur) {
  for (const char* dossierPhotos : {"images_apprenants", "images_travailleurs", "images_abonnes"}) {
    // Captured by value, since the handler runs long after this loop iteration has ended.
    const QString sous = QString::fromLatin1(dossierPhotos);
    serveur.endpoint(
        QStringLiteral("/meruva/") + sous + QStringLiteral("/:nom"), [&serveur, sous](const RequeteHttp& r) {
          const QString nom = r.captures.value(QStringLiteral("nom"));
          // The name becomes part of a path, so separators and `..` are refused before it is
          // joined to the folder.
          if (nom.isEmpty() || nom.contains(QLatin1Char('/')) || nom.contains(QStringLiteral("..")))
            return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
          QFile f(QDir(serveur.dossier()).filePath(sous + QLatin1Char('/') + nom));
          if (!f.open(QIODevice::ReadOnly)) return ReponseHttp::texte(QStringLiteral("Introuvable"), 404);
          ReponseHttp reponse;
          reponse.statut = 200;
          reponse.typeContenu = nom.endsWith(QStringLiteral(".png")) ? QByteArrayLiteral("image/png")
                                                                     : QByteArrayLiteral("image/jpeg");
          reponse.corps = f.readAll();
          return reponse;
        });
  }
}
