#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

class QWidget;

// What the document editor asks of the system: a PDF chosen in the file-open dialog and a file or
// folder opened with the default application. Tests record instead.
namespace editeurSysteme {
using ChoixPdf = std::function<QCoro::Task<QString>(QWidget* parent)>;
// The chosen file, or empty when the dialog was cancelled.
QCoro::Task<QString> choisirPdf(QWidget* parent);
void setChoixPdf(ChoixPdf choix);

using Ouverture = std::function<bool(const QString& chemin)>;
bool ouvrir(const QString& chemin);
void setOuverture(Ouverture ouverture);
}  // namespace editeurSysteme
