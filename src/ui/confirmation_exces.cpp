#include "ui/confirmation_exces.h"

#include "core/montants.h"
#include "ui/question_confirmation.h"

QCoro::Task<bool> confirmationExces::accepter(QWidget* ecran, reglementDu::Issue issue, QString devise) {
  if (montants::centimes(issue.exces) <= 0) co_return true;
  co_return co_await questionConfirmation::demander(
      ecran, QStringLiteral("dialogueExces"), QStringLiteral("Montant supérieur au dû"),
      reglementDu::question(issue, devise), QStringLiteral("Corriger"), QStringLiteral("Enregistrer"));
}

QCoro::Task<bool> confirmationExces::accepterReste(QWidget* ecran, reglementDu::Issue issue, double du,
                                                   QString devise) {
  if (montants::centimes(issue.reste) <= 0) co_return true;
  co_return co_await questionConfirmation::demander(
      ecran, QStringLiteral("dialogueReste"), QStringLiteral("Montant inférieur au dû"),
      reglementDu::questionReste(issue, du, devise), QStringLiteral("Corriger"),
      QStringLiteral("Enregistrer"));
}
