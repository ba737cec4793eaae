#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QMetaObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/proprietaires.h"

class ConnexionSqlite;

// Heavy database work off the UI thread: jobs run one after another on a thread of their own,
// through a connection of their own to the open database (WAL lets it read while the UI writes).
// The connection closes whenever the database service closes the file.
class TravailleurBase {
 public:
  // What its committed writes tell the push (AvisEcriture): the tables, or nothing for the sync
  // engine's own work (rows marked sent, rows pulled), which has nothing to send and writes as the
  // reception (core/proprietaires.h).
  enum class Avis { tables, aucun };
  explicit TravailleurBase(Avis avis = Avis::tables);
  ~TravailleurBase();
  TravailleurBase(const TravailleurBase&) = delete;
  TravailleurBase& operator=(const TravailleurBase&) = delete;

  // Runs action(connexion) once the jobs given before are done; the database must be open (the
  // caller has awaited DatabaseService::database()). What it throws is thrown by the task; a
  // result must be default-constructible.
  template <typename F>
  QCoro::Task<std::invoke_result_t<F&, ConnexionSqlite&>> executer(F action);

  // Waits for the jobs under way, then closes the connection.
  void fermer();

  // Jobs of every worker whose caller has not resumed yet: a test program waits for them to end
  // before it exits, so no caller is left suspended (and reported as leaked).
  static int tachesEnAttente();

 private:
  template <typename R>
  static QCoro::Task<R> attendre(QFuture<R> futur, std::shared_ptr<std::exception_ptr> echec);
  static QString chemin();
  struct CompteAttente {
    CompteAttente();
    ~CompteAttente();
  };
  ConnexionSqlite& connexion(const QString& chemin);  // on the worker thread

  Avis _avis;
  QThreadPool _fil;
  std::unique_ptr<ConnexionSqlite> _connexion;
  QMetaObject::Connection _surFermeture;
};

// Not a coroutine itself, so that no frame holds the caller's job type (GCC warns about frames
// holding types without linkage, such as lambdas).
template <typename F>
QCoro::Task<std::invoke_result_t<F&, ConnexionSqlite&>> TravailleurBase::executer(F action) {
  using R = std::invoke_result_t<F&, ConnexionSqlite&>;
  auto echec = std::make_shared<std::exception_ptr>();
  QFuture<R> futur =
      QtConcurrent::run(&_fil, [this, c = chemin(), echec, a = std::move(action)]() mutable -> R {
        try {
          std::optional<proprietaires::Portee> reception;
          if (_avis == Avis::aucun) reception.emplace(proprietaires::Proprietaire::reception);
          return a(connexion(c));
        } catch (...) {
          *echec = std::current_exception();
          if constexpr (!std::is_void_v<R>) return R{};
        }
      });
  return attendre<R>(std::move(futur), std::move(echec));
}

template <typename R>
QCoro::Task<R> TravailleurBase::attendre(QFuture<R> futur, std::shared_ptr<std::exception_ptr> echec) {
  const CompteAttente compte;
  if constexpr (std::is_void_v<R>) {
    co_await futur;
    if (*echec) std::rethrow_exception(*echec);
  } else {
    R resultat = co_await futur;
    if (*echec) std::rethrow_exception(*echec);
    co_return resultat;
  }
}
