#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <utility>

#include "core/copie_travail.h"

// A file's bytes; empty when it cannot be read.
inline QByteArray octetsFichier(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The working copies an action writes to the temporary folder under a unique name: the files matching
// `filtre` that were not there when the watch began, as full paths.
class CopiesTemporaires {
 public:
  explicit CopiesTemporaires(QString filtre) : _filtre(std::move(filtre)), _avant(lister()) {}
  QStringList nouvelles() const {
    QStringList faites;
    for (const QString& f : lister())
      if (!_avant.contains(f)) faites << QDir(copieTravail::dossier()).filePath(f);
    return faites;
  }

 private:
  QStringList lister() const { return QDir(copieTravail::dossier()).entryList({_filtre}, QDir::Files); }
  QString _filtre;
  QStringList _avant;
};
