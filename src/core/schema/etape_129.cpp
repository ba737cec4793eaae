/*
 * Rebuilds paiementcoiffeurs with id_suc declared as TEXT, since SQLite cannot alter a column's
 * type in place. The stored CREATE TABLE text is edited to describe a copy, which is filled, then
 * takes the old table's name.
 */
#include "core/schema/etape_129.h"

#include <QRegularExpression>

#include "core/connexion_sqlite.h"
#include "core/executor.h"

QString MigrationV129::description() const {
  return QStringLiteral("Paiements des coiffeurs : succursale en texte");
}

void MigrationV129::upgrade(Executor& db, PreferencesStore&) {
  const Rows def = db.rawQuery(
      QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'paiementcoiffeurs'"));
  if (def.isEmpty()) return;
  QString sql = def.first().value(QStringLiteral("sql")).toString();
  // Also ends a second run, once the column is already TEXT.
  if (!sql.contains(QLatin1String("id_suc INTEGER"))) return;
  sql.replace(QLatin1String("id_suc INTEGER"), QLatin1String("id_suc TEXT"));
  // Anchored at the start, with optional quotes, so only the table's own name changes.
  sql.replace(QRegularExpression(QStringLiteral("^CREATE TABLE\\s+\"?paiementcoiffeurs\"?")),
              QStringLiteral("CREATE TABLE paiementcoiffeurs_v127"));
  QStringList colonnes;
  // Read from the live table so that the copy names every column it has, on both sides of the
  // INSERT.
  for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(paiementcoiffeurs)")))
    colonnes << QLatin1Char('"') + c.value(QStringLiteral("name")).toString() + QLatin1Char('"');
  const QString liste = colonnes.join(QLatin1Char(','));
  // The stored branch numbers read as the text the devices write.
  const QString valeurs =
      QString(liste).replace(QLatin1String("\"id_suc\""), QLatin1String("CAST(\"id_suc\" AS TEXT)"));
  // The old table is dropped before the copy takes its name, so these steps must succeed or fail
  // together.
  dansTransaction(db, [&] {
    // A leftover copy would make the CREATE below fail.
    db.execute(QStringLiteral("DROP TABLE IF EXISTS paiementcoiffeurs_v127"));
    db.execute(sql);
    db.execute(QStringLiteral("INSERT INTO paiementcoiffeurs_v127 (") + liste + QStringLiteral(") SELECT ") +
               valeurs + QStringLiteral(" FROM paiementcoiffeurs"));
    db.execute(QStringLiteral("DROP TABLE paiementcoiffeurs"));
    db.execute(QStringLiteral("ALTER TABLE paiementcoiffeurs_v127 RENAME TO paiementcoiffeurs"));
  });
}
