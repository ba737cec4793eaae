/*
 * Resolves a relative path against the test program's folder, not the current directory.
 */
#include "support/dossier_build.h"

#include <QCoreApplication>
#include <QDir>

QString dossierDuBuild(const char* relatif) {
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relatif));
}
