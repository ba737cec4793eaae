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
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  const bool sombre = theme::estSombre();
  for (const bool s : {false, true}) {
    theme::appliquer(s);
    pomper(120);
    w->grab().save(dossier + "/salle_" + nom + (s ? "_sombre" : "_clair") + ".png");
  }
  theme::appliquer(sombre);
  pomper(50);
}

// The gym M1, branch S1, on a ready database, with the stand-in server and a shown navigator.
class TestSalle : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("secteur", "SALLE DE SPORT");
    p.setString("nom", "Caissier");
    p.setString("email", "caisse@gym.cd");
    p.setString("auto_sync_active", "non");
    theme::appliquer(false);
    _nav = new Navigateur;
    _nav->resize(1100, 760);
    _nav->show();
  }
  void TearDown() override {
    fermerDialogues();
    delete _nav;
    serveurEssai().effacerComportements();
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  void enLigne() { PreferencesStore::instance().setString("internet_only", "oui"); }
  static int nombre(const QString& table, const QString& where = "1") {
    return DatabaseService::instance()
        .rawQuery("SELECT COUNT(*) AS n FROM " + table + " WHERE " + where)
        .value(0)
        .value("n")
        .toInt();
  }
  static void cliquer(QWidget* d, const char* nom) {
    auto* b = d->findChild<QPushButton*>(nom);
    ASSERT_TRUE(b) << nom;
    b->click();
  }
  Navigateur* _nav = nullptr;
};
