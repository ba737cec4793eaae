#pragma once

#include <QString>
#include <optional>

class PreferencesStore;

// The wrapper the start-up, splash, onboarding and home-router code read the store through.
// Never fails: errors are logged and give absent or false.
class PreferencesService {
 public:
  static PreferencesService& instance();

  PreferencesStore& init();  // throws when the store cannot be opened (after logging it)
  PreferencesStore& prefs();
  std::optional<QString> getString(const QString& key);
  bool setString(const QString& key, const QString& value);
  bool isOnboardingDone();
  void setOnboardingDone();
  std::optional<QString> lireEmailUtilisateur();

 private:
  PreferencesService() = default;
};
