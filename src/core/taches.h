#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

// Starts a coroutine from a slot or a timer; an error it lets through is logged, never lost.
void lancerTache(QCoro::Task<> tache, const QString& contexte);
