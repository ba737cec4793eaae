#include "core/executor.h"

#include <QRegularExpression>

#include "core/erreur.h"

bool identifiantSqlValide(const QString& nom) {
  static const QRegularExpression motif(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return motif.match(nom).hasMatch();
}

const QString& verifierIdentifiant(const QString& nom) {
  if (!identifiantSqlValide(nom))
    throw ErreurMeruva(QStringLiteral("Nom de table ou de colonne invalide : %1").arg(nom));
  return nom;
}

Rows Executor::query(const QString& table, const Requete& r) {
  QString sql = QStringLiteral("SELECT ");
  if (r.columns.isEmpty()) {
    sql += QLatin1Char('*');
  } else {
    QStringList cols;
    for (const auto& c : r.columns) cols << verifierIdentifiant(c);
    sql += cols.join(QStringLiteral(", "));
  }
  sql += QStringLiteral(" FROM ") + verifierIdentifiant(table);
  if (!r.where.isEmpty()) sql += QStringLiteral(" WHERE ") + r.where;
  if (!r.orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + r.orderBy;
  if (r.limit >= 0) sql += QStringLiteral(" LIMIT %1").arg(r.limit);
  if (r.offset >= 0) {
    if (r.limit < 0) sql += QStringLiteral(" LIMIT -1");
    sql += QStringLiteral(" OFFSET %1").arg(r.offset);
  }
  return rawQuery(sql, r.whereArgs);
}

qint64 Executor::insert(const QString& table, const Row& values, Conflit conflit) {
  QString sql = QStringLiteral("INSERT ");
  if (conflit == Conflit::Replace) sql += QStringLiteral("OR REPLACE ");
  if (conflit == Conflit::Ignore) sql += QStringLiteral("OR IGNORE ");
  sql += QStringLiteral("INTO ") + verifierIdentifiant(table);
  if (values.isEmpty()) return rawInsert(sql + QStringLiteral(" DEFAULT VALUES"));
  QStringList cols, marques;
  QVariantList args;
  args.reserve(values.size());
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    cols << verifierIdentifiant(it.key());
    marques << QStringLiteral("?");
    args << it.value();
  }
  sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
         marques.join(QStringLiteral(", ")) + QLatin1Char(')');
  return rawInsert(sql, args);
}

int Executor::update(const QString& table, const Row& values, const QString& where,
                     const QVariantList& whereArgs) {
  if (values.isEmpty()) return 0;
  QStringList sets;
  QVariantList args;
  args.reserve(values.size() + whereArgs.size());
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    sets << verifierIdentifiant(it.key()) + QStringLiteral(" = ?");
    args << it.value();
  }
  QString sql = QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET ") +
                sets.join(QStringLiteral(", "));
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  args += whereArgs;
  return rawUpdate(sql, args);
}

int Executor::deleteRows(const QString& table, const QString& where,
                         const QVariantList& whereArgs) {
  QString sql = QStringLiteral("DELETE FROM ") + verifierIdentifiant(table);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return rawUpdate(sql, whereArgs);
}
