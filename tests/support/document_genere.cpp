/*
 * Compares the block between two markers of a source document with the text the code produces, or
 * rewrites it when the environment asks. The document is found from the program's own folder, so
 * the check is skipped when the build lies elsewhere.
 */
#include "support/document_genere.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace documentGenere {

QString racineSources() {
  // Climbs from the program's folder until one holds both files; at the root cdUp() fails and the
  // result is empty.
  QDir d(QCoreApplication::applicationDirPath());
  do {
    if (QFile::exists(d.filePath(QStringLiteral("CONVENTIONS.md"))) &&
        QFile::exists(d.filePath(QStringLiteral("src/core/registre_sync.cpp"))))
      return d.absolutePath();
  } while (d.cdUp());
  return {};
}

void verifier(const QString& fichier, const QString& marque, const QString& attendu) {
  const QString racine = racineSources();
  if (racine.isEmpty()) GTEST_SKIP() << "build outside the sources: no document to compare";
  const QString chemin = QDir(racine).filePath(fichier);
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
  QString texte = QString::fromUtf8(f.readAll());
  f.close();
  const QString debut = QStringLiteral("<!-- %1 : début -->\n").arg(marque);
  const QString fin = QStringLiteral("<!-- %1 : fin -->").arg(marque);
  const qsizetype i = texte.indexOf(debut), j = texte.indexOf(fin);
  ASSERT_TRUE(i >= 0 && j > i) << "markers « " << marque.toStdString() << " » missing in "
                               << chemin.toStdString();
  // The block starts after the newline of the first marker and runs up to the second, so `attendu`
  // must end with its own newline.
  const QString actuel = texte.mid(i + debut.size(), j - i - debut.size());
  if (actuel != attendu && qEnvironmentVariable("MERUVA_ECRIRE_DOCS") == QLatin1String("1")) {
    texte.replace(i + debut.size(), j - i - debut.size(), attendu);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texte.toUtf8());
    return;
  }
  EXPECT_EQ(actuel, attendu) << "MERUVA_ECRIRE_DOCS=1 rewrites " << fichier.toStdString();
}

}  // namespace documentGenere
