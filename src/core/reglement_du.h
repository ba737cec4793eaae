#pragma once

#include <QString>

// A payment set against what is owed, one rule for every path that takes one. Below what is owed it
// is recorded as typed and the rest stays owed; above, the path refuses it or, where an excess is part
// of its trade, records it once the user has confirmed the excess, named.
namespace reglementDu {
enum class Exces { refuse, aConfirmer };

struct Issue {
  double recu = 0;   // recorded as typed
  double reste = 0;  // still owed after it, never below 0
  double exces = 0;  // above what was owed; only where the path lets an excess be confirmed
};

// Compared in cents. A refused excess throws ErreurMeruva naming what is owed:
// "Montant reçu : il dépasse ce qui reste dû (45,50 USD)."
Issue verifier(double recu, double du, const QString& devise, Exces regle,
               const QString& champ = QStringLiteral("Montant reçu"));
// The question asked before an excess is recorded.
QString question(const Issue& issue, const QString& devise);
}  // namespace reglementDu
