#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

// Work without the database that grows with the data (a document of thousands of rows) computed on a
// pool thread and awaited, so that the UI thread stays free. The arguments are copied to the thread;
// what the work throws is thrown by the task, as it was thrown.
namespace horsFil {

template <typename R>
QCoro::Task<R> attendreCalcul(QFuture<R> futur, std::shared_ptr<std::exception_ptr> echec) {
  R resultat = co_await futur;
  if (*echec) std::rethrow_exception(*echec);
  co_return resultat;
}

// Not a coroutine itself, so that no frame holds the job's lambda (GCC warns about frames holding
// types without linkage).
template <typename F, typename... A>
QCoro::Task<std::invoke_result_t<F&, A&...>> calculer(F fonction, A... arguments) {
  using R = std::invoke_result_t<F&, A&...>;
  static_assert(!std::is_void_v<R>, "a computation gives its result");
  auto echec = std::make_shared<std::exception_ptr>();
  QFuture<R> futur = QtConcurrent::run([echec, fonction, arguments...]() mutable -> R {
    try {
      return std::invoke(fonction, arguments...);
    } catch (...) {
      *echec = std::current_exception();
      return R{};
    }
  });
  return attendreCalcul<R>(std::move(futur), std::move(echec));
}

}  // namespace horsFil
