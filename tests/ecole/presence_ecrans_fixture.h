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
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The attendance screens in a window of their own, the scanner page registered; the dashboard entry
// hook's steps only counted.
class TestPresenceEcrans : public TestPresence {
 protected:
  void SetUp() override {
    TestPresence::SetUp();
    theme::appliquer(false);
    DashboardEntryHook::Etapes e;
    e.synchro = [this] { ++entrees; };
    e.options = [] {};
    e.positions = [](QPointer<QWidget>) {};
    e.antivol = [] {};
    e.email = [](QPointer<QWidget>) {};
    e.ecarts = [](QPointer<QWidget>) {};
    DashboardEntryHook::setEtapes(e);
    raccorderEcole();
    enregistrerPagesDocuments();
    nav = new Navigateur;
    nav->resize(900, 700);
    nav->show();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    pomper(20);
    delete nav;
    DashboardEntryHook::setEtapes({});
    theme::appliquer(false);
    TestPresence::TearDown();
  }

  static QDialog* dialogue(const QString& nom) { return fenetreOuverte(nom); }
  static QDialog* attendreDialogue(const QString& nom) { return attendreFenetre(nom); }
  template <typename T = QWidget>
  static T* enfant(QWidget* w, const QString& nom) {
    return w ? w->findChild<T*>(nom) : nullptr;
  }
  static void cliquer(QWidget* w, const QString& nom) {
    auto* b = enfant<QAbstractButton>(w, nom);
    ASSERT_TRUE(b) << nom.toStdString();
    b->click();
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
    pomper(5);
  }
  // PNGs of the window and its open dialog in both themes when MERUVA_CAPTURES is set.
  void capturer(const QString& nom, QWidget* feuille = nullptr) {
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (dossier.isEmpty()) return;
    QDir().mkpath(dossier);
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      pomper(80);
      QPixmap image = nav->grab();
      if (feuille) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 90));
        p.drawPixmap(nav->mapFromGlobal(feuille->mapToGlobal(QPoint(0, 0))), feuille->grab());
      }
      image.save(dossier + QStringLiteral("/presence_") + nom + (sombre ? "_sombre.png" : "_clair.png"));
    }
    theme::appliquer(false);
  }

  Navigateur* nav = nullptr;
  int entrees = 0;
};
