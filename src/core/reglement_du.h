#pragma once

//! un montant reçu face à ce qui est dû (`reglementDu::verifier` : au-dessous, le reste reste dû ;
//! au-dessus, refusé ou, là où le chemin l'admet, confirmé), les questions posées avant d'enregistrer un
//! excédent ou un reste (`question`, `questionReste`, posées par `ui/confirmation_exces.h`) ; une remise
//! bornée par ce qu'elle réduit, un séjour, une facture, une ligne ou une vente (`refusRemise`,
//! `exigerRemise`, en centimes : « Remise accordée : elle ne peut pas dépasser 100 000,00 FC. »).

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
// The question asked before a payment below what is owed is recorded, its rest left owed.
QString questionReste(const Issue& issue, double du, const QString& devise);

// A discount takes no more than what it applies to (a stay's balance, an invoice, a line, a sale),
// compared in cents. The refusal, empty when none, names the bound:
// "Remise accordée : elle ne peut pas dépasser 100 000,00 FC."
QString refusRemise(double remise, double base, const QString& devise,
                    const QString& champ = QStringLiteral("Remise"));
// The same, thrown as ErreurMeruva.
void exigerRemise(double remise, double base, const QString& devise,
                  const QString& champ = QStringLiteral("Remise"));
}  // namespace reglementDu
