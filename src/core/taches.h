#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <chrono>

// Starts a coroutine from a slot or a timer; an error it lets through is logged, never lost.
void lancerTache(QCoro::Task<> tache, const QString& contexte);

class QObject;

// Waits `duree` (for ever when negative) and returns true, or returns false as soon as `proprietaire`
// is destroyed: a coroutine suspended on an object's own timer or signal would otherwise never end
// once the object is gone. On false the caller returns at once, touching nothing of the owner (it is
// being destroyed).
QCoro::Task<bool> attendreTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree);
// The same on the clock of `horloge` (a Minuterie): under simulated delays it ends when the test
// moves the clock.
QCoro::Task<bool> attendreHorlogeTantQueVit(const QObject* proprietaire, std::chrono::milliseconds duree);
