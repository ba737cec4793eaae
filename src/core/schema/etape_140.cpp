#include "core/schema/etape_140.h"

#include "core/comptes_paiement.h"
#include "core/executor.h"

QString MigrationV140::description() const {
  return QStringLiteral("Clé des comptes de paiement par firme et par nom");
}

void MigrationV140::upgrade(Executor& db, PreferencesStore&) {
  ajouterColonneSchema(db, QStringLiteral("compte_tresorerie"), QStringLiteral("iu"), QStringLiteral("TEXT"));
  // A name this device holds twice keeps its second row apart, under the random key the push gives it.
  db.rawUpdate(
      QStringLiteral("UPDATE compte_tresorerie SET iu = %1 WHERE COALESCE(iu, '') IN ('', 'no', '0', "
                     "'null') AND id = (SELECT MIN(c.id) FROM compte_tresorerie c WHERE "
                     "COALESCE(c.idm, '') = COALESCE(compte_tresorerie.idm, '') AND c.compte IS "
                     "compte_tresorerie.compte)")
          .arg(comptesPaiement::cleSql()));
}
