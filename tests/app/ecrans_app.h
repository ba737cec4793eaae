#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/my_app.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"

class MyApp;
class Navigateur;

// A root window on a fresh data folder, delays shrunk, the real start-up.
class EcransApp : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Quick schema steps (each waits `msParEtape` on the migration worker).
  static void etapesEssai(int nombre, int msParEtape);
  void ouvrirApp(QSize taille = {1280, 800});
  Navigateur* nav() const;
  QString pageCourante() const;
  bool attendrePage(const QString& nom, int msMax = 8000);
  template <typename T = QWidget>
  T* trouver(const QString& nom) const {
    return _app ? _app->findChild<T*>(nom) : nullptr;
  }
  // Saves a PNG of the window when MERUVA_CAPTURES names a folder.
  void capturer(const QString& nom) const;

  std::unique_ptr<MyApp> _app;
};

bool texteVisible(const QWidget* racine, const QString& texte);
