#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QPointer>
#include <QString>

class QWidget;

// The sheet through which every parking document goes: "Afficher / Imprimer", "Sauvegarder",
// "Partager". Each entry closes the sheet, then acts; dismissing it does nothing.
namespace feuilleDocumentParking {
// Completes when the sheet closes, without waiting for the chosen action.
QCoro::Task<> showOptions(QPointer<QWidget> ecran, QByteArray octets, QString nom);
// Saves through ParkingPdf::_save and tells the outcome while the screen is still shown.
void sauvegarder(QPointer<QWidget> ecran, const QByteArray& octets, const QString& nom);
}  // namespace feuilleDocumentParking
