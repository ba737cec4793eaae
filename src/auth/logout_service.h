#pragma once

#include <QStringList>
#include <functional>

class PreferencesStore;

// The one sign-out: forgets the signed-in user and everything the sign-in wrote, keeps what
// belongs to the firm or to this device. The screen that signs out then opens the sign-in page
// (auth/deconnexion_ecran.h).
class LogoutService {
 public:
  // The keys that survive, in the order they are written back (the theme key comes apart).
  static const QStringList& clesConservees();
  // Keys kept by their ending (pending firm-option changes).
  static bool estConservee(const QString& cle);

  // What the sign-out does to the store. A failure of the store passes to the caller.
  static void reinitialiserPreferences(PreferencesStore& prefs);

  // The synchronisation's floating badge of the initial import, hidden before the store is cleared;
  // its owner plugs itself here.
  static void setMasquerBadgeImport(std::function<void()> f);
};
