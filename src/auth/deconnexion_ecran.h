#pragma once

#include <QSize>
#include <QString>

class PreferencesStore;
class QWidget;

// The sign-out from a screen: the service clears the store, then the sign-in page of the window's
// shape replaces the calling page.
namespace deconnexionEcran {
// ecran: the calling screen or one of its widgets (null or closed: no navigation). prefs: the
// caller's store, else the process-wide one. A failure of the store passes to the caller.
void deconnecter(QWidget* ecran, PreferencesStore* prefs = nullptr);
// The sign-in page for a window of this size: a square one counts as portrait here.
QString pageConnexion(QSize taille);
}  // namespace deconnexionEcran
