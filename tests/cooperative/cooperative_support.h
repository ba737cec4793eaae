/*
 * Gives the co-operative tests a common starting state and the helpers that fill both sides of an
 * exchange. `membre` builds a row, which `semerLocal` writes to the device's table and
 * `semerServeur` to the server's, under another table name. The clock and the documents folder are
 * set for the whole process and put back at the end, so a derived fixture must call both base
 * methods.
 */
#pragma once

#include <QDir>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/cooperative/membres_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

// A co-operative of firm M1, branch S1, an Admin signed in, the stand-in server running and the
// documents folder inside the test's data folder.
class TestCooperative : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "role=Admin", "internet_only=non"});
    chemins::setDossierDocuments(QDir(dossier()).filePath("Documents"));
    horloge::fixer(QDateTime(QDate(2027, 3, 5), QTime(9, 4, 7)));
  }
  void TearDown() override {
    chemins::setDossierDocuments({});
    horloge::reinitialiser();
    // Set-up leaves this factor alone; the reset is for a test that changed it itself.
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  void enLigne(bool oui) { PreferencesStore::instance().setString("internet_only", oui ? "oui" : "non"); }

  // A member row of M1/S1, live, unless the row names its own.
  static Row membre(const QString& nom, Row r = {}) {
    // The argument replaces a `nom` in the row, while the defaults fill only absent keys: a row
    // with `id_suc` S2 keeps S2 and still gets firm M1.
    r.insert("nom", nom);
    for (auto [cle, defaut] : {std::pair{"postnom", "P"},
                               {"prenom", "Jean"},
                               {"civilite", "Mr."},
                               {"type_membre", "Effectif"},
                               {"date_entree", "2026-01-02"},
                               {"idm", "M1"},
                               {"id_suc", "S1"},
                               {"status", "0"}})
      if (!r.contains(cle)) r.insert(cle, defaut);
    // "Bora" gives "IU-Bora"; two members of one name share a key unless the row brings its own.
    if (!r.contains("iu")) r.insert("iu", "IU-" + nom);
    return r;
  }
  static qint64 semerLocal(const Row& r) { return DatabaseService::instance().insert("membres_epargne", r); }
  void semerServeur(const Row& r) {
    Row s = r;
    // The device's row number stays out of the server's table; the caller's row, copied above,
    // keeps it.
    s.remove("id");
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_membres", s); });
  }
  static Rows lignesLocales(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
  static QStringList noms(const Rows& lignes) {
    QStringList n;
    for (const Row& l : lignes) n << l.value("nom").toString();
    return n;
  }
};
