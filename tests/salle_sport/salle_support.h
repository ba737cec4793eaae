/*
 * Runs each gym test between a SetUp that calls the base fixture first, then prepares the
 * database, preferences, theme and navigator, and a TearDown that ends with the base. The helpers
 * work on the process-wide preferences and database, so their effects are not confined to the
 * fixture object.
 */
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// Saves PNGs of the widget under MERUVA_CAPTURES in the light and the dark theme.
inline void capturerSalle(QWidget* w, const QString& nom) {
  if (!w || qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) return;
  // Read before the captures, so that the theme in use can be put back after both have been
  // rendered.
  const bool sombre = theme::estSombre();
  capturerDeuxThemes(w, QStringLiteral("salle_") + nom, 120);
  theme::appliquer(sombre);
  epuiserEvenements();
}

// The gym M1, branch S1, on a ready database, with the stand-in server and a shown navigator.
class TestSalle : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "secteur=SALLE DE SPORT", "nom=Caissier", "email=caisse@gym.cd",
                       "auto_sync_active=non"});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(1100, 760);
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    serveurEssai().effacerComportements();
    // The delay factor and clock are global, so a test's changes would otherwise reach the next
    // one.
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  void enLigne() { PreferencesStore::instance().setString("internet_only", "oui"); }
  // Both arguments go into the SQL verbatim; the default "1" is true for every row, giving the
  // whole table's count.
  static int nombre(const QString& table, const QString& where = "1") {
    return DatabaseService::instance()
        .rawQuery("SELECT COUNT(*) AS n FROM " + table + " WHERE " + where)
        .value(0)
        .value("n")
        .toInt();
  }
  static void cliquer(QWidget* d, const char* nom) {
    // Searches child widgets recursively by object name, not by label. ASSERT_TRUE leaves only
    // this helper, so the calling test carries on after a failure.
    auto* b = d->findChild<QPushButton*>(nom);
    ASSERT_TRUE(b) << nom;
    b->click();
  }
  Navigateur* _nav = nullptr;
};
