#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/my_app.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"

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

// What an action set off has ended: the database workers, the pool's jobs and the requests too;
// false, after saying what is still under way, when they do not end.
bool attendreCalme();

// The pages of every domain, registered, on a ready database of an administrator's firm, each to be opened
// alone: nothing a page writes wakes a push, the homes' start-up prompts and the engine's timed work are off.
class PagesSeules : public TestDonnees {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  AutoSyncService::Crochets _crochetsMoteur;
};
