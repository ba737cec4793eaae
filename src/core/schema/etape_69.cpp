#include "core/schema/etape_69.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"

QString MigrationV69::description() const {
  return QStringLiteral("Index des niveaux de caisse de change par agence");
}

void MigrationV69::upgrade(Executor& db, PreferencesStore&) {
  if (!DatabaseService::colonnesDe(db, QStringLiteral("caisse_change"))) return;
  // bench_solde_caisse_change: each branch's level read its rows from the table, one look-up per row;
  // the same leading columns keep every read the narrow index served.
  try {
    db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_cc_suc"));
    creerIndexSchema(db, {"idx_cc_suc", "caisse_change",
                          "idm, id_suc, devise, date_operation, sens, status, caissier_iu, montant"});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Index idx_cc_suc non élargi (v69) : ") + texteErreur(e);
  }
}
