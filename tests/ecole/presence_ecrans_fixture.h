#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>

#include "accueil/dashboard_entry_hook.h"
#include "documents/pages_documents.h"
#include "presence_ecole_fixture.h"
#include "secteurs/ecole/raccordement_ecole.h"
#include "support/ecran_essai.h"
#include "support/etapes_accueil.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The attendance screens in a window of their own, the scanner page registered; the dashboard entry
// hook's steps only counted.
class TestPresenceEcrans : public TestPresence, protected OutilsEcran {
 protected:
  void SetUp() override {
    TestPresence::SetUp();
    theme::appliquer(false);
    remplacerEtapesAccueil(nullptr, [this] { ++entrees; });
    raccorderEcole();
    enregistrerPagesDocuments();
    nav = ouvrirNavigateur(900, 700);
  }
  void TearDown() override {
    fermerSansEtapes(nav);
    theme::appliquer(false);
    TestPresence::TearDown();
  }

  // What a handheld scanner does: the code typed into the scanner page's field, then Enter.
  void scanner(const QString& code) {
    ASSERT_TRUE(
        attendreQue([&] { return nav->courant() && nav->courant()->objectName() == "ScannerScreen"; }));
    auto* champ = enfant<QLineEdit>(nav->courant(), "champScanner");
    ASSERT_TRUE(champ);
    champ->setText(code);
    QTest::keyClick(champ, Qt::Key_Return);
    libererPagesPresence();
  }
  // A page that left the navigator goes at the next turn of the main loop, which tests never reach.
  static void libererPagesPresence() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    epuiserEvenements();
  }
  // PNGs of the window and its open dialog in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    capturerImageDeuxThemes([&] { return imageAvec(nav, feuille, 90); }, QStringLiteral("presence_") + nom);
  }

  Navigateur* nav = nullptr;
  int entrees = 0;
};
