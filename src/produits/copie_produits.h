#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "produits/catalogue_service.h"

class Executor;

struct ResultatCopie {
  int sources = 0;  // live products with a barcode in the source branch (local mode)
  int copies = 0;
  int ignores = 0;
};

// Copies the live products of one branch into another, without stock: every product with a
// barcode that the target branch does not hold yet.
class CopieProduits {
 public:
  // One insert statement, so all its rows land or none. `sources` 0 means nothing was written.
  // The caller tells the synchronisation engine.
  static ResultatCopie copierLocal(Executor& db, const QString& idm, const QString& source,
                                   const QString& cible, qint64 secondes);
  // Online-only mode: the server's "copier_produits".
  static QCoro::Task<ResultatCopie> copierEnLigne(ContexteCatalogue c, QString source, QString cible);
  static QString messageFin(const ResultatCopie& r);
};
