/*
 * Keeps in memory the steps already asked for on the open database, and forgets them all when
 * DatabaseService announces that it closes.
 */
#include "core/une_fois_par_base.h"

#include <QSet>

#include "core/database_service.h"

bool premiereFoisParBase(const QString& etape) {
  static QSet<QString> faites;
  static const QMetaObject::Connection oubli =
      QObject::connect(&DatabaseService::instance(), &DatabaseService::fermeture,
                       &DatabaseService::instance(), [] { faites.clear(); });
  // The newline separates path and step inside one key.
  const QString cle = DatabaseService::instance().cheminFichier() + QLatin1Char('\n') + etape;
  if (faites.contains(cle)) return false;
  faites.insert(cle);
  return true;
}
