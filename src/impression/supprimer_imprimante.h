#pragma once
#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

class QWidget;

// Asks, removes the printer through the printer script, then forgets what was stored for it.
// True when the printer is gone from this computer. Never throws.
QCoro::Task<bool> confirmerEtSupprimerImprimante(QWidget* contexte, QString nom);

// The usages that name the printer, as the confirmation words them ("les reçus", ...).
QStringList usagesDe(const QString& nom);
