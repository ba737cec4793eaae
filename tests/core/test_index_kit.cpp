/*
 * Builds a Markdown index from the leading "//!" block of the headers under src and tests/support,
 * then hands it to documentGenere::verifier with docs/kit.md. blocDeTete extracts one header's
 * text, indexDuKit sorts the entries into four groups and writes them out, and the test runs both
 * on the source tree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include "support/document_genere.h"

namespace testIndexKit {
namespace {

// The leading "//!" block of a header: what the kit's index says of it; "" when it has none.
QString blocDeTete(const QString& chemin) {
  // A file that cannot be opened gives "", the same as a header with no block, so it is left out
  // of the index.
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lignes;
  // Lines before the block are skipped and the first other line after it ends the reading. A bare
  // "//!" adds an empty line without ending the block.
  for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    if (l.startsWith(QLatin1String("//!")))
      lignes << l.mid(3).trimmed();
    else if (!lignes.isEmpty())
      break;
  }
  // The two spaces keep the following lines inside the same Markdown list item.
  return lignes.join(QStringLiteral("\n  "));
}

// The index, one group per kind of folder, each header in path order.
QString indexDuKit(const QString& racine) {
  // QMap iterates in key order, so the text does not depend on the order in which the file system
  // lists the headers.
  struct Groupe {
    QString titre;
    QMap<QString, QString> entrees;
  };
  Groupe sansWidget{QStringLiteral("Sans widget (`src/core/`)"), {}};
  Groupe widgets{QStringLiteral("Widgets (`src/ui/`)"), {}};
  Groupe domaines{QStringLiteral("Dans les domaines (`src/<domaine>/`)"), {}};
  Groupe essais{QStringLiteral("Dans les essais (`tests/support/`)"), {}};
  const QDir src(racine + QStringLiteral("/src"));
  QDirIterator it(src.path(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString chemin = it.next();
    const QString bloc = blocDeTete(chemin);
    if (bloc.isEmpty()) continue;
    const QString relatif = src.relativeFilePath(chemin);
    // The path relative to src decides: "core/montants.h" goes to the first group, and whatever is
    // under neither core/ nor ui/ counts as a domain.
    Groupe& g = relatif.startsWith(QLatin1String("core/")) ? sansWidget
                : relatif.startsWith(QLatin1String("ui/")) ? widgets
                                                           : domaines;
    g.entrees.insert(relatif, bloc);
  }
  const QDir support(racine + QStringLiteral("/tests/support"));
  // Unlike the walk of src, this one does not enter subfolders, so the bare file name is enough as
  // key.
  for (const QString& nom : support.entryList({QStringLiteral("*.h")}, QDir::Files)) {
    const QString bloc = blocDeTete(support.filePath(nom));
    if (!bloc.isEmpty()) essais.entrees.insert(nom, bloc);
  }
  QString t;
  for (const Groupe* g : {&sansWidget, &widgets, &domaines, &essais}) {
    t += QStringLiteral("\n### %1\n\n").arg(g->titre);
    for (auto e = g->entrees.cbegin(); e != g->entrees.cend(); ++e)
      t += QStringLiteral("- `%1` : %2\n").arg(e.key(), e.value());
  }
  return t + QLatin1Char('\n');
}

// The kit's index is written once, in each header's leading block; the document only gathers them.
TEST(IndexDuKit, LeDocumentRassembleLesBlocsDesEnTetes) {
  const QString racine = documentGenere::racineSources();
  if (racine.isEmpty()) GTEST_SKIP() << "build outside the sources";
  const QString index = indexDuKit(racine);
  // A known entry must be there, so an index built from an empty walk fails here.
  EXPECT_TRUE(index.contains(QLatin1String("- `core/montants.h` : ")));
  documentGenere::verifier(QStringLiteral("docs/kit.md"), QStringLiteral("index du kit"), index);
}

}  // namespace
}  // namespace testIndexKit
