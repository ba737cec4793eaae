/*
 * Writes document copies into the user's private folder and gives back their path, or an empty
 * string on failure. `ecrire` looks for a free name and creates the file under it directly;
 * `ecrireSous` fills a temporary file and renames it over a fixed name.
 */
#include "core/copie_travail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "core/chemins.h"

namespace copieTravail {

QString dossier() { return chemins::dossierDocumentsEcran(); }

QString chemin(const QString& nom) {
  const QString d = dossier();
  return d.isEmpty() ? QString() : QDir(d).filePath(chemins::nomFichierSur(nom));
}

QString texteEchec() { return QStringLiteral("écriture impossible dans le dossier des documents"); }

QString ecrire(const QByteArray& octets, const QString& prefixe, const QString& extension) {
  if (octets.isEmpty()) return {};
  // The real clock: a name, not a business time (a test's fixed clock would make every name collide).
  const QString base = chemins::nomFichierSur(prefixe + QLatin1Char('_') +
                                              QString::number(QDateTime::currentMSecsSinceEpoch()));
  const QString prive = dossier();
  if (prive.isEmpty()) return {};
  const QDir dossier(prive);
  // Tries base.pdf, then base_2.pdf, up to base_100.pdf.
  for (int n = 1; n <= 100; ++n) {
    const QString nom =
        (n == 1 ? base : base + QLatin1Char('_') + QString::number(n)) + QLatin1Char('.') + extension;
    const QString chemin = dossier.filePath(nom);
    QFile f(chemin);
    // NewOnly: a name already taken (another copy of the same millisecond) is never written over.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
      // Only a taken name is worth another try; an open that fails with no file there would fail
      // under the next name too.
      if (QFileInfo::exists(chemin)) continue;
      return {};
    }
    // Without the flush, bytes still in Qt's buffer could fail to reach the file after the count
    // was accepted.
    const bool ecrit = f.write(octets) == octets.size() && f.flush();
    f.close();
    if (ecrit && f.error() == QFileDevice::NoError) return chemin;
    QFile::remove(chemin);
    return {};
  }
  return {};
}

QString ecrireSous(const QByteArray& octets, const QString& nom) {
  if (octets.isEmpty()) return {};
  const QString prive = dossier();
  if (prive.isEmpty()) return {};
  const QString chemin = QDir(prive).filePath(chemins::nomFichierSur(nom));
  // Created in the destination folder, so the rename below does not have to cross file systems.
  QTemporaryFile f(chemin + QStringLiteral(".XXXXXX"));  // owner-only, a name of its own
  // The file has to outlive this object once renamed, so each failure after the open must delete
  // it by hand.
  f.setAutoRemove(false);
  if (!f.open()) return {};
  const bool ecrit = f.write(octets) == octets.size() && f.flush();
  f.close();
  const QString provisoire = f.fileName();
  std::error_code e;
  if (ecrit && f.error() == QFileDevice::NoError) {
    // The overload with an error code reports a failure without throwing, which lets the removal
    // below run.
    std::filesystem::rename(QFile::encodeName(provisoire).toStdString(),
                            QFile::encodeName(chemin).toStdString(), e);
    if (!e) return chemin;
  }
  QFile::remove(provisoire);
  return {};
}

}  // namespace copieTravail
