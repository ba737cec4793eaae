#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// Saves PNGs of the widget under MERUVA_CAPTURES in the light and the dark theme.
inline void capturerSalon(QWidget* w, const QString& nom) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  // The theme belongs to the whole application, so the one in force is kept and applied again
  // after the two captures.
  const bool sombre = theme::estSombre();
  capturerDeuxThemes(w, QStringLiteral("salon_") + nom, 100);
  theme::appliquer(sombre);
  epuiserEvenements();
}

// The firm M1, branch S1, on a ready database, with the stand-in server and a shown navigator; the
// user may grant discounts.
class TestSalon : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "tva=oui", "secteur=SALON DE COIFFURE MIXTE", "auto_sync_active=non"});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  template <typename T>
  T* ouvrir() {
    auto* e = new T;
    _nav->push(e);
    return e;
  }
  // The condition goes into the SQL as written, so callers quote their own literals; the default
  // "1" holds for each row and counts the whole table.
  static int nombre(const QString& table, const QString& where = "1") {
    return DatabaseService::instance()
        .rawQuery("SELECT COUNT(*) AS n FROM " + table + " WHERE " + where)
        .value(0)
        .value("n")
        .toInt();
  }
  static void menu(QWidget* e, const QString& entree) {
    auto* m = e->findChild<QToolButton*>("menuEcran")->menu();
    for (QAction* a : m->actions())
      if (a->text() == entree) return a->trigger();
    ADD_FAILURE() << entree.toStdString();
  }
  static void cliquer(QWidget* d, const char* nom) {
    auto* b = d->findChild<QPushButton*>(nom);
    // ASSERT_TRUE returns from this helper only: a missing button fails the test, but the caller
    // goes on to its next line.
    ASSERT_TRUE(b) << nom;
    b->click();
  }
  Navigateur* _nav = nullptr;
};
