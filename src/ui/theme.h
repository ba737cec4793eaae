#pragma once

#include <QColor>

class QWidget;

// The two palettes of the application, on the Fusion style, around the brand blue.
namespace theme {
inline constexpr QColor kBleuMarque{0x00, 0x20, 0x60};
inline constexpr QColor kRougeErreur{0xD3, 0x2F, 0x2F};
inline constexpr QColor kVertSucces{0x2E, 0x7D, 0x32};
inline constexpr QColor kOrangeAvertissement{0xEF, 0x6C, 0x00};

// Installs Fusion and the palette of the mode on the whole application.
void appliquer(bool sombre);
bool estSombre();

// Colours that screens paint themselves with, for the current mode.
QColor fondEcran();       // white / near-black
QColor fondSecondaire();  // light grey / dark grey surface
QColor texte();
QColor texteDiscret();
// The brand blue where it must stand out on the current background (lighter in dark mode).
QColor accent();
}  // namespace theme
