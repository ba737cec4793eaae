#include <gtest/gtest.h>
#include <QApplication>

#include "core/journal.h"
#include "ui/clavier.h"
#include "ui/langue_qt.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  journal::installer();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("MeruvaTests"));
  clavier::installerRegleMolette();
  langueQt::installerFrancais();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
