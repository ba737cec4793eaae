#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/types.h"

// The attendance register's A4 report of the rows it shows.
namespace rapportPresence {
struct Synthese {
  QString iu;
  QString nom;
  int jours = 0;
  int retards = 0;
  int minRetard = 0;
  int anticipes = 0;
};
// One line per worker, in the order of the worker's first row.
QList<Synthese> synthese(const Rows& lignes);

struct Entete {
  QDate debut, fin;
  QString succursale;  // "Toutes" when empty
  QString entreprise;  // "MERUVA" when empty
  QString nom;         // the user
  QDateTime moment;    // of the footer; invalid: now
};
QByteArray pdf(const Rows& lignes, const Entete& e);
}  // namespace rapportPresence
