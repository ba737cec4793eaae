#include "core/schema/etape_65.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/executor.h"

QString MigrationV65::description() const { return QStringLiteral("Trésorerie : index des soldes couvrant"); }

void MigrationV65::upgrade(Executor& db, PreferencesStore&) {
  // The balances are summed from the index alone; the name stays, as what reads it expects.
  try {
    db.execute(QStringLiteral("DROP INDEX IF EXISTS idx_mt_solde"));
    db.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_mt_solde ON mouvements_tresorerie (idm, compte_iu, devise, "
        "date_operation, status, sens, montant)"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ℹ️ Index idx_mt_solde non refait (v65) : ") + texteErreur(e);
  }
}
