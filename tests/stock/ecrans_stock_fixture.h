#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPixmap>

#include "base_stock.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace essaiStock {

// The window (with a dialog painted where it stands) under MERUVA_CAPTURES, per theme.
inline void capturer(QWidget* fenetre, const QString& nom, QWidget* dialogue = nullptr) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty()) return;
  QDir().mkpath(dossier);
  pomper(80);
  QPixmap image = fenetre->grab();
  if (dialogue) {
    QPainter p(&image);
    const QPixmap d = dialogue->grab();
    p.drawPixmap((image.width() - d.width()) / 2, (image.height() - d.height()) / 2, d);
  }
  image.save(QDir(dossier).filePath(
      nom + (theme::estSombre() ? QStringLiteral("_sombre") : QStringLiteral("_clair")) +
      QStringLiteral(".png")));
}

inline QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }

}  // namespace essaiStock

// A stock database with the signed-in firm M1, branch S1, and a navigator window.
class EcranStock : public BaseStock {
 protected:
  void SetUp() override {
    BaseStock::SetUp();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("nom", "Agent");
    p.setString("nomsuccursale", "Gombe");
    p.setString("entreprise", "Quincaillerie Lumière");
    nav = std::make_unique<Navigateur>();
    nav->resize(900, 640);
    nav->show();
  }
  void TearDown() override {
    nav.reset();
    pomper(20);
    theme::appliquer(false);
    BaseStock::TearDown();
  }
  template <typename T>
  static T* enfant(QWidget* e, const QString& nom) {
    return e->findChild<T*>(nom);
  }
  std::unique_ptr<Navigateur> nav;
};
