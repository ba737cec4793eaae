#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/colonnes_tables.h"
#include "core/executor.h"

class ColonnesLues;
class ConnexionSqlite;
class Lot;

// The one door to produits.db. Table operations on the UI thread are synchronous; the opening
// (with the schema migration, run on a worker with its own connection) is awaited once by all.
class DatabaseService : public QObject, public ColonnesTables {
  Q_OBJECT
 public:
  static DatabaseService& instance();

  // The open, migrated database. Callers that come during the opening wait for it to end.
  QCoro::Task<Executor*> database();
  QCoro::Task<Executor*> init();
  bool estPrete() const;
  // Closes the file; the next use (init or any table operation) opens it again and runs the
  // migration runner again.
  void close();
  QString cheminFichier() const;

  Rows query(const QString& table, const Requete& r = {});
  qint64 insert(const QString& table, const Row& values, Conflit conflit = Conflit::Aucun);
  int update(const QString& table, const Row& values, const QString& where = {},
             const QVariantList& whereArgs = {});
  int supprimerLignes(const QString& table, const QString& where, const QVariantList& whereArgs = {});
  Rows rawQuery(const QString& sql, const QVariantList& args = {});
  // The same without a map per row: for long lists that read their rows one at a time.
  LignesBrutes rawQueryListes(const QString& sql, const QVariantList& args = {});
  // Each row read in place, for long lists that keep a row in their own form.
  void parcourir(const QString& sql, const QVariantList& args,
                 const std::function<void(const ColonnesLues&)>& ligne);
  int rawUpdate(const QString& sql, const QVariantList& args = {});
  void execute(const QString& sql, const QVariantList& args = {});

  // Runs the action inside one transaction: committed when it returns, rolled back when it
  // throws (the exception goes on). Never call the service itself from inside the action.
  template <typename F>
  auto transaction(F&& action) -> decltype(action(std::declval<Executor&>()));
  Lot batch();

  static Row filtrerColonnes(Executor& executor, const QString& table, const Row& values);

  // Where write notices go (the synchronisation engine installs itself here). A null table
  // means that any table may have changed.
  void setNotifieurEcriture(std::function<void(const QString& table)> f);

 Q_SIGNALS:
  void ouvertureTerminee();
  // Before the file closes: other connections to it close too.
  void fermeture();
  // Another file lies under the database's path: nothing is written any more; the next init opens
  // what is there now.
  void fichierRemplace(const QString& message);

 private:
  DatabaseService();
  ~DatabaseService() override;
  ConnexionSqlite& connexion();
  Executor& executeur();
  void commencer();
  void valider();
  void annuler();
  void notifier(const QString& table);
  void demarrerOuverture();
  void rouvrir();
  void surveiller(ConnexionSqlite& c);

  std::unique_ptr<ConnexionSqlite> _connexion;
  QFuture<QString> _ouverture;  // error text, empty on success
  bool _ouvertureEnCours = false;
  bool _prete = false;
  QString _cheminFerme;  // the file close() closed: the next table operation opens it again
  std::function<void(const QString&)> _notifieur;
};

// Statements queued and run together in one transaction by commit().
class Lot {
 public:
  explicit Lot(DatabaseService& db) : _db(db) {}
  void insert(const QString& table, const Row& values, Conflit conflit = Conflit::Aucun);
  void update(const QString& table, const Row& values, const QString& where = {},
              const QVariantList& whereArgs = {});
  void supprimerLignes(const QString& table, const QString& where, const QVariantList& whereArgs = {});
  void rawInsert(const QString& sql, const QVariantList& args = {});
  void rawUpdate(const QString& sql, const QVariantList& args = {});
  void execute(const QString& sql, const QVariantList& args = {});
  // Gives each statement's result (row id or changed rows) in order.
  QList<qint64> commit();

 private:
  DatabaseService& _db;
  QList<std::function<qint64(Executor&)>> _operations;
};

template <typename F>
auto DatabaseService::transaction(F&& action) -> decltype(action(std::declval<Executor&>())) {
  commencer();
  try {
    if constexpr (std::is_void_v<decltype(action(std::declval<Executor&>()))>) {
      action(executeur());
      valider();
    } else {
      auto resultat = action(executeur());
      valider();
      return resultat;
    }
  } catch (...) {
    annuler();
    throw;
  }
}
