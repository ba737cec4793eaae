#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "rapports/sales_report_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"

// Firm M1, branch S1 "Gombe", an administrator; the same sale and payment lines on the device and
// on the stand-in. March 2026:
//   F1 Riz     USD  status 0  qte 2, pa 10, pv 15, remise 1, tva 0.5   a@x.cd  Cash
//   F2 Sucre   FC   status 0  qte 36 in 3 "GROS", pa 1000, pv 1500     b@x.cd  Mobile Money  no client
//   F3 Huile   null status 0  qte 4 (qte_vente 0), pa 2, pv 3          a@x.cd  mode blank
//   F4 Sel     ""   status 0  qte 1 (qte_vente null), pa 4, pv 5       a@x.cd  "Non precise"
//   F5 Riz     USD  status 0  dated 03-01, business day 02-28          a@x.cd  Cash
//   F6 Riz     USD  status 1  deleted by chef@x.cd
//   F8, F9     USD  status 3 and 5; F7 on branch S2; F10 in April
// Payments: 100 USD (Alpha, F1, a@x.cd) and 5000 FC (no client, F2, b@x.cd), and one cancelled.
class RapportVentesTest : public TestServeurEssai {
 protected:
  // The order matters: the parent prepares the test folder and server, the tables must exist on
  // both sides before remplir, and the environment variable is saved before it is replaced.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // The working copies of this test alone: they go to the user's private runtime folder.
    _runtimeAvant = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(dossier() + QStringLiteral("/run"));
    // The XDG rules require a runtime folder that its owner alone can reach, hence read, write and
    // enter rights for the owner and none for others.
    QFile::setPermissions(dossier() + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (dossier() + QStringLiteral("/run")).toUtf8());
    chemins::setDossierDocuments(dossier() + QStringLiteral("/Documents"));
    auto& p = PreferencesStore::instance();
    // Values pass through fromUtf8 because some have accents, such as "Boutique Lumière"; the keys
    // are plain ASCII, so fromLatin1 is enough.
    for (const auto& [k, v] :
         std::initializer_list<std::pair<const char*, const char*>>{{"idm", "M1"},
                                                                    {"idsuc", "S1"},
                                                                    {"nomsuccursale", "Gombe"},
                                                                    {"devise", "USD"},
                                                                    {"role", "Admin"},
                                                                    {"nom", "Chef"},
                                                                    {"entreprise", "Boutique Lumière"},
                                                                    {"adresse", "Av. du Commerce 12"},
                                                                    {"telephone", "+243 810 000 000"},
                                                                    {"vente_gros_detail", "oui"}})
      p.setString(QString::fromLatin1(k), QString::fromUtf8(v));
    Executor* db = base();
    serveurEssai().avecBase([db](ConnexionSqlite& b) {
      for (const char* t : {"ventes", "journaliers", "login"})
        b.execute(
            db->rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {QString::fromLatin1(t)})
                .value(0)
                .value(QStringLiteral("sql"))
                .toString()
                .replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS ")));
    });
    remplir();
  }

  // qgetenv gives an empty array for a variable that is not set, so in that case the variable is
  // removed and not set to an empty text. Leaving the test's path in place would send later tests
  // in this process to its folder.
  void TearDown() override {
    chemins::setDossierDocuments({});
    if (_runtimeAvant.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", _runtimeAvant);
    TestServeurEssai::TearDown();
  }

  static Executor* base() { return attendre(DatabaseService::instance().database()); }

  // Runs the same statement with the same values on the device, then on the server. Seed through
  // this method, or the two sides stop matching. The guard stays alive until the end, so it covers
  // both writes.
  void partout(const QString& sql, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    base()->execute(sql, args);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.execute(sql, args); });
  }

  // A sale line: the defaults of a paid line of F1, overridden by `v`.
  void vente(const QVariantMap& v) {
    QVariantMap l{{"idm", "M1"},
                  {"id_suc", "S1"},
                  {"status", "0"},
                  {"date_operation", "2026-03-10"},
                  {"devise", "USD"},
                  {"produit", "Riz"},
                  {"qte", 1},
                  {"pa", 10},
                  {"pv", 15},
                  {"remise", 0},
                  {"tva", 0},
                  {"id_user", "a@x.cd"},
                  {"mode_paiement", "Cash"},
                  {"heure", "10:15"},
                  {"client", "Alpha"},
                  {"facture", "F1"}};
    // Inserting an existing key replaces its value, so a caller names just what differs from the
    // default line.
    for (auto it = v.begin(); it != v.end(); ++it) l.insert(it.key(), it.value());
    // The business day follows the sale date unless the caller gives one. This must come after the
    // overrides: F2, dated 03-11, would otherwise get the default 03-10.
    if (!l.contains(QStringLiteral("journee")))
      l.insert(QStringLiteral("journee"), l.value("date_operation"));
    // One placeholder per column. QVariantMap returns keys() and values() in the same key order,
    // which keeps each value under its column.
    QStringList marques(l.size(), QStringLiteral("?"));
    {
      const proprietaires::PorteeEssai essai;
      partout(
          QStringLiteral("INSERT INTO ventes (%1) VALUES (%2)").arg(l.keys().join(','), marques.join(',')),
          l.values());
    }
  }

  // Firm, branch and date are fixed at M1, S1 and 2026-03-12, so every payment falls in the month
  // that mars() covers. Status 0 is a valid payment and 1 a cancelled one.
  void paiement(double montant, const QVariant& devise, const QVariant& client, const QString& facture,
                const QString& user, const QString& statut = QStringLiteral("0")) {
    const proprietaires::PorteeEssai essai;
    partout(QStringLiteral(
                "INSERT INTO journaliers (idm, id_suc, montant, devise, client, facture, iduser, status, "
                "date_operation) VALUES ('M1', 'S1', ?, ?, ?, ?, ?, ?, '2026-03-12')"),
            {montant, devise, client, facture, user, statut});
  }

  void remplir() {
    // A null of string type, bound as SQL NULL. It differs from the empty text used for the
    // currency of F4, and a report has to deal with both.
    const QVariant nul = QVariant(QMetaType::fromType<QString>());
    vente({{"remise", 1}, {"tva", 0.5}, {"qte", 2}});
    // Here 36 pieces were sold as 3 wholesale units, 12 pieces to a unit, so the quantity sold and
    // the quantity in stock units differ.
    vente({{"produit", "Sucre"},
           {"devise", "FC"},
           {"qte", 36},
           {"qte_vente", 3},
           {"unite_vente", "GROS"},
           {"pa", 1000},
           {"pv", 1500},
           {"client", nul},
           {"facture", "F2"},
           {"id_user", "b@x.cd"},
           {"mode_paiement", "Mobile Money"},
           {"date_operation", "2026-03-11"}});
    // A qte_vente of 0 beside a real quantity of 4, and a payment mode made of spaces: values that
    // are present but say nothing.
    vente({{"produit", "Huile"},
           {"devise", nul},
           {"qte", 4},
           {"qte_vente", 0},
           {"pa", 2},
           {"pv", 3},
           {"facture", "F3"},
           {"mode_paiement", "  "},
           {"date_operation", "2026-03-12"}});
    // With qte_vente left out the column takes its default, and qte is the 1 set by vente, so this
    // line covers a missing value where F3 covers a zero.
    vente({{"produit", "Sel"},
           {"devise", ""},
           {"pa", 4},
           {"pv", 5},
           {"facture", "F4"},
           {"mode_paiement", "Non precise"},
           {"date_operation", "2026-03-12"}});
    // The sale date is in March but the business day is in February, so the line shows which of
    // the two columns a period is measured by.
    vente({{"facture", "F5"}, {"date_operation", "2026-03-01"}, {"journee", "2026-02-28"}});
    vente({{"facture", "F6"},
           {"status", "1"},
           {"delete_user", "chef@x.cd"},
           {"delete_time", "2026-03-10 12:00"}});
    vente({{"facture", "F8"}, {"status", "3"}});
    vente({{"facture", "F9"}, {"status", "5"}});
    // Same month but another branch; the next line is the right branch but the wrong month. Each
    // differs from a wanted line in one respect, so a filter that fails is easy to name.
    vente({{"facture", "F7"}, {"id_suc", "S2"}});
    vente({{"facture", "F10"}, {"date_operation", "2026-04-02"}});
    paiement(100, QStringLiteral("USD"), QStringLiteral("Alpha"), QStringLiteral("F1"),
             QStringLiteral("a@x.cd"));
    paiement(5000, QStringLiteral("FC"), nul, QStringLiteral("F2"), QStringLiteral("b@x.cd"));
    // The odd amount makes a mistake visible: counting this cancelled payment would turn the 100
    // USD into 1099.
    paiement(999, QStringLiteral("USD"), QStringLiteral("Alpha"), QStringLiteral("F1"),
             QStringLiteral("a@x.cd"), QStringLiteral("1"));
  }

  // Covers March from first to last day, for all cashiers and without the summary by default. The
  // branch name stays "Gombe" even when another idSuc is passed.
  static EntreesRapportVentes mars(const QString& caissier = QStringLiteral("tous"),
                                   const QString& synthese = QStringLiteral("non"),
                                   const QString& idSuc = QStringLiteral("S1")) {
    return {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"), synthese, caissier, idSuc,
            QStringLiteral("Gombe")};
  }

  // Returns bare file names, not paths, and an empty list when the folder does not exist. Calling
  // it before and after an action shows whether a working copy was left behind.
  QStringList pdfsTemporaires() const {
    return QDir(copieTravail::dossier()).entryList({QStringLiteral("ventes_*.pdf")}, QDir::Files);
  }

  // The value of XDG_RUNTIME_DIR before SetUp replaced it, kept for TearDown; empty when it was
  // not set.
  QByteArray _runtimeAvant;
};
