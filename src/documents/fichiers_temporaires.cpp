/*
 * Creates files under unique names in one folder of the data folder that only its owner can open.
 * Both public creators share a routine that holds a process-wide lock while it prepares the
 * folder, claims a name and writes the bytes. System errors come out as exceptions.
 */
#include "documents/fichiers_temporaires.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <stdexcept>

#include "core/chemins.h"
#include "core/horloge.h"

namespace {
std::mutex& verrouTemporaires() {
  static std::mutex m;
  return m;
}

QString dossierPretTemporaires() {
  const QString d = QDir(chemins::dossierDonnees()).filePath(QStringLiteral("tmp"));
  // Emptied once per run and per data folder (tests switch it).
  static QString vide;
  // Read and changed only under the lock: otherwise two first calls could both empty the folder
  // and lose a file just written.
  if (vide != d) {
    QDir(d).removeRecursively();
    vide = d;
  }
  QDir().mkpath(d);
  QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return d;
}

QString creerTemporaire(const QString& prefixe, const QString& extension, const QByteArray* octets) {
  const std::lock_guard verrou(verrouTemporaires());
  const QDir d(dossierPretTemporaires());
  qint64 ms = horloge::epochMs();
  for (int essai = 0; essai < 1000; ++essai, ++ms) {
    const QString chemin = d.filePath(prefixe + QString::number(ms) + extension);
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // A taken name moves on to the next millisecond: with 5000 and 5001 present, 5002 is used.
      // Another failure would only repeat, so it is thrown.
      if (f.exists()) continue;
      throw std::runtime_error(f.errorString().toStdString());
    }
    if (octets && f.write(*octets) != octets->size()) {
      // Copied before the removal, which can replace the file's error text.
      const QString erreur = f.errorString();
      f.remove();
      throw std::runtime_error(erreur.toStdString());
    }
    return chemin;
  }
  throw std::runtime_error("aucun nom de fichier libre");
}
}  // namespace

namespace fichiersTemporaires {
QString dossier() {
  const std::lock_guard verrou(verrouTemporaires());
  return dossierPretTemporaires();
}

QString ecrire(const QString& prefixe, const QString& extension, const QByteArray& octets) {
  return creerTemporaire(prefixe, extension, &octets);
}

QString reserver(const QString& prefixe, const QString& extension) {
  return creerTemporaire(prefixe, extension, nullptr);
}
}  // namespace fichiersTemporaires
