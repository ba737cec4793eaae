#include "app/home_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/vue_marque.h"
#include "core/preferences_service.h"
#include "ui/forme_fenetre.h"
#include "ui/navigateur.h"

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HomeScreen"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new VueMarque(true, this));
}

void HomeScreen::showEvent(QShowEvent*) {
  if (_route_faite) return;
  _route_faite = true;
  QPointer<HomeScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->_route();
  });
}

void HomeScreen::_route() {
  auto* nav = Navigateur::de(this);
  if (!nav || nav->courant() != this) return;
  auto& prefs = PreferencesService::instance();
  if (!prefs.getUserEmail().value_or(QString()).isEmpty()) {
    _go(QStringLiteral("Dashboard"));
    return;
  }
  const QString tel = prefs.getString(QStringLiteral("parent_tel")).value_or(QString());
  const QString jeton = prefs.getString(QStringLiteral("parent_token")).value_or(QString());
  if (!tel.isEmpty() && !jeton.isEmpty()) {
    _go(QStringLiteral("ParentDashboard"), {{QStringLiteral("telephone"), tel}});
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
