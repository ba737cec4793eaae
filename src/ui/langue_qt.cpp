/*
 * Sets the default locale to French, then installs the first qtbase translation that loads from
 * Qt's folder or the one beside the executable.
 */
#include "ui/langue_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace langueQt {

bool installerFrancais() {
  const QLocale francais(QLocale::French, QLocale::CongoKinshasa);
  QLocale::setDefault(francais);
  // Set only after a successful install: later calls then add no second translator, while a failed
  // call can be tried again.
  static QTranslator* traductions = nullptr;
  if (traductions) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  // Qt's own folder on Linux; beside the executable where an installer deploys them.
  const QStringList dossiers{
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
  for (const QString& dossier : dossiers) {
    if (t->load(francais, QStringLiteral("qtbase"), QStringLiteral("_"), dossier) &&
        QCoreApplication::installTranslator(t)) {
      traductions = t;
      return true;
    }
  }
  delete t;
  return false;
}

}  // namespace langueQt
