#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/theme.h"

// A signed-in administrator of firm M1 on branch S1, the ready database, and the stand-in whose
// report tables are created from the device's own definitions.
class RapportsTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nomsuccursale=Gombe", "devise=USD", "role=Admin"});
    Executor* db = base();
    serveurEssai().avecBase([db](ConnexionSqlite& b) {
      for (const char* t : {"ventes", "journaliers", "depenses", "produits", "categories"})
        b.execute(
            db->rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                         {QString::fromLatin1(t)})
                .value(0)
                .value(QStringLiteral("sql"))
                .toString());
    });
  }

  static Executor* base() { return attendre(DatabaseService::instance().database()); }

  // The same statement on the device and on the stand-in.
  void partout(const QString& sql, const QVariantList& args = {}) {
    const proprietaires::PorteeEssai essai;
    base()->execute(sql, args);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.execute(sql, args); });
  }

  // A paid sale line unless told otherwise.
  void vente(const QString& date, const QString& devise, double pv, double pa, double qte = 1,
             const QString& barcode = {}, const QString& produit = {},
             const QString& statut = QStringLiteral("0"), const QString& idSuc = QStringLiteral("S1"),
             const QVariant& categorie = {}, double remise = 0) {
    const proprietaires::PorteeEssai essai;
    // A null QString for the currency, barcode or product is stored as SQL NULL, whereas an empty
    // but non-null one would be stored as text. The firm is fixed to M1.
    partout(QStringLiteral(
                "INSERT INTO ventes (idm, id_suc, status, date_operation, devise, tot_pv, tot_pa, qte, "
                "barcode, produit, id_categorie, remise) VALUES ('M1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {idSuc, statut, date, devise.isNull() ? QVariant() : QVariant(devise), pv, pa, qte,
             barcode.isNull() ? QVariant() : QVariant(barcode),
             produit.isNull() ? QVariant() : QVariant(produit), categorie, remise});
  }

  static void capturer(QWidget* w, const QString& nom) {
    capturerWidget(w, QStringLiteral("rapports_") + nom, 0);
  }
};
