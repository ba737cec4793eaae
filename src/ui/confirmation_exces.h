#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/reglement_du.h"

class QWidget;

// The screens' side of reglementDu: an excess a path lets through is recorded only once the user has
// read it, named, and confirmed it.
namespace confirmationExces {
// True at once when nothing is above what was owed; otherwise the question "dialogueExces", true for
// "Enregistrer". The dialog's name is the tests' handle.
QCoro::Task<bool> accepter(QWidget* ecran, reglementDu::Issue issue, QString devise);
}  // namespace confirmationExces
