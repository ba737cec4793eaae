/*
 * Runs one confirmed deletion for a screen: question, the caller's deletion, success notice, then
 * reload. An exception from the deletion or the reload ends in an error notice.
 */
#include "secteurs/personnel/suppression_personnel.h"

#include <QPointer>
#include <QWidget>

#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "ui/avis.h"

QCoro::Task<> supprimerLignePersonnel(QWidget* ecran, SuppressionPersonnel s) {
  // The screen can be destroyed during a co_await, so this guarded pointer is tested before the
  // window is used again.
  QPointer<QWidget> self(ecran);
  if (s.iu.isEmpty()) {
    Avis::erreur(QStringLiteral("Suppression impossible (identifiant manquant)."), Avis::kDureeCourteMs,
                 ecran->window());
    co_return;
  }
  const bool oui = co_await feuillesClients::confirmer(
      ecran, s.nom, s.titre, s.texte, QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (!self || !oui) co_return;
  try {
    co_await s.supprimer();
    if (!self) co_return;
    Avis::succes(s.succes, Avis::kDureeCourteMs, self->window());
    co_await s.recharger();
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur suppression : ") + texteErreur(e), Avis::kDureeCourteMs,
                 self->window());
  }
}
