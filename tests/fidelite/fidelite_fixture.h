/*
 * Puts a loyalty test in a known starting state and gives it short ways to seed and read the
 * tables. SetUp brings up the server fixture, then writes the preferences that identify the
 * cashier, then opens the database. The helpers are static and work on the process-wide preference
 * store and database, so a test can change a preference halfway and the next service call runs
 * under it.
 */
#pragma once

#include <QRegularExpression>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "fidelite/fidelite_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

inline const QString kCheminFidEssai = QStringLiteral("/meruva/mob/api_fidelite_comptes.php");

// A migrated database, the stand-in server and cashier Awa (user U7) of firm M1, branch S1, with the
// sponsored network on.
class FidTest : public TestServeurEssai {
 protected:
  // A fatal failure in the base SetUp only leaves that method, so it has to be checked here before
  // more is built on it.
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    reglerPreferences({"idm=M1", "idsuc=S1", "id=U7", "nom=Awa"});
    reseau(true);
    ouvrirBasePrete();
  }

  static void pref(const QString& cle, const QString& valeur) {
    PreferencesStore::instance().setString(cle, valeur);
  }
  static void reseau(bool oui) { pref(QStringLiteral("fidelite_reseau_active"), oui ? "oui" : "non"); }
  static void enLigne(bool oui) { pref(QStringLiteral("internet_only"), oui ? "oui" : "non"); }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // Reads the first column of the first row. No row gives 0, so a query that matches nothing can't
  // be told from a stored 0.
  static int entier(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? 0 : r.first().first().toInt();
  }
  static double reel(const QString& sql, const QVariantList& args = {}) {
    const Rows r = base().rawQuery(sql, args);
    return r.isEmpty() ? 0 : r.first().first().toDouble();
  }
  // Rows of the ledger as "iu:type:status:point", oldest first.
  static QStringList grandLivre() {
    QStringList l;
    for (const Row& r : base().rawQuery(
             QStringLiteral("SELECT iu || ':' || type || ':' || status || ':' || point FROM gestion_fidelite "
                            "ORDER BY id")))
      l << r.first().toString();
    return l;
  }
  // An account opened with code 1234 through the service.
  static CompteFidelite ouvrir(const QString& nom, const QString& tel,
                               std::optional<CompteFidelite> parrain = std::nullopt, bool sansCode = false) {
    const ResultatFidelite r = attendre(FideliteService::creerCompte(
        QStringLiteral("1234"), QStringLiteral("1234"), nom, parrain, tel, sansCode));
    EXPECT_TRUE(r.ok()) << (r.message ? r.message->toStdString() : std::string());
    // A refusal is recorded but doesn't stop the test; the caller then carries on with a
    // default-built account.
    return r.compte.value_or(CompteFidelite{});
  }
  // Inserts straight into the ledger, past the service, so the holder's name and the account id
  // may disagree or the id may be empty.
  static void ligne(const QString& iu, const QString& client, const QString& compteIu, const QString& type,
                    double point, const QString& jour = QStringLiteral("2026-01-10"),
                    const QString& status = QStringLiteral("0"), const QString& role = {}) {
    // Lives until the method returns, so it covers the insert.
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("INSERT INTO gestion_fidelite (iu, client, compte_iu, type, point, "
                                    "date_operation, status, role, idm, id_suc, etat) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'M1', 'S1', 'no')"),
                     {iu, client, compteIu, type, point, jour, status, role});
  }
};
