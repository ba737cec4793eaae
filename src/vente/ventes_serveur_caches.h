#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "core/types.h"

// The sale screen's caches, kept for the whole run so that reopening the screen is instant. A
// finished sale makes their figures stale: the checkout empties them all.
struct VentesServeurCaches {
  QHash<QString, Rows> produitsParCle;
  QHash<QString, QVariantMap> ventesStats;
  QHash<QString, QDateTime> derniersChargements;
  QSet<QString> produitsEnChargement;

  static VentesServeurCaches& instance();
  static void resetAllCaches();
};
