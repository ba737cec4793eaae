#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/reglement_du.h"

class QWidget;

// The screens' side of reglementDu: an excess a path lets through, or a rest it leaves owed, is
// recorded only once the user has read it, named, and confirmed it.
namespace confirmationExces {
// True at once when nothing is above what was owed; otherwise the question "dialogueExces", true for
// "Enregistrer". The dialog's name is the tests' handle.
QCoro::Task<bool> accepter(QWidget* ecran, reglementDu::Issue issue, QString devise);
// The same for a payment below what was owed, where the path leaves its rest owed: "dialogueReste",
// which says the rest, true for "Enregistrer"; true at once when nothing stays owed.
QCoro::Task<bool> accepterReste(QWidget* ecran, reglementDu::Issue issue, double du, QString devise);
}  // namespace confirmationExces
