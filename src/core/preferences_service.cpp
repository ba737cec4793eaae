/*
 * Gives start-up code a reading of the preference store that does not throw. Each access goes
 * through prefs, which opens the store on first use; a failed opening leaves it closed, so the
 * next access tries again. init and prefs let the exception out, while getString and setString
 * turn it into absent or false.
 */
#include "core/preferences_service.h"

#include <QDebug>

#include "core/erreur.h"
#include "core/preferences_store.h"

PreferencesService& PreferencesService::instance() {
  static PreferencesService s;
  return s;
}

PreferencesStore& PreferencesService::init() {
  auto& store = PreferencesStore::instance();
  if (store.estOuvert()) return store;
  try {
    store.ouvrir();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Impossible d'initialiser les préférences: ") + texteErreur(e);
    // Rethrown because there is no open store to return; getString and setString catch it.
    throw;
  }
  return store;
}

PreferencesStore& PreferencesService::prefs() { return init(); }

std::optional<QString> PreferencesService::getString(const QString& key) {
  try {
    return prefs().getString(key);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur getString ") + key + QStringLiteral(": ") +
                                texteErreur(e);
    return std::nullopt;
  }
}

bool PreferencesService::setString(const QString& key, const QString& value) {
  try {
    prefs().setString(key, value);
    return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur setString ") + key + QStringLiteral(": ") +
                                texteErreur(e);
    return false;
  }
}

bool PreferencesService::isOnboardingDone() {
  // An absent key or a failed read compares unequal to "oui", so both count as not done.
  return getString(QStringLiteral("onboarding")) == QStringLiteral("oui");
}

void PreferencesService::setOnboardingDone() {
  setString(QStringLiteral("onboarding"), QStringLiteral("oui"));
}

std::optional<QString> PreferencesService::lireEmailUtilisateur() {
  return getString(QStringLiteral("email"));
}
