/*
 * Prepares the device's database for tests of the school register, with fixed preferences and a
 * fixed clock. eleve(), ligne() and paiement() write rows with usable defaults and sql() reads
 * them back. Everything stays local: no server is started or sown here.
 */
#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/theme.h"

// A school of firm M1, branch S1, current year "2026-2027", signed in as an Admin, on the device's own
// database: the local-network register's pupils, structure lists and fees are sown here.
class TestRegistreReseau : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "annee=2026-2027", "role=Admin", "internet_only=non", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    // The variable only has to exist for the dark theme to apply; its value is not read.
    theme::appliquer(qEnvironmentVariableIsSet("MERUVA_CAPTURES_SOMBRE"));
  }
  void TearDown() override {
    horloge::reinitialiser();
    theme::appliquer(false);
    TestDonnees::TearDown();
  }
  // A live pupil of M1/S1 unless the row says otherwise; gives its id.
  static qint64 eleve(const QString& nom, const QString& prenom, const QString& sexe, const QString& code,
                      Row autres = {}) {
    Row r{{"nom", nom},       {"postnom", "P" + nom}, {"prenom", prenom},
          {"sexe", sexe},     {"code", code},         {"classe", "C1"},
          {"section", "S-A"}, {"optiona", "O1"},      {"tel_tutaire", "0810000000"},
          {"idm", "M1"},      {"id_suc", "S1"},       {"status", "0"}};
    // The caller's columns are written last and replace the defaults: {"classe", "C2"} moves the
    // pupil out of C1.
    for (auto it = autres.constBegin(); it != autres.constEnd(); ++it) r.insert(it.key(), it.value());
    return DatabaseService::instance().insert("apprenants", r);
  }
  static void ligne(const QString& table, Row r) {
    // Has to stay alive until the insert below is done, hence a named object and not a temporary.
    const proprietaires::PorteeEssai essai;
    if (!r.contains("idm")) r.insert("idm", "M1");
    if (!r.contains("id_suc")) r.insert("id_suc", "S1");
    if (!r.contains("status")) r.insert("status", 0);
    DatabaseService::instance().insert(table, r);
  }
  // The date stays 2026-12-01 whatever the year: a payment for "2025-2026" needs its own
  // date_operation in `autres` if the date matters.
  static void paiement(const QString& code, const QString& frais, double montant,
                       const QString& annee = "2026-2027", Row autres = {}) {
    Row r{{"barcode", code},
          {"id_categorie", frais},
          {"id_produit", frais},
          {"operation", annee},
          {"pv", montant},
          {"tot_pv", montant},
          {"nature", "PAIEMENT FRAIS"},
          {"produit", frais},
          {"date_operation", "2026-12-01"},
          {"qte", 1}};
    for (auto it = autres.constBegin(); it != autres.constEnd(); ++it) r.insert(it.key(), it.value());
    // Firm, branch and status are filled in by ligne(), unless `autres` already gave them.
    ligne("ventes", r);
  }
  static Rows sql(const QString& s, const QVariantList& a = {}) {
    return DatabaseService::instance().rawQuery(s, a);
  }
  static void capturer(QWidget* w, const QString& nom) {
    capturerWidget(w, QStringLiteral("registre_reseau_") + nom, 100);
  }
};
