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
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The savings-card screens in a window of their own; the entry hook's steps only recorded.
class EpargneEcrans : public EpargneTest {
 protected:
  void SetUp() override {
    EpargneTest::SetUp();
    if (HasFatalFailure()) return;
    pref("nomsuccursale", "Goma Centre");
    DashboardEntryHook::Etapes e;
    e.synchro = [] {};
    e.options = [] {};
    e.positions = [](QPointer<QWidget>) {};
    e.antivol = [] {};
    e.email = [](QPointer<QWidget>) {};
    e.ecarts = [](QPointer<QWidget>) {};
    DashboardEntryHook::setEtapes(e);
    raccorderEpargneCartes();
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
    EpargneTest::TearDown();
  }

  // Pushes the screen and waits for its first load.
  template <typename E>
  E* montrer() {
    auto* e = new E;
    nav->push(e);
    // The first load may end inside the constructor already.
    attendreQue([&] { return !e->chargement(); });
    pomper(20);
    return e;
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
  // PNGs of the window and its open sheet in both themes when MERUVA_CAPTURES is set.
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
      image.save(dossier + QStringLiteral("/epargne_") + nom + (sombre ? "_sombre.png" : "_clair.png"));
    }
    theme::appliquer(false);
  }

  Navigateur* nav = nullptr;
};
