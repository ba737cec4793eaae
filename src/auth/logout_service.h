#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>

class PreferencesStore;
class QWidget;

// The one sign-out: forgets the signed-in user and everything the sign-in wrote, keeps what
// belongs to the firm or to this device, then opens the sign-in screen of the window's shape.
class LogoutService {
 public:
  // The keys that survive, in the order they are written back (the theme key comes apart).
  static const QStringList& clesConservees();
  // Keys kept by their ending (pending firm-option changes).
  static bool estConservee(const QString& cle);

  // ecran: the calling screen (null or closed: no navigation). prefs: the caller's store, else
  // the process-wide one. A failure of the store passes to the caller.
  static void logout(QWidget* ecran, PreferencesStore* prefs = nullptr);
  // Steps without the screen: what the sign-out does to the store.
  static void reinitialiserPreferences(PreferencesStore& prefs);
  // The sign-in page for a window of this size: a square one counts as portrait here.
  static QString pageConnexion(QSize taille);

  // The synchronisation's floating badge of the initial import, hidden before the store is cleared;
  // its owner plugs itself here.
  static void setMasquerBadgeImport(std::function<void()> f);
};
