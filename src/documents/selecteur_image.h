#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

class QWidget;

// The platform's file-open dialog for one picture; tests put a recording fake in its place.
namespace selecteurImage {
using Choix = std::function<QCoro::Task<QString>(QWidget* parent)>;
// The chosen file, or empty when the user chose none.
QCoro::Task<QString> choisir(QWidget* parent);
// An empty function restores the dialog.
void setChoix(Choix choix);
}  // namespace selecteurImage

// Opens an address outside the application; only http and https addresses are opened. Tests record
// instead.
namespace ouvreurLien {
using Ouverture = std::function<bool(const QString& adresse)>;
bool ouvrir(const QString& adresse);
bool estWeb(const QString& adresse);
void setOuverture(Ouverture ouverture);
}  // namespace ouvreurLien
