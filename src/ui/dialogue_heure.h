#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QTime>
#include <optional>

class QWidget;

// The time picker of the screens, beside the date picker: a modal "HH:mm" field over the screen's
// window; nothing comes back when it is dismissed.
namespace dialogueHeure {

// The dialog is named `nom`; its field `nom` + "_champ", its buttons `nom` + "_ok" and "_annuler".
QCoro::Task<std::optional<QTime>> choisir(QWidget* parent, QString titre, QTime initiale,
                                          QString nom = QStringLiteral("selecteurHeure"));

}  // namespace dialogueHeure
