/*
 * Helpers with which the schema steps create tables and add columns, in two families that fail
 * differently. The single-item functions log what they do: creerTableSchema rethrows an error,
 * while ajouterColonneSchema keeps it to itself. The list functions log nothing, let errors
 * through and end by emptying the column cache. SQL cannot bind identifiers as parameters, so
 * table and column names pass through verifierIdentifiant before being joined into a statement.
 */
#include <QDebug>
#include <QSet>

#include "core/colonnes_tables.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/schema/etape_schema.h"

namespace outilsEtapes {
namespace {
void journal(const QString& s) { qInfo().noquote() << s; }

bool tableExiste(Executor& db, const QString& table) {
  return !db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table})
              .isEmpty();
}
}  // namespace
}  // namespace outilsEtapes

// An existing table is left as it is, without comparing its columns to the definition; new columns
// for it need an ALTER TABLE.
void creerTableSchema(Executor& db, const QString& definition, const QString& table) {
  try {
    verifierIdentifiant(table);
    if (outilsEtapes::tableExiste(db, table)) {
      outilsEtapes::journal(QStringLiteral("ℹ️ Table ") + table + QStringLiteral(" existe déjà"));
      return;
    }
    db.execute(QStringLiteral("CREATE TABLE ") + table + QLatin1Char(' ') + definition);
    outilsEtapes::journal(QStringLiteral("✅ Table ") + table + QStringLiteral(" créée"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur création table ") + table + QStringLiteral(": ") +
                                texteErreur(e);
    // Rethrown so that the calling step fails: lancerEtape then returns false and migrate does not
    // record that version.
    throw;
  }
}

// The caller cannot tell from the call whether the column was added, already there or refused;
// only the log says so.
void ajouterColonneSchema(Executor& db, const QString& table, const QString& colonne, const QString& type,
                          const QString& defaut) {
  try {
    verifierIdentifiant(table);
    verifierIdentifiant(colonne);
    if (!outilsEtapes::tableExiste(db, table)) {
      outilsEtapes::journal(QStringLiteral("ℹ️ Table ") + table + QStringLiteral(" absente : ajout de ") +
                            colonne + QStringLiteral(" ignoré (colonne incluse à la création de la table)"));
      return;
    }
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
      if (c.value(QStringLiteral("name")).toString() == colonne) {
        outilsEtapes::journal(QStringLiteral("ℹ️ Colonne ") + colonne +
                              QStringLiteral(" existe déjà dans ") + table);
        return;
      }
    }
    // SQLite refuses an added column that is PRIMARY KEY or UNIQUE, and a NOT NULL one needs a
    // non-null default.
    db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + colonne +
               QLatin1Char(' ') + type + defaut);
    outilsEtapes::journal(QStringLiteral("✅ Colonne ") + colonne + QStringLiteral(" ajoutée à ") + table);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("⚠️ Ajout colonne ") + colonne + QStringLiteral(" à ") +
                                table + QStringLiteral(" ignoré (non bloquant) : ") + texteErreur(e);
  }
}

// Reads each table's columns once, however many entries name it. An error leaves the loop at that
// entry, and the columns added before it are not undone here.
void ajouterColonnesSchema(Executor& db, std::span<const ColonneSchema> colonnes) {
  QHash<QString, QSet<QString>> lues;
  for (const ColonneSchema& c : colonnes) {
    const QString table = verifierIdentifiant(QString::fromUtf8(c.table));
    const QString colonne = verifierIdentifiant(QString::fromUtf8(c.colonne));
    if (!lues.contains(table)) {
      QSet<QString>& noms = lues[table];
      for (const Row& r : db.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
        noms.insert(r.value(QStringLiteral("name")).toString());
    }
    QSet<QString>& noms = lues[table];
    if (noms.isEmpty() || noms.contains(colonne)) continue;
    db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + colonne +
               QLatin1Char(' ') + QString::fromUtf8(c.type));
    // Keeps the set true to the table, so a column listed twice is added once.
    noms.insert(colonne);
  }
  ColonnesTables::viderCacheColonnes();
}

// The first refused definition ends the loop, and later tables are not tried.
void creerTablesSchema(Executor& db, std::span<const TableSchema> tables) {
  for (const TableSchema& t : tables)
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + verifierIdentifiant(QString::fromUtf8(t.nom)) +
               QLatin1Char(' ') + QString::fromUtf8(t.definition));
  ColonnesTables::viderCacheColonnes();
}
