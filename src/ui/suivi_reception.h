#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <functional>

class QWidget;

// How a screen follows what the pulls bring: it names the synced tables it shows and how it reads
// them again, and a reception naming one of them reloads it. A screen under another page reloads
// when it is shown again; receptions that come while it reloads give one more reload after it, never
// two at once. Ends with the screen.
namespace suiviReception {
void suivre(QWidget* ecran, QStringList tables, std::function<QCoro::Task<>()> recharger);
}  // namespace suiviReception
