#pragma once

//! `LignesBrutes`, des lignes lues sans carte par ligne, et `ligne(i)` pour la seule qu'un écran traite.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/types.h"

// What a query on a table may restrict.
struct Requete {
  QStringList columns{};  // empty: every column
  QString where{};        // with ? marks
  QVariantList whereArgs{};
  QString orderBy{};
  int limit = -1;
  int offset = -1;
};

enum class Conflit { Aucun, Replace, Ignore };

// Many rows read without a map per row: the column names once, each row's values in that order.
struct LignesBrutes {
  QStringList colonnes;
  QList<QVariantList> lignes;
  // One row as a map, for the one a screen acts on.
  Row ligne(qsizetype i) const;
};

// Many rows written into one table with the same columns (pulls, imports, mirrors): the statement is
// prepared once and each row gives its values by position, in the order of the columns.
class InsertionEnBloc {
 public:
  virtual ~InsertionEnBloc() = default;
  // Gives the new row's id; throws ErreurMeruva on a wrong number of values or an SQLite error.
  virtual qint64 ajouter(const QVariantList& valeurs) = 0;
};

// The operations shared by the database and a transaction opened on it, so that services
// run the same code inside a caller's transaction or outside it.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual Rows rawQuery(const QString& sql, const QVariantList& args = {}) = 0;
  // Runs a statement; gives the number of rows it changed.
  virtual int rawUpdate(const QString& sql, const QVariantList& args = {}) = 0;
  virtual void execute(const QString& sql, const QVariantList& args = {}) = 0;
  virtual qint64 rawInsert(const QString& sql, const QVariantList& args = {}) = 0;
  // Same rows as rawQuery, for large reads. The default goes through rawQuery, so its columns
  // come in name order rather than the statement's.
  virtual LignesBrutes rawQueryListes(const QString& sql, const QVariantList& args = {});

  virtual Rows query(const QString& table, const Requete& r = {});
  virtual qint64 insert(const QString& table, const Row& values, Conflit conflit = Conflit::Aucun);
  virtual int update(const QString& table, const Row& values, const QString& where = {},
                     const QVariantList& whereArgs = {});
  virtual int supprimerLignes(const QString& table, const QString& where = {},
                              const QVariantList& whereArgs = {});
  // Not filtered against the table's columns, and not reported to the synchronisation engine: the
  // caller does both, as with the other writes on an executor. Lives no longer than the executor.
  virtual std::unique_ptr<InsertionEnBloc> insertionEnBloc(const QString& table, const QStringList& colonnes,
                                                           Conflit conflit = Conflit::Aucun);

 private:
  const QString& texteEnCache(const QString& cle, const std::function<QString()>& construire);
  static QString texteInsert(const QString& table, const Row& values, Conflit conflit);

 protected:
  static QString texteInsertColonnes(const QString& table, const QStringList& colonnes, Conflit conflit);
  QHash<QString, QString> _textes;
};

// Table and column names reach SQL text only through this check.
bool identifiantSqlValide(const QString& nom);
const QString& verifierIdentifiant(const QString& nom);  // throws ErreurMeruva when invalid
