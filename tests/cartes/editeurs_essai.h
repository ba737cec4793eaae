#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include "support/fixtures.h"

// A screen window 800 wide over a fresh data folder, and the ways to find and drive an editor dialog.
class TestEditeursCarte : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The visible dialog of that name, waited for a while.
  static QDialog* dialogueEditeur(const QString& nom);
  static void cliquerEditeur(QDialog* d, const QString& bouton);
  // With MERUVA_CAPTURES set: the dialog in both themes, as PNG.
  static void capturerEditeur(QDialog* d, const QString& nom);
  QWidget ecran;
};
