#pragma once

#include <QApplication>
#include <QDialog>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// A school of firm M1, branch S1, current year "2026-2027", with the stand-in server running. Rows are
// sown in the device's database and in the stand-in's, so that both storage modes read the same data.
class TestEcole : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "annee=2026-2027", "nom=Directrice", "internet_only=non",
                       "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  void enLigne(bool oui) { PreferencesStore::instance().setString("internet_only", oui ? "oui" : "non"); }

  static QString tableEssai(const QString& table) {
    if (table == "inscriptions_ecole") return "ecole_inscriptions";
    return "ecole_" + table;
  }
  // The row with the firm and branch unless it names its own.
  static Row avecFirme(Row r) {
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", 0);
    return r;
  }
  void semerLocal(const QString& table, const Row& r) {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert(table, avecFirme(r));
  }
  void semerServeur(const QString& table, const Row& r) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert(tableEssai(table), avecFirme(r)); });
  }
  void semer(const QString& table, const Row& r) {
    semerLocal(table, r);
    semerServeur(table, r);
  }
  // The school tables as the server's online routes read them for M1: the rows the stand-in keeps and
  // those the devices and the routes pushed.
  Rows lignesServeur(const QString& sql, const QVariantList& args = {}) {
    const garde_entreprise_essai::Expediteur m1(QStringLiteral("M1"));
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      QStringList tables{QStringLiteral("ecole_apprenants"), QStringLiteral("ecole_inscriptions"),
                         QStringLiteral("ecole_ventes"), QStringLiteral("ecole_presences")};
      for (const char* t : {"sections", "optionsEcole", "classes", "anneescolaire", "fraisAutres",
                            "horaires_classe", "jours_feries", "vacances_ecole"})
        tables << tableEssai(QLatin1String(t));
      const lignes_poussees_essai::DevantLesTables devant(b, tables);
      return b.rawQuery(sql, args);
    });
  }
  static Rows lignesLocales(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
};

// The same with a phone-sized navigator as the root window, in the light theme.
class EcranEcole : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    theme::appliquer(false);
    _nav = new Navigateur;
    Navigateur::setRacine(_nav);
    _nav->resize(430, 820);
    _nav->show();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->close();
    Navigateur::setRacine(nullptr);
    delete _nav;
    TestEcole::TearDown();
  }

  Navigateur* _nav = nullptr;
};
