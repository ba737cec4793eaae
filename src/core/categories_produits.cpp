/*
 * Reads the categories of one idm in id order, derives the list of names from those rows, and
 * shapes new rows without saving them.
 */
#include "core/categories_produits.h"

#include "core/database_service.h"

namespace categoriesProduits {

Rows vivantes(const QString& idm) {
  return DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM categories WHERE idm = ? AND ") +
                                                  kVivante + QStringLiteral(" ORDER BY id"),
                                              {idm});
}

QStringList noms(const QString& idm) {
  QStringList n;
  for (const Row& r : vivantes(idm)) n << r.value(QStringLiteral("categorie")).toString();
  return n;
}

// Adds sienne at the end when no exact, case-sensitive match exists, so a category absent from the
// list can still be shown; the caller's list is unchanged.
QStringList avecLaSienne(QStringList noms, const QString& sienne) {
  if (!sienne.isEmpty() && !noms.contains(sienne)) noms << sienne;
  return noms;
}

// The same iu fills both id_enligne and iu.
Row ligne(const QString& nom, const QString& iu, const QString& idm) {
  return {{QStringLiteral("categorie"), nom}, {QStringLiteral("id_enligne"), iu},
          {QStringLiteral("idm"), idm},       {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), iu},         {QStringLiteral("etat"), QStringLiteral("no")}};
}

}  // namespace categoriesProduits
