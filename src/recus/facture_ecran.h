#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QPointer>

class QWidget;

// What the user does with an invoice of FactureService: share, show or keep a copy.
namespace factureEcran {
// Ends when the dialog has closed; the action chosen may still be running.
QCoro::Task<> montrerDialogueImpression(QPointer<QWidget> ecran, QByteArray pdf);
}  // namespace factureEcran
