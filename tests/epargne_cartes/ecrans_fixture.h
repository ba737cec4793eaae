#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

#include "accueil/dashboard_entry_hook.h"
#include "core/taches.h"
#include "epargne_fixture.h"
#include "secteurs/epargne_cartes/raccordement_epargne_cartes.h"
#include "support/ecran_essai.h"
#include "support/etapes_accueil.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The savings-card screens in a window of their own; the entry hook's steps only recorded.
class EpargneEcrans : public EpargneTest, protected OutilsEcran {
 protected:
  void SetUp() override {
    EpargneTest::SetUp();
    if (HasFatalFailure()) return;
    pref("nomsuccursale", "Goma Centre");
    remplacerEtapesAccueil();
    raccorderEpargneCartes();
    nav = ouvrirNavigateur(900, 700);
  }
  void TearDown() override {
    fermerSansEtapes(nav);
    EpargneTest::TearDown();
  }

  // Pushes the screen and waits for its first load.
  template <typename E>
  E* montrer() {
    auto* e = new E;
    nav->push(e);
    // The first load may end inside the constructor already.
    attendreQue([&] { return !e->chargement(); });
    epuiserEvenements();
    return e;
  }
  // PNGs of the window and its open sheet in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90); }, QStringLiteral("epargne_") + nom);
  }

  Navigateur* nav = nullptr;
};
