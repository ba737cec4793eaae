#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <memory>

#include "core/chemins.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

class ProfileScreen;

// A signed-in user of a firm the stand-in knows, with his `login` row, his documents folder and the
// profile screen opened in a navigator.
class TestProfil : public TestServeurEssai {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The stand-in user and the device's preferences as a sign-in leaves them.
  void connecter(const QString& role = QStringLiteral("Admin"));
  ProfileScreen* ouvrir(int largeur = 1000, int hauteur = 720);
  void fermer();
  // Saves the screen under MERUVA_CAPTURES as profil_<nom>_<clair|sombre>.png.
  // Without pumping (pompeMs 0), what is shown before any queued work runs.
  void capturer(const QString& nom, QWidget* w = nullptr, int pompeMs = 80);

  static QDialog* dialogue(const QString& nom);
  static void cliquer(QWidget* racine, const QString& nom);
  QString img() const { return chemins::dossierDocuments(QStringLiteral("img")); }
  QString idm;
  std::unique_ptr<Navigateur> nav;
  ProfileScreen* ecran = nullptr;
  static constexpr const char* kEmail = "chef@meruva.cd";
  static constexpr const char* kMotDePasse = "secret1";
};
