#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include "vente/panier_ventes.h"

class Executor;

// The server terminal's per-product basket figures and the products whose basket write runs, shared
// by every sale screen of the run and by the checkout, which empties them after each sale: the
// figures are then stale. Widget-free, so that the checkout needs no screen to reset them.
struct VentesServeurCaches {
  QHash<qint64, FiguresVente> _ventesStatsCache;
  QSet<qint64> _loadingProductIds;

  static VentesServeurCaches& instance();
  static void viderCaches();

  // The signed-in user's figures of one product: the cached entry, else one query whose answer is
  // cached. A failure is logged and answers zeros, not cached.
  static FiguresVente lireMontantEtNombreVentes(Executor& db, qint64 idProduit);
  // Figures of the products among `ids` that have open lines, in one grouped query; a failure is
  // logged and answers nothing.
  static QHash<qint64, FiguresVente> statsVentesGroupees(Executor& db, const QList<qint64>& ids);
  // The same query, failures passed on.
  static QHash<qint64, FiguresVente> figuresGroupees(Executor& db, const QList<qint64>& ids);
};
