/*
 * Builds, inserts and changes rows of the expenses table. Both inserts first cut the row down to
 * the columns the table has at that moment, then write under the expense module's scope; one works
 * on the caller's transaction, the other on the database service. The update passes its values as
 * given.
 */
#include "depenses/depense_ligne.h"

#include <QDebug>
#include <QSet>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/proprietaires.h"

namespace depenseLigne {

QString numeroBon() { return horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu(); }

Rows valeursPrecedentes(const QString& colonne, const QString& texte, const QString& idm,
                        const QString& idSuc) {
  // The column name is spliced into the SQL, as a bound parameter cannot stand for an identifier,
  // so only these two names get through.
  if (colonne != QLatin1String("beneficiaire") && colonne != QLatin1String("motif")) return {};
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT ") + colonne + QStringLiteral(" AS v FROM depenses WHERE ") + colonne +
          QStringLiteral(" LIKE ? AND idm = ? AND id_suc = ? LIMIT 5"),
      {QString(QLatin1Char('%') + texte + QLatin1Char('%')), idm, idSuc});
}

Row _colonnesConnues(Executor& executor, const Row& ligne) {
  try {
    QSet<QString> noms;
    for (const Row& c : executor.rawQuery(QStringLiteral("PRAGMA table_info(depenses)")))
      noms.insert(c.value(QStringLiteral("name")).toString());
    if (noms.isEmpty()) return ligne;
    Row connue;
    for (auto it = ligne.cbegin(); it != ligne.cend(); ++it)
      if (noms.contains(it.key())) connue.insert(it.key(), it.value());
    return connue.isEmpty() ? ligne : connue;
  } catch (...) {
    return ligne;
  }
}

qint64 inserer(Executor& executor, const Row& ligne) {
  // Named so that it lives until the insert has returned; a temporary would end its scope before
  // the write.
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  return executor.insert(
      kTable, DatabaseService::filtrerColonnes(executor, kTable, _colonnesConnues(executor, ligne)),
      Conflit::Replace);
}

qint64 inserer(const Row& ligne) {
  DatabaseService& db = DatabaseService::instance();
  Row connue;
  // This transaction only lends an Executor for reading the columns; it is over before the insert
  // starts.
  db.transaction([&](Executor& ex) { connue = _colonnesConnues(ex, ligne); });
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  return db.insert(kTable, connue, Conflit::Replace);
}

int modifier(Executor& executor, const Row& valeurs, const QString& where, const QVariantList& args) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::depenses);
  return executor.update(kTable, valeurs, where, args);
}

}  // namespace depenseLigne
