/*
 * A single DELETE prunes compte_tresorerie, and a standard exception ends as a logged warning
 * instead of reaching the caller.
 */
#include "tresorerie/compte_tresorerie_entretien.h"

#include <QDebug>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "tresorerie/payment_mode_service.h"

namespace compteTresorerieEntretien {

void removeDuplicateComptes() {
  // With ids 3 (status 1), 5 and 8 (status 0) in one group, the CASE gives NULL for 3, so MIN
  // keeps 5.
  try {
    // A removed twin never wins over a live account of the same name.
    DatabaseService::instance().execute(
        QStringLiteral("DELETE FROM compte_tresorerie WHERE id NOT IN ("
                       "SELECT COALESCE(MIN(CASE WHEN CAST(status AS INTEGER) = 0 THEN id END), MIN(id)) "
                       "FROM compte_tresorerie GROUP BY compte, idm)"));
    qInfo().noquote() << QStringLiteral("Doublons supprimés avec succès (basés sur le champ 'compte').");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors de la suppression des doublons: ") + texteErreur(e);
  }
}

}  // namespace compteTresorerieEntretien
