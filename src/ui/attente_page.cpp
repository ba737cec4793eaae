/*
 * Lets a coroutine await a page's closing: fermeture does the waiting, and the other functions add
 * the push, the answer or a check that the caller survived.
 */
#include "ui/attente_page.h"

#include <memory>

#include "core/taches.h"
#include "ui/navigateur.h"

void PageReponse::repondre(const QVariant& valeur) {
  // Emitted before back(), so the listener has stored the value by the time the page is let go.
  Q_EMIT repondu(valeur);
  auto* nav = qobject_cast<Navigateur*>(parentWidget());
  // When another page is current, back() would act on that one instead.
  if (nav && nav->courant() == this) nav->back();
}

namespace attentePage {

QCoro::Task<> fermeture(QPointer<QWidget> page) {
  // The navigator deletes the pages it lets go of.
  if (page) co_await attendreTantQueVit(page, std::chrono::milliseconds(-1));
}

QCoro::Task<bool> reprendreApres(const QObject* proprietaire, QPointer<QWidget> page) {
  QPointer<const QObject> garde(proprietaire);
  co_await fermeture(page);
  // The owner may have died during the wait; the guard is tested before its pointer is used again.
  if (!garde) co_return false;
  const bool vivant = co_await attendreTantQueVit(garde.data(), std::chrono::milliseconds(0));
  const bool reste = vivant && garde;
  co_return reste;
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
  // A null page or another kind of widget fails the cast, leaving the answer invalid.
  if (auto* p = qobject_cast<PageReponse*>(page))
    QObject::connect(p, &PageReponse::repondu, p, [reponse](const QVariant& v) { *reponse = v; });
  co_await fermeture(page);
  co_return *reponse;
}

}  // namespace attentePage
