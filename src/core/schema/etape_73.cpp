/*
 * Replaces the triggers that feed the produits_recherche index and refills it from produits, so
 * that names are folded by the same SQL helper whether they come from a later write or from rows
 * already stored.
 */
#include "core/schema/etape_73.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/recherche_trigrammes.h"

QString MigrationV73::description() const { return QStringLiteral("Recherche de produits sans accents"); }

void MigrationV73::upgrade(Executor& db, PreferencesStore&) {
  // Without the index (a SQLite built without FTS5) the plain search stays: nothing to fold.
  if (db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {QString::fromLatin1(rechercheTrigrammes::kIndexProduits)})
          .isEmpty())
    return;
  // The triggers fold the row being written; the refill at the end folds the plain column, since
  // no new row exists there.
  const QString nom = rechercheTrigrammes::plierSql(QStringLiteral("new.produit"));
  // The old triggers go before their names are reused, and the index is emptied before the refill.
  // The update trigger deletes under old.id first: when an id changes from 5 to 9, entry 5 would
  // otherwise stay behind.
  const QStringList etapes = {
      QStringLiteral("DROP TRIGGER IF EXISTS produits_recherche_ai"),
      QStringLiteral("DROP TRIGGER IF EXISTS produits_recherche_au"),
      QStringLiteral("CREATE TRIGGER produits_recherche_ai AFTER INSERT ON produits BEGIN "
                     "INSERT OR REPLACE INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, %1, "
                     "new.barcode); END")
          .arg(nom),
      QStringLiteral(
          "CREATE TRIGGER produits_recherche_au AFTER UPDATE OF id, produit, barcode ON produits BEGIN "
          "DELETE FROM produits_recherche WHERE rowid = old.id; "
          "INSERT OR REPLACE INTO produits_recherche(rowid, produit, barcode) VALUES (new.id, %1, "
          "new.barcode); END")
          .arg(nom),
      QStringLiteral("DELETE FROM produits_recherche"),
      QStringLiteral(
          "INSERT INTO produits_recherche(rowid, produit, barcode) SELECT id, %1, barcode FROM produits")
          .arg(rechercheTrigrammes::plierSql(QStringLiteral("produit"))),
  };
  for (const QString& sql : etapes) db.execute(sql);
}
