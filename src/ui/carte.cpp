/*
 * Forwards to the shared surface frame with the role fixed.
 */
#include "ui/carte.h"

#include "ui/surface.h"

namespace carte {

QFrame* cadre(QWidget* parent, const QString& nom) { return surface::cadre(parent, "carte", nom); }

}  // namespace carte
