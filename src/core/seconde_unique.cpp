/*
 * Keeps the last second given per series in memory, so results keep rising even when the clock is
 * set back.
 */
#include "core/seconde_unique.h"

#include <QHash>

#include "core/une_fois_par_base.h"

QDateTime secondeUnique(const QString& serie, const QDateTime& maintenant,
                        const std::function<bool(const QDateTime&)>& prise) {
  static QHash<QString, QDateTime> derniers;
  if (premiereFoisParBase(QStringLiteral("seconde unique ") + serie)) derniers.remove(serie);
  QDateTime t = maintenant.addMSecs(-maintenant.time().msec());
  const QDateTime dernier = derniers.value(serie);
  // Last 10:00:05, clock 10:00:03: the result starts at 10:00:06.
  if (dernier.isValid() && t <= dernier) t = dernier.addSecs(1);
  while (prise && prise(t)) t = t.addSecs(1);
  derniers.insert(serie, t);
  return t;
}
