#include "core/schema/etape_76.h"

#include "core/cle_ligne.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/iu_util.h"
#include "core/registre_sync.h"

namespace etape76 {
namespace {
// The rows to key again: without a real key, or after the first of their firm under one key. The
// server keeps one row per key, so the first keeps its own and the others come back as new rows.
void donnerCles(Executor& db, const QString& table, const QString& etatCol, bool avecEtat) {
  const QString& t = verifierIdentifiant(table);
  // One sort of the table, not a look-up per row: a file may hold a million sale lines.
  const Rows aRefaire = db.rawQuery(
      QStringLiteral("SELECT r FROM (SELECT rowid AS r, iu, row_number() OVER (PARTITION BY idm, iu ORDER BY "
                     "rowid) AS rang FROM ") +
      t + QStringLiteral(") WHERE rang > 1 OR ") + cleLigne::sansCleSql(QStringLiteral("iu")));
  if (aRefaire.isEmpty()) return;
  const QString sql =
      QStringLiteral("UPDATE ") + t + QStringLiteral(" SET iu = ?") +
      (avecEtat ? QStringLiteral(", \"") + verifierIdentifiant(etatCol) + QStringLiteral("\" = 'no'")
                : QString()) +
      QStringLiteral(" WHERE rowid = ?");
  for (const Row& r : aRefaire) db.rawUpdate(sql, {newIu(), r.value(QStringLiteral("r"))});
}
}  // namespace
}  // namespace etape76

QString MigrationV76::description() const {
  return QStringLiteral("Une clé de fusion par ligne synchronisée");
}

void MigrationV76::upgrade(Executor& db, PreferencesStore&) {
  for (const FicheSync& s : registreSync::specs()) {
    const std::optional<QSet<QString>> cols = DatabaseService::colonnesDe(db, s.table);
    if (!cols || !cols->contains(QStringLiteral("iu")) || !cols->contains(QStringLiteral("idm"))) continue;
    etape76::donnerCles(db, s.table, s.etatCol, cols->contains(s.etatCol));
  }
}
