#pragma once

class QWidget;

// A pill button floating over a screen's bottom right corner, at the width of its text.
namespace boutonFlottant {
// At `marge` from both edges of `ecran`, over its content; called again when `ecran` is resized.
void placer(QWidget* bouton, const QWidget* ecran, int marge = 20);
}  // namespace boutonFlottant
