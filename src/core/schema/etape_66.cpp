#include "core/schema/etape_66.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

namespace {

// The index keeps its own copy of the two columns rather than reading them from produits: an
// INSERT OR REPLACE on produits deletes rows without firing the delete trigger, and an index
// that reads the table would then be told to forget words it no longer finds. With its own copy,
// such a row only leaves a stale entry, which the search's own condition drops.
// clang-format off
const char* const kIndexTexteV66[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS produits_recherche USING fts5(produit, barcode, tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_ai AFTER INSERT ON produits BEGIN "
    "INSERT OR REPLACE INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, new.produit, new.barcode); END",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_ad AFTER DELETE ON produits BEGIN "
    "DELETE FROM produits_recherche WHERE rowid = old.id; END",
    "CREATE TRIGGER IF NOT EXISTS produits_recherche_au AFTER UPDATE OF id, produit, barcode ON produits BEGIN "
    "DELETE FROM produits_recherche WHERE rowid = old.id; "
    "INSERT OR REPLACE INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, new.produit, new.barcode); END",
    "DELETE FROM produits_recherche",
    "INSERT INTO produits_recherche(rowid, produit, barcode) SELECT id, produit, barcode FROM produits",
};
// clang-format on

}  // namespace

QString MigrationV66::description() const { return QStringLiteral("Recherche de produits par trigrammes"); }

void MigrationV66::upgrade(Executor& db, PreferencesStore&) {
  // A SQLite built without FTS5 keeps the plain search: nothing is created, nothing breaks.
  try {
    db.execute(QStringLiteral("SAVEPOINT recherche_v66"));
    try {
      for (const char* sql : kIndexTexteV66) db.execute(QString::fromUtf8(sql));
      db.execute(QStringLiteral("RELEASE recherche_v66"));
    } catch (...) {
      db.execute(QStringLiteral("ROLLBACK TO recherche_v66"));
      db.execute(QStringLiteral("RELEASE recherche_v66"));
      throw;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Index de recherche des produits non créé (v66) : ") +
                                texteErreur(e);
  }
}
