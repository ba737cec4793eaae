#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

class QWidget;

namespace questionConfirmation {
// A question with two answers, modal over the screen's window; true for the second (shown in red).
// Escape answers the first, which also has the first focus.
QCoro::Task<bool> demander(QWidget* ecran, QString nom, QString titre, QString texte, QString non,
                           QString oui, int largeurMin = 400);
}  // namespace questionConfirmation
