#include "core/schema/etape_65.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// clang-format off
const char* const kIndexTexteV65[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS produits_recherche USING fts5(produit, barcode, "
    "content='produits', content_rowid='id', tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_ai AFTER INSERT ON produits BEGIN "
    "INSERT INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, new.produit, new.barcode); END",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_ad AFTER DELETE ON produits BEGIN "
    "INSERT INTO produits_recherche(produits_recherche, rowid, produit, barcode) "
    "VALUES ('delete', old.id, old.produit, old.barcode); END",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_au AFTER UPDATE OF id, produit, barcode ON produits BEGIN "
    "INSERT INTO produits_recherche(produits_recherche, rowid, produit, barcode) "
    "VALUES ('delete', old.id, old.produit, old.barcode); "
    "INSERT INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, new.produit, new.barcode); END",
    "INSERT INTO produits_recherche(produits_recherche) VALUES ('rebuild')",
};
// clang-format on

}  // namespace

QString MigrationV65::description() const {
  return QStringLiteral("Recherche de produits par trigrammes ; index des soldes de trésorerie couvrant");
}

void MigrationV65::upgrade(Executor& db, PreferencesStore&) {
  // A SQLite built without FTS5 keeps the plain search: nothing is created, nothing breaks.
  try {
    db.execute(QStringLiteral("SAVEPOINT recherche_v65"));
    try {
      for (const char* sql : kIndexTexteV65) db.execute(QString::fromUtf8(sql));
      db.execute(QStringLiteral("RELEASE recherche_v65"));
    } catch (...) {
      db.execute(QStringLiteral("ROLLBACK TO recherche_v65"));
      db.execute(QStringLiteral("RELEASE recherche_v65"));
      throw;
    }
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("ℹ️ Index de recherche des produits non créé (v65) : ") +
                             texteErreur(e);
  }
  // The balances are summed from the index alone; the name stays, as what reads it expects.
  try {
    db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_mt_solde"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_mt_solde ON mouvements_tresorerie (idm, compte_iu, devise, "
        "date_operation, status, sens, montant)"));
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("ℹ️ Index idx_mt_solde non refait (v65) : ") + texteErreur(e);
  }
}
