/*
 * Sets the points in one UPDATE, which also puts etat to 'no' on the same rows.
 */
#include "profil/points_produits.h"

#include "core/database_service.h"

namespace pointsProduits {
int appliquer(qint64 points, const QString& idm) {
  return DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE produits SET point = ?, etat = 'no' WHERE idm = ? AND status = 0"),
      {points, idm});
}
}  // namespace pointsProduits
