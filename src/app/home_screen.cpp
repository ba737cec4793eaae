/*
 * Shows the brand view while a first page is chosen, then asks the navigator to replace everything
 * with that page. The first show event queues one routing pass. It reads the stored e-mail first,
 * then the stored parent sign-in, and falls back to a login page.
 */
#include "app/home_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/vue_marque.h"
#include "auth/connexion_parent.h"
#include "core/preferences_service.h"
#include "ui/disposition.h"
#include "ui/forme_fenetre.h"
#include "ui/navigateur.h"

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HomeScreen"));
  auto* l = disposition::colonne(this, {});
  l->addWidget(new VueMarque(true, this));
}

void HomeScreen::showEvent(QShowEvent*) {
  if (_route_faite) return;
  _route_faite = true;
  QPointer<HomeScreen> self(this);
  // Runs on the next turn of the event loop, so the navigator is not changed from inside the show
  // event.
  QTimer::singleShot(0, this, [self] {
    if (self) self->_route();
  });
}

void HomeScreen::_route() {
  auto* nav = Navigateur::de(this);
  // Another page may have been opened before the timer fired; this one must then leave it alone.
  if (!nav || nav->courant() != this) return;
  auto& prefs = PreferencesService::instance();
  if (!prefs.lireEmailUtilisateur().value_or(QString()).isEmpty()) {
    _go(QStringLiteral("Dashboard"));
    return;
  }
  const ConnexionParent parent = ConnexionParent::lire();
  if (parent.existe()) {
    _go(QStringLiteral("ParentDashboard"), {{QStringLiteral("telephone"), parent.telephone}});
    return;
  }
  _goToLogin();
}

void HomeScreen::_go(const QString& ecran, const QVariantMap& args) {
  if (auto* nav = Navigateur::de(this)) nav->replaceAll(ecran, args);
}

void HomeScreen::_goToLogin() {
  _go(forme::estPortrait(this) ? QStringLiteral("LoginPage") : QStringLiteral("LoginPageWindows"));
}
