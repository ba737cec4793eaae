/*
 * Shows the brand view, then replaces itself in the navigator once the event loop runs again after
 * the first show. The stored onboarding flag picks the next screen.
 */
#include "app/splash_screen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app/home_screen.h"
#include "app/onboarding_screen.h"
#include "app/vue_marque.h"
#include "core/preferences_service.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SplashScreen"));
  auto* l = disposition::colonne(this, {});
  l->addWidget(new VueMarque(false, this));
}

int SplashScreen::currentYear() const { return VueMarque::currentYear(); }

void SplashScreen::showEvent(QShowEvent*) {
  // A later show event, such as after a hide, must not start a second navigation.
  if (_lance) return;
  _lance = true;
  QPointer<SplashScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->_navigateAfterDelay();
  });
}

void SplashScreen::_navigateAfterDelay() {
  const bool fait = PreferencesService::instance().isOnboardingDone();
  auto* nav = Navigateur::de(this);
  // Without this check, replace() could act on another screen that has since become the current
  // one.
  if (!isVisible() || !nav || nav->courant() != this) return;
  if (fait)
    nav->replace(new HomeScreen);
  else
    nav->replace(new OnboardingScreen);
}
