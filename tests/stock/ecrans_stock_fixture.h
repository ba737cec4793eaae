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

// The window (with a dialog painted at its centre) under MERUVA_CAPTURES, per theme.
inline void capturer(QWidget* fenetre, const QString& nom, QWidget* dialogue = nullptr) {
  capturerImage([=] { return imageAvec(fenetre, dialogue, 0, PlaceDessus::Centre); }, nom);
}

inline QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }

}  // namespace essaiStock

// A stock database with the signed-in firm M1, branch S1, and a navigator window.
class EcranStock : public BaseStock {
 protected:
  void SetUp() override {
    BaseStock::SetUp();
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "nom=Agent", "nomsuccursale=Gombe", "entreprise=Quincaillerie Lumière"});
    nav.reset(ouvrirNavigateur(900, 640));
  }
  void TearDown() override {
    nav.reset();
    epuiserEvenements();
    theme::appliquer(false);
    BaseStock::TearDown();
  }
  template <typename T>
  static T* enfant(QWidget* e, const QString& nom) {
    return e->findChild<T*>(nom);
  }
  std::unique_ptr<Navigateur> nav;
};
