#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "core/taches.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "tresorerie_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

// A signed-in administrator of firm M1 on a fixed day, with the screen helpers of the treasury pages.
class TresoPageTest : public TresoTest {
 protected:
  void SetUp() override {
    TresoTest::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    reglerPreferences({"role=Admin", "entreprise=Kivu Change", "adresse=Av. du Lac 12, Goma",
                       "telephone=+243 990 000 111", "nomsuccursale=Goma centre"});
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) w->deleteLater();
    epuiserEvenements();
    horloge::reinitialiser();
    theme::appliquer(false);
    TresoTest::TearDown();
  }

  // The page shown in a window of its own, once loaded.
  template <class P>
  P* ouvrir() {
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1024, 720);
    auto* page = new P(_fenetre.get());
    page->resize(1024, 720);
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return !page->chargement(); }));
    epuiserEvenements();
    return page;
  }
  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QDialog* attendreDialogue(const QString& nom) { return attendreFenetre(nom); }
  static bool cliquer(QDialog* d, const QString& bouton) {
    auto* b = d ? d->findChild<QPushButton*>(bouton) : nullptr;
    if (!b) return false;
    b->click();
    return true;
  }
  static QString message() { return BarreMessage::dernier(); }

  // Saves the widget in both themes when MERUVA_CAPTURES is set.
  static void capturer(QWidget* w, const QString& nom) {
    if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
    capturerDeuxThemes(w, QStringLiteral("tresorerie_") + nom, 60);
    epuiserEvenements();
  }

  std::unique_ptr<QWidget> _fenetre;
};
