#include "auth/deconnexion_ecran.h"

#include <QPointer>
#include <QWidget>

#include "auth/logout_service.h"
#include "core/preferences_store.h"
#include "ui/forme_fenetre.h"
#include "ui/navigateur.h"

namespace deconnexionEcran {
QString pageConnexion(QSize taille) {
  return forme::estPortrait(taille, forme::Carre::Portrait) ? QStringLiteral("LoginPage")
                                                            : QStringLiteral("LoginPageWindows");
}

void deconnecter(QWidget* ecran, PreferencesStore* prefs) {
  const QPointer<QWidget> appelant(ecran);
  LogoutService::reinitialiserPreferences(prefs ? *prefs : PreferencesStore::instance());
  if (!appelant) return;
  Navigateur* nav = Navigateur::de(appelant);
  if (!nav) return;
  // The page of the navigator that holds the calling widget; only a page still shown is replaced.
  QWidget* page = appelant;
  while (page && page->parentWidget() != nav) page = page->parentWidget();
  if (!page || nav->courant() != page) return;
  nav->replace(pageConnexion(appelant->window()->size()));
}
}  // namespace deconnexionEcran
