#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QTime>
#include <optional>

class QWidget;

// The time picker of the screens, beside the date picker: a modal dialog over the screen's window,
// hours 00 to 23 and minutes; nothing comes back when it is dismissed.
namespace dialogueHeure {
QCoro::Task<std::optional<QTime>> choisir(QWidget* parent, QString titre, QTime initiale);
}  // namespace dialogueHeure
