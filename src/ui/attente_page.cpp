#include "ui/attente_page.h"

#include <QTimer>
#include <coroutine>
#include <memory>

#include "core/taches.h"
#include "ui/navigateur.h"

void PageReponse::repondre(const QVariant& valeur) {
  Q_EMIT repondu(valeur);
  auto* nav = qobject_cast<Navigateur*>(parentWidget());
  if (nav && nav->courant() == this) nav->back();
}

namespace attentePage {

// Resumes from the event loop: the page's `destroyed` is still being sent when the wait ends, and
// a caller opening a dialog or a page from inside it would run in the middle of the deletion.
struct TourSuivantAP {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> suite) const {
    QTimer::singleShot(0, [suite] { suite.resume(); });
  }
  void await_resume() const noexcept {}
};

QCoro::Task<> fermeture(QPointer<QWidget> page) {
  // The navigator deletes the pages it lets go of.
  if (!page) co_return;
  co_await attendreTantQueVit(page, std::chrono::milliseconds(-1));
  co_await TourSuivantAP{};
}

QCoro::Task<> pousserEtAttendre(QPointer<Navigateur> nav, QString nom, QVariantMap args) {
  if (!nav) co_return;
  co_await fermeture(nav->push(nom, args));
}

QCoro::Task<QVariant> pousserEtAttendreReponse(QPointer<Navigateur> nav, QString nom, QVariantMap args) {
  if (!nav) co_return QVariant();
  QWidget* page = nav->push(nom, args);
  // Kept outside the page, which is gone when the wait ends.
  auto reponse = std::make_shared<QVariant>();
  if (auto* p = qobject_cast<PageReponse*>(page))
    QObject::connect(p, &PageReponse::repondu, p, [reponse](const QVariant& v) { *reponse = v; });
  co_await fermeture(page);
  co_return *reponse;
}

}  // namespace attentePage
