#include "serveur_essai/colonnes_schema_essai.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

#include "core/bornes_colonnes.h"
#include "core/colonnes_tables.h"
#include "core/connexion_sqlite.h"
#include "core/journal.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/schema/etapes.h"

namespace colonnes_schema_essai {
namespace {
// The steps run on an empty base in memory, with preferences of their own and without console lines,
// as the schema runner maps its own steps: nothing of the process's base or preferences is touched.
struct SchemaCSE {
  QHash<QString, QSet<QString>> colonnes;
  QSet<QString> noms;  // numbers in every table that has them
};

SchemaCSE lireSchemaCSE() {
  SchemaCSE schema;
  QHash<QString, QSet<QString>>& colonnes = schema.colonnes;
  QSet<QString> autres;
  journal::Silence silence;
  ConnexionSqlite base;
  base.ouvrir(QStringLiteral(":memory:"));
  const std::unique_ptr<PreferencesStore> prefs = PreferencesStore::brouillon();
  QList<std::shared_ptr<Migration>> etapes = etapesSchema();
  std::sort(etapes.begin(), etapes.end(),
            [](const auto& a, const auto& z) { return a->version() < z->version(); });
  for (const auto& etape : etapes) {
    if (etape->version() > MigrationService::kVersionCible) continue;
    try {
      etape->upgrade(base, *prefs);
    } catch (const std::exception&) {
      // The devices stop there too; the later steps still tell the columns they make.
    }
  }
  for (const QVariantList& c :
       base.rawQueryListes(QStringLiteral("SELECT m.name, c.name, c.type, c.pk FROM sqlite_master m, "
                                          "pragma_table_info(m.name) c WHERE m.type = 'table'"))
           .lignes)
    // The key is the device's own; the other numeric columns keep the bounds.
    if (c.value(3).toInt() == 0 && bornesColonnes::typeNumerique(c.value(2).toString()))
      colonnes[c.value(0).toString()].insert(c.value(1).toString());
    else
      autres.insert(c.value(1).toString());
  for (const QSet<QString>& t : std::as_const(colonnes))
    for (const QString& n : t)
      if (!autres.contains(n)) schema.noms.insert(n);
  // Column lists read meanwhile were the scratch base's.
  ColonnesTables::viderCacheColonnes();
  return schema;
}

const SchemaCSE& schemaCSE() {
  static std::once_flag fait;
  static SchemaCSE schema;
  std::call_once(fait, [] { schema = lireSchemaCSE(); });
  return schema;
}
}  // namespace

bool colonneNombre(const QString& table, const QString& colonne) {
  const QHash<QString, QSet<QString>>& colonnes = schemaCSE().colonnes;
  // Asked for every member of every pushed row, mostly of one table after another: its set kept.
  static const QSet<QString> aucune;
  thread_local QString derniereTable;
  thread_local const QSet<QString>* derniere = nullptr;
  if (!derniere || table != derniereTable) {
    const auto it = colonnes.constFind(table);
    derniere = it != colonnes.cend() ? &*it : &aucune;
    derniereTable = table;
  }
  return derniere->contains(colonne);
}

bool nomNombre(const QString& colonne) { return schemaCSE().noms.contains(colonne); }
}  // namespace colonnes_schema_essai
