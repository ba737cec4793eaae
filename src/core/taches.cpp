/*
 * Starts coroutines nobody awaits and suspends others on a delay tied to an object's life. The
 * awaiter listens for both the owner's destruction and the end of the delay; whichever comes first
 * resumes the coroutine, and a flag tells it which one it was.
 */
#include "core/taches.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "core/erreur.h"
#include "core/minuterie.h"

namespace {
// Both parameters are taken by value: the coroutine frame keeps its own copies, since
// lancerTache's reference may be gone when the error arrives.
QCoro::Task<> surveillerTache(QCoro::Task<> tache, QString contexte) {
  try {
    co_await std::move(tache);
  } catch (...) {
    qWarning().noquote() << QStringLiteral("❌ ") + contexte + QStringLiteral(" : ") +
                                texteErreurCourante(std::current_exception());
  }
}
}  // namespace

// Outside the anonymous namespace: it lives in the frame of a function with external linkage.
namespace taches_detail {
class AttenteProprietaire {
 public:
  AttenteProprietaire(const QObject* proprietaire, std::chrono::milliseconds duree, bool surHorloge)
      : _proprietaire(proprietaire), _duree(duree), _surHorloge(surHorloge) {}

  // A null owner skips the suspension, and _vivant, still false, is the answer.
  bool await_ready() const noexcept { return !_proprietaire; }

  void await_suspend(std::coroutine_handle<> suite) {
    // The timer is the connection's context, so the lambda is dropped with the awaiter it
    // captures.
    _fin = QObject::connect(_proprietaire.data(), &QObject::destroyed, _minuteur.get(), [this, suite] {
      _minuteur->stop();
      if (_minuterie) _minuterie->arreter();
      suite.resume();
    });
    if (_duree.count() < 0) return;
    const auto finie = [this, suite] {
      // Set before resuming, because await_resume reads it during that call.
      _vivant = true;
      suite.resume();
    };
    if (_surHorloge) {
      _minuterie = std::make_unique<Minuterie>();
      QObject::connect(_minuterie.get(), &Minuterie::ecoulee, finie);
      _minuterie->demarrer(int(_duree.count()));
      return;
    }
    _minuteur->setSingleShot(true);
    QObject::connect(_minuteur.get(), &QTimer::timeout, finie);
    _minuteur->start(_duree);
  }

  bool await_resume() {
    // Once the wait is over, a later destruction must not resume the coroutine a second time.
    QObject::disconnect(_fin);
    return _vivant;
  }

 private:
  QPointer<const QObject> _proprietaire;
  std::chrono::milliseconds _duree;
  bool _surHorloge;
  std::unique_ptr<QTimer> _minuteur = std::make_unique<QTimer>();
  std::unique_ptr<Minuterie> _minuterie;
  QMetaObject::Connection _fin;
  bool _vivant = false;
};
}  // namespace taches_detail

QCoro::Task<bool> attendreTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree) {
  co_return co_await taches_detail::AttenteProprietaire(proprietaire, duree, false);
}

QCoro::Task<bool> attendreHorlogeTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree) {
  co_return co_await taches_detail::AttenteProprietaire(proprietaire, duree, true);
}

void lancerTache(QCoro::Task<> tache, const QString& contexte) {
  auto t = surveillerTache(std::move(tache), contexte);
  Q_UNUSED(t);
}
