#include "core/schema/etape_143.h"

#include "core/executor.h"

QString MigrationV143::description() const {
  return QStringLiteral("Lignes d'hospitalisation archivées à la sortie");
}

void MigrationV143::upgrade(Executor& db, PreferencesStore&) {
  for (const QString& table : {QStringLiteral("facturepatient"), QStringLiteral("soins")}) {
    ajouterColonneSchema(db, table, QStringLiteral("archive"), QStringLiteral("INTEGER"),
                         QStringLiteral("NOT NULL DEFAULT 0"));
    // Lines already archived here go out once so that the other devices take them out too.
    db.rawUpdate(QStringLiteral("UPDATE ") + table +
                 QStringLiteral(" SET archive = 1, etat = 'no' WHERE etat = 'archive'"));
  }
}
