#pragma once

#include <QIcon>

// Line icons of the withdrawal screens, in the theme's colours.
namespace retraitIcones {
QIcon loupe();
QIcon calendrier();
}  // namespace retraitIcones
